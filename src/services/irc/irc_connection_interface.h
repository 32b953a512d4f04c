#pragma once

#include "app_export.h"
#include "utils/async.h"

#include <QString>

#include <functional>

// One TCP or TLS connection to an IRC server that turns the received bytes into
// lines and writes outgoing lines. The engine never reuses one: every connect
// attempt gets a fresh object from IRCConnectionFactory::create.
class APP_EXPORT IRCConnection {
public:
    virtual ~IRCConnection() = default;

    // Opens the socket (8 s time-out; TLS verified against the system store,
    // the deployment's extra CA bundle and the host name). `done` receives
    // the failure, with the connection cleaned up, or nothing on success.
    virtual void connect(const QString& host, quint16 port, bool useTls, Done done) = 0;

    // Writes `text` followed by one CRLF. Returns false with "No conectado al
    // servidor" when not connected, or with the socket's error when the write
    // is refused.
    virtual bool send(const QString& text, QString* error = nullptr) = 0;

    // Closes the socket; no further events are delivered.
    virtual void disconnect() = 0;

    virtual bool isConnected() const = 0;

    // The received-line stream. One subscriber (the engine); lines arrive
    // without their CRLF, each decoded from UTF-8 on its own (invalid bytes
    // replaced). `onError` reports a socket error after the connect, `onDone`
    // the server closing the socket. Clearing the handlers unsubscribes.
    // `onSliceEnd` (optional) follows the last line handed over in one turn
    // of the event loop, before the loop turns again.
    struct Subscription {
        std::function<void(const QString& line)> onLine;
        std::function<void()> onSliceEnd;
        std::function<void(const AsyncError& error)> onError;
        std::function<void()> onDone;
    };
    virtual void subscribe(Subscription subscription) = 0;
    virtual void unsubscribe() = 0;
};
