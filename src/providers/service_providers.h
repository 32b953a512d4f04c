#pragma once

// The process services that keep the user's choices and keys, built over a
// scope's stores. The application start installs the root scope's ones as
// the services' instance().

#include "providers/provider_scope.h"
#include "services/encryption_service.h"
#include "services/local_services.h"
#include "services/moderation_server.h"
#include "services/privacy_service.h"
#include "services/remote_effect_gate.h"
#include "services/reputation_sync.h"

#include <memory>

// Over the scope's preferences and clock; it governs the scope's history
// files and engine (PrivacyService::attach).
APP_EXPORT std::unique_ptr<PrivacyService> createPrivacyService(ProviderScope& scope);

APP_EXPORT inline const Provider<PrivacyService> privacyServiceProvider {
    "privacyServiceProvider",
    [](ProviderScope& scope) { return createPrivacyService(scope); },
};

// The gate of the effects other users set off, on the scope's clock: a
// sender the scope blocks or ignores is muted, and effects follow the
// scope's reduced-motion setting.
APP_EXPORT RemoteEffectGate remoteEffectGate(ProviderScope& scope);

// Over the scope's preferences and keyring.
APP_EXPORT inline const Provider<EncryptionService> encryptionServiceProvider {
    "encryptionServiceProvider",
    [](ProviderScope& scope) { return std::make_unique<EncryptionService>(scope.preferences(), scope.secureStore()); },
};

// The local user-profile store of the video features: the process's one.
class APP_EXPORT VideoDatabaseEntry : public QObject {
    Q_OBJECT
public:
    explicit VideoDatabaseEntry(VideoDatabaseService& service)
        : _service(service)
    {
    }
    VideoDatabaseService& service() const { return _service; }

private:
    VideoDatabaseService& _service;
};

APP_EXPORT inline const Provider<VideoDatabaseEntry> videoDatabaseProvider {
    "videoDatabaseProvider",
    [](ProviderScope&) { return std::make_unique<VideoDatabaseEntry>(VideoDatabaseService::instance()); },
};

// The periodic reputation sync over the scope's engine, profile store and
// clock, running from its creation; the entry's end stops it.
APP_EXPORT std::unique_ptr<UnrealIRCdReputationSync> createReputationSync(ProviderScope& scope);

APP_EXPORT inline const Provider<UnrealIRCdReputationSync> unrealircdReputationSyncProvider {
    "unrealircdReputationSyncProvider",
    [](ProviderScope& scope) { return createReputationSync(scope); },
};

// Started when created and stopped when the entry ends. It takes nothing
// from the call client, so reading it (the application root does, at
// start) leaves the call client and its media backend unmade until the
// first call.
class APP_EXPORT ModerationServerEntry : public QObject {
    Q_OBJECT
public:
    ModerationServerEntry() { _server.start(); }
    ~ModerationServerEntry() override { _server.stop(); }
    ModerationServer& server() { return _server; }

private:
    ModerationServer _server;
};

APP_EXPORT inline const Provider<ModerationServerEntry> moderationServerProvider {
    "moderationServerProvider",
    [](ProviderScope&) { return std::make_unique<ModerationServerEntry>(); },
};
