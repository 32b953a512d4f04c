#include "services/irc/service_senders.h"

#include "config/deployment_settings.h"

#include <QString>

#include <array>
#include <utility>

namespace {

struct ServiceNames {
    std::array<std::pair<QString, NetworkService>, 6> names;
    QString host;
};

// Read again only when the settings are replaced: every received line asks.
const ServiceNames& serviceNames()
{
    static std::optional<quint64> revision;
    static ServiceNames cached;
    const quint64 current = DeploymentSettings::instanceRevision();
    if (revision != current) {
        const DeploymentSettings& d = deployment();
        cached.names = { {
            { d.nickServiceNick(), NetworkService::nick },
            { QStringLiteral("NickServ"), NetworkService::nick },
            { d.channelServiceNick(), NetworkService::channel },
            { QStringLiteral("ChanServ"), NetworkService::channel },
            { QStringLiteral("HostServ"), NetworkService::host },
            { d.vhostBotNick(), NetworkService::vhostRobot },
        } };
        cached.host = d.servicesHost();
        revision = current;
    }
    return cached;
}

// Case-insensitive equality, lengths first: Qt folds case one UTF-16 unit
// at a time, so texts of different lengths never compare equal, and every
// received message is held against every name here.
bool sameIgnoringCase(QStringView a, QStringView b)
{
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

std::optional<NetworkService> serviceNamed(QStringView nick)
{
    if (nick.isEmpty())
        return std::nullopt;
    for (const auto& [name, service] : serviceNames().names)
        if (!name.isEmpty() && sameIgnoringCase(nick, name))
            return service;
    return std::nullopt;
}

std::optional<NetworkService> serviceSpeaking(QStringView nick, std::optional<QStringView> host)
{
    // The host first: it rules out nearly every sender with one comparison.
    if (!host)
        return std::nullopt;
    const QString& servicesHost = serviceNames().host;
    if (servicesHost.isEmpty() || !sameIgnoringCase(*host, servicesHost))
        return std::nullopt;
    return serviceNamed(nick);
}
