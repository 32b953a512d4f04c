#pragma once

#include "app_export.h"
#include "providers/provider_scope.h"
#include "services/irc/irc_service.h"

#include <memory>

// The engine of a scope: over the scope's clock and history files, with its
// pins kept in those history files.
APP_EXPORT std::unique_ptr<IRCService> createIrcService(ProviderScope& scope);

// The one IRC engine of the process, created on the first read and never
// disposed before the scope ends.
APP_EXPORT inline const Provider<IRCService> ircServiceProvider {
    "ircServiceProvider",
    [](ProviderScope& scope) { return createIrcService(scope); },
};
