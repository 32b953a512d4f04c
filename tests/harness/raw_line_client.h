#pragma once

// A bare line-based client (plain or TLS) for exercising servers in tests:
// no IRC logic beyond answering PING. As a second person beside the
// application: register, join, speak, and wait for what the application's
// user does (lines from a nick, membership, the quit).

#include <QList>
#include <QObject>
#include <QSslError>
#include <QSslSocket>
#include <QStringList>
#include <QTest>

#include <functional>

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

    // How many lines arrived so far: pass it as `from` to wait only for
    // later ones.
    int mark() const { return int(lines.size()); }

    // The first line at or after `from` that `match` accepts, waiting up to
    // `timeoutMs` for it; -1 on time-out.
    int waitForLine(const std::function<bool(const QString&)>& match, int timeoutMs = 5000, int from = 0)
    {
        int found = -1;
        (void)QTest::qWaitFor([&] {
            for (int i = from; i < lines.size(); ++i)
                if (match(lines[i])) {
                    found = i;
                    return true;
                }
            return false;
        },
                              timeoutMs);
        return found;
    }

    // The nick of a line's source (":nick!user@host ..."); "" for a line
    // without one or from the server.
    static QString sourceNick(const QString& line)
    {
        if (!line.startsWith(QLatin1Char(':')))
            return {};
        const qsizetype bang = line.indexOf(QLatin1Char('!'));
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        if (bang < 0 || (space >= 0 && bang > space))
            return {};
        return line.mid(1, bang - 1);
    }
    // The line's command ("PRIVMSG", "QUIT", "353", ...).
    static QString command(const QString& line)
    {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            return {};
        return words.first().startsWith(QLatin1Char(':')) ? words.value(1) : words.first();
    }
    // The line's last parameter (after " :"), "" when it has none.
    static QString trailing(const QString& line)
    {
        const qsizetype at = line.indexOf(QStringLiteral(" :"), 1);
        return at < 0 ? QString() : line.mid(at + 2);
    }
    // `line` is `command` from `nick` (nicks compared ignoring case).
    static bool isFrom(const QString& line, const QString& nick, const QString& command)
    {
        return sourceNick(line).compare(nick, Qt::CaseInsensitive) == 0 && RawLineClient::command(line) == command;
    }

    void join(const QString& channel) { send(QStringLiteral("JOIN ") + channel); }
    void say(const QString& target, const QString& text) { send(QStringLiteral("PRIVMSG %1 :%2").arg(target, text)); }

    // `nick` said `text` to `target` (a channel, or this client's nick).
    bool waitForPrivmsg(const QString& nick, const QString& target, const QString& text, int timeoutMs = 5000, int from = 0)
    {
        return waitForLine([&](const QString& line) {
                   return isFrom(line, nick, QStringLiteral("PRIVMSG"))
                       && line.section(QLatin1Char(' '), 2, 2).compare(target, Qt::CaseInsensitive) == 0 && trailing(line) == text;
               },
                           timeoutMs, from)
            >= 0;
    }

    // `line` shows `nick` in `channel`: its JOIN, or a names list of the
    // channel that holds it (with or without a rank prefix).
    static bool showsMember(const QString& line, const QString& channel, const QString& nick)
    {
        const QString cmd = command(line);
        if (cmd == QLatin1String("JOIN"))
            return sourceNick(line).compare(nick, Qt::CaseInsensitive) == 0
                && (line.section(QLatin1Char(' '), 2, 2).compare(channel, Qt::CaseInsensitive) == 0
                    || trailing(line).compare(channel, Qt::CaseInsensitive) == 0);
        if (cmd != QLatin1String("353") || !line.contains(QLatin1Char(' ') + channel + QLatin1Char(' '), Qt::CaseInsensitive))
            return false;
        for (QString entry : trailing(line).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            while (!entry.isEmpty() && QStringLiteral("~&@%+").contains(entry.front()))
                entry.remove(0, 1);
            if (entry.section(QLatin1Char('!'), 0, 0).compare(nick, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    }

    // `nick` is in `channel`: its JOIN arrived or a names list holds it.
    bool waitForMember(const QString& channel, const QString& nick, int timeoutMs = 5000, int from = 0)
    {
        return waitForLine([&](const QString& line) { return showsMember(line, channel, nick); }, timeoutMs, from) >= 0;
    }

    // Asks the server for the names in `channel` now: true when `nick` is
    // among them, false when the list ends without it or on time-out.
    bool namesInclude(const QString& channel, const QString& nick, int timeoutMs = 5000)
    {
        const int from = mark();
        send(QStringLiteral("NAMES ") + channel);
        const int end = waitForLine([&](const QString& line) { return command(line) == QLatin1String("366"); }, timeoutMs, from);
        for (int i = from; i >= 0 && i <= end; ++i)
            if (command(lines[i]) == QLatin1String("353") && showsMember(lines[i], channel, nick))
                return true;
        return false;
    }

    // `nick` left the network with a reason that ends with `reason` (the
    // server may put its own prefix, such as "Quit: ", in front).
    bool waitForQuit(const QString& nick, const QString& reason, int timeoutMs = 5000, int from = 0)
    {
        return waitForLine([&](const QString& line) {
                   return isFrom(line, nick, QStringLiteral("QUIT")) && trailing(line).endsWith(reason);
               },
                           timeoutMs, from)
            >= 0;
    }

    QSslSocket socket;
    QByteArray buffer;
    QStringList lines;
    QList<QSslError> sslErrors;
    bool encrypted = false;
};
