#pragma once

#include "app_export.h"
#include "platform/media_stream_player.h"
#include "providers/provider_scope.h"
#include "providers/sound_service_provider.h"
#include "services/radio_service.h"

#include <memory>

// The process's one radio player (the root scope keeps it for the whole
// run); players are made over the platform's audio output.
APP_EXPORT inline const Provider<RadioService> radioServiceProvider {
    "radioServiceProvider",
    [](ProviderScope& scope) {
        TimeSource& time = scope.time();
        return std::make_unique<RadioService>(time, scope.read(soundServiceProvider),
                                              [&time] { return std::make_unique<MediaStreamPlayer>(time); });
    },
};
