/*
 * Keeps one conversation's messages, members, modes, pins and bans, with hash indexes beside the
 * lists so that common lookups need no scan. Message ids map to sequence numbers rather than
 * positions, and the index keys point into the bytes of the held messages, so a change to the list
 * must update the index in the right order. Members live in two places, the ordered nick list and
 * the hash by lower-cased nick, which are changed together. Prefixes are stored already ranked, so
 * a member's shown mode is simply the first character.
 */
#include "models/irc_channel.h"

#include "models/robot_detection.h"

#include <algorithm>

namespace {

// Messages with a non-empty id take part in the id index and the duplicate
// test; an empty id (a server that sent an empty msgid) identifies nothing.
bool isIndexed(const IRCMessage& m, QByteArrayView id) { return m.hasMessageId() && !id.isEmpty(); }

} // namespace

IRCChannel::IRCChannel(const QString& name)
    : _name(name)
{
}

IRCChannel::IRCChannel(const QString& name, const Options& o)
    : _name(name)
    , _topic(o.topic)
    , _pinnedMessageIds(o.pinnedMessageIds)
    , _channelModes(o.channelModes)
    , _key(o.key)
    , _limit(o.limit)
{
    // Users go in first, because the host and mode loops skip a nick that is not listed yet.
    for (const QString& nick : o.users)
        addUser(nick);
    for (auto it = o.userHosts.cbegin(); it != o.userHosts.cend(); ++it) {
        if (hasUser(it.key()))
            addUser(it.key(), it.value());
    }
    for (auto it = o.userModes.cbegin(); it != o.userModes.cend(); ++it) {
        if (hasUser(it.key()))
            addUser(it.key(), std::nullopt, it.value());
    }
    for (const ChannelBan& ban : o.bans)
        addBan(ban);
    setMessages(o.messages);
}

// --- messages ------------------------------------------------------------------

bool IRCChannel::addMessage(const IRCMessage& message)
{
    if (!isIndexed(message, message.idBytes())) {
        _messages.append(message);
        trimToCap();
        return true;
    }
    // One lookup finds a repeated id or makes the new entry. The key views
    // the message's id bytes, which the copy the list holds shares (a
    // message's data is never changed in place).
    const qsizetype known = _idIndex.size();
    // operator[] adds an entry when the id is new, so an unchanged size means a duplicate. `seq`
    // refers into the hash, so it is written before trimToCap() erases entries.
    qint64& seq = _idIndex[message.idBytes()];
    if (_idIndex.size() == known)
        return false;
    _messages.append(message);
    // With _firstSeq 5 and 1000 messages held, the new one gets 5 + 1001 - 1 = 1005. Trimming then
    // makes _firstSeq 6, and 1005 - 6 gives index 999, the last.
    seq = _firstSeq + _messages.size() - 1;
    trimToCap();
    return true;
}

// Drops the oldest messages beyond kMaxMessages. After setMessages() gave 1500, the next append
// makes 1501 and 501 go at once.
void IRCChannel::trimToCap()
{
    const qsizetype excess = _messages.size() - kMaxMessages;
    if (excess <= 0)
        return;
    // With unique ids each dropped message owns its entry, which must go while the message still
    // holds the key's bytes. With repeats, an entry may have to pass to a later message with the
    // same id, so the index is rebuilt after the removal instead.
    if (!_idsRepeat) {
        for (qsizetype i = 0; i < excess; ++i) {
            const IRCMessage& m = _messages.at(i);
            if (isIndexed(m, m.idBytes()))
                _idIndex.remove(m.idBytes());
        }
    }
    _messages.remove(0, excess); // QList drops leading elements without moving the rest
    _firstSeq += excess;
    if (_idsRepeat)
        rebuildIdIndex();
}

qsizetype IRCChannel::indexOfMessageId(const QString& id) const
{
    // The index holds no empty ids, so this case scans for a message whose id is present but
    // empty.
    if (id.isEmpty()) {
        for (qsizetype i = 0; i < _messages.size(); ++i) {
            const IRCMessage& m = _messages.at(i);
            if (m.hasMessageId() && m.idBytes().isEmpty())
                return i;
        }
        return -1;
    }
    // Named so that the bytes outlive the view used in the lookup.
    const QByteArray utf8 = id.toUtf8();
    const auto it = _idIndex.constFind(QByteArrayView(utf8));
    return it == _idIndex.cend() ? -1 : sequenceToIndex(*it);
}

// Swaps the message and patches the index, or rebuilds it when ids already repeat. The position
// stays, and so does the sequence number.
bool IRCChannel::replaceMessage(qsizetype index, const IRCMessage& message)
{
    if (index < 0 || index >= _messages.size())
        return false;
    const IRCMessage old = _messages.at(index); // keeps the old id bytes alive until the index lets go
    _messages[index] = message;
    const IRCMessage& placed = _messages.at(index);

    if (_idsRepeat) {
        rebuildIdIndex();
        return true;
    }
    const qint64 seq = _firstSeq + index;
    // Even with an equal id the key is renewed: it must view the new
    // message's bytes once the old message is gone.
    if (isIndexed(old, old.idBytes()))
        _idIndex.remove(old.idBytes()); // ids are unique, so it pointed here
    if (isIndexed(placed, placed.idBytes())) {
        auto it = _idIndex.find(placed.idBytes());
        if (it == _idIndex.end()) {
            _idIndex.insert(placed.idBytes(), seq);
        } else {
            // Another message holds this id too. The entry must name the earliest holder: if it
            // says 8 and this one is 5, it becomes 5.
            _idsRepeat = true;
            if (*it > seq)
                *it = seq;
        }
    }
    return true;
}

bool IRCChannel::removeMessageAt(qsizetype index)
{
    if (index < 0 || index >= _messages.size())
        return false;
    const IRCMessage& m = _messages.at(index);
    // Removing the first message shifts every position by one; advancing _firstSeq makes up for
    // that, so the other entries stay right.
    if (index == 0 && !_idsRepeat) {
        if (isIndexed(m, m.idBytes()))
            _idIndex.remove(m.idBytes());
        _messages.removeFirst();
        ++_firstSeq;
        return true;
    }
    // Nothing follows the last message, so no position shifts and at most one entry goes.
    if (index == _messages.size() - 1 && !_idsRepeat) {
        if (isIndexed(m, m.idBytes()))
            _idIndex.remove(m.idBytes());
        _messages.removeLast();
        return true;
    }
    // A removal inside the list shifts every later position: rare (user
    // deletions, expiries), so the index is rebuilt.
    _messages.removeAt(index);
    rebuildIdIndex();
    return true;
}

void IRCChannel::setMessages(const QList<IRCMessage>& messages)
{
    _idIndex.clear(); // its keys view the messages about to be dropped
    _messages = messages;
    rebuildIdIndex();
}

void IRCChannel::clearMessages()
{
    _idIndex.clear();
    _messages.clear();
    _firstSeq = 0;
    _idsRepeat = false;
}

// Renumbers from 0 and indexes the list oldest first, so a repeated id keeps its first holder and
// sets _idsRepeat. A rebuild also clears that flag once the repeats are gone.
void IRCChannel::rebuildIdIndex()
{
    _idIndex.clear();
    _firstSeq = 0;
    _idsRepeat = false;
    _idIndex.reserve(_messages.size());
    for (qsizetype i = 0; i < _messages.size(); ++i) {
        const IRCMessage& m = _messages.at(i);
        if (!isIndexed(m, m.idBytes()))
            continue;
        if (_idIndex.contains(m.idBytes()))
            _idsRepeat = true;
        else
            _idIndex.insert(m.idBytes(), i);
    }
}

// --- users ---------------------------------------------------------------------

const IRCChannel::Member* IRCChannel::findMember(const QString& nick) const
{
    const auto it = _members.constFind(foldNick(nick));
    return it == _members.cend() ? nullptr : &*it;
}

QString IRCChannel::addUser(const QString& nick, const std::optional<QString>& host,
                            const std::optional<QString>& mode)
{
    const QString key = foldNick(nick);
    auto it = _members.find(key);
    if (it == _members.end()) {
        it = _members.insert(key, Member { nick, std::nullopt, QString() });
        _users.append(nick);
    }
    // An absent host or mode leaves the stored one as it was, while an empty text overwrites it.
    // With the default ranks "+@" is stored as "@+".
    if (host)
        it->host = *host;
    if (mode)
        it->prefixes = _prefixModel.sortPrefixes(*mode);
    return it->nick;
}

bool IRCChannel::removeUser(const QString& nick)
{
    const auto it = _members.find(foldNick(nick));
    if (it == _members.end())
        return false;
    // indexOf() matches exactly, which works because _users and Member::nick hold the same
    // spelling.
    _users.removeAt(_users.indexOf(it->nick));
    _members.erase(it);
    return true;
}

bool IRCChannel::renameUser(const QString& oldNick, const QString& newNick)
{
    const auto it = _members.find(foldNick(oldNick));
    if (it == _members.end())
        return false;
    // Copied because erase() ends the entry. The old entry goes before the new nick is looked up,
    // so a change of case only, "beto" to "Beto", finds no target and the new spelling is
    // appended.
    const Member old = *it;
    _users.removeAt(_users.indexOf(old.nick));
    _members.erase(it);

    const QString key = foldNick(newNick);
    auto target = _members.find(key);
    if (target == _members.end()) {
        _members.insert(key, Member { newNick, old.host, old.prefixes });
        _users.append(newNick);
        return true;
    }
    // The new nick is already listed: that entry keeps its place and
    // spelling and takes over what the old nick had.
    if (old.host)
        target->host = old.host;
    if (!old.prefixes.isEmpty())
        target->prefixes = old.prefixes;
    return true;
}

bool IRCChannel::hasUser(const QString& nick) const { return findMember(nick) != nullptr; }

std::optional<QString> IRCChannel::storedNick(const QString& nick) const
{
    const Member* m = findMember(nick);
    return m ? std::optional<QString>(m->nick) : std::nullopt;
}

bool IRCChannel::hasUserWithHost(const QString& nick, const std::optional<QStringView>& host, QString* stored) const
{
    const Member* m = findMember(nick);
    if (!m)
        return false;
    if (stored)
        *stored = m->nick;
    // Without a `host`, being listed is enough; a given one must match exactly, so a member with
    // no recorded host fails.
    return !host || (m->host && *m->host == *host);
}

std::optional<QString> IRCChannel::userHost(const QString& nick) const
{
    const Member* m = findMember(nick);
    return m ? m->host : std::nullopt;
}

QHash<QString, QString> IRCChannel::userHosts() const
{
    QHash<QString, QString> out;
    for (const Member& m : _members) {
        if (m.host)
            out.insert(m.nick, *m.host);
    }
    return out;
}

std::optional<QString> IRCChannel::getUserMode(const QString& nick) const
{
    const Member* m = findMember(nick);
    if (!m || m->prefixes.isEmpty())
        return std::nullopt;
    return QString(m->prefixes.front()); // kept highest first
}

QString IRCChannel::userPrefixes(const QString& nick) const
{
    const Member* m = findMember(nick);
    return m ? m->prefixes : QString();
}

QHash<QString, QString> IRCChannel::userModes() const
{
    QHash<QString, QString> out;
    for (const Member& m : _members) {
        if (!m.prefixes.isEmpty())
            out.insert(m.nick, QString(m.prefixes.front()));
    }
    return out;
}

bool IRCChannel::addUserPrefix(const QString& nick, QChar prefix)
{
    const auto it = _members.find(foldNick(nick));
    if (it == _members.end() || prefix.isNull() || it->prefixes.contains(prefix))
        return false;
    it->prefixes = _prefixModel.sortPrefixes(it->prefixes + prefix);
    return true;
}

bool IRCChannel::removeUserPrefix(const QString& nick, QChar prefix)
{
    const auto it = _members.find(foldNick(nick));
    if (it == _members.end() || prefix.isNull() || !it->prefixes.contains(prefix))
        return false;
    // Taking one out leaves the rest in rank order, so no sorting is needed.
    it->prefixes.remove(prefix);
    return true;
}

void IRCChannel::setPrefixModel(const PrefixModel& model)
{
    // An equal model returns before the loop, whose non-const iteration would detach the members
    // from a copy sharing them.
    if (model == _prefixModel)
        return;
    _prefixModel = model;
    for (Member& m : _members) {
        if (m.prefixes.size() > 1)
            m.prefixes = _prefixModel.sortPrefixes(m.prefixes);
    }
}

// --- modes, pins, bans -------------------------------------------------------------

bool IRCChannel::addChannelMode(const QString& letter)
{
    if (_channelModes.contains(letter))
        return false;
    _channelModes.insert(letter);
    return true;
}

bool IRCChannel::removeChannelMode(const QString& letter) { return _channelModes.remove(letter); }

QString IRCChannel::modeString() const
{
    if (_channelModes.isEmpty())
        return QString();
    // A set has no fixed order, so sorting makes the text repeatable.
    QStringList letters = _channelModes.values();
    std::sort(letters.begin(), letters.end()); // QString's < compares UTF-16 code units
    return u'+' + letters.join(QString());
}

bool IRCChannel::addPinnedMessageId(const QString& id)
{
    if (_pinnedMessageIds.contains(id))
        return false;
    _pinnedMessageIds.append(id);
    return true;
}

bool IRCChannel::removePinnedMessageId(const QString& id) { return _pinnedMessageIds.removeAll(id) > 0; }

qsizetype IRCChannel::addBan(const ChannelBan& ban)
{
    // Folded as QString::compare folds when it ignores case; a mask without
    // capitals is its own key (the text is shared, not copied).
    QString folded = ban.mask().toCaseFolded();
    // A known mask is updated even when the list is full; the limit stops new ones. Stored
    // positions stay valid because bans are replaced in place or appended, and removed only all
    // together.
    if (const auto it = _banIndex.constFind(folded); it != _banIndex.cend()) {
        _bans[*it] = ban;
        return *it;
    }
    if (_bans.size() >= kMaxBans)
        return -1;
    _bans.append(ban);
    _banIndex.insert(std::move(folded), _bans.size() - 1);
    return _bans.size() - 1;
}

bool IRCChannel::isRobot(const QString& nick, const QList<CustomRobot>& robots) const
{
    // Blanks around `nick` would make the member lookup miss, so it is trimmed for the host.
    return robot_detection::isRobotInConversation(nick, robots, userHost(nick.trimmed()));
}

bool IRCChannel::sharesStateWith(const IRCChannel& other) const
{
    // The large collections are compared by shared storage, not by element, so equal elements held
    // in separate storage count as different.
    return _name == other._name && _messages.size() == other._messages.size()
        && _messages.isSharedWith(other._messages) && _idIndex.isSharedWith(other._idIndex)
        && _firstSeq == other._firstSeq && _idsRepeat == other._idsRepeat && _users.isSharedWith(other._users)
        && _members.isSharedWith(other._members) && _prefixModel == other._prefixModel && _topic == other._topic
        && _pinnedMessageIds.isSharedWith(other._pinnedMessageIds) && _channelModes == other._channelModes
        && _key == other._key && _limit == other._limit && _bans.isSharedWith(other._bans)
        && _banIndex.isSharedWith(other._banIndex);
}
