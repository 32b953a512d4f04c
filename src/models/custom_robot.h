#pragma once

#include "app_export.h"
#include "utils/ordered_json.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// A nick the user marks as a robot. Kept by the custom-robot state entry and
// consulted when a conversation decides whether a nick is a robot.
class APP_EXPORT CustomRobot {
public:
    CustomRobot(QString nick, QString icon, std::optional<QString> host = std::nullopt)
        : _nick(std::move(nick))
        , _icon(std::move(icon))
        , _host(std::move(host))
    {
    }

    const QString& nick() const { return _nick; }
    // The emoji shown beside the nick instead of the robot emoji; empty for
    // the default.
    const QString& icon() const { return _icon; }
    const std::optional<QString>& host() const { return _host; }

    // {"nick": text, "icon": text, "host": text or null}; "host" is always written.
    OrderedJson toJson() const;
    // None unless "nick" and "icon" are texts and "host" is a text, null or missing.
    static std::optional<CustomRobot> fromJson(const QJsonObject& json);

    bool operator==(const CustomRobot&) const = default;

private:
    QString _nick;
    QString _icon;
    std::optional<QString> _host;
};
