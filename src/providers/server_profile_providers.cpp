/*
 * Restores the chosen server profile from its stored id and stores the id again on a switch. The
 * loader passes the id through profileForId, so an id that is not offered falls back to a profile
 * that is.
 */
#include "providers/server_profile_providers.h"

#include "platform/preference_store.h"

CurrentServerProfileNotifier::CurrentServerProfileNotifier(ProviderScope& scope)
    : StoredNotifier(scope, std::nullopt,
                     [](const PreferenceStore& prefs) -> std::optional<std::optional<ServerProfile>> {
                         const std::optional<QString> id = prefs.getString(kKey);
                         if (!id || id->isEmpty())
                             return std::nullopt;
                         // The outer optional tells StoredNotifier to install something; the inner
                         // one is the state itself.
                         return std::optional<ServerProfile>(profileForId(*id));
                     })
{
}

ServerProfile CurrentServerProfileNotifier::profileForId(const QString& id)
{
    const QList<ServerProfile> offered = ServerProfile::activeProfiles();
    for (const ServerProfile& p : offered)
        if (p.id() == id)
            return p;
    for (const ServerProfile& p : offered)
        if (p.isPreferred())
            return p;
    // Reached when no profile is preferred: the first offered one, or a default-built
    // ServerProfile if the list is empty.
    return offered.value(0);
}

void CurrentServerProfileNotifier::setServerProfile(const ServerProfile& profile)
{
    const QString id = profile.id();
    _change(profile, [id](PreferenceStore& prefs) { prefs.setString(kKey, id); });
}
