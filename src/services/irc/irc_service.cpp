#include "services/irc/irc_service.h"

#include "config/debug_config.h"
#include "services/chat_history_service.h"
#include "services/irc/robot_detection.h"
#include "utils/time_source.h"

// Engine state, the send primitive and small queries. What each field means
// and when it is reset is documented where the field is declared and in the
// file that owns the rule (connect, intake, membership, outgoing).

TimeSource& IRCService::defaultTimeSource()
{
    return TimeSource::system();
}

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

IRCService::~IRCService()
{
    if (connection)
        connection->unsubscribe();
}

const QStringList& IRCService::capabilityWishList()
{
    static const QStringList list {
        QStringLiteral("server-time"), QStringLiteral("echo-message"), QStringLiteral("away-notify"),
        QStringLiteral("account-notify"), QStringLiteral("extended-join"), QStringLiteral("message-tags"),
        QStringLiteral("batch"), QStringLiteral("labeled-response"), QStringLiteral("setname"),
        QStringLiteral("chghost"), QStringLiteral("cap-notify"), QStringLiteral("multi-prefix"),
        QStringLiteral("invite-notify"), QStringLiteral("userhost-in-names"), QStringLiteral("draft/chathistory"),
        QStringLiteral("draft/multiline"), QStringLiteral("draft/extended-isupport"), QStringLiteral("draft/typing"),
        QStringLiteral("draft/message-redaction"), QStringLiteral("standard-replies"),
        QStringLiteral("extended-monitor"), QStringLiteral("account-tag"), QStringLiteral("no-implicit-names"),
    };
    return list;
}

bool IRCService::_hasActiveConnection() const
{
    return connection && connection->isConnected();
}

bool IRCService::_isReadyToSend() const
{
    return _hasActiveConnection() && _isRegistered && !isReconnecting;
}

bool IRCService::isOwnNick(const QString& nick) const
{
    return currentNick && !currentNick->isEmpty() && nick.compare(*currentNick, Qt::CaseInsensitive) == 0;
}

bool IRCService::isBotNick(const QString& nick)
{
    return robot_detection::isBotNick(nick);
}

bool IRCService::_isBotByHostOrNick(const QString& nick, const std::optional<QString>& host)
{
    return robot_detection::isBotByHostOrNick(nick, host);
}

IRCChannel* IRCService::channel(const QString& key)
{
    auto it = channels.find(key);
    return it == channels.end() ? nullptr : &it->second;
}

const IRCChannel* IRCService::channel(const QString& key) const
{
    auto it = channels.find(key);
    return it == channels.end() ? nullptr : &it->second;
}

bool IRCService::isSafeCommandLine(QStringView line)
{
    if (line.endsWith(u"\r\n"))
        line.chop(2);
    for (const QChar c : line) {
        const char16_t u = c.unicode();
        if (u == u'\r' || u == u'\n' || u == 0)
            return false;
    }
    return true;
}

void IRCService::_sendCommand(const QString& line)
{
    _trySendCommand(line);
}

bool IRCService::_trySendCommand(const QString& line)
{
    if (!_hasActiveConnection())
        return false;
    if (!isSafeCommandLine(line)) {
        // Text from outside must never split into a second command.
        debugConsole("⚠️ [IRCService] Línea rechazada: contiene CR, LF o NUL");
        return false;
    }
    QString text = line;
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    QString error;
    if (connection->send(text, &error))
        return true;
    debugConsole("❌ [IRCService] Error enviando comando: ", error);
    _forceReconnect(QStringLiteral("send_command_failed"));
    return false;
}
