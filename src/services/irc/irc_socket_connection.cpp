#include "services/irc/irc_socket_connection.h"

#include "config/deployment_settings.h"
#include "config/tls_trust.h"
#include "services/irc/irc_connection_factory.h"
#include "utils/log_categories.h"
#include "utils/time_source.h"

#include <QElapsedTimer>
#include <QSslConfiguration>
#include <QSslSocket>

#include <algorithm>

namespace {

AsyncError socketError(QSslSocket* s)
{
    const auto e = s->error();
    const bool tls = e == QAbstractSocket::SslHandshakeFailedError || e == QAbstractSocket::SslInternalError
        || e == QAbstractSocket::SslInvalidUserDataError;
    return { tls ? AsyncError::Kind::Tls : AsyncError::Kind::Socket, s->errorString(), 0 };
}

} // namespace

void IRCConnectionDeleter::operator()(IRCConnection* c) const
{
    if (!c)
        return;
    c->unsubscribe();
    c->disconnect();
    if (auto* o = dynamic_cast<QObject*>(c))
        o->deleteLater();
    else
        delete c;
}

IRCConnectionPtr IRCConnectionFactory::create(TimeSource& time)
{
    return IRCConnectionPtr(new IRCSocketConnection(time));
}

IRCSocketConnection::IRCSocketConnection(TimeSource& time, QObject* parent)
    : QObject(parent)
    , _time(time)
{
}

IRCSocketConnection::~IRCSocketConnection()
{
    _subscription = {};
    _connectDone = nullptr;
    _cleanup();
}

void IRCSocketConnection::connect(const QString& host, quint16 port, bool useTls, Done done)
{
    _cleanup();
    _peakBufferedBytes = 0;
    _connectDone = std::move(done);
    _socket = new QSslSocket(this);
    QSslSocket* s = _socket;
    // Unread bytes stay in the kernel once this much waits (TLS: both the
    // encrypted and the decrypted side), so the server feels back-pressure.
    s->setReadBufferSize(kReadChunkBytes);

    QObject::connect(s, &QAbstractSocket::errorOccurred, this, [this, s](QAbstractSocket::SocketError err) {
        if (s != _socket)
            return;
        if (_connectDone) {
            _finishConnect(socketError(s));
            return;
        }
        if (err == QAbstractSocket::RemoteHostClosedError) {
            // The peer ended the stream. A TLS close_notify arrives here with
            // the TCP link still open and no disconnected() until a later
            // write, so the end is taken now, not at the next write.
            _endOfStream();
            return;
        }
        // Any other error after the connect ends the connection too; the
        // subscriber hears of it once (disconnected() then reaches nobody).
        const AsyncError e = socketError(s);
        _cleanup();
        if (auto cb = _subscription.onError)
            cb(e);
    });
    QObject::connect(s, &QAbstractSocket::disconnected, this, [this, s] {
        if (s != _socket || _connectDone)
            return;
        _endOfStream();
    });
    QObject::connect(s, &QIODevice::readyRead, this, [this, s] {
        if (s == _socket)
            _onReadyRead();
    });

    _connectTimer = _time.createTimer();
    _connectTimer->setSingleShot(true);
    _connectTimer->setCallback([this, host, port] {
        _finishConnect(AsyncError { AsyncError::Kind::Timeout,
                                    QStringLiteral("Tiempo de conexión agotado con %1:%2").arg(host).arg(port), kConnectTimeoutMs });
    });
    _connectTimer->start(kConnectTimeoutMs);

    if (useTls) {
        QSslConfiguration conf = trustedTlsConfiguration();
        s->setSslConfiguration(conf);
        QObject::connect(s, &QSslSocket::encrypted, this, [this, s] {
            if (s == _socket)
                _finishConnect(std::nullopt);
        });
        s->connectToHostEncrypted(host, port);
    } else {
        QObject::connect(s, &QAbstractSocket::connected, this, [this, s] {
            if (s == _socket)
                _finishConnect(std::nullopt);
        });
        s->connectToHost(host, port);
    }
}

void IRCSocketConnection::_finishConnect(std::optional<AsyncError> error)
{
    Done done = std::move(_connectDone);
    _connectDone = nullptr;
    if (_connectTimer)
        _connectTimer->stop();
    if (!done)
        return;
    if (error) {
        WL_DEBUG(lcIrc) << "❌ [IRCService] Connection failed to " << error->message;
        _cleanup();
    } else {
        _isConnected = true;
        _socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // Bytes that came with the handshake are delivered once someone listens.
        if (_socket->bytesAvailable() > 0)
            QMetaObject::invokeMethod(
                this, [this] { if (_socket) _onReadyRead(); }, Qt::QueuedConnection);
    }
    done(error);
}

void IRCSocketConnection::_endOfStream()
{
    if (!_socket)
        return;
    // Complete lines that came before the end still count; a line cut off
    // by the end does not.
    QPointer<IRCSocketConnection> self(this);
    // Lines still waiting for their turn are handed over first.
    feed(_socket->isOpen() && _socket->bytesAvailable() > 0 ? _socket->readAll() : QByteArray());
    if (!self || !_socket)
        return;
    // Closed before anyone hears of it: nothing written from here on is
    // reported as sent, and the socket's own later signals reach nobody.
    _isConnected = false;
    _cleanup();
    if (auto cb = _subscription.onDone)
        cb();
}

void IRCSocketConnection::_onReadyRead()
{
    // A queued turn is already on its way and reads the socket itself.
    if (!_drainQueued)
        _drain();
}

template <typename Within>
bool IRCSocketConnection::_deliver(Within within)
{
    QPointer<IRCSocketConnection> self(this);
    QByteArrayView line;
    while (within() && _splitter.nextLine(line)) {
        // Each line is decoded on its own; invalid bytes become U+FFFD and
        // never cost the connection.
        const QString text = QString::fromUtf8(line);
        _sliceOpen = true;
        if (auto cb = _subscription.onLine)
            cb(text);
        if (!self || !_socket)
            return false; // destroyed or cleaned up by the listener
    }
    _noteDroppedLines();
    return true;
}

void IRCSocketConnection::_endSlice()
{
    if (!_sliceOpen)
        return;
    _sliceOpen = false;
    if (auto cb = _subscription.onSliceEnd)
        cb();
}

void IRCSocketConnection::_noteDroppedLines()
{
    const qint64 dropped = _splitter.droppedLines();
    if (dropped == _droppedLinesNoted)
        return;
    WL_DEBUG(lcIrc) << "⚠️ [IRCSocketConnection] Dropped " << (dropped - _droppedLinesNoted)
                    << " received line(s) longer than " << IrcLineSplitter::kMaxLineBytes << " bytes";
    _droppedLinesNoted = dropped;
}

void IRCSocketConnection::_drain()
{
    _drainQueued = false;
    QElapsedTimer slice;
    slice.start();
    // The clock is read every few lines: a line costs microseconds.
    int sinceCheck = 0;
    bool timeLeft = true;
    const auto within = [&] {
        if (++sinceCheck < kLinesPerClockCheck)
            return true;
        sinceCheck = 0;
        timeLeft = slice.elapsed() < kReadSliceMs;
        return timeLeft;
    };
    // Reads are bounded too: a turn that takes a whole backlog at once would
    // hold all of it in memory, however fast its lines are handed over.
    qint64 readThisTurn = 0;
    while (_socket) {
        if (!_deliver(within))
            return;
        if (!timeLeft || readThisTurn >= kReadChunkBytes)
            break;
        if (!_socket->isOpen() || _socket->bytesAvailable() <= 0) {
            _endSlice();
            return;
        }
        const QByteArray chunk = _socket->read(kReadChunkBytes - readThisTurn);
        readThisTurn += chunk.size();
        _splitter.append(chunk);
        _peakBufferedBytes = std::max(_peakBufferedBytes, bufferedBytes());
    }
    if (!_socket)
        return;
    QPointer<IRCSocketConnection> self(this);
    _endSlice();
    if (!self || !_socket)
        return; // the subscriber let the connection go
    _drainQueued = true;
    QMetaObject::invokeMethod(
        this, [this] { if (_socket && _drainQueued) _drain(); }, Qt::QueuedConnection);
}

void IRCSocketConnection::feed(const QByteArray& bytes)
{
    _splitter.append(bytes);
    if (_deliver([] { return true; }))
        _endSlice();
}

qint64 IRCSocketConnection::bufferedBytes() const
{
    const qint64 unread = _socket && _socket->isOpen() ? _socket->bytesAvailable() : 0;
    return unread + _splitter.pendingBytes();
}

bool IRCSocketConnection::send(const QString& text, QString* error)
{
    if (!_isConnected || !_socket) {
        if (error)
            *error = QStringLiteral("No conectado al servidor");
        return false;
    }
    QByteArray bytes = text.toUtf8();
    bytes.append("\r\n");
    if (_socket->write(bytes) != bytes.size()) {
        if (error)
            *error = _socket->errorString();
        return false;
    }
    return true;
}

void IRCSocketConnection::disconnect()
{
    _cleanup();
}

void IRCSocketConnection::_cleanup()
{
    if (_connectTimer)
        _connectTimer->stop();
    if (_socket) {
        QSslSocket* s = _socket;
        _socket = nullptr;
        s->disconnect(this);
        // What was written last (a QUIT) goes out before the close.
        if (_isConnected && s->state() == QAbstractSocket::ConnectedState)
            s->flush();
        s->abort();
        s->deleteLater();
    }
    _splitter.reset();
    _droppedLinesNoted = 0;
    _drainQueued = false;
    _sliceOpen = false;
    _isConnected = false;
}
