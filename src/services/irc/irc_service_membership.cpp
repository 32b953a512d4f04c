// Joining channels: the one channel-name normalisation, JOINs sent and
// confirmed, and the ordered session channels a reconnect joins again.

#include "services/irc/irc_service.h"

#include "utils/time_source.h"

#include <algorithm>

// Folds each spelling of a channel name into one lookup key and takes a JOIN from request to
// membership. joinChannel() first notes the channel for later reconnects, then passes it to
// _doJoinChannel(), or queues it while the connection is unregistered. _doJoinChannel() marks the
// channel pending before writing the line, and a delayed check turns pending into joined if no
// answer came. Channel keys (passwords) are remembered beside the session list, so a later JOIN
// without one can still use it.
QString IRCService::normalizeChannelName(const QString& name, QStringView chanTypes)
{
    if (name.isEmpty())
        return name;
    const QChar prefix = irc::defaultChannelPrefix(chanTypes);
    // Most names arrive normal already ("#name", lower case, no blanks or
    // colons): kept as they are, without copies.
    {
        const auto normalChar = [](QChar c) {
            return !(c.isUpper() || c.isSpace() || c == u':') && c.unicode() < 0x80;
        };
        // "##name" fails the second-character test and takes the long way, where the doubled
        // prefix is folded. Non-ASCII names go there too, so that toLower() decides their form.
        if (name.size() > 1 && irc::isChannelName(name, chanTypes) && name.at(1) != name.front()
            && std::all_of(name.cbegin() + 1, name.cend(), normalChar))
            return name;
    }
    QString n = name.trimmed();
    // Blanks are trimmed after each colon, so ": :#Chat" also loses its second colon.
    while (n.startsWith(QLatin1Char(':')))
        n = n.mid(1).trimmed();
    while (n.startsWith(QLatin1String("##")))
        n.remove(0, 1);
    if (!irc::isChannelName(n, chanTypes))
        n.prepend(prefix);
    n = n.toLower();
    if (!n.contains(QLatin1String(":#")))
        return n;
    // A prefix glued on behind a colon loses that colon: "#foo:#bar" becomes "#foo#bar".
    n.replace(QLatin1String(":#"), QLatin1String("#"));
    n.replace(QLatin1String("::"), QLatin1String(":"));
    if (n.startsWith(QLatin1Char(':')))
        n.remove(0, 1);
    if (!irc::isChannelName(n, chanTypes))
        n.prepend(prefix);
    return n.toLower();
}

QStringList IRCService::normalizeRestorableChannels(const QStringList& names, QStringView chanTypes)
{
    QStringList out;
    for (const QString& entry : names) {
        const QString t = entry.trimmed();
        // Tested before normalising, because normalizeChannelName() would give a plain nick a
        // prefix and turn it into a channel.
        if (t.isEmpty() || !irc::isChannelName(t, chanTypes))
            continue;
        const QString n = normalizeChannelName(t, chanTypes);
        // The first occurrence keeps its place: "#B", "#a", "#b" give "#b", "#a".
        if (!out.contains(n))
            out << n;
    }
    return out;
}

bool IRCService::isListedInChannelUsers(const QString& normalizedName) const
{
    if (!_currentNick || _currentNick->isEmpty())
        return false;
    const IRCChannel* ch = channel(normalizedName);
    return ch && ch->hasUser(*_currentNick);
}

bool IRCService::isChannelJoinConfirmed(const QString& normalizedName) const
{
    // Either proof is enough: the joined set, or our own nick in the channel's user list. The name
    // must already be normalised.
    return _store._joined.contains(normalizedName) || isListedInChannelUsers(normalizedName);
}

void IRCService::_trackSessionChannel(const QString& name)
{
    if (!isChannelName(name))
        return;
    const QString n = channelConversationKey(name);
    // Removing before appending moves a channel joined again to the end. A reconnect that rejoins
    // a, b, c in turn therefore ends with a, b, c once more.
    _store._sessionChannels.removeAll(n);
    _store._sessionChannels.append(n);
}

void IRCService::_untrackSessionChannel(const QString& name)
{
    if (!isChannelName(name))
        return;
    const QString n = channelConversationKey(name);
    _store._sessionChannels.removeAll(n);
    // The channel key goes with the session entry, so a later JOIN must bring its own.
    _knownChannelKeys.remove(n);
}

void IRCService::configureSessionRecovery(const QStringList& names, std::optional<QString> password)
{
    // A missing or blank password leaves the one already held in place.
    if (password && !password->trimmed().isEmpty())
        _sessionIdentifyPassword = password->trimmed();
    _store._sessionChannels = normalizeRestorableChannels(names, _chanTypes);
    // Channel keys survive only for channels in the new list. erase() returns the next valid
    // iterator, so the loop advances in just one of the two branches.
    for (auto it = _knownChannelKeys.begin(); it != _knownChannelKeys.end();)
        it = _store._sessionChannels.contains(it.key()) ? std::next(it) : _knownChannelKeys.erase(it);
}

bool IRCService::joinChannel(const QString& name, std::optional<QString> key)
{
    // A refused JOIN leaves nothing behind: no conversation, no session
    // channel, no NAMES or TOPIC after it.
    if (name.isEmpty() || !isSafeCommandText({ name, key.value_or(QString()) }))
        return false;
    const QString n = channelConversationKey(name);
    // Already inside: the call only selects the channel. No JOIN is sent and a key passed here is
    // ignored.
    if (isChannelJoinConfirmed(n)) {
        _currentChannel = n;
        return true;
    }
    // Recorded before the JOIN leaves, so a link lost in between still has the channel restored.
    _trackSessionChannel(n);
    if (_isRegistered) {
        _doJoinChannel(n, key);
        return true;
    }
    // Not registered yet: the JOIN leaves when 001 arrives (a JOIN before
    // registration would only earn a 451 and be lost).
    _currentChannel = n;
    for (auto& [waiting, waitingKey] : _joinsAwaitingRegistration) {
        if (waiting == n) {
            // One queue entry per channel: a later key replaces the earlier one, a later call
            // without a key keeps it.
            if (key)
                waitingKey = key;
            return true;
        }
    }
    _joinsAwaitingRegistration.emplace_back(n, key);
    return true;
}

void IRCService::_storeChannel(IRCChannel ch)
{
    ch.setPrefixModel(_prefixModel);
    // Read before the move below, after which ch can no longer be relied on for its name.
    const QString key = ch.name();
    _store.put(key, std::move(ch));
}

void IRCService::_doJoinChannel(const QString& n, std::optional<QString> key)
{
    _store._pendingJoins.insert(n);
    _currentChannel = n;
    std::optional<QString> trimmedKey;
    if (key && !key->trimmed().isEmpty())
        trimmedKey = key->trimmed();
    // A new key is remembered; without one the last known key is used. Session restore calls
    // joinChannel() without a key and depends on this.
    if (trimmedKey)
        _knownChannelKeys.insert(n, *trimmedKey);
    else if (const auto known = _knownChannelKeys.constFind(n); known != _knownChannelKeys.cend())
        trimmedKey = *known;
    const QString keyText = trimmedKey ? QLatin1Char(' ') + *trimmedKey : QString();

    // Only a JOIN that reached a registered connection may count as joined
    // when the server stays silent.
    _resetFollowUpAnswers(n);
    const bool written = _isRegistered && trySendCommand(QStringLiteral("JOIN ") + n + keyText);
    if (written) {
        _time.singleShot(kJoinConfirmFallbackMs, this, [this, n] {
            // A JOIN, a kick or an end of names that lists us takes the channel out of pending
            // first, and then this does nothing.
            if (_store._pendingJoins.contains(n) && !_store._joined.contains(n)) {
                _store._joined.insert(n);
                _store._pendingJoins.remove(n);
                _notifyUserListListeners(n);
            }
        });
    }

    if (_store.contains(n)) {
        // Without a key the record keeps the one it has.
        if (trimmedKey)
            _store.setKey(n, trimmedKey);
    } else {
        // The record exists before the server answers, because a names reply for a channel without
        // one is dropped.
        IRCChannel created(n);
        created.setKey(trimmedKey);
        _storeChannel(std::move(created));
        _notifyUserListListeners(n);
    }

    for (const qint64 delay : { kNamesTopicFirstMs, kNamesTopicSecondMs }) {
        _time.singleShot(delay, this, [this, n] {
            if (!_isConnected || !hasActiveConnection())
                return;
            _sendNamesTopicFollowUps(n);
        });
    }
}
