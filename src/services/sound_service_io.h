#pragma once

#include "app_export.h"
#include "services/sound_service.h"

// The program's own short sounds from its assets, one player per sound.
class APP_EXPORT AssetSoundService final : public SoundService {
    Q_OBJECT
public:
    using SoundService::SoundService;

    void playConnectionMusic() override { }
    void stopConnectionMusic() override { }
    void playMentionCuack() override { }
    void playSystemAlert() override { }
    void playSystemClick() override { }
};
