/*
 * Provides the sound service, which gets its player factory and asset reader here and takes
 * nothing from the scope.
 */
#pragma once

#include "app_export.h"
#include "providers/provider_scope.h"
#include "services/sound_service_io.h"

#include <memory>

// The program's sounds.
APP_EXPORT inline const Provider<SoundService> soundServiceProvider {
    "soundServiceProvider",
    [](ProviderScope&) -> std::unique_ptr<SoundService> {
        return std::make_unique<AssetSoundService>(mediaSoundPlayerFactory(), readApplicationAsset);
    },
};
