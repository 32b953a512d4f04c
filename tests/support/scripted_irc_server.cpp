/*
 * Runs a plain or TLS listener that a test scripts, and keeps a record of the lines its clients
 * write. An accepted socket gets an index shared by _connections, the visible record, and _peers,
 * its socket and unread bytes. readFrom() cuts incoming bytes into lines, stores and signals them,
 * then passes them to handleLine(), which runs the matching rules and sends their replies. The
 * wait helpers poll this same state while the event loop runs. Records outlive their sockets, so
 * indexes stay valid after a close or shutdown(), and numbering continues across a second
 * listen().
 */
#include "scripted_irc_server.h"

#include "test_ca.h"
#include "test_env.h"

#include <QPointer>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

// The QPointer turns null once the socket is deleted while the record stays, so users test it
// first. Peers are held by unique_ptr, so a Peer& stays valid when _peers grows.
struct ScriptedIrcServer::Peer {
    QPointer<QTcpSocket> socket;
    QByteArray buffer; // bytes read but not yet a whole line
};

ScriptedIrcServer::ScriptedIrcServer(QObject* parent)
    : QObject(parent)
{
    _clock.start();
}

ScriptedIrcServer::~ScriptedIrcServer()
{
    shutdown();
}

bool ScriptedIrcServer::listen(Mode mode, const QHostAddress& address, quint16 port)
{
    // A repeated listen() first drops the old server and its sockets, but their records still
    // count in connectionCount().
    shutdown();
    _mode = mode;
    _port = port ? port : (mode == Mode::Tls ? kTlsPort : kPlainPort);
    _error.clear();

    _server = listenOnLoopback(this, _mode == Mode::Tls, address, _port, &_address, &_error);
    if (!_server)
        return false;
    _error.clear();
    // The signal comes once a connection is in the pending queue, which for TLS means after the
    // handshake. The loop drains the queue in case it holds several.
    connect(_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (_server && _server->hasPendingConnections())
            accept(_server->nextPendingConnection());
    });
    // Times recorded under an earlier listen() keep their old zero point.
    _clock.restart();
    return true;
}

void ScriptedIrcServer::shutdown()
{
    if (_server) {
        _server->close();
        delete _server;
        _server = nullptr;
    }
    for (std::size_t i = 0; i < _peers.size(); ++i) {
        // Disconnecting first keeps abort() from running the disconnected handler of accept(). The
        // close is therefore recorded below by hand, and clientDisconnected is not emitted for it.
        if (QTcpSocket* socket = _peers[i]->socket) {
            socket->disconnect(this);
            socket->abort();
            socket->deleteLater();
        }
        if (_connections[i].open) {
            _connections[i].open = false;
            _connections[i].closedAtMs = elapsedMs();
        }
    }
}

bool ScriptedIrcServer::isListening() const
{
    return _server && _server->isListening();
}

qint64 ScriptedIrcServer::elapsedMs() const
{
    return _clock.elapsed();
}

int ScriptedIrcServer::resolve(int connection) const
{
    // With three connections, -1 gives 2, 1 gives 1 and 3 gives -1. With none, -1 gives 0 - 1 =
    // -1, so callers need just one test for "no such connection".
    if (connection < 0)
        return int(_connections.size()) - 1;
    return connection < int(_connections.size()) ? connection : -1;
}

void ScriptedIrcServer::accept(QTcpSocket* socket)
{
    if (!socket)
        return;
    // The new index is the size before the push; _connections and _peers must grow together for it
    // to fit both.
    const int index = int(_connections.size());
    Connection record;
    record.index = index;
    record.openedAtMs = elapsedMs();
    _connections.push_back(record);
    auto peer = std::make_unique<Peer>();
    peer->socket = socket;
    _peers.push_back(std::move(peer));

    // Pending sockets are children of the QTcpServer; taking this one over lets it survive the
    // delete of _server in shutdown().
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, [this, index] { readFrom(index); });
    connect(socket, &QTcpSocket::disconnected, this, [this, index] {
        // Lines that arrived right before the close still count.
        readFrom(index);
        // Looked up after readFrom(), because slots and rule handlers run there may accept a
        // connection, and a growing vector would leave an older reference dangling.
        Connection& c = _connections[std::size_t(index)];
        if (c.open) {
            c.open = false;
            c.closedAtMs = elapsedMs();
            emit clientDisconnected(index);
        }
        if (QTcpSocket* s = _peers[std::size_t(index)]->socket)
            s->deleteLater();
    });
    emit clientConnected(index);
    // Data may already be waiting (the client wrote right after connecting).
    if (socket->bytesAvailable() > 0)
        readFrom(index);
}

void ScriptedIrcServer::readFrom(int index)
{
    Connection& c = _connections[std::size_t(index)];
    Peer& peer = *_peers[std::size_t(index)];
    if (c.stalled || !peer.socket)
        return;
    // A line may arrive in pieces: "NICK" stays in the buffer until " ana\r\n" completes it. Lines
    // completed by one read share one arrival time.
    peer.buffer += peer.socket->readAll();
    const qint64 at = elapsedMs();
    qsizetype newline;
    // The record is looked up anew on each turn because slots and handlers may grow _connections.
    // If one of them stalls the connection, the loop stops and the remaining lines wait in the
    // buffer.
    while (!_connections[std::size_t(index)].stalled && (newline = peer.buffer.indexOf('\n')) >= 0) {
        Line line;
        // For "NICK a\r\n" the newline is at 7, so raw takes 8 bytes and the text becomes "NICK
        // a". The line leaves the buffer before it is handled, so a nested read cannot deliver it
        // twice.
        line.raw = peer.buffer.left(newline + 1);
        peer.buffer.remove(0, newline + 1);
        QByteArray body = line.raw.chopped(1);
        if (body.endsWith('\r'))
            body.chop(1);
        line.text = QString::fromUtf8(body);
        line.atMs = at;
        // "PING wl-sync-7" stores the token "7" and goes no further, so it gets no automatic PONG
        // even if a rule matches PING.
        if (line.text.startsWith(kSyncPrefix)) {
            _syncs.insert(line.text.mid(kSyncPrefix.size()));
            continue;
        }
        // Stored before the signal and the rules, so both already find it in lines().
        _connections[std::size_t(index)].lines.append(line);
        emit lineReceived(index, line);
        handleLine(index, line);
    }
}

void ScriptedIrcServer::handleLine(int index, const Line& line)
{
    // Rules may be added or removed by a handler: walk a snapshot.
    const std::vector<Rule> rules = _rules;
    // A rule removed by an earlier handler still fires for this line, and an added one is first
    // tried on a later line.
    for (const Rule& rule : rules) {
        const QRegularExpressionMatch match = rule.pattern.match(line.text);
        if (!match.hasMatch())
            continue;
        // Removed before its handler runs, so a line handled in a nested event loop cannot fire it
        // again. The snapshot keeps the handler alive.
        if (rule.once)
            removeRule(rule.id);
        const QStringList replies = rule.handler(match);
        if (replies.isEmpty())
            continue;
        if (rule.delayMs <= 0) {
            send(replies, index);
        } else {
            // The delayed reply is dropped, not postponed, if the socket is gone or the connection
            // is stalled when the timer fires. Replies without delay from later rules overtake it.
            QPointer<QTcpSocket> socket = _peers[std::size_t(index)]->socket;
            QTimer::singleShot(rule.delayMs, this, [this, index, replies, socket] {
                if (socket && !_connections[std::size_t(index)].stalled)
                    send(replies, index);
            });
        }
    }
}

const ScriptedIrcServer::Connection& ScriptedIrcServer::connection(int connection) const
{
    // The function returns a reference, so the "none" record must be static. A reference to a real
    // record holds until the next accept may move the vector.
    static const Connection none { -1, false, false, 0, -1, {} };
    const int index = resolve(connection);
    return index < 0 ? none : _connections[std::size_t(index)];
}

bool ScriptedIrcServer::isConnected(int connection) const
{
    const int index = resolve(connection);
    return index >= 0 && _connections[std::size_t(index)].open;
}

bool ScriptedIrcServer::waitForConnection(int count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return connectionCount() >= count; }, timeoutMs);
}

bool ScriptedIrcServer::waitForDisconnected(int connection, int timeoutMs)
{
    return QTest::qWaitFor([&] {
        // Resolved on each poll: with -1, a connection accepted meanwhile becomes the one waited
        // for.
        const int index = resolve(connection);
        return index >= 0 && !_connections[std::size_t(index)].open;
    },
                           timeoutMs);
}

void ScriptedIrcServer::closeConnection(int connection)
{
    const int index = resolve(connection);
    if (index < 0)
        return;
    if (QTcpSocket* socket = _peers[std::size_t(index)]->socket)
        socket->disconnectFromHost();
}

void ScriptedIrcServer::abortConnection(int connection)
{
    const int index = resolve(connection);
    if (index < 0)
        return;
    if (QTcpSocket* socket = _peers[std::size_t(index)]->socket)
        socket->abort(); // emits disconnected, which records the close
}

void ScriptedIrcServer::setStalled(bool stalled, int connection)
{
    const int index = resolve(connection);
    if (index < 0)
        return;
    Connection& c = _connections[std::size_t(index)];
    // Repeating the current state does nothing, so it triggers no extra read.
    if (c.stalled == stalled)
        return;
    c.stalled = stalled;
    QTcpSocket* socket = _peers[std::size_t(index)]->socket;
    if (!socket)
        return;
    // A tiny read buffer makes Qt stop pulling bytes from the kernel, so the
    // client really sees a peer that no longer reads.
    socket->setReadBufferSize(stalled ? 1 : 0);
    // readyRead is not repeated for bytes already buffered, so without this call they would wait
    // until the client writes again.
    if (!stalled)
        readFrom(index);
}

QList<ScriptedIrcServer::Line> ScriptedIrcServer::lines(int connection) const
{
    const int index = resolve(connection);
    return index < 0 ? QList<Line>() : _connections[std::size_t(index)].lines;
}

QStringList ScriptedIrcServer::texts(int connection) const
{
    QStringList result;
    for (const Line& line : lines(connection))
        result << line.text;
    return result;
}

void ScriptedIrcServer::clearLines(int connection)
{
    const int index = resolve(connection);
    if (index >= 0)
        _connections[std::size_t(index)].lines.clear();
}

std::optional<ScriptedIrcServer::Line> ScriptedIrcServer::waitForLine(const LinePredicate& predicate, int timeoutMs,
                                                                      int from, int connection)
{
    std::optional<Line> found;
    (void)QTest::qWaitFor([&] {
        const int index = resolve(connection);
        if (index < 0)
            return false;
        const QList<Line>& received = _connections[std::size_t(index)].lines;
        // Each poll scans again from `from`, so the predicate may see a line repeatedly and should
        // not count calls. A negative `from` means 0. Indexes start over after clearLines().
        for (qsizetype i = std::max(0, from); i < received.size(); ++i) {
            if (predicate(received[i].text)) {
                found = received[i];
                return true;
            }
        }
        return false;
    },
                          timeoutMs);
    return found;
}

std::optional<ScriptedIrcServer::Line> ScriptedIrcServer::waitForLine(const QRegularExpression& pattern, int timeoutMs,
                                                                      int from, int connection)
{
    return waitForLine([&pattern](const QString& text) { return pattern.match(text).hasMatch(); }, timeoutMs, from,
                       connection);
}

bool ScriptedIrcServer::waitForLineCount(int count, int timeoutMs, int connection)
{
    return QTest::qWaitFor([&] {
        const int index = resolve(connection);
        return index >= 0 && _connections[std::size_t(index)].lines.size() >= count;
    },
                           timeoutMs);
}

bool ScriptedIrcServer::waitForSync(const QString& token, int timeoutMs)
{
    // Tokens are shared by the connections and stay stored, so a reused token succeeds at once;
    // use a fresh one per barrier.
    return QTest::qWaitFor([&] { return _syncs.contains(token); }, timeoutMs);
}

void ScriptedIrcServer::send(const QString& line, int connection)
{
    sendRaw(line.toUtf8() + "\r\n", connection);
}

void ScriptedIrcServer::send(const QStringList& lines, int connection)
{
    // Joined into one write: "a" and "b" become "a\r\nb\r\n".
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    sendRaw(bytes, connection);
}

void ScriptedIrcServer::sendRaw(const QByteArray& bytes, int connection)
{
    const int index = resolve(connection);
    QTcpSocket* socket = index >= 0 ? _peers[std::size_t(index)]->socket.data() : nullptr;
    // The warning shows the number as the caller gave it, so it may read -1. The bytes are
    // dropped.
    if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
        qWarning("ScriptedIrcServer: no open connection %d to send to", connection);
        return;
    }
    socket->write(bytes);
}

QStringList ScriptedIrcServer::welcomeLines(const QString& nick, const QString& serverName)
{
    const QString p = QLatin1Char(':') + serverName + QLatin1Char(' ');
    // The two-argument arg() fills both markers in one pass, so a "%2" inside the nick is not
    // expanded. The "%+" in PREFIX has no digit and stays as it is.
    return {
        p + QStringLiteral("001 %1 :Welcome to the Orbelnet IRC Network %1").arg(nick),
        p + QStringLiteral("002 %1 :Your host is %2, running version wl-test").arg(nick, serverName),
        p + QStringLiteral("003 %1 :This server was created today").arg(nick),
        p + QStringLiteral("004 %1 %2 wl-test iosw beIiklmnoprstv beIklov").arg(nick, serverName),
        p + QStringLiteral("005 %1 AWAYLEN=200 CASEMAPPING=rfc1459 CHANMODES=beI,k,l,imnprst CHANNELLEN=64 "
                           "CHANTYPES=# KICKLEN=255 MODES=20 NETWORK=Orbelnet NICKLEN=30 "
                           "PREFIX=(qaohv)~&@%+ :are supported by this server")
                .arg(nick),
        p + QStringLiteral("005 %1 MAXLIST=bI:100 MAXTARGETS=20 TOPICLEN=307 USERLEN=10 WHOX "
                           ":are supported by this server")
                .arg(nick),
        p + QStringLiteral("375 %1 :%2 message of the day").arg(nick, serverName),
        p + QStringLiteral("372 %1 :- Bienvenido a Orbelnet").arg(nick),
        p + QStringLiteral("376 %1 :End of message of the day.").arg(nick),
    };
}

void ScriptedIrcServer::sendWelcome(const QString& nick, int connection)
{
    send(welcomeLines(nick, _serverName), connection);
}

int ScriptedIrcServer::addRule(const QRegularExpression& pattern, ReplyHandler handler, int delayMs, bool once)
{
    // Ids are not reused, so removing a stale one does nothing.
    const int id = _nextRuleId++;
    _rules.push_back(Rule { id, pattern, std::move(handler), delayMs, once });
    return id;
}

namespace {

// Replaces \1..\9 in each reply with the match's captures.
ScriptedIrcServer::ReplyHandler substituting(const QStringList& replies)
{
    return [replies](const QRegularExpressionMatch& match) {
        QStringList out;
        for (const QString& reply : replies) {
            QString text;
            for (qsizetype i = 0; i < reply.size(); ++i) {
                if (reply[i] == QLatin1Char('\\') && i + 1 < reply.size() && reply[i + 1] >= QLatin1Char('1')
                    && reply[i + 1] <= QLatin1Char('9')) {
                    // With the capture "abc", "PONG \1" becomes "PONG abc". One digit is read, so
                    // "\12" is capture 1 followed by "2". A missing group adds nothing, and
                    // captured text is not expanded again.
                    text += match.captured(reply[i + 1].digitValue());
                    ++i;
                } else {
                    text += reply[i];
                }
            }
            out << text;
        }
        return out;
    };
}

} // namespace

int ScriptedIrcServer::onLine(const QRegularExpression& pattern, const QStringList& replies, int delayMs)
{
    return addRule(pattern, substituting(replies), delayMs, false);
}

int ScriptedIrcServer::onLine(const QRegularExpression& pattern, ReplyHandler handler, int delayMs)
{
    return addRule(pattern, std::move(handler), delayMs, false);
}

int ScriptedIrcServer::onceOnLine(const QRegularExpression& pattern, const QStringList& replies, int delayMs)
{
    return addRule(pattern, substituting(replies), delayMs, true);
}

void ScriptedIrcServer::removeRule(int id)
{
    std::erase_if(_rules, [id](const Rule& rule) { return rule.id == id; });
}

void ScriptedIrcServer::clearRules()
{
    // Delayed replies already on a timer still go out.
    _rules.clear();
}
