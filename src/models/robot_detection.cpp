/*
 * Decides from nicks, hosts and WHOIS fields whether somebody counts as a robot. The deployment's
 * values are lower-cased into a rules object, and the tests lower-case their own input before
 * comparing. Several tests share the nick patterns and the host test but combine them differently,
 * so a change to either helper alters more than one answer.
 */
#include "models/robot_detection.h"

#include "config/deployment_settings.h"

namespace robot_detection {

namespace {

// Expects lower-cased input: "chatbot" and "radio5" match, "botanic" and "myradio" do not.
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

// The reference is to one static object that a later call overwrites in place after a settings
// change; a caller that needs a fixed set of rules must copy it.
const RobotRules& currentRules()
{
    // The settings can be replaced (tests do), so the cached rules follow
    // the values they were made from.
    static QString madeFrom;
    static RobotRules rules;
    const DeploymentSettings& s = deployment();
    // The line breaks keep neighbouring values apart, as "a" with "bc" and "ab" with "c" would
    // otherwise give the same key. They also make the key non-empty, so the first call builds the
    // rules.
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
    // The added dot lets "a.bots.example" match "bots.example" but not "mybots.example". An unset
    // robot host must skip this test, or any host ending in a dot would pass.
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

bool isRobotUser(const WhoisInfo& info, const RobotRules& rules)
{
    const QString n = info.nick().toLower();
    if (matchesNickRules(n) || n == u"robot" || n == u"bot")
        return true;
    if (isRobotHost(info.host().value_or(QString()), rules))
        return true;
    // Both words must occur in the same field; "robot" in the user name and the network's word in
    // the server do not add up.
    for (const std::optional<QString>& field : { info.username(), info.realName(), info.server() }) {
        const QString f = field.value_or(QString()).toLower();
        if (f.contains(QLatin1String("robot")) && f.contains(kNetworkWord))
            return true;
    }
    return false;
}

bool isOfficialBot(const WhoisInfo& info, const QString& currentChannel, const RobotRules& rules)
{
    // Equality rather than isRobotHost(), so a host below the robot host does not count. The
    // emptiness check keeps a missing host from equalling an unset robot host.
    return info.nick().toLower() == kNetworkWord && currentChannel.toLower() == kMainChannel
        && !rules.robotHost.isEmpty() && info.host().value_or(QString()).toLower() == rules.robotHost;
}

bool isBotNickForWhois(const QString& nick, const QList<CustomRobot>& robots,
                       const std::optional<QString>& hostInCurrentChannel, const RobotRules& rules)
{
    const QString n = nick.toLower().trimmed();
    for (const CustomRobot& robot : robots)
        if (robot.nick().toLower() == n)
            return true;
    if (hostInCurrentChannel && !hostInCurrentChannel->isEmpty() && isRobotHost(*hostInCurrentChannel, rules))
        return true;
    return matchesNickRules(n) || n == u"robot" || n == u"bot" || n == kNetworkWord;
}

} // namespace robot_detection
