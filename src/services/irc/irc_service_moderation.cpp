// Channel moderation as the moderator asks for it: topic, modes, bans,
// kicks, and the user-level ignore list. Every argument may come from typed
// text, so each one is checked before anything is written: one that could
// break the line or add arguments of its own is refused whole.

#include "services/irc/irc_service.h"

#include "utils/log_categories.h"

namespace {

// The channel key of a channel argument, or nothing when the argument is not
// one channel name.
std::optional<QString> channelArgument(const IRCService& engine, const QString& channel)
{
    if (!IRCService::isCommandWord(channel, true))
        return std::nullopt;
    return engine.channelConversationKey(channel.trimmed());
}

// A line break inside a topic ends it on the wire; pasted text keeps its
// words on one line instead.
QString oneLineTopic(const QString& topic)
{
    QString out = topic;
    out.replace(QLatin1String("\r\n"), QLatin1String(" "));
    out.replace(QLatin1Char('\r'), QLatin1Char(' '));
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out;
}

} // namespace

bool IRCService::isCommandWord(QStringView text, bool listWord)
{
    const QStringView word = text.trimmed();
    if (word.isEmpty() || word.front() == u':' || !isSafeCommandText(word))
        return false;
    for (const QChar c : word)
        if (c.isSpace() || (listWord && c == u','))
            return false;
    return true;
}

bool IRCService::setChannelTopic(const QString& channel, const QString& topic)
{
    const std::optional<QString> ch = channelArgument(*this, channel);
    const QString text = oneLineTopic(topic);
    if (!ch || !isSafeCommandText(text))
        return false;
    return trySendCommand(QStringLiteral("TOPIC ") + *ch + QStringLiteral(" :") + text);
}

bool IRCService::setChannelMode(const QString& channel, const QString& modes, const std::optional<QString>& target)
{
    const std::optional<QString> ch = channelArgument(*this, channel);
    if (!ch)
        return false;
    const bool hasTarget = target && !target->trimmed().isEmpty();
    if (hasTarget) {
        // One mode word for one nick.
        if (!isCommandWord(modes, false) || !isCommandWord(*target, false))
            return false;
        return trySendCommand(QStringLiteral("MODE ") + *ch + QLatin1Char(' ') + modes.trimmed() + QLatin1Char(' ')
                              + target->trimmed());
    }
    // Without a target the modes are the moderator's own text ("+n +t",
    // "+l 25"): its words stay as typed, but it must stay on one line and
    // start with a mode word.
    const QString text = modes.trimmed();
    if (text.isEmpty() || text.front() == u':' || !isSafeCommandText(text))
        return false;
    return trySendCommand(QStringLiteral("MODE ") + *ch + QLatin1Char(' ') + text);
}

bool IRCService::banUser(const QString& channel, const QString& mask)
{
    const std::optional<QString> ch = channelArgument(*this, channel);
    if (!ch || !isCommandWord(mask, false))
        return false;
    return trySendCommand(QStringLiteral("MODE ") + *ch + QStringLiteral(" +b ") + mask.trimmed());
}

bool IRCService::unbanUser(const QString& channel, const QString& mask)
{
    const std::optional<QString> ch = channelArgument(*this, channel);
    if (!ch || !isCommandWord(mask, false))
        return false;
    return trySendCommand(QStringLiteral("MODE ") + *ch + QStringLiteral(" -b ") + mask.trimmed());
}

bool IRCService::kickUser(const QString& channelName, const QString& nick, const std::optional<QString>& reason)
{
    const std::optional<QString> ch = channelArgument(*this, channelName);
    if (!ch || !isCommandWord(nick, true))
        return false;
    const QString victim = nick.trimmed();
    QString line = QStringLiteral("KICK ") + *ch + QLatin1Char(' ') + victim;
    // A reason of blanks only is no reason.
    if (reason && !reason->trimmed().isEmpty()) {
        if (!isSafeCommandText(*reason))
            return false;
        line += QStringLiteral(" :") + *reason;
    }
    if (!trySendCommand(line))
        return false;
    // The list shows the kick at once; the server's KICK finds nobody left.
    if (channel(*ch)) {
        _store.removeUser(*ch, victim);
        _notifyUserListListeners(*ch);
    }
    return true;
}

bool IRCService::sendIgnore(const QString& nick)
{
    if (!isCommandWord(nick, true))
        return false;
    const QString target = nick.trimmed();
    if (!trySendCommand(QStringLiteral("MODE ") + target + QStringLiteral(" +b"))
        || !trySendCommand(QStringLiteral("IGNORE ") + target))
        return false;
    _ignoredNicks.insert(target.toLower());
    WL_DEBUG(lcIrc) << "[IRCService] Ignorando a " << target;
    return true;
}

bool IRCService::sendUnignore(const QString& nick)
{
    if (!isCommandWord(nick, true))
        return false;
    const QString target = nick.trimmed();
    if (!trySendCommand(QStringLiteral("MODE ") + target + QStringLiteral(" -b"))
        || !trySendCommand(QStringLiteral("UNIGNORE ") + target))
        return false;
    _ignoredNicks.remove(target.toLower());
    WL_DEBUG(lcIrc) << "[IRCService] Dejando de ignorar a " << target;
    return true;
}
