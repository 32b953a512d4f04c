#pragma once

#include "app_export.h"
#include "services/irc/irc_connection_interface.h"
#include "services/irc/irc_line_splitter.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <memory>

class QSslSocket;
class TimeSource;
class Timer;

class APP_EXPORT IRCSocketConnection final : public QObject, public IRCConnection {
    Q_OBJECT
public:
    static constexpr qint64 kConnectTimeoutMs = 8000;

    explicit IRCSocketConnection(TimeSource& time, QObject* parent = nullptr);
    ~IRCSocketConnection() override;

    void connect(const QString& host, quint16 port, bool useTls, Done done) override;
    bool send(const QString& text, QString* error = nullptr) override;
    void disconnect() override;
    bool isConnected() const override { return _isConnected; }
    void subscribe(Subscription subscription) override { _subscription = std::move(subscription); }
    void unsubscribe() override { _subscription = {}; }

    // Received bytes: complete lines go to the subscriber.
    void feed(const QByteArray& bytes);

private:
    void _cleanup();
    void _finishConnect(std::optional<AsyncError> error);
    void _onReadyRead();
    // The peer closed its side (FIN, RST or TLS close_notify): closes the
    // socket and tells the subscriber once.
    void _endOfStream();

    TimeSource& _time;
    QSslSocket* _socket = nullptr;
    std::unique_ptr<Timer> _connectTimer;
    Done _connectDone;
    Subscription _subscription;
    IrcLineSplitter _splitter;
    bool _isConnected = false;
};
