#pragma once

#include "app_export.h"
#include "services/irc/irc_connection_interface.h"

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
    // An unterminated line longer than this is dropped up to its CRLF.
    static constexpr qsizetype kMaxLineBytes = 64 * 1024;
    static constexpr qint64 kConnectTimeoutMs = 8000;

    explicit IRCSocketConnection(TimeSource& time, QObject* parent = nullptr);
    ~IRCSocketConnection() override;

    void connect(const QString& host, quint16 port, bool useTls, Done done) override;
    bool send(const QString& text, QString* error = nullptr) override;
    void disconnect() override;
    bool isConnected() const override { return _isConnected; }
    void subscribe(Subscription subscription) override { _subscription = std::move(subscription); }
    void unsubscribe() override { _subscription = {}; }

    // Splits `_buffer` into CRLF-terminated lines and emits them (exposed for tests).
    void feed(const QByteArray& bytes);

private:
    void _cleanup();
    void _finishConnect(std::optional<AsyncError> error);
    void _onReadyRead();

    TimeSource& _time;
    QSslSocket* _socket = nullptr;
    std::unique_ptr<Timer> _connectTimer;
    Done _connectDone;
    Subscription _subscription;
    QByteArray _buffer;
    qsizetype _scanFrom = 0;   // bytes of _buffer already known to hold no CRLF
    bool _discarding = false;  // inside an over-long line: skip to its CRLF
    bool _isConnected = false;
};
