#pragma once

// A small HTTP/1.1 server (plain or HTTPS with TestCa's certificate) for
// tests of code that calls web APIs. Routes by method + path (path without
// query); records every request; unmatched requests get 404. Bodies use
// Content-Length (chunked request bodies are decoded too); connections stay
// open (keep-alive) unless the client or the response asks to close.
//
//     FakeHttpServer http;
//     QVERIFY(http.listen(FakeHttpServer::Mode::Https));
//     http.route("GET", "/api/canales", FakeHttpServer::Response::json(R"([{"n":"#a"}])"));
//     http.route("POST", "/subir", [](const FakeHttpServer::Request& r) {
//         return FakeHttpServer::Response::text(r.multipart().size() == 1 ? "ok" : "mal");
//     });
//     ... settings: http.baseUrl() ...
//     QVERIFY(http.waitForRequests(1));

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <memory>
#include <vector>

class QTcpServer;
class QTcpSocket;

class FakeHttpServer : public QObject {
    Q_OBJECT
public:
    enum class Mode {
        Http,
        Https
    };
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    struct MultipartPart {
        Headers headers;
        QString name;     // from Content-Disposition
        QString fileName; // from Content-Disposition; empty when absent
        QByteArray contentType;
        QByteArray data;
    };

    struct Request {
        QByteArray method;
        QString path;     // percent-decoded, without the query
        QString rawQuery; // as sent, without '?'
        QUrlQuery query;
        Headers headers;    // names as sent
        QByteArray body;    // de-chunked
        qint64 atMs = 0;    // on elapsedMs()'s clock
        int connection = 0; // which TCP connection carried it (0-based)

        // First value of the header (case-insensitive name); empty if absent.
        QByteArray header(const QByteArray& name) const;
        // Parts of a multipart/* body; empty when the body is not multipart.
        QList<MultipartPart> multipart() const;
    };

    struct Response {
        int status = 200;
        Headers headers; // Content-Length and Connection are added
        QByteArray body;
        int delayMs = 0;    // answer this long after the request arrived
        bool close = false; // close the connection after this response
        // No Content-Length: the body ends when the connection closes
        // (implies close), as some servers send it.
        bool withoutLength = false;

        static Response json(const QByteArray& body, int status = 200);
        static Response text(const QByteArray& body, int status = 200);
        static Response bytes(const QByteArray& body, const QByteArray& contentType, int status = 200);
        static Response empty(int status); // no body
    };

    using Handler = std::function<Response(const Request&)>;

    explicit FakeHttpServer(QObject* parent = nullptr);
    ~FakeHttpServer() override;

    // A null `address` takes a fresh uniqueLoopbackAddress(); port 0 picks a
    // free port (80/443 are possible too: tests run as root).
    bool listen(Mode mode = Mode::Http, const QHostAddress& address = {}, quint16 port = 0);
    QHostAddress address() const { return _address; }
    quint16 port() const { return _port; }
    QString errorString() const { return _error; }
    // "http(s)://127.x.y.z:port" without a trailing '/'.
    QString baseUrl() const;
    QUrl url(const QString& pathAndQuery) const;

    // A later route for the same method + path replaces the earlier one.
    // Method "*" matches any method.
    void route(const QByteArray& method, const QString& path, const Response& response);
    void route(const QByteArray& method, const QString& path, Handler handler);
    void clearRoutes();

    QList<Request> requests() const { return _requests; }
    void clearRequests() { _requests.clear(); }
    int connectionCount() const { return _connectionCount; }
    // Until at least `count` requests arrived.
    bool waitForRequests(int count = 1, int timeoutMs = 15000);

    qint64 elapsedMs() const;

signals:
    void requestReceived(const FakeHttpServer::Request& request);

private:
    struct Route {
        QByteArray method;
        QString path;
        Handler handler;
    };
    struct Client;

    void accept(QTcpSocket* socket);
    void process(Client* client);
    void respond(Client* client, const Request& request);

    Mode _mode = Mode::Http;
    QHostAddress _address;
    quint16 _port = 0;
    QString _error;
    QElapsedTimer _clock;
    QTcpServer* _server = nullptr;
    std::vector<Route> _routes;
    QList<Request> _requests;
    std::vector<std::unique_ptr<Client>> _clients;
    int _connectionCount = 0;
};
