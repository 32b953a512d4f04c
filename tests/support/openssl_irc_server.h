#pragma once

// A TLS IRC server built on OpenSSL directly, for the ways a peer can end a
// TLS link that QSslSocket cannot produce: QSslSocket's close always closes
// TCP too, while real servers (Python's asyncio transport, for one) send
// close_notify and leave TCP open. OpenSSL runs over memory BIOs on a plain
// QTcpSocket, so everything stays on the event loop.
//
//     OpenSslIrcServer server;
//     QVERIFY(server.listen());                 // fresh 127.x.y.z:6697, TestCa certificate
//     server.setResponder([](const QString& line) { ... return QStringList { replies }; });
//     ... client connects to server.host() ...
//     server.sendCloseNotify();                // TLS ends, TCP stays open
//
// Connections are numbered from 0 in accept order; `connection` -1 means
// the latest one. Wait helpers spin the event loop.

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTcpServer;

class OpenSslIrcServer : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 kTlsPort = 6697;

    // Reply lines (without CRLF) for one client line.
    using Responder = std::function<QStringList(const QString& line)>;

    explicit OpenSslIrcServer(QObject* parent = nullptr);
    ~OpenSslIrcServer() override;

    bool listen();
    QHostAddress address() const { return _address; }
    QString host() const { return _address.toString(); }
    quint16 port() const { return kTlsPort; }
    QString errorString() const { return _error; }

    void setResponder(Responder responder) { _responder = std::move(responder); }

    int connectionCount() const { return int(_peers.size()); }
    // Until `count` connections finished their handshake.
    bool waitForConnection(int count = 1, int timeoutMs = 5000);
    // Until the client closed its side of TCP (or it was reset).
    bool waitForClientClose(int connection = -1, int timeoutMs = 5000);
    bool isTcpOpen(int connection = -1) const;

    // Lines the client wrote on a connection, CRLF stripped.
    QStringList texts(int connection = -1) const;
    std::optional<QString> waitForLine(const QRegularExpression& pattern, int timeoutMs = 5000, int connection = -1);

    void send(const QString& line, int connection = -1);
    // Application bytes as given (e.g. half a line).
    void sendRaw(const QByteArray& bytes, int connection = -1);

    // The ways to end a connection.
    void sendCloseNotify(int connection = -1); // TLS close_notify; TCP stays open
    void closeTcp(int connection = -1);        // FIN, with no close_notify before it
    void resetTcp(int connection = -1);        // RST

private:
    struct Peer;
    Peer* peer(int connection) const;
    void accept();
    void pump(Peer& p);
    void flushOut(Peer& p);

    QTcpServer* _server = nullptr;
    QHostAddress _address;
    QString _error;
    void* _ctx = nullptr; // SSL_CTX
    Responder _responder;
    std::vector<std::unique_ptr<Peer>> _peers;
};
