/*
 * Builds the server table afresh on each call, with hosts read from the deployment settings at
 * that moment, and filters it by id for the list offered to the user.
 */
#include "models/server_profile.h"

#include "config/deployment_settings.h"

QList<ServerProfile> ServerProfile::defaultOrbelnetProfiles()
{
    const DeploymentSettings& d = deployment();
    return {
        { QStringLiteral("on-cedar-6697"), QStringLiteral("Orbelnet · Cedar (6697 SSL)"), d.cedarServerHost(), 6697, true, false },
        { QStringLiteral("on-alder-6697"), QStringLiteral("Orbelnet · Alder (6697 SSL)"), d.alderServerHost(), 6697, true, true },
        { QStringLiteral("on-birch-6697"), QStringLiteral("Orbelnet · Birch (6697 SSL)"), d.birchServerHost(), 6697, true, false },
        { QStringLiteral("on-znc-2002"), QStringLiteral("Orbelnet · ZNC (2002 SSL)"), d.cedarServerHost(), 2002, true, false },
        { QStringLiteral("on-irc-6667"), QStringLiteral("Orbelnet · IRC (6667)"), d.networkIrcHost(), 6667, false, false },
    };
}

QList<ServerProfile> ServerProfile::activeProfiles()
{
    // This names what is left out, so a profile added to the table is offered unless its id is
    // listed here. Renaming a hidden id in the table alone would make that profile appear.
    static const QStringList hidden { QStringLiteral("on-cedar-6697"), QStringLiteral("on-znc-2002"),
                                      QStringLiteral("on-irc-6667") };
    QList<ServerProfile> out;
    for (const ServerProfile& p : defaultOrbelnetProfiles())
        if (!hidden.contains(p.id()))
            out.append(p);
    return out;
}
