#pragma once

#include "app_export.h"
#include "services/irc/irc_connection_interface.h"

#include <functional>
#include <memory>

class TimeSource;

// Deletes a connection safely even from inside one of its own socket events.
struct APP_EXPORT IRCConnectionDeleter {
    void operator()(IRCConnection* c) const;
};
using IRCConnectionPtr = std::unique_ptr<IRCConnection, IRCConnectionDeleter>;

class APP_EXPORT IRCConnectionFactory {
public:
    // A new socket connection: not connected, empty buffer.
    static IRCConnectionPtr create(TimeSource& time);
};
