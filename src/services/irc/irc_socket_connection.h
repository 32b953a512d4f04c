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
    // Received lines are handled for at most this long in one turn of the
    // event loop; the rest waits for the next turn, so that a flood of
    // lines still lets the window draw and hear its input in between.
    static constexpr qint64 kReadSliceMs = 8;
    // At most this many bytes are taken from the socket in one turn of the
    // event loop, and the socket itself holds at most this many unread: the
    // rest stays in the kernel, whose full receive window slows the server
    // down, so a flood costs a bounded amount of memory, not its length.
    // A larger read costs the same event-loop turn as a smaller one, and
    // during a flood the turns, not the lines, were a fifth of the work.
    static constexpr qint64 kReadChunkBytes = 256 * 1024;

    explicit IRCSocketConnection(TimeSource& time, QObject* parent = nullptr);
    ~IRCSocketConnection() override;

    void connect(const QString& host, quint16 port, bool useTls, Done done) override;
    bool send(const QString& text, QString* error = nullptr) override;
    void disconnect() override;
    bool isConnected() const override { return _isConnected; }
    void subscribe(Subscription subscription) override { _subscription = std::move(subscription); }
    void unsubscribe() override { _subscription = {}; }

    // Received bytes: complete lines go to the subscriber, all of them
    // before it returns.
    void feed(const QByteArray& bytes);

    // Received bytes held in memory and not yet handed over: the socket's
    // unread ones and those waiting in the line splitter.
    qint64 bufferedBytes() const;
    // The most bufferedBytes() held right after a read since connect().
    qint64 peakBufferedBytes() const { return _peakBufferedBytes; }

private:
    void _cleanup();
    void _finishConnect(std::optional<AsyncError> error);
    void _onReadyRead();
    // Hands waiting lines to the subscriber for up to kReadSliceMs, then
    // continues in a later turn of the event loop.
    void _drain();
    // Hands every waiting line to the subscriber; false when the
    // connection went away meanwhile. Stops early (true) when `within`
    // says the time is up.
    template <typename Within>
    bool _deliver(Within within);
    // The peer closed its side (FIN, RST or TLS close_notify): closes the
    // socket and tells the subscriber once.
    void _endOfStream();
    // Tells the subscriber that the lines of this turn are all handed over
    // (when there were any).
    void _endSlice();
    // Tells the log when the splitter dropped over-long lines since last asked.
    void _noteDroppedLines();

    TimeSource& _time;
    QSslSocket* _socket = nullptr;
    std::unique_ptr<Timer> _connectTimer;
    Done _connectDone;
    Subscription _subscription;
    IrcLineSplitter _splitter;
    bool _isConnected = false;
    static constexpr int kLinesPerClockCheck = 16;
    // A later turn of the event loop continues _drain().
    bool _drainQueued = false;
    // A line was handed over in this turn and its end not yet told.
    bool _sliceOpen = false;
    qint64 _droppedLinesNoted = 0;
    qint64 _peakBufferedBytes = 0;
};
