/*
 * Builds services out of a scope's stores, clock and other entries. Dependencies come through
 * scope.read, and each service is attached or started before it is handed to the caller.
 */
#include "providers/service_providers.h"

#include "providers/composer_preference_providers.h"
#include "providers/irc_provider.h"
#include "services/irc/irc_service.h"

std::unique_ptr<PrivacyService> createPrivacyService(ProviderScope& scope)
{
    auto service = std::make_unique<PrivacyService>(scope.preferences(), scope.time());
    service->attach(scope.chatHistory());
    service->attach(scope.read(ircServiceProvider));
    return service;
}

RemoteEffectGate remoteEffectGate(ProviderScope& scope)
{
    // Both functions query the scope when they are called, not here, so they see blocks, ignores
    // and motion settings changed later. They hold the scope by reference, so it must outlive the
    // gate.
    return RemoteEffectGate(scope.time(),
                            RemoteEffectGate::Options {
                                [&scope](const QString& nick) {
                                    return scope.read(privacyServiceProvider).isUserBlocked(nick)
                                        || scope.read(ircServiceProvider).isUserIgnored(nick);
                                },
                                [&scope] { return scope.read(reduceMotionProvider).state(); },
                            });
}

std::unique_ptr<UnrealIRCdReputationSync> createReputationSync(ProviderScope& scope)
{
    auto sync = std::make_unique<UnrealIRCdReputationSync>(scope.read(ircServiceProvider),
                                                           scope.read(videoDatabaseProvider).service(), scope.time());
    sync->startAutoSync();
    return sync;
}
