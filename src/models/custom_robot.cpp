/*
 * Converts a custom robot to JSON and back, with an absent host written as null and read back as
 * absent.
 */
#include "models/custom_robot.h"

#include <QJsonValue>

OrderedJson CustomRobot::toJson() const
{
    OrderedJson json = OrderedJson::object();
    json.insert(QStringLiteral("nick"), _nick);
    json.insert(QStringLiteral("icon"), _icon);
    json.insert(QStringLiteral("host"), _host ? OrderedJson(*_host) : OrderedJson());
    return json;
}

std::optional<CustomRobot> CustomRobot::fromJson(const QJsonObject& json)
{
    const QJsonValue nick = json.value(QStringLiteral("nick"));
    const QJsonValue icon = json.value(QStringLiteral("icon"));
    const QJsonValue host = json.value(QStringLiteral("host"));
    if (!nick.isString() || !icon.isString())
        return std::nullopt;
    // An empty text still counts as a host; null or a missing key leaves it absent, and a value of
    // another type rejects the record.
    std::optional<QString> hostText;
    if (host.isString())
        hostText = host.toString();
    else if (!host.isNull() && !host.isUndefined())
        return std::nullopt;
    return CustomRobot(nick.toString(), icon.toString(), hostText);
}
