#pragma once

// An IRC server that does only what the test tells it: it records every line
// the client writes (with its arrival time), sends lines on demand, answers
// lines matching a pattern, can close or stall a connection. Plain TCP or
// TLS (certificate from TestCa, so clients must trust TestCa's CA).
//
//     ScriptedIrcServer server;
//     QVERIFY(server.listen(ScriptedIrcServer::Mode::Tls)); // fresh 127.x.y.z:6697
//     server.onLine(QRegularExpression("^USER "), {":irc.test 001 nick :Hola"});
//     server.onLine(QRegularExpression("^PING (.*)$"), {"PONG \\1"});
//     ... point the client at server.address() and connect ...
//     auto line = server.waitForLine(QRegularExpression("^JOIN #canal"));
//     QVERIFY(line);
//
// Connections are numbered from 0 in accept order; each keeps its own
// record. Functions taking `connection` use the latest one when it is -1.
// Every wait helper spins the event loop (tests may block) and returns
// false / std::nullopt on timeout.

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTcpServer;
class QTcpSocket;

class ScriptedIrcServer : public QObject {
    Q_OBJECT
public:
    enum class Mode {
        Plain,
        Tls
    };

    static constexpr quint16 kPlainPort = 6667;
    static constexpr quint16 kTlsPort = 6697;

    // One line written by the client.
    struct Line {
        QString text;    // UTF-8 decoded (invalid bytes replaced), CR/LF stripped
        QByteArray raw;  // the exact bytes, terminator ("\r\n" or "\n") included
        qint64 atMs = 0; // arrival, on elapsedMs()'s clock
    };

    struct Connection {
        int index = 0;
        bool open = true;
        bool stalled = false;
        qint64 openedAtMs = 0;
        qint64 closedAtMs = -1; // -1 while open
        QList<Line> lines;
    };

    using LinePredicate = std::function<bool(const QString& text)>;
    // Produces the reply lines (without CRLF) for a matched line.
    using ReplyHandler = std::function<QStringList(const QRegularExpressionMatch& match)>;

    explicit ScriptedIrcServer(QObject* parent = nullptr);
    ~ScriptedIrcServer() override;

    // Starts listening. A null `address` takes a fresh uniqueLoopbackAddress()
    // (trying further ones if the bind fails). Port 0 means the standard
    // port of the mode (6667 plain, 6697 TLS); pass 2002 etc. explicitly.
    // TLS uses TestCa::instance().serverCert({address}).
    bool listen(Mode mode = Mode::Plain, const QHostAddress& address = {}, quint16 port = 0);
    // Stops accepting and drops every connection (records are kept).
    void shutdown();

    bool isListening() const;
    Mode mode() const { return _mode; }
    QHostAddress address() const { return _address; }
    QString host() const { return _address.toString(); }
    quint16 port() const { return _port; }
    QString errorString() const { return _error; }

    // Milliseconds since listen(); the clock of Line::atMs.
    qint64 elapsedMs() const;

    // --- connections --------------------------------------------------
    int connectionCount() const { return int(_connections.size()); }
    // The record of a connection; one with index -1 when there is no such connection.
    const Connection& connection(int connection = -1) const;
    bool isConnected(int connection = -1) const;
    // Until connectionCount() >= count (TLS: handshake done).
    bool waitForConnection(int count = 1, int timeoutMs = 5000);
    // Until the connection was closed (by either side).
    bool waitForDisconnected(int connection = -1, int timeoutMs = 5000);
    // Closes after writing what is queued (graceful FIN).
    void closeConnection(int connection = -1);
    // Resets the connection at once (nothing more is written).
    void abortConnection(int connection = -1);
    // A stalled connection is neither read nor answered (auto-replies stay
    // silent; the client's writes pile up in the socket buffers). send()
    // still writes. Un-stalling reads and answers what piled up.
    void setStalled(bool stalled, int connection = -1);

    // --- what the client wrote ----------------------------------------
    QList<Line> lines(int connection = -1) const;
    QStringList texts(int connection = -1) const;
    void clearLines(int connection = -1);

    // The first line at index >= `from` of the connection that satisfies
    // `predicate`, waiting up to `timeoutMs` for it (lines already received
    // count). Waits for the first connection when there is none yet.
    std::optional<Line> waitForLine(const LinePredicate& predicate, int timeoutMs = 5000,
                                    int from = 0, int connection = -1);
    std::optional<Line> waitForLine(const QRegularExpression& pattern, int timeoutMs = 5000,
                                    int from = 0, int connection = -1);
    // Until the connection has at least `count` lines.
    bool waitForLineCount(int count, int timeoutMs = 5000, int connection = -1);

    // A barrier: a client line kSyncPrefix + token is neither recorded nor
    // matched by rules; once it arrived, everything the client wrote before
    // it has arrived too. Until the line with `token` arrived.
    static inline const QString kSyncPrefix = QStringLiteral("PING wl-sync-");
    bool waitForSync(const QString& token, int timeoutMs = 5000);

    // --- what the server writes ----------------------------------------
    // Lines get "\r\n" appended; the text is sent UTF-8 encoded as given
    // (tests may need malformed input, so nothing is checked).
    void send(const QString& line, int connection = -1);
    void send(const QStringList& lines, int connection = -1);
    void sendRaw(const QByteArray& bytes, int connection = -1);
    // 001, 002, 003, 004, 005 (PREFIX=(qaohv)~&@%+ CHANTYPES=# NETWORK=Orbelnet
    // ...), 375, 372, 376 from serverName() to `nick`.
    void sendWelcome(const QString& nick, int connection = -1);
    static QStringList welcomeLines(const QString& nick, const QString& serverName = QStringLiteral("irc.orbelnet.test"));
    QString serverName() const { return _serverName; }
    void setServerName(const QString& name) { _serverName = name; }

    // --- auto-replies ----------------------------------------------------
    // When a client line (text) matches `pattern`, sends `replies` to that
    // connection, after `delayMs` when > 0. "\\1".."\\9" in a reply are
    // replaced by the match's captures. Every matching rule fires, in the
    // order added. Applies to current and future connections. Returns an id
    // for removeRule().
    int onLine(const QRegularExpression& pattern, const QStringList& replies, int delayMs = 0);
    int onLine(const QRegularExpression& pattern, ReplyHandler handler, int delayMs = 0);
    // Same, but the rule is removed after its first match.
    int onceOnLine(const QRegularExpression& pattern, const QStringList& replies, int delayMs = 0);
    void removeRule(int id);
    void clearRules();

signals:
    void clientConnected(int connection);
    void clientDisconnected(int connection);
    void lineReceived(int connection, const ScriptedIrcServer::Line& line);

private:
    struct Rule {
        int id;
        QRegularExpression pattern;
        ReplyHandler handler;
        int delayMs;
        bool once;
    };
    struct Peer;

    int resolve(int connection) const;
    void accept(QTcpSocket* socket);
    void readFrom(int index);
    void handleLine(int index, const Line& line);
    int addRule(const QRegularExpression& pattern, ReplyHandler handler, int delayMs, bool once);

    Mode _mode = Mode::Plain;
    QHostAddress _address;
    quint16 _port = 0;
    QString _error;
    QString _serverName = QStringLiteral("irc.orbelnet.test");
    QElapsedTimer _clock;
    QTcpServer* _server = nullptr;
    std::vector<Connection> _connections;
    std::vector<std::unique_ptr<Peer>> _peers; // parallel to _connections
    std::vector<Rule> _rules;
    int _nextRuleId = 1;
    QSet<QString> _syncs; // barrier tokens that arrived
};
