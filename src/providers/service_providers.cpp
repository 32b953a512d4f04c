#include "providers/service_providers.h"

#include "providers/irc_provider.h"

std::unique_ptr<PrivacyService> createPrivacyService(ProviderScope& scope)
{
    auto service = std::make_unique<PrivacyService>(scope.preferences(), scope.time());
    service->attach(scope.chatHistory());
    service->attach(scope.read(ircServiceProvider));
    return service;
}

std::unique_ptr<UnrealIRCdReputationSync> createReputationSync(ProviderScope& scope)
{
    auto sync = std::make_unique<UnrealIRCdReputationSync>(scope.read(ircServiceProvider),
                                                           scope.read(videoDatabaseProvider).service(), scope.time());
    sync->startAutoSync();
    return sync;
}
