#pragma once

// A stand-in for the conferencing host's signalling endpoint: it listens on
// loopback, reads each HTTP request (the WebSocket upgrade of the call
// client, and the plain request with which the client asks why it was
// refused), writes down the upgrade's `access_token` and refuses everything
// with 401. A connect through the real conference page therefore ends in a
// failure after the page has shown which token it sent.
//
//     SignallingStandIn signalling;
//     QVERIFY(signalling.listen());
//     room->connectTo(signalling.url(), QStringLiteral("token"), ...);
//     QTRY_COMPARE(signalling.upgradeTokens(), QStringList { "token" });

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

class SignallingStandIn : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QByteArray target;    // path and query as sent
        bool upgrade = false; // asked for a WebSocket
    };

    explicit SignallingStandIn(QObject* parent = nullptr);
    ~SignallingStandIn() override;

    bool listen();
    // ws://127.0.0.1:<port>
    QUrl url() const;

    const QList<Request>& requests() const { return _requests; }
    // The `access_token` of each WebSocket upgrade, decoded, in order.
    QStringList upgradeTokens() const;

signals:
    void requestSeen();

private:
    void _read(QTcpSocket* socket);

    QTcpServer* _server;
    QList<Request> _requests;
};
