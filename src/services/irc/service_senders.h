#pragma once

// Who speaks for the network's services.
//
// Any user may take a nick such as "NickServ" on a network whose nick
// service is called otherwise, or a service's own nick while the services
// are split off. A line is the service's only when its sender both names a
// service and comes from the services' host (the deployment's
// services/host), which the services server gives its own clients and
// nobody else. The engine decides it once per line and marks the message
// (IRCMessage::isFromService); screens read that mark, never a name alone.

#include "app_export.h"

#include <QStringView>

#include <optional>

enum class NetworkService {
    nick,       // the nick service: registration, identify, STATUS
    channel,    // the channel service (ChanServ)
    host,       // the virtual-host service (HostServ)
    vhostRobot, // the network's virtual-host robot
};

// Which service `nick` names, in any letter case: the deployment's nick of
// that service or its usual name ("NickServ", "ChanServ", "HostServ").
// None for any other nick. A name proves nothing: see serviceSpeaking.
APP_EXPORT std::optional<NetworkService> serviceNamed(QStringView nick);

// The service a line's sender speaks for: `nick` names a service and
// `host` (the prefix's host, none when it has none) is the services' host,
// in any letter case. None for anyone else, whatever their nick.
APP_EXPORT std::optional<NetworkService> serviceSpeaking(QStringView nick, std::optional<QStringView> host);
