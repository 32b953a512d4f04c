/*
 * Sets up the engine around a supplied clock and an optional history store, and gives outgoing
 * lines a single gate. sendCommand() hands its line to trySendCommand(), which checks the socket,
 * refuses control characters, strips the line ending, writes, and then logs the line and notes a
 * WHOIS. A write that fails goes to the reconnect path, while a refused line leaves the connection
 * alone. The small queries read the connection and registration state that the gate and its
 * callers depend on.
 */
#include "services/irc/irc_service.h"

#include "models/robot_detection.h"
#include "services/chat_history_service.h"
#include "utils/log_categories.h"
#include "utils/time_source.h"

#include <QRegularExpression>

// Engine state, the send primitive and small queries. What each field means
// and when it is reset is documented where the field is declared and in the
// file that owns the rule (connect, intake, membership, outgoing).

TimeSource& IRCService::defaultTimeSource()
{
    return TimeSource::system();
}

// The clock is kept by reference, so it must outlive the engine.
IRCService::IRCService(TimeSource& time, QObject* parent, ChatHistoryService* history)
    : QObject(parent)
    , _time(time)
{
    _history = history;
}

IRCService::IRCService()
    : IRCService(defaultTimeSource(), nullptr, &ChatHistoryService::instance())
{
}

// Unsubscribing comes first, while the members still exist, so that the connection does not
// deliver lines to an engine being destroyed.
IRCService::~IRCService()
{
    if (_connection)
        _connection->unsubscribe();
}

const QStringList& IRCService::capabilityWishList()
{
    static const QStringList list {
        QStringLiteral("server-time"),
        QStringLiteral("echo-message"),
        QStringLiteral("away-notify"),
        QStringLiteral("account-notify"),
        QStringLiteral("extended-join"),
        QStringLiteral("message-tags"),
        QStringLiteral("batch"),
        QStringLiteral("labeled-response"),
        QStringLiteral("setname"),
        QStringLiteral("chghost"),
        QStringLiteral("cap-notify"),
        QStringLiteral("multi-prefix"),
        QStringLiteral("invite-notify"),
        QStringLiteral("userhost-in-names"),
        QStringLiteral("draft/chathistory"),
        QStringLiteral("draft/multiline"),
        QStringLiteral("draft/extended-isupport"),
        QStringLiteral("draft/typing"),
        QStringLiteral("draft/message-redaction"),
        QStringLiteral("standard-replies"),
        QStringLiteral("extended-monitor"),
        QStringLiteral("account-tag"),
        QStringLiteral("no-implicit-names"),
    };
    return list;
}

bool IRCService::hasActiveConnection() const
{
    return _connection && _connection->isConnected();
}

// Stricter than the test in trySendCommand(), which needs only the socket: NICK and USER have to
// leave before 001 sets _isRegistered.
bool IRCService::isReadyToSend() const
{
    return hasActiveConnection() && _isRegistered && !_isReconnecting;
}

// The map is written by hand, so a new listener list has to be added here or its leftover
// callbacks go unnoticed.
QHash<QString, int> IRCService::listenerCounts() const
{
    return {
        { QStringLiteral("message"), messageListeners.size() },
        { QStringLiteral("unresolvedReaction"), unresolvedReactionListeners.size() },
        { QStringLiteral("pendingRemoval"), pendingRemovalListeners.size() },
        { QStringLiteral("userList"), userListListeners.size() },
        { QStringLiteral("topic"), topicListeners.size() },
        { QStringLiteral("connection"), connectionListeners.size() },
        { QStringLiteral("disconnect"), disconnectListeners.size() },
        { QStringLiteral("whois"), whoisListeners.size() },
        { QStringLiteral("offlineNick"), offlineNickListeners.size() },
        { QStringLiteral("nickChange"), nickChangeListeners.size() },
        { QStringLiteral("kick"), kickListeners.size() },
        { QStringLiteral("joinFail"), joinFailListeners.size() },
        { QStringLiteral("invite"), inviteListeners.size() },
        { QStringLiteral("ircOpIdentified"), ircOpIdentifiedListeners.size() },
        { QStringLiteral("lag"), lagListeners.size() },
        { QStringLiteral("debugLog"), debugLogListeners.size() },
        { QStringLiteral("helpChannelJoin"), helpChannelJoinListeners.size() },
        { QStringLiteral("werewolfChannelJoin"), werewolfChannelJoinListeners.size() },
        { QStringLiteral("awayStatus"), awayStatusListeners.size() },
        { QStringLiteral("typing"), typingListeners.size() },
        { QStringLiteral("avatarChanged"), avatarChangedListeners.size() },
        { QStringLiteral("poke"), pokeListeners.size() },
        { QStringLiteral("kiss"), kissListeners.size() },
        { QStringLiteral("action"), actionListeners.size() },
        { QStringLiteral("chathistory"), chathistoryListeners.size() },
        { QStringLiteral("list"), listListeners.size() },
        { QStringLiteral("who"), whoListeners.size() },
        { QStringLiteral("ircOpCommand"), ircOpCommandListeners.size() },
        { QStringLiteral("banList"), banListListeners.size() },
    };
}

// False until a nick is set. Case is folded as Qt does it: "Ana" equals "ANA", but "[" and "{"
// stay different.
bool IRCService::isOwnNick(const QString& nick) const
{
    return _currentNick && !_currentNick->isEmpty() && nick.compare(*_currentNick, Qt::CaseInsensitive) == 0;
}

bool IRCService::_isHostLikeName(const QString& name)
{
    if (!name.contains(QLatin1Char('.')))
        return false;
    // Empty parts count too: "irc.example.org" and "a.b." both give three and pass, while
    // "example.org" gives two and goes on to the domain check.
    if (name.split(QLatin1Char('.')).size() >= 3)
        return true;
    // Compiled once, on first use. The closing "$" ties the match to the last part, so
    // "example.com" matches and "example.community" does not.
    static const QRegularExpression tld(QStringLiteral(
                                            "\\.(org|com|net|edu|gov|io|co|uk|de|fr|es|it|nl|be|ch|at|se|no|dk|fi|pl|cz|sk|hu|ro|bg|gr|pt|ie|lu|mt|cy|ee|"
                                            "lv|lt|si|hr|rs|ba|mk|al|me|is|li|ad|mc|sm|va|by|ua|md|ge|am|az|kz|uz|tm|tj|kg|mn|cn|jp|kr|in|au|nz|za|br|mx|"
                                            "ar|cl|co|pe|ve|ec|uy|py|bo|cr|pa|do|gt|hn|ni|sv|bz|jm|tt|bb|gd|lc|vc|ag|bs|dm|kn|sr|gy|fk|ai|vg|ky|bm|tc|ms|"
                                            "pw|fm|mh|nr|ki|tv|to|ws|sb|vu|nc|pf|as|gu|mp|pr|vi|um|us|ca)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    return tld.match(name).hasMatch();
}

bool IRCService::isBotNick(const QString& nick)
{
    return robot_detection::isBotNick(nick);
}

bool IRCService::isBotByHostOrNick(const QString& nick, const std::optional<QString>& host)
{
    return robot_detection::isBotByHostOrNick(nick, host);
}

bool IRCService::isSafeCommandLine(QStringView line)
{
    // Shortens only the local view. "PING a\r\n" passes, but "PING a\r\n\r\n" fails because one CR
    // LF is still inside.
    if (line.endsWith(u"\r\n"))
        line.chop(2);
    for (const QChar c : line) {
        const char16_t u = c.unicode();
        if (u == u'\r' || u == u'\n' || u == 0)
            return false;
    }
    return true;
}

// Unlike isSafeCommandLine(), this allows no final CR LF, since a piece may land in the middle of
// a line. Empty text passes, so callers needing content must check that themselves.
bool IRCService::isSafeCommandText(QStringView text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\r' || u == u'\n' || u == 0)
            return false;
    }
    return true;
}

// Drops the result, so a caller that must know whether the line left uses trySendCommand().
void IRCService::sendCommand(const QString& line)
{
    trySendCommand(line);
}

bool IRCService::trySendCommand(const QString& line)
{
    if (!hasActiveConnection())
        return false;
    if (!isSafeCommandLine(line)) {
        // Text from outside must never split into a second command.
        WL_DEBUG(lcIrc) << "⚠️ [IRCService] Línea rechazada: contiene CR, LF o NUL";
        // No reconnect here: the text was at fault, not the link.
        return false;
    }
    QString text = line;
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    QString error;
    // The WHOIS is noted only after a successful write, so a failed one leaves no ask waiting. The
    // first letter is just a cheap filter: "WHO #x" reaches noteWhoisAsked() as well.
    if (_connection->send(text, &error)) {
        logIrcLine(lcIrc(), u"→ ", text);
        // Every WHOIS that leaves, however it was written, is awaited.
        if (text.startsWith(u'W') || text.startsWith(u'w'))
            noteWhoisAsked(text);
        return true;
    }
    WL_DEBUG(lcIrc) << "❌ [IRCService] Error enviando comando: " << error;
    // The line is not queued for another try. Callers should read the connection state again after
    // a false result.
    _forceReconnect(QStringLiteral("send_command_failed"));
    return false;
}
