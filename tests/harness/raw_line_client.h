#pragma once

// A bare line-based client (plain or TLS) for exercising servers in tests:
// no IRC logic beyond answering PING.

#include <QList>
#include <QObject>
#include <QSslError>
#include <QSslSocket>
#include <QStringList>
#include <QTest>

class RawLineClient : public QObject {
public:
    explicit RawLineClient(QObject* parent = nullptr)
        : QObject(parent)
    {
        connect(&socket, &QSslSocket::readyRead, this, [this] {
            buffer += socket.readAll();
            qsizetype newline;
            while ((newline = buffer.indexOf('\n')) >= 0) {
                QByteArray line = buffer.left(newline);
                buffer.remove(0, newline + 1);
                if (line.endsWith('\r'))
                    line.chop(1);
                const QString text = QString::fromUtf8(line);
                if (text.startsWith(QLatin1String("PING ")))
                    send(QStringLiteral("PONG ") + text.mid(5));
                lines << text;
            }
        });
        connect(&socket, &QSslSocket::sslErrors, this, [this](const QList<QSslError>& errors) { sslErrors += errors; });
        connect(&socket, &QSslSocket::encrypted, this, [this] { encrypted = true; });
    }

    void connectPlain(const QString& host, quint16 port) { socket.connectToHost(host, port); }

    // Verifies the server against `caCertificates` only (no system store).
    void connectTls(const QString& host, quint16 port, const QList<QSslCertificate>& caCertificates)
    {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setCaCertificates(caCertificates);
        config.setPeerVerifyMode(QSslSocket::VerifyPeer);
        socket.setSslConfiguration(config);
        socket.connectToHostEncrypted(host, port);
    }

    void send(const QString& line) { socket.write(line.toUtf8() + "\r\n"); }

    void registerAs(const QString& nick)
    {
        send(QStringLiteral("NICK ") + nick);
        send(QStringLiteral("USER %1 0 * :Wyrmlight test").arg(nick));
    }

    int indexOf(const QString& prefix, int from = 0) const
    {
        for (int i = from; i < lines.size(); ++i)
            if (lines[i].startsWith(prefix))
                return i;
        return -1;
    }
    // Any line containing `needle`.
    bool received(const QString& needle) const
    {
        for (const QString& line : lines)
            if (line.contains(needle))
                return true;
        return false;
    }
    bool waitFor(const QString& needle, int timeoutMs = 5000)
    {
        return QTest::qWaitFor([&] { return received(needle); }, timeoutMs);
    }

    QSslSocket socket;
    QByteArray buffer;
    QStringList lines;
    QList<QSslError> sslErrors;
    bool encrypted = false;
};
