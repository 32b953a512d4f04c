/*
 * Answers HTTP requests from routes a test registers, over plain TCP or TLS, and records what was
 * asked. listen() opens the server, accept() gives each connection a Client record, and process()
 * cuts complete requests out of that client's buffer, finds a route and writes the response. The
 * buffer and the busy flag carry a connection's state between calls, so split, pipelined and
 * delayed exchanges stay in order. The work is driven by socket signals and timers, so the event
 * loop has to run for a request to be answered.
 */
#include "fake_http_server.h"

#include "test_ca.h"
#include "test_env.h"

#include <QPointer>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

namespace {

// A code outside the table still gets a word, so the status line keeps its three parts: 418 goes
// out as "HTTP/1.1 418 Status".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// The first match wins and case is ignored. A missing header and a blank one both give an empty
// result.
QByteArray headerValue(const FakeHttpServer::Headers& headers, const QByteArray& name)
{
    for (const auto& header : headers)
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    return {};
}

// A parameter of a header value, e.g. boundary=... or name="...".
QByteArray headerParameter(const QByteArray& value, const QByteArray& name)
{
    // For `form-data; name="file"` the first piece has no '=' and is passed over; the second
    // matches `name`, and its quotes are taken off to give `file`.
    for (QByteArray part : value.split(';')) {
        part = part.trimmed();
        const qsizetype eq = part.indexOf('=');
        if (eq < 0 || part.left(eq).trimmed().compare(name, Qt::CaseInsensitive) != 0)
            continue;
        QByteArray v = part.mid(eq + 1).trimmed();
        if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
            v = v.mid(1, v.size() - 2);
        return v;
    }
    return {};
}

// Order and repeated headers are kept; a line without a name before its colon is dropped. The cut
// is at the first colon, so "X-Time: 10:30" keeps "10:30". Trimming also removes the '\r' left
// when the caller splits on '\n'.
FakeHttpServer::Headers parseHeaderLines(const QList<QByteArray>& lines)
{
    FakeHttpServer::Headers headers;
    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            headers.append({ line.left(colon).trimmed(), line.mid(colon + 1).trimmed() });
    }
    return headers;
}

} // namespace

// ---------------------------------------------------------------- Request

QByteArray FakeHttpServer::Request::header(const QByteArray& name) const
{
    return headerValue(headers, name);
}

// Parsed from the body on each call. The list is empty when the type is not multipart or names no
// boundary.
QList<FakeHttpServer::MultipartPart> FakeHttpServer::Request::multipart() const
{
    QList<MultipartPart> parts;
    const QByteArray type = header("Content-Type");
    if (!type.trimmed().toLower().startsWith("multipart/"))
        return parts;
    const QByteArray boundary = headerParameter(type, "boundary");
    if (boundary.isEmpty())
        return parts;
    const QByteArray delimiter = "--" + boundary;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--")
            break; // closing delimiter
        if (body.mid(pos, 2) == "\r\n")
            pos += 2;
        // The line break before a delimiter belongs to the delimiter, so it is searched for
        // together with it and stays out of the part's data. A part with no delimiter after it is
        // left out.
        const qsizetype next = body.indexOf("\r\n" + delimiter, pos);
        if (next < 0)
            break;
        const QByteArray chunk = body.mid(pos, next - pos);
        const qsizetype headerEnd = chunk.indexOf("\r\n\r\n");
        MultipartPart part;
        if (headerEnd >= 0) {
            part.headers = parseHeaderLines(chunk.left(headerEnd).split('\n'));
            part.data = chunk.mid(headerEnd + 4);
        } else {
            part.data = chunk;
        }
        const QByteArray disposition = headerValue(part.headers, "Content-Disposition");
        part.name = QString::fromUtf8(headerParameter(disposition, "name"));
        part.fileName = QString::fromUtf8(headerParameter(disposition, "filename"));
        part.contentType = headerValue(part.headers, "Content-Type");
        parts.append(part);
        // Skips the line break and lands on the delimiter itself, where the top of the loop
        // expects to be. With boundary "abc" the delimiter is 5 bytes: a match at 40 sets 42, and
        // the next part starts from 47.
        pos = next + 2;
    }
    return parts;
}

// --------------------------------------------------------------- Response

FakeHttpServer::Response FakeHttpServer::Response::json(const QByteArray& body, int status)
{
    return bytes(body, "application/json", status);
}

FakeHttpServer::Response FakeHttpServer::Response::text(const QByteArray& body, int status)
{
    return bytes(body, "text/plain; charset=utf-8", status);
}

// json() and text() both end here. Content-Length is not set, because process() adds it when
// writing.
FakeHttpServer::Response FakeHttpServer::Response::bytes(const QByteArray& body, const QByteArray& contentType, int status)
{
    Response response;
    response.status = status;
    response.headers.append({ "Content-Type", contentType });
    response.body = body;
    return response;
}

FakeHttpServer::Response FakeHttpServer::Response::empty(int status)
{
    Response response;
    response.status = status;
    return response;
}

// ----------------------------------------------------------------- server

struct FakeHttpServer::Client {
    // Becomes null once the socket is deleted after disconnecting. The record itself stays in
    // `_clients`, since the signal and timer lambdas hold plain pointers to it.
    QPointer<QTcpSocket> socket;
    int index = 0;
    // Bytes received and not yet consumed: part of a request, or several in a row.
    QByteArray buffer;
    bool busy = false;         // a (delayed) response is pending; later requests wait
    bool continueSent = false; // "100 Continue" already sent for the request being read
};

FakeHttpServer::FakeHttpServer(QObject* parent)
    : QObject(parent)
{
    _clock.start();
}

FakeHttpServer::~FakeHttpServer()
{
    for (const auto& client : _clients)
        if (client->socket) {
            // Cut before abort(), so that no socket signal calls process() while the server is
            // being destroyed.
            client->socket->disconnect(this);
            client->socket->abort();
        }
}

bool FakeHttpServer::listen(Mode mode, const QHostAddress& address, quint16 port)
{
    _mode = mode;
    _error.clear();
    QTcpServer* server = listenOnLoopback(this, _mode == Mode::Https, address, port, &_address, &_error);
    if (!server)
        return false;
    // The previous server goes only after the new one is open; a failed call returns earlier and
    // does not delete it.
    delete _server;
    _server = server;
    _error.clear();
    // Read back from the server, since a requested port of 0 lets the system choose one.
    _port = _server->serverPort();
    // With TLS this signal comes after the handshake, so accept() gets a socket ready for HTTP.
    // The loop empties the queue in case several connections are waiting.
    connect(_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (_server->hasPendingConnections())
            accept(_server->nextPendingConnection());
    });
    _clock.restart();
    return true;
}

QString FakeHttpServer::baseUrl() const
{
    return QStringLiteral("%1://%2:%3")
        .arg(_mode == Mode::Https ? QStringLiteral("https") : QStringLiteral("http"), _address.toString())
        .arg(_port);
}

QUrl FakeHttpServer::url(const QString& pathAndQuery) const
{
    return QUrl(baseUrl() + (pathAndQuery.startsWith(QLatin1Char('/')) ? pathAndQuery : QLatin1Char('/') + pathAndQuery));
}

void FakeHttpServer::route(const QByteArray& method, const QString& path, const Response& response)
{
    route(method, path, [response](const Request&) { return response; });
}

// Registering the same method and path again replaces the old route and moves it to the end. Order
// matters because process() takes the first match: a "*" route registered earlier for that path
// would win.
void FakeHttpServer::route(const QByteArray& method, const QString& path, Handler handler)
{
    const QByteArray m = method.toUpper();
    std::erase_if(_routes, [&](const Route& r) { return r.method == m && r.path == path; });
    _routes.push_back(Route { m, path, std::move(handler) });
}

void FakeHttpServer::clearRoutes()
{
    _routes.clear();
}

// `count` is the total in `_requests`, not how many are still to come. The wait runs the event
// loop, which is what lets the requests be read.
bool FakeHttpServer::waitForRequests(int count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return _requests.size() >= count; }, timeoutMs);
}

qint64 FakeHttpServer::elapsedMs() const
{
    return _clock.elapsed();
}

void FakeHttpServer::accept(QTcpSocket* socket)
{
    if (!socket)
        return;
    // Takes the socket over from the QTcpServer, so deleting that server in a later listen() does
    // not delete the connection.
    socket->setParent(this);
    auto client = std::make_unique<Client>();
    client->socket = socket;
    client->index = _connectionCount++;
    Client* raw = client.get();
    _clients.push_back(std::move(client));
    connect(socket, &QTcpSocket::readyRead, this, [this, raw] { process(raw); });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // Data may have arrived before readyRead was connected, and no signal would come again for
    // those bytes alone.
    if (socket->bytesAvailable() > 0)
        process(raw);
}

void FakeHttpServer::process(Client* client)
{
    QTcpSocket* socket = client->socket;
    if (!socket)
        return;
    client->buffer += socket->readAll();
    // Handles as many complete requests as the buffer holds. A pending delayed response stops the
    // loop, so responses leave in the order of their requests. Incomplete input stays in the
    // buffer until more arrives.
    while (!client->busy) {
        const qsizetype headerEnd = client->buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        QList<QByteArray> headerLines = client->buffer.left(headerEnd).split('\n');
        for (QByteArray& line : headerLines)
            line = line.trimmed();
        const QList<QByteArray> requestLine = headerLines.takeFirst().split(' ');
        if (requestLine.size() != 3) {
            socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        Request request;
        request.method = requestLine[0].toUpper();
        request.headers = parseHeaderLines(headerLines);
        request.connection = client->index;
        const QByteArray target = requestLine[1];
        // The target is split before decoding, so an encoded "%3F" stays part of the path.
        // "/a%20b?x=1" gives the path "/a b" and the raw query "x=1".
        const qsizetype question = target.indexOf('?');
        request.path = QUrl::fromPercentEncoding(question < 0 ? target : target.left(question));
        if (question >= 0) {
            request.rawQuery = QString::fromLatin1(target.mid(question + 1));
            request.query = QUrlQuery(request.rawQuery);
        }
        const bool http10 = requestLine[2].trimmed() == "HTTP/1.0";

        // Body: chunked or Content-Length.
        qsizetype consumed = headerEnd + 4;
        if (request.header("Transfer-Encoding").toLower().contains("chunked")) {
            qsizetype pos = consumed;
            bool complete = false;
            QByteArray body;
            // Nothing is removed from the buffer while chunks are missing; the next call walks
            // them again from the start.
            while (true) {
                const qsizetype lineEnd = client->buffer.indexOf("\r\n", pos);
                if (lineEnd < 0)
                    break;
                bool ok = false;
                // The size is hexadecimal and may carry an extension: "1a;x=y" means 26 bytes.
                const qsizetype size = client->buffer.mid(pos, lineEnd - pos).split(';').first().trimmed().toLongLong(&ok, 16);
                if (!ok) {
                    socket->abort();
                    return;
                }
                if (size == 0) {
                    // The last chunk may be followed by trailer lines. The body is complete only
                    // when the blank line ending them is here; without trailers that blank line
                    // directly follows the "0".
                    const qsizetype trailerEnd = client->buffer.indexOf("\r\n\r\n", lineEnd);
                    if (client->buffer.mid(lineEnd, 4) == "\r\n\r\n" || trailerEnd >= 0) {
                        consumed = (client->buffer.mid(lineEnd, 4) == "\r\n\r\n" ? lineEnd : trailerEnd) + 4;
                        complete = true;
                    }
                    break;
                }
                // A chunk is its size line, the data and a line break. "5\r\nhello\r\n" at 0 has
                // lineEnd 1 and needs 1 + 2 + 5 + 2 = 10 bytes, which is also where the next chunk
                // starts.
                if (client->buffer.size() < lineEnd + 2 + size + 2)
                    break;
                body += client->buffer.mid(lineEnd + 2, size);
                pos = lineEnd + 2 + size + 2;
            }
            if (!complete)
                return;
            request.body = body;
        } else {
            // A missing or unreadable length becomes 0, so such a request is complete at the end
            // of its headers.
            const qsizetype length = request.header("Content-Length").trimmed().toLongLong();
            if (client->buffer.size() < consumed + length) {
                // The client may be holding its body back until told to go on. The flag keeps the
                // interim answer from being repeated when the body arrives in pieces.
                if (!client->continueSent && request.header("Expect").toLower() == "100-continue") {
                    socket->write("HTTP/1.1 100 Continue\r\n\r\n");
                    client->continueSent = true;
                }
                return;
            }
            request.body = client->buffer.mid(consumed, length);
            consumed += length;
        }
        // Removed before the signal and the handler run, so a nested process() call cannot read
        // the same request twice.
        client->buffer.remove(0, consumed);
        client->continueSent = false;
        request.atMs = elapsedMs();

        const QByteArray connectionHeader = request.header("Connection").toLower();
        const bool closeAfter = connectionHeader.contains("close") || (http10 && !connectionHeader.contains("keep-alive"));
        _requests.append(request);
        emit requestReceived(request);

        Response response = Response::empty(404);
        for (const Route& route : _routes) {
            if ((route.method == request.method || route.method == "*") && route.path == request.path) {
                response = route.handler(request);
                break;
            }
        }
        // Without a length, closing the connection is how the client learns that the body has
        // ended.
        response.close = response.close || closeAfter || response.withoutLength;
        if (!socket)
            return;

        // Holds copies of the response and method, so it can run after this function has returned.
        // The socket is looked up again because the connection may have gone during a delay.
        auto write = [client, response, method = request.method] {
            QTcpSocket* s = client->socket;
            if (!s)
                return;
            QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
            for (const auto& header : response.headers)
                out += header.first + ": " + header.second + "\r\n";
            if (!response.withoutLength)
                out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
            out += response.close ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
            out += "\r\n";
            // A HEAD response still states the body's length but leaves the body out.
            if (method != "HEAD")
                out += response.body;
            s->write(out);
            if (response.close) {
                s->disconnectFromHost();
                return;
            }
            client->busy = false;
        };
        if (response.delayMs > 0) {
            client->busy = true;
            // The socket is the timer's context: if it is deleted first, the response is dropped.
            // Requests that arrived during the delay are already in the buffer, so process() is
            // called again to pick them up.
            QTimer::singleShot(response.delayMs, socket, [write, this, client] {
                write();
                if (!client->busy)
                    process(client);
            });
            return;
        }
        write();
        if (response.close)
            return;
    }
}
