#pragma once

#include "app_export.h"

#include <QList>
#include <QString>

// One of the network's IRC servers as the user can pick it: the login form
// takes its host and port, the server switch remembers its id. The table is
// fixed; the hosts are deployment settings, the ports the protocol's own
// (6697 TLS, 2002 bouncer, 6667 plain).
class APP_EXPORT ServerProfile {
public:
    ServerProfile() = default;
    ServerProfile(QString id, QString label, QString host, int port, bool useTls, bool isPreferred)
        : _id(std::move(id))
        , _label(std::move(label))
        , _host(std::move(host))
        , _port(port)
        , _useTls(useTls)
        , _isPreferred(isPreferred)
    {
    }

    const QString& id() const { return _id; }
    const QString& label() const { return _label; }
    const QString& host() const { return _host; }
    int port() const { return _port; }
    bool useTls() const { return _useTls; }
    bool isPreferred() const { return _isPreferred; }

    bool operator==(const ServerProfile& other) const = default;

    // Every built-in profile, in table order: Cedar, Alder (preferred),
    // Birch, the bouncer and the plain server, hosts from the deployment.
    static QList<ServerProfile> defaultOrbelnetProfiles();
    // The profiles offered to the user: Alder, then Birch.
    static QList<ServerProfile> activeProfiles();

private:
    QString _id;
    QString _label;
    QString _host;
    int _port = 0;
    bool _useTls = false;
    bool _isPreferred = false;
};
