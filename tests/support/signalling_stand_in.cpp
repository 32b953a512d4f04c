/*
 * Accepts HTTP connections on a loopback port chosen by the system, records the head of a request
 * and refuses it with 401 before closing. An unfinished head waits in a property of its socket
 * until the blank line arrives. The parsed request is stored before requestSeen() is emitted, so a
 * slot can already read it through requests() or upgradeTokens().
 */
#include "signalling_stand_in.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

SignallingStandIn::SignallingStandIn(QObject* parent)
    : QObject(parent)
    , _server(new QTcpServer(this))
{
    connect(_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = _server->nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { _read(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

SignallingStandIn::~SignallingStandIn() = default;

bool SignallingStandIn::listen() { return _server->listen(QHostAddress::LocalHost); }

QUrl SignallingStandIn::url() const
{
    QUrl url;
    url.setScheme(QStringLiteral("ws"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(_server->serverPort());
    return url;
}

QStringList SignallingStandIn::upgradeTokens() const
{
    QStringList tokens;
    for (const Request& r : _requests) {
        if (!r.upgrade)
            continue;
        // The target has no scheme or host, so a dummy one makes it a full URL. The query stays
        // encoded until the value is cut out: "access_token=a%26b" gives "a&b" instead of being
        // split at the ampersand.
        const QUrlQuery query(QUrl::fromEncoded("http://stand-in" + r.target).query(QUrl::FullyEncoded));
        tokens << query.queryItemValue(QStringLiteral("access_token"), QUrl::FullyDecoded);
    }
    return tokens;
}

void SignallingStandIn::_read(QTcpSocket* socket)
{
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    const int end = buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        socket->setProperty("buffer", buffer);
        return;
    }
    // Splitting at "\n" leaves a "\r" that trimmed() removes; value() yields an empty array for a
    // missing part.
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    Request request;
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (const QByteArray& line : lines.mid(1)) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "upgrade")
            request.upgrade = line.mid(colon + 1).trimmed().toLower() == "websocket";
    }
    _requests << request;
    socket->setProperty("buffer", QByteArray());
    const QByteArray body = "refused by the stand-in";
    socket->write("HTTP/1.1 401 Unauthorized\r\nContent-Type: text/plain\r\nAccess-Control-Allow-Origin: *\r\nConnection: close\r\n"
                  "Content-Length: "
                  + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    // Closes after the queued response has been written.
    socket->disconnectFromHost();
    emit requestSeen();
}
