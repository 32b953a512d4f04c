#pragma once

// State entries of features that are not built yet. Each stand-in does
// nothing (no timer, no request); the application root reads them at start
// so that their real versions will be created there and kept alive.

#include "app_export.h"
#include "providers/provider_scope.h"
#include "services/sound_service.h"

#include <QObject>

#include <memory>

// A feature that is not available yet: it only knows its name.
class APP_EXPORT UnavailableFeature : public QObject {
    Q_OBJECT
public:
    explicit UnavailableFeature(const char* name)
        : _name(name)
    {
    }
    const char* name() const { return _name; }

private:
    const char* _name;
};

// The release check.
inline const Provider<UnavailableFeature> updateProvider {
    "updateProvider",
    [](ProviderScope&) { return std::make_unique<UnavailableFeature>("updateProvider"); },
};
// The moderation server.
inline const Provider<UnavailableFeature> moderationServerProvider {
    "moderationServerProvider",
    [](ProviderScope&) { return std::make_unique<UnavailableFeature>("moderationServerProvider"); },
};
// The periodic reputation sync.
inline const Provider<UnavailableFeature> unrealircdReputationSyncProvider {
    "unrealircdReputationSyncProvider",
    [](ProviderScope&) { return std::make_unique<UnavailableFeature>("unrealircdReputationSyncProvider"); },
};

// The program's sounds: silent until the sound backend exists.
inline const Provider<SoundService> soundServiceProvider {
    "soundServiceProvider",
    [](ProviderScope&) -> std::unique_ptr<SoundService> { return std::make_unique<SilentSoundService>(); },
};
