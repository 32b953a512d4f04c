/*
 * Serves line-based TLS to test clients by running OpenSSL over memory buffers, with a plain
 * QTcpSocket carrying the encrypted bytes. Socket data enters through pump(), which advances the
 * handshake, decrypts, splits lines and queues the responder's replies. flushOut() then moves
 * whatever OpenSSL produced to the socket, so each SSL call that may write has to be followed by
 * it. Peers stay in the list until the server is destroyed, which keeps connection numbers stable
 * and lets tests read the lines of a closed connection.
 */
#include "openssl_irc_server.h"

#include "test_ca.h"
#include "test_env.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <sys/socket.h>

// State of one accepted connection. It is held by unique_ptr because the socket's signal handlers
// keep a raw pointer to it, which must survive the vector growing.
struct OpenSslIrcServer::Peer {
    QPointer<QTcpSocket> socket;
    SSL* ssl = nullptr;
    BIO* in = nullptr;  // bytes from the client, owned by ssl
    BIO* out = nullptr; // bytes to the client, owned by ssl
    bool handshakeDone = false;
    bool tcpOpen = true;
    QByteArray pending; // decrypted bytes not yet a whole line
    QStringList lines;

    ~Peer()
    {
        // Frees both BIOs as well, so they must not be freed separately.
        if (ssl)
            SSL_free(ssl);
        if (socket) {
            // Signals are cut first: abort() can emit disconnected, whose handler would write to
            // this dying peer.
            socket->disconnect();
            socket->abort();
            socket->deleteLater();
        }
    }
};

OpenSslIrcServer::OpenSslIrcServer(QObject* parent)
    : QObject(parent)
{
}

OpenSslIrcServer::~OpenSslIrcServer()
{
    // Runs while the child QTcpServer still exists, so the peers can detach from their sockets
    // before those are deleted with it.
    _peers.clear();
    if (_ctx)
        SSL_CTX_free(static_cast<SSL_CTX*>(_ctx));
}

bool OpenSslIrcServer::listen()
{
    TestCa& ca = TestCa::instance();
    if (!ca.isValid()) {
        _error = ca.errorString();
        return false;
    }
    // Tries one address: a certificate for it, the port, then the TLS context. The members are set
    // only when all three succeed; a failed try deletes its own server and leaves the reason in
    // _error.
    auto tryListen = [&](const QHostAddress& candidate) {
        const TestCa::ServerCert& cert = ca.serverCert({ candidate });
        if (!cert.valid)
            return false;
        auto* server = new QTcpServer(this);
        if (!server->listen(candidate, kTlsPort)) {
            _error = server->errorString();
            delete server;
            return false;
        }
        SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
        if (!ctx || SSL_CTX_use_certificate_chain_file(ctx, cert.chainPath.toLocal8Bit().constData()) != 1
            || SSL_CTX_use_PrivateKey_file(ctx, cert.keyPath.toLocal8Bit().constData(), SSL_FILETYPE_PEM) != 1) {
            _error = QStringLiteral("OpenSSL could not load the test certificate");
            // Also reached when SSL_CTX_new failed; freeing null does nothing.
            SSL_CTX_free(ctx);
            delete server;
            return false;
        }
        _server = server;
        _ctx = ctx;
        return true;
    };
    _address = bindOnUniqueLoopback(tryListen);
    if (_address.isNull())
        return false;
    connect(_server, &QTcpServer::newConnection, this, [this] { accept(); });
    return true;
}

void OpenSslIrcServer::accept()
{
    while (_server->hasPendingConnections()) {
        QTcpSocket* socket = _server->nextPendingConnection();
        auto p = std::make_unique<Peer>();
        p->socket = socket;
        p->ssl = SSL_new(static_cast<SSL_CTX*>(_ctx));
        p->in = BIO_new(BIO_s_mem());
        p->out = BIO_new(BIO_s_mem());
        // Hands both BIOs over to the SSL object.
        SSL_set_bio(p->ssl, p->in, p->out);
        SSL_set_accept_state(p->ssl);
        Peer* raw = p.get();
        _peers.push_back(std::move(p));
        connect(socket, &QTcpSocket::readyRead, this, [this, raw] { pump(*raw); });
        connect(socket, &QTcpSocket::disconnected, this, [raw] { raw->tcpOpen = false; });
        // Data may have arrived before readyRead was connected, so it is read now instead of
        // waiting for a signal that may not come.
        pump(*raw);
    }
}

void OpenSslIrcServer::pump(Peer& p)
{
    if (!p.socket)
        return;
    const QByteArray bytes = p.socket->readAll();
    if (!bytes.isEmpty())
        BIO_write(p.in, bytes.constData(), int(bytes.size()));
    // Any result but 1 leaves the handshake open, usually because more client bytes are needed;
    // the next readyRead tries again.
    if (!p.handshakeDone) {
        if (SSL_do_handshake(p.ssl) == 1)
            p.handshakeDone = true;
        // The error queue belongs to the thread, so leftovers could mislead other OpenSSL code
        // running on it.
        ERR_clear_error();
    }
    if (p.handshakeDone) {
        char buffer[4096];
        int n = 0;
        while ((n = SSL_read(p.ssl, buffer, int(sizeof buffer))) > 0)
            p.pending.append(buffer, n);
        ERR_clear_error();
        qsizetype end = 0;
        // A read may hold several lines or part of one. "NICK a\r\nUSER" records "NICK a" and
        // leaves "USER" pending until its newline arrives. A bare \n ends a line too.
        while ((end = p.pending.indexOf('\n')) >= 0) {
            QByteArray line = p.pending.left(end);
            p.pending.remove(0, end + 1);
            if (line.endsWith('\r'))
                line.chop(1);
            const QString text = QString::fromUtf8(line);
            p.lines << text;
            if (_responder)
                for (const QString& reply : _responder(text)) {
                    const QByteArray out = reply.toUtf8() + "\r\n";
                    SSL_write(p.ssl, out.constData(), int(out.size()));
                }
        }
    }
    // Outside the handshake check because an unfinished handshake also has bytes to send.
    flushOut(p);
}

void OpenSslIrcServer::flushOut(Peer& p)
{
    char buffer[4096];
    int n = 0;
    // Drains the buffer even when the socket is gone; the bytes are then dropped.
    while ((n = BIO_read(p.out, buffer, int(sizeof buffer))) > 0)
        if (p.socket)
            p.socket->write(buffer, n);
    if (p.socket)
        p.socket->flush();
}

OpenSslIrcServer::Peer* OpenSslIrcServer::peer(int connection) const
{
    // With three peers, -1 gives index 2. With none it stays -1, and the result is null.
    const int index = connection < 0 ? int(_peers.size()) - 1 : connection;
    return index >= 0 && index < int(_peers.size()) ? _peers[std::size_t(index)].get() : nullptr;
}

// Counts connections that completed the handshake at any time, including those closed since.
bool OpenSslIrcServer::waitForConnection(int count, int timeoutMs)
{
    return QTest::qWaitFor([&] {
        int done = 0;
        for (const auto& p : _peers)
            done += p->handshakeDone ? 1 : 0;
        return done >= count;
    },
                           timeoutMs);
}

bool OpenSslIrcServer::waitForClientClose(int connection, int timeoutMs)
{
    // Resolved once, so -1 means the latest connection at the time of the call, even if another
    // arrives during the wait. False at once if there is none.
    Peer* p = peer(connection);
    return p && QTest::qWaitFor([p] { return !p->tcpOpen; }, timeoutMs);
}

bool OpenSslIrcServer::isTcpOpen(int connection) const
{
    const Peer* p = peer(connection);
    return p && p->tcpOpen;
}

QStringList OpenSslIrcServer::texts(int connection) const
{
    const Peer* p = peer(connection);
    return p ? p->lines : QStringList();
}

std::optional<QString> OpenSslIrcServer::waitForLine(const QRegularExpression& pattern, int timeoutMs, int connection)
{
    std::optional<QString> found;
    (void)QTest::qWaitFor([&] {
        // Scans from the first line on each poll, so a line received before the call matches as
        // well. Here -1 is resolved anew each time and follows a newer connection.
        for (const QString& l : texts(connection))
            if (pattern.match(l).hasMatch()) {
                found = l;
                return true;
            }
        return false;
    },
                          timeoutMs);
    return found;
}

void OpenSslIrcServer::send(const QString& line, int connection)
{
    sendRaw(line.toUtf8() + "\r\n", connection);
}

void OpenSslIrcServer::sendRaw(const QByteArray& bytes, int connection)
{
    Peer* p = peer(connection);
    // Without a finished handshake the bytes are dropped, not queued for later.
    if (!p || !p->handshakeDone)
        return;
    SSL_write(p->ssl, bytes.constData(), int(bytes.size()));
    flushOut(*p);
}

void OpenSslIrcServer::sendCloseNotify(int connection)
{
    Peer* p = peer(connection);
    if (!p)
        return;
    // Called once, so it queues this side's close_notify and does not wait for the client's.
    SSL_shutdown(p->ssl);
    ERR_clear_error();
    flushOut(*p);
}

void OpenSslIrcServer::closeTcp(int connection)
{
    Peer* p = peer(connection);
    // Qt writes out data still buffered in the socket before closing.
    if (p && p->socket)
        p->socket->disconnectFromHost();
}

void OpenSslIrcServer::resetTcp(int connection)
{
    Peer* p = peer(connection);
    if (!p || !p->socket)
        return;
    // A zero linger time makes the close a reset.
    const linger immediate { 1, 0 };
    ::setsockopt(int(p->socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &immediate, sizeof immediate);
    // Has to follow setsockopt, since the descriptor is gone after the abort.
    p->socket->abort();
    p->tcpOpen = false;
}
