#pragma once

#include "providers/provider_scope.h"
#include "services/irc/irc_service.h"

#include <memory>

// The one IRC engine of the process, created on the first read and never
// disposed before the scope ends.
inline const Provider<IRCService> ircServiceProvider {
    "ircServiceProvider",
    [](ProviderScope& scope) { return std::make_unique<IRCService>(scope.time(), nullptr, &scope.chatHistory()); },
};
