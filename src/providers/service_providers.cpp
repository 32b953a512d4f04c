#include "providers/service_providers.h"

#include "providers/irc_provider.h"

std::unique_ptr<PrivacyService> createPrivacyService(ProviderScope& scope)
{
    auto service = std::make_unique<PrivacyService>(scope.preferences(), scope.time());
    service->attach(scope.chatHistory());
    service->attach(scope.read(ircServiceProvider));
    return service;
}
