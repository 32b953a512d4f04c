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

} // namespace

std::optional<NetworkService> serviceNamed(QStringView nick)
{
    if (nick.isEmpty())
        return std::nullopt;
    for (const auto& [name, service] : serviceNames().names)
        if (!name.isEmpty() && nick.compare(name, Qt::CaseInsensitive) == 0)
            return service;
    return std::nullopt;
}

std::optional<NetworkService> serviceSpeaking(QStringView nick, std::optional<QStringView> host)
{
    const auto service = serviceNamed(nick);
    if (!service || !host)
        return std::nullopt;
    const QString& servicesHost = serviceNames().host;
    if (servicesHost.isEmpty() || host->compare(servicesHost, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return service;
}
