#pragma once

#include "app_export.h"

#include <QString>
#include <QStringList>

#include <optional>

// The WHOIS answer for one nick, assembled by the engine from the 31x
// numerics and cached until replaced.
class APP_EXPORT WhoisInfo {
public:
    // The optional constructor arguments with their defaults, in field order:
    //   WhoisInfo("bob", {.username = "u", .host = "h"})
    struct Options {
        std::optional<QString> username {};
        std::optional<QString> host {};
        std::optional<QString> realName {};
        std::optional<QString> server {};
        std::optional<QString> serverInfo {};
        std::optional<qint64> idleSeconds {};
        std::optional<qint64> signonTime {}; // UTC ms since the epoch
        QStringList channels {};
        bool isAway = false;
        std::optional<QString> awayMessage {};
        bool isStaff = false;
        std::optional<QString> staffRole {};
        bool isSecureConnection = false;
    };

    // The fields copyWith may replace; an absent value keeps the current one
    // (so an away message cannot be cleared through it). nick, username, host
    // and realName are always kept.
    struct Changes {
        std::optional<QString> server {};
        std::optional<QString> serverInfo {};
        std::optional<qint64> idleSeconds {};
        std::optional<qint64> signonTime {};
        std::optional<QStringList> channels {};
        std::optional<bool> isAway {};
        std::optional<QString> awayMessage {};
        std::optional<bool> isStaff {};
        std::optional<QString> staffRole {};
        std::optional<bool> isSecureConnection {};
    };

    WhoisInfo() = default;
    explicit WhoisInfo(const QString& nick)
        : _nick(nick)
    {
    }
    WhoisInfo(const QString& nick, const Options& options)
        : _nick(nick)
        , _o(options)
    {
    }

    const QString& nick() const { return _nick; }
    const std::optional<QString>& username() const { return _o.username; }
    const std::optional<QString>& host() const { return _o.host; }
    const std::optional<QString>& realName() const { return _o.realName; }
    const std::optional<QString>& server() const { return _o.server; }
    const std::optional<QString>& serverInfo() const { return _o.serverInfo; }
    std::optional<qint64> idleSeconds() const { return _o.idleSeconds; }
    std::optional<qint64> signonTime() const { return _o.signonTime; }
    const QStringList& channels() const { return _o.channels; }
    bool isAway() const { return _o.isAway; }
    const std::optional<QString>& awayMessage() const { return _o.awayMessage; }
    bool isStaff() const { return _o.isStaff; }
    const std::optional<QString>& staffRole() const { return _o.staffRole; }
    bool isSecureConnection() const { return _o.isSecureConnection; }

    // Every optional field as given to the constructor.
    const Options& options() const { return _o; }

    WhoisInfo copyWith(const Changes& changes) const;

private:
    QString _nick;
    Options _o;
};
