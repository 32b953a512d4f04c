#pragma once

// The tools the chat screen's topic bar, message area and side panels call
// into that belong to features built elsewhere; silent stand-ins until then
// (the ignore list already acts, through the engine).

#include "providers/irc_provider.h"
#include "providers/provider_scope.h"
#include "services/call_tools.h"
#include "services/effects_tools.h"
#include "services/moderation_tools.h"
#include "services/network_services_tools.h"
#include "services/operator_tools.h"
#include "services/profile_tools.h"
#include "services/werewolf_tools.h"

#include <memory>

APP_EXPORT inline const Provider<NetworkServicesTools> networkServicesToolsProvider {
    "networkServicesToolsProvider",
    [](ProviderScope&) { return std::make_unique<NetworkServicesTools>(); },
};

APP_EXPORT inline const Provider<ModerationTools> moderationToolsProvider {
    "moderationToolsProvider",
    [](ProviderScope& scope) -> std::unique_ptr<ModerationTools> {
        return std::make_unique<ScreenModerationTools>(&scope.read(ircServiceProvider),
                                                       &scope.read(networkServicesToolsProvider));
    },
};
// The gift views of the chat screen (screens/gifts/) put themselves behind it.
APP_EXPORT inline const Provider<EffectsTools> effectsToolsProvider {
    "effectsToolsProvider",
    [](ProviderScope& scope) { return makeEffectsTools(scope); },
};
APP_EXPORT inline const Provider<OperatorTools> operatorToolsProvider {
    "operatorToolsProvider",
    [](ProviderScope&) { return std::make_unique<OperatorTools>(); },
};

// The call views of the chat screen (screens/calls/) put themselves behind it.
APP_EXPORT inline const Provider<CallTools> callToolsProvider {
    "callToolsProvider",
    [](ProviderScope&) { return std::make_unique<CallTools>(); },
};

// The werewolf views of the chat screen (screens/werewolf/) put themselves behind it.
APP_EXPORT inline const Provider<WerewolfTools> werewolfToolsProvider {
    "werewolfToolsProvider",
    [](ProviderScope&) { return std::make_unique<WerewolfTools>(); },
};

// The profile views of the chat screen (screens/profiles/) put themselves behind it.
APP_EXPORT inline const Provider<ProfileTools> profileToolsProvider {
    "profileToolsProvider",
    [](ProviderScope&) { return std::make_unique<ProfileTools>(); },
};
