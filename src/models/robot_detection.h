#pragma once

#include "app_export.h"
#include "models/custom_robot.h"
#include "models/whois_info.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class DeploymentSettings;

// Recognising the network's robots by nick and by host. The engine's
// private-message intake uses isBotByHostOrNick(); a conversation decides what
// it shows with isRobotInConversation(). Nicks compare without letter case.
namespace robot_detection {

// The deployment values the tests read.
struct APP_EXPORT RobotRules {
    QSet<QString> robotNicks; // lower case
    QString robotHost;        // lower case
    QString networkDomain;    // lower case

    static RobotRules fromSettings(const DeploymentSettings& settings);
};

// The rules of the process's deployment settings (kept while they are unchanged).
APP_EXPORT const RobotRules& currentRules();

// A host under which the network's robots connect: the robot host itself, a
// host ending in "." plus the robot host, or a "robot." host inside the
// network domain that does not mention "admin".
APP_EXPORT bool isRobotHost(const QString& host, const RobotRules& rules = currentRules());

// A robot by nick alone: a nick of the robot-nick set, or one that ends in
// "bot" or starts with "radio" (trimmed, any letter case).
APP_EXPORT bool isBotNick(const QString& nick, const RobotRules& rules = currentRules());

// isBotNick(), else the robot-host test of `host` when one is given.
APP_EXPORT bool isBotByHostOrNick(const QString& nick, const std::optional<QString>& host,
                                  const RobotRules& rules = currentRules());

// A nick inside one conversation: listed in the user's own robots (whatever
// host the entry names), ending in "bot" or starting with "radio", or whose
// host recorded in the conversation is a robot host. The robot-nick set
// plays no part here.
APP_EXPORT bool isRobotInConversation(const QString& nick, const QList<CustomRobot>& robots,
                                      const std::optional<QString>& recordedHost,
                                      const RobotRules& rules = currentRules());

// The network's own word (its account nick) and its main channel, lower case.
inline const QString kNetworkWord = QStringLiteral("orbelnet");
inline const QString kMainChannel = QStringLiteral("#orbelnet");

// A WHOIS record of a robot: a robot-like nick ("...bot", "radio...",
// "robot", "bot"), a robot host, or a user name, real name or server naming
// both "robot" and the network.
APP_EXPORT bool isRobotUser(const WhoisInfo& info, const RobotRules& rules = currentRules());

// The network's official robot of its main channel: the network's account,
// shown while the main channel is current, and connected from the robot
// host itself. The nick alone is not enough: anyone may take a free nick on
// a network without services protection, and the card vouches for the user.
APP_EXPORT bool isOfficialBot(const WhoisInfo& info, const QString& currentChannel,
                              const RobotRules& rules = currentRules());

// Whether a WHOIS of `nick` would only reach a robot, with what the chat
// screen knows: the user's robot list, the host the current channel records
// for the nick (none when unknown), the robot-like nick rules and the
// network's own word.
APP_EXPORT bool isBotNickForWhois(const QString& nick, const QList<CustomRobot>& robots,
                                  const std::optional<QString>& hostInCurrentChannel,
                                  const RobotRules& rules = currentRules());

// The host recorded for `nick` in a nick-to-host map: the value of the first
// key, in the map's iteration order, equal to the trimmed nick without regard
// to letter case; none when there is none.
template <typename Map>
std::optional<QString> recordedHostFor(const Map& userHosts, const QString& nick)
{
    const QString wanted = nick.toLower().trimmed();
    for (auto it = userHosts.cbegin(); it != userHosts.cend(); ++it)
        if (it.key().toLower() == wanted)
            return it.value();
    return std::nullopt;
}

} // namespace robot_detection
