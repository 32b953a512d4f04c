// Channel modes, keys, limits, member prefixes and bans, and the clean local
// state after the server refuses one of our JOINs.

#include "services/irc/irc_service.h"

#include "utils/log_categories.h"

#include <algorithm>

namespace {

QString withoutFirstColon(const QString& word)
{
    QString s = word;
    const qsizetype colon = s.indexOf(QLatin1Char(':'));
    if (colon >= 0)
        s.remove(colon, 1);
    return s;
}

// A key the server shows hidden: only stars, as InspIRCd echoes a +k and
// answers 324. It is not the channel's key and must never replace it.
bool isHiddenChannelKey(const QString& key)
{
    return !key.isEmpty() && std::all_of(key.cbegin(), key.cend(), [](QChar c) { return c == u'*'; });
}

} // namespace

std::optional<QString> IRCService::_getChannelKey(const std::optional<QString>& name) const
{
    if (!name || name->isEmpty())
        return std::nullopt;
    return channelConversationKey(*name);
}

bool IRCService::_applyModeStringToConversation(const QString& key, const QString& modes, const QStringList& arguments)
{
    IRCChannel* ch = _store._find(key);
    if (!ch)
        return false;
    QStringList members;
    bool modesChanged = false;
    const bool changed = applyChannelModeString(*ch, modes, arguments, &members, &modesChanged);
    if (modes.contains(u'k'))
        _learnChannelKey(key, *ch);
    for (const QString& nick : members)
        _store._announce(ConversationChange::Kind::MemberChanged, key, -1, ch->storedNick(nick).value_or(nick));
    if (modesChanged)
        _store._announce(ConversationChange::Kind::ModesChanged, key);
    return changed;
}

bool IRCService::applyChannelModeString(IRCChannel& ch, const QString& modes, const QStringList& arguments,
                                        QStringList* changedMembers, bool* modesChanged)
{
    // What the readers call "the modes": letters, key and limit.
    const QSet<QString> oldModes = ch.channelModes();
    const std::optional<QString> oldKey = ch.key();
    const std::optional<int> oldLimit = ch.limit();
    bool plus = true;
    qsizetype next = 0;
    bool changed = false;
    const auto take = [&]() -> std::optional<QString> {
        if (next < arguments.size())
            return arguments.at(next++);
        return std::nullopt;
    };
    const PrefixModel& model = ch.prefixModel();

    for (const QChar c : modes) {
        if (c == u'+' || c == u'-') {
            plus = c == u'+';
            continue;
        }
        if (model.isPrefixMode(c)) {
            // Each prefix is held on its own: -o on "@+" leaves "+".
            const auto arg = take();
            if (!arg)
                continue;
            const QString nick = withoutFirstColon(*arg).toLower();
            if (!ch.hasUser(nick))
                continue;
            const QChar prefix = model.prefixForMode(c);
            if (plus ? ch.addUserPrefix(nick, prefix) : ch.removeUserPrefix(nick, prefix)) {
                if (changedMembers && !changedMembers->contains(nick))
                    changedMembers->append(nick);
            }
            changed = true;
            continue;
        }
        const QString letter(c);
        switch (c.unicode()) {
        case u'o':
        case u'v':
        case u'h':
        case u'a':
        case u'q':
            // Membership letters this server does not rank still carry a
            // nick (or mask): skip it so later arguments stay aligned.
        case u'b':
        case u'e':
        case u'I':
            take();
            continue;
        case u'k': {
            const auto arg = take();
            if (plus) {
                // A hidden key leaves the one held (the user's own) in place.
                if (arg && !isHiddenChannelKey(withoutFirstColon(*arg)))
                    ch.setKey(withoutFirstColon(*arg));
            } else {
                ch.setKey(std::nullopt);
            }
            break;
        }
        case u'l':
            if (plus) {
                if (const auto arg = take()) {
                    bool ok = false;
                    const int value = withoutFirstColon(*arg).trimmed().toInt(&ok);
                    ch.setLimit(ok ? std::optional<int>(value) : std::nullopt);
                }
            } else {
                ch.setLimit(std::nullopt);
            }
            break;
        case u'j':
        case u'f':
        case u'L':
            take();
            break;
        default:
            if (plus ? ch.addChannelMode(letter) : ch.removeChannelMode(letter))
                changed = true;
            continue;
        }
        // Parameter modes (k, l, j, f, L).
        if (plus)
            ch.addChannelMode(letter);
        else
            ch.removeChannelMode(letter);
        changed = true;
    }
    if (modesChanged)
        *modesChanged = ch.channelModes() != oldModes || ch.key() != oldKey || ch.limit() != oldLimit;
    return changed;
}

bool IRCService::requestChannelModes(const QString& channel)
{
    if (!isCommandWord(channel, true))
        return false;
    return trySendCommand(QStringLiteral("MODE ") + channelConversationKey(channel.trimmed()));
}

bool IRCService::toggleChannelMode(const QString& channel, const QString& mode, bool on)
{
    if (!isCommandWord(channel, true) || !isCommandWord(mode, false))
        return false;
    const QString ch = channelConversationKey(channel.trimmed());
    return trySendCommand(QStringLiteral("MODE ") + ch + (on ? QStringLiteral(" +") : QStringLiteral(" -")) + mode.trimmed());
}

// The key and the limit are stored only once their line went out: a record
// that claims a key or a limit the server was never asked for would be sent
// back later (the -k of a removal) or shown as set.
bool IRCService::setChannelLimit(const QString& channel, std::optional<int> limit)
{
    if (!isCommandWord(channel, true))
        return false;
    const QString ch = channelConversationKey(channel.trimmed());
    if (!limit || *limit < 1) {
        if (!trySendCommand(QStringLiteral("MODE ") + ch + QStringLiteral(" -l")))
            return false;
        _store.setLimit(ch, std::nullopt);
        return true;
    }
    if (!trySendCommand(QStringLiteral("MODE ") + ch + QStringLiteral(" +l ") + QString::number(*limit)))
        return false;
    _store.setLimit(ch, limit);
    return true;
}

bool IRCService::setChannelKey(const QString& channel, const std::optional<QString>& key)
{
    if (!isCommandWord(channel, true))
        return false;
    const QString ch = channelConversationKey(channel.trimmed());
    if (key && !key->isEmpty()) {
        // The key is one word as the server takes it: a blank or a "," would
        // end it early, a leading ":" would be dropped.
        if (!isCommandWord(*key, true) || key->trimmed() != *key)
            return false;
        if (!trySendCommand(QStringLiteral("MODE ") + ch + QStringLiteral(" +k ") + *key))
            return false;
        _store.setKey(ch, key);
        _knownChannelKeys.insert(ch, *key);
        return true;
    }
    const IRCChannel* record = this->channel(ch);
    const std::optional<QString> stored = record ? record->key() : std::nullopt;
    // A stored key that is no single word was never the server's; the
    // removal goes without it.
    const bool withStored = stored && isCommandWord(*stored, true) && stored->trimmed() == *stored;
    const bool written = trySendCommand(QStringLiteral("MODE ") + ch + QStringLiteral(" -k")
                                        + (withStored ? QLatin1Char(' ') + *stored : QString()));
    if (written) {
        _store.setKey(ch, std::nullopt);
        _knownChannelKeys.remove(ch);
    }
    return written;
}

void IRCService::_learnChannelKey(const QString& normalizedName, const IRCChannel& channel)
{
    if (!channel.hasChannelMode(QStringLiteral("k")))
        _knownChannelKeys.remove(normalizedName);
    else if (channel.key())
        _knownChannelKeys.insert(normalizedName, *channel.key());
}

bool IRCService::requestBanList(const QString& channel)
{
    if (!isCommandWord(channel, true))
        return false;
    const QString ch = channelConversationKey(channel.trimmed());
    _store.clearBans(ch);
    _notifyUserListListeners(ch);
    return trySendCommand(QStringLiteral("MODE ") + ch + QStringLiteral(" +b"));
}

QString IRCService::joinRejectTitle(const QString& numeric)
{
    if (numeric == QLatin1String("404"))
        return QStringLiteral("No puedes acceder al canal");
    if (numeric == QLatin1String("473"))
        return QStringLiteral("Canal solo por invitación");
    if (numeric == QLatin1String("474"))
        return QStringLiteral("Baneado del canal");
    if (numeric == QLatin1String("475"))
        return QStringLiteral("Clave de canal incorrecta");
    if (numeric == QLatin1String("477"))
        return QStringLiteral("Nick registrado requerido");
    return QStringLiteral("No puedes entrar al canal");
}

void IRCService::abandonLocalChannel(const QString& channel)
{
    const QString key = channelConversationKey(channel);
    _store._pendingJoins.remove(key);
    _store._joined.remove(key);
    _untrackSessionChannel(key);
    _store.remove(key);
    if (_getChannelKey(_currentChannel) == key)
        _currentChannel.reset();
    _notifyUserListListeners(key);
}

void IRCService::_handleJoinRejected(const QString& channel, const QString& text, const QString& numeric)
{
    const QString key = channelConversationKey(channel);
    WL_DEBUG(lcIrc) << "🚫 [IRC] JOIN rechazado en " << key << " (código " << numeric << "): " << text;
    abandonLocalChannel(key);
    joinFailListeners.fire(key, text, numeric);
}
