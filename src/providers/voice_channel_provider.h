#pragma once

#include "app_export.h"
#include "providers/provider_scope.h"
#include "services/voice_channel_service.h"

#include <memory>

// The process's one voice-room client, on the scope's clock. It lives to the
// end of the scope; its end stops the polling and the heartbeat and drops
// the requests under way.
APP_EXPORT inline const Provider<VoiceChannelService> voiceChannelsProvider {
    "voiceChannelsProvider",
    [](ProviderScope& scope) { return std::make_unique<VoiceChannelService>(scope.time()); },
};
