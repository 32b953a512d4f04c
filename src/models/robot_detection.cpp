#include "models/robot_detection.h"

#include "config/deployment_settings.h"

namespace robot_detection {

namespace {

bool matchesNickRules(const QString& lowerNick)
{
    return lowerNick.endsWith(QLatin1String("bot")) || lowerNick.startsWith(QLatin1String("radio"));
}

} // namespace

RobotRules RobotRules::fromSettings(const DeploymentSettings& settings)
{
    RobotRules rules;
    for (const QString& nick : settings.robotNicks())
        rules.robotNicks.insert(nick.toLower());
    rules.robotHost = settings.robotHost().toLower();
    rules.networkDomain = settings.networkDomain().toLower();
    return rules;
}

const RobotRules& currentRules()
{
    // The settings can be replaced (tests do), so the cached rules follow
    // the values they were made from.
    static QString madeFrom;
    static RobotRules rules;
    const DeploymentSettings& s = deployment();
    const QString key = s.value(QStringLiteral("network/robot_nicks")) + QLatin1Char('\n') + s.robotHost()
        + QLatin1Char('\n') + s.networkDomain();
    if (key != madeFrom) {
        rules = RobotRules::fromSettings(s);
        madeFrom = key;
    }
    return rules;
}

bool isRobotHost(const QString& host, const RobotRules& rules)
{
    const QString h = host.toLower();
    if (h.isEmpty())
        return false;
    if (!rules.robotHost.isEmpty() && (h == rules.robotHost || h.endsWith(QLatin1Char('.') + rules.robotHost)))
        return true;
    return h.startsWith(QLatin1String("robot.")) && !rules.networkDomain.isEmpty() && h.contains(rules.networkDomain)
        && !h.contains(QLatin1String("admin")); // "netadmin" contains it too
}

bool isBotNick(const QString& nick, const RobotRules& rules)
{
    const QString n = nick.toLower().trimmed();
    return rules.robotNicks.contains(n) || matchesNickRules(n);
}

bool isBotByHostOrNick(const QString& nick, const std::optional<QString>& host, const RobotRules& rules)
{
    if (isBotNick(nick, rules))
        return true;
    if (!host)
        return false;
    return isRobotHost(*host, rules);
}

bool isRobotInConversation(const QString& nick, const QList<CustomRobot>& robots,
                           const std::optional<QString>& recordedHost, const RobotRules& rules)
{
    const QString n = nick.toLower().trimmed();
    for (const CustomRobot& robot : robots)
        if (robot.nick().toLower() == n)
            return true;
    if (matchesNickRules(n))
        return true;
    if (recordedHost && !recordedHost->isEmpty())
        return isRobotHost(*recordedHost, rules);
    return false;
}

} // namespace robot_detection
