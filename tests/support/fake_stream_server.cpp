/*
 * Plays an endless MP3 tone over HTTP or HTTPS on loopback. listen() loads the tone and opens the
 * server; onConnection() then hooks up each socket, and onReadable() gathers the request head and
 * answers according to _mode. Audio sockets join _streams, which feed() tops up on every _pacer
 * tick, so sound flows only while the event loop runs. stall() and endStream() act on the streams
 * open at that moment, not on later ones.
 */
#include "fake_stream_server.h"

#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

constexpr int kTickMs = 100;
// A second's worth at once, so the player starts without waiting long.
constexpr int kFirstBurstBytes = FakeStreamServer::kBytesPerSecond;

} // namespace

FakeStreamServer::FakeStreamServer(QObject* parent)
    : QObject(parent)
{
    _pacer.setInterval(kTickMs);
    connect(&_pacer, &QTimer::timeout, this, &FakeStreamServer::feed);
}

FakeStreamServer::~FakeStreamServer()
{
    // abort() drops unsent audio at once, where disconnectFromHost() would first wait for it to be
    // written.
    for (Stream& stream : _streams) {
        if (stream.socket)
            stream.socket->abort();
    }
}

bool FakeStreamServer::listen(bool tls)
{
    _tls = tls;
    QFile file(QDir(sourceDir()).filePath(QStringLiteral("tests/support/data/tone_440hz_64k.mp3")));
    if (!file.open(QIODevice::ReadOnly)) {
        _error = QStringLiteral("cannot read %1").arg(file.fileName());
        return false;
    }
    _tone = file.readAll();
    // Port 0 asks for a free port, which url() later reads back from the server.
    _server = listenOnLoopback(this, tls, QHostAddress(), 0, &_address, &_error);
    if (!_server)
        return false;
    // Over TLS a connection is pending once its handshake is done.
    connect(_server, &QTcpServer::pendingConnectionAvailable, this, &FakeStreamServer::onConnection);
    _pacer.start();
    return true;
}

QString FakeStreamServer::url() const
{
    if (!_server)
        return {};
    return QStringLiteral("%1://%2:%3/stream.mp3")
        .arg(_tls ? QStringLiteral("https") : QStringLiteral("http"), _address.toString())
        .arg(_server->serverPort());
}

void FakeStreamServer::onConnection()
{
    // Drains the queue, since several connections may be waiting by the time this slot runs.
    while (QTcpSocket* socket = _server->nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
    }
}

void FakeStreamServer::onReadable(QTcpSocket* socket)
{
    // Only the request head matters; it is answered once.
    if (socket->property("answered").toBool()) {
        socket->readAll();
        return;
    }
    // A head can arrive in pieces, so the part read so far is kept on the socket until the blank
    // line that ends it shows up.
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    if (!head.contains("\r\n\r\n")) {
        socket->setProperty("head", head);
        return;
    }
    socket->setProperty("answered", true);
    ++_requests;
    for (const QByteArray& line : head.split('\n')) {
        // "user-agent:" is 11 characters long, so mid(11) leaves the value in its original case;
        // trimmed() also removes the "\r" that splitting at "\n" leaves behind.
        if (line.toLower().startsWith("user-agent:"))
            _agents << line.mid(11).trimmed();
    }
    switch (_mode) {
    case Mode::NotFound:
        socket->write("HTTP/1.0 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: 9\r\nConnection: close\r\n\r\nNot Found");
        // Closes only after the pending reply has been written out.
        socket->disconnectFromHost();
        return;
    case Mode::Html: {
        const QByteArray page = "<!DOCTYPE html><html><head><title>Radio</title></head><body><p>Esto no es audio.</p></body></html>\n";
        socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + QByteArray::number(page.size())
                      + "\r\nConnection: close\r\n\r\n" + page);
        socket->disconnectFromHost();
        return;
    }
    case Mode::Audio:
        break;
    }
    // No Content-Length is sent, so the client learns of the end only when the connection closes.
    socket->write("HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\nCache-Control: no-cache\r\nConnection: close\r\n\r\n");
    _streams.append(Stream { socket, 0, false });
    send(_streams.last(), kFirstBurstBytes);
}

void FakeStreamServer::send(Stream& stream, qsizetype bytes)
{
    while (bytes > 0 && stream.socket) {
        // Stops at the end of the tone and wraps to its start. With a 1000-byte tone, offset 900
        // and 250 bytes to send, it writes 100, then 150, and leaves the offset at 150.
        const qsizetype chunk = std::min(bytes, _tone.size() - stream.offset);
        stream.socket->write(_tone.constData() + stream.offset, chunk);
        stream.offset = (stream.offset + chunk) % _tone.size();
        bytes -= chunk;
    }
}

void FakeStreamServer::feed()
{
    // Ended sockets are dropped first, so the loop below writes only to connected ones.
    _streams.removeIf([](const Stream& s) { return !s.socket || s.socket->state() != QAbstractSocket::ConnectedState; });
    for (Stream& stream : _streams) {
        // Each tick sends a tenth of a second's bytes, which keeps the average at kBytesPerSecond
        // after the first burst.
        if (!stream.stalled)
            send(stream, kBytesPerSecond * kTickMs / 1000);
    }
}

void FakeStreamServer::stall()
{
    for (Stream& stream : _streams)
        stream.stalled = true;
}

void FakeStreamServer::endStream()
{
    // The list is emptied before any socket closes, so feed() sends these streams nothing more and
    // the loop walks a list that no signal handler can change.
    const QList<Stream> open = std::exchange(_streams, {});
    for (const Stream& stream : open) {
        if (stream.socket)
            stream.socket->disconnectFromHost();
    }
}

int FakeStreamServer::liveStreams() const
{
    int live = 0;
    for (const Stream& stream : _streams) {
        // The state is checked here as well because feed() removes closed sockets only once per
        // tick.
        if (stream.socket && !stream.stalled && stream.socket->state() == QAbstractSocket::ConnectedState)
            ++live;
    }
    return live;
}

int FakeStreamServer::requestsFrom(const QByteArray& agentPart) const
{
    int n = 0;
    for (const QByteArray& agent : _agents)
        n += agent.contains(agentPart);
    return n;
}
