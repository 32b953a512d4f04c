#pragma once

// The server profiles as state entries: the list offered to the user, and
// the profile the user last switched to (kept across runs by its id).

#include "app_export.h"
#include "models/server_profile.h"
#include "providers/provider_scope.h"
#include "providers/stored_notifier.h"

#include <QList>

#include <memory>
#include <optional>

// The offered profiles (Alder, Birch); fixed for the run.
class APP_EXPORT ServerProfilesNotifier : public Notifier<QList<ServerProfile>> {
    Q_OBJECT
public:
    ServerProfilesNotifier()
        : Notifier<QList<ServerProfile>>(ServerProfile::activeProfiles())
    {
    }
};

// None until the stored id has been read; then the offered profile with that
// id, or the preferred one when that id is not offered. No stored id (or an
// empty one) leaves it none.
class APP_EXPORT CurrentServerProfileNotifier : public StoredNotifier<std::optional<ServerProfile>> {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("current_server_profile_v1");

    explicit CurrentServerProfileNotifier(ProviderScope& scope);

    // The entry holds the profile at once; its id is then stored (a store
    // failure is swallowed, the entry keeps the profile for this run).
    void setServerProfile(const ServerProfile& profile);

    // The offered profile a stored id stands for.
    static ServerProfile profileForId(const QString& id);
};

APP_EXPORT inline const Provider<ServerProfilesNotifier> serverProfilesProvider {
    "serverProfilesProvider",
    [](ProviderScope&) { return std::make_unique<ServerProfilesNotifier>(); },
};
APP_EXPORT inline const Provider<CurrentServerProfileNotifier> currentServerProfileProvider {
    "currentServerProfileProvider",
    [](ProviderScope& scope) { return std::make_unique<CurrentServerProfileNotifier>(scope); },
};
