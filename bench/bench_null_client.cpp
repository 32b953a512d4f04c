// The null client of the loopback intake comparison: it registers, then
// reads every byte and throws it away, answering only the PING that ends a
// flood. It runs on the same Qt socket and TLS as the engine, so its lines/s
// (timed by the flood server) is the ceiling a client can reach on this
// machine; what the engine reaches is measured against it.
//
//   bench_null_client --port P [--host H] [--tls --ca-file FILE] [--timeout-ms MS]
//
// With --tls the server's certificate is checked against FILE alone (the
// run's own certificate); it stays until the server closes the connection or
// the bound passes. Prints {"registered":bool,"pings":n}.
// Exit status 0 when the connection was made and closed by the server.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslSocket>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

constexpr qint64 kDefaultTimeoutMs = 180'000;

class NullClient {
public:
    explicit NullClient(QSslSocket& socket)
        : _socket(socket)
    {
    }

    // Lines are only looked at for a PING at their start; a line cut between
    // two reads is carried over (only as much as a PING answer needs).
    void read()
    {
        char buffer[65536];
        for (qint64 n; (n = _socket.read(buffer, sizeof buffer)) > 0;) {
            const char* p = buffer;
            const char* const end = buffer + n;
            while (p < end) {
                const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
                if (!nl) {
                    if (_carry.size() < kCarryLimit)
                        _carry.append(p, qsizetype(std::min<qint64>(end - p, kCarryLimit)));
                    break;
                }
                if (!_carry.isEmpty()) {
                    _carry.append(p, qsizetype(std::min<qint64>(nl - p, kCarryLimit)));
                    line(_carry.constData(), _carry.size());
                    _carry.clear();
                } else
                    line(p, nl - p);
                p = nl + 1;
            }
        }
    }

    int pings() const { return _pings; }

private:
    static constexpr qsizetype kCarryLimit = 512;

    void line(const char* text, qint64 length)
    {
        if (length < 5 || std::memcmp(text, "PING ", 5) != 0)
            return;
        QByteArray token(text + 5, qsizetype(std::min<qint64>(length - 5, kCarryLimit)));
        // Only the token's own characters go back: nothing from the wire can
        // add a line of its own.
        while (!token.isEmpty() && (token.back() == '\r' || token.back() == '\n'))
            token.chop(1);
        if (token.contains('\r') || token.contains('\n'))
            return;
        ++_pings;
        _socket.write("PONG " + token + "\r\n");
    }

    QSslSocket& _socket;
    QByteArray _carry;
    int _pings = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption hostOption(QStringLiteral("host"), QStringLiteral("server address"), QStringLiteral("H"),
                                        QStringLiteral("127.0.0.1"));
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("server port"), QStringLiteral("P"));
    const QCommandLineOption tlsOption(QStringLiteral("tls"), QStringLiteral("speak TLS"));
    const QCommandLineOption caOption(QStringLiteral("ca-file"), QStringLiteral("the only certificate trusted"),
                                      QStringLiteral("FILE"));
    const QCommandLineOption timeoutOption(QStringLiteral("timeout-ms"), QStringLiteral("bound"), QStringLiteral("MS"),
                                           QString::number(kDefaultTimeoutMs));
    parser.addOptions({ hostOption, portOption, tlsOption, caOption, timeoutOption });
    parser.process(app);
    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    bool timeoutOk = false;
    const qint64 timeoutMs = parser.value(timeoutOption).toLongLong(&timeoutOk);
    if (!portOk || port == 0 || port > 65535 || !timeoutOk || timeoutMs <= 0) {
        std::fprintf(stderr, "bench_null_client: --port 1..65535 and a positive --timeout-ms are needed\n");
        return 2;
    }
    const bool tls = parser.isSet(tlsOption);
    QList<QSslCertificate> trusted;
    if (tls) {
        trusted = QSslCertificate::fromPath(parser.value(caOption), QSsl::Pem);
        if (trusted.isEmpty()) {
            std::fprintf(stderr, "bench_null_client: --tls needs --ca-file with a PEM certificate\n");
            return 2;
        }
    }

    QSslSocket socket;
    NullClient client(socket);
    bool registered = false;
    bool closed = false;
    QObject::connect(&socket, &QIODevice::readyRead, &app, [&] { client.read(); });
    const auto registerNick = [&] {
        registered = true;
        socket.write("NICK medidor\r\nUSER medidor 0 * :medidor\r\n");
    };
    QObject::connect(&socket, &QAbstractSocket::disconnected, &app, [&] {
        closed = true;
        app.quit();
    });
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, &app, [&](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError)
            return;
        std::fprintf(stderr, "bench_null_client: %s\n", qPrintable(socket.errorString()));
        app.quit();
    });
    QObject::connect(&socket, &QSslSocket::sslErrors, &app, [&](const QList<QSslError>& errors) {
        for (const QSslError& e : errors)
            std::fprintf(stderr, "bench_null_client: TLS: %s\n", qPrintable(e.errorString()));
    });
    QTimer::singleShot(timeoutMs, &app, [&] {
        std::fprintf(stderr, "bench_null_client: the server did not close the connection within %lld ms\n",
                     static_cast<long long>(timeoutMs));
        app.quit();
    });
    const QString host = parser.value(hostOption);
    if (tls) {
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
        conf.setCaCertificates(trusted);
        socket.setSslConfiguration(conf);
        QObject::connect(&socket, &QSslSocket::encrypted, &app, registerNick);
        socket.connectToHostEncrypted(host, quint16(port));
    } else {
        QObject::connect(&socket, &QAbstractSocket::connected, &app, registerNick);
        socket.connectToHost(host, quint16(port));
    }
    app.exec();

    std::printf("{\"registered\":%s,\"pings\":%d}\n", registered ? "true" : "false", client.pings());
    return registered && closed ? 0 : 1;
}
