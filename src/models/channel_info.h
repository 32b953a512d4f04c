#pragma once

#include "app_export.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// One entry of the network's channel directory, shown on the login screen.
class APP_EXPORT ChannelInfo {
public:
    ChannelInfo() = default;
    ChannelInfo(const QString& name, int users, const QString& topic)
        : _name(name)
        , _users(users)
        , _topic(topic)
    {
    }

    const QString& name() const { return _name; }
    // Number of users in the channel.
    int users() const { return _users; }
    // The topic with HTML tags and the common entities removed.
    const QString& topic() const { return _topic; }

    // Reads a directory entry: "name" (text), "users" (integer) and "topic"
    // (text, cleaned of HTML); a missing or null key gives "", 0 or "".
    // Returns std::nullopt when a present key has another type; `error`,
    // when given, then says which.
    static std::optional<ChannelInfo> fromJson(const QJsonObject& object, QString* error = nullptr);

private:
    // Removes tags, decodes &nbsp; &amp; &lt; &gt; &quot; &#39; (in that
    // order) and trims.
    static QString _cleanHtml(const QString& text);

    QString _name;
    int _users = 0;
    QString _topic;
};
