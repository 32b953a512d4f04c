/*
 * Holds conversations by key and tells readers what changes in them. A mutating method finds the
 * record, applies the change to its IRCChannel, updates the data derived from it and only then
 * calls _announce(), so readers find the new state when they are called. Reply counts, opening
 * order and held-back ban ranges live beside the records and have to be kept in step with them.
 * Added bans are the one change that waits for endBatch() while a batch is open; the others are
 * announced at once.
 */
#include "services/irc/conversation_store.h"

#include <algorithm>
#include <utility>

using Kind = ConversationChange::Kind;

const IRCChannel* ConversationStore::find(const QString& key) const
{
    const auto it = _conversations.find(key);
    return it == _conversations.end() ? nullptr : &it->second;
}

IRCChannel* ConversationStore::_find(const QString& key)
{
    const auto it = _conversations.find(key);
    return it == _conversations.end() ? nullptr : &it->second;
}

// Reads _pinnedIds, an index kept beside the channel's own pin list. addPinnedMessageId() and
// removePinnedMessageId() change only the channel's list.
bool ConversationStore::isPinnedId(const QString& key, const QString& id) const
{
    const auto it = _pinnedIds.constFind(key);
    return it != _pinnedIds.cend() && it->contains(id);
}

int ConversationStore::replyCount(const QString& key, const QString& id) const
{
    const auto it = _replyCounts.constFind(key);
    return it == _replyCounts.cend() ? 0 : it->value(id, 0);
}

// Moves the count of the message being replied to, not of `message` itself. Counts that reach 0
// are removed, and so is a conversation left without any, so absent and zero mean the same to
// replyCount(). Two replies to one message give 2; taking both away with -1 leads to 1 and then to
// no entry.
void ConversationStore::_countReply(const QString& key, const IRCMessage& message, int delta)
{
    const std::optional<QString> to = message.replyToMessageId();
    if (!to)
        return;
    QHash<QString, int>& counts = _replyCounts[key];
    const int n = counts.value(*to, 0) + delta;
    if (n > 0)
        counts.insert(*to, n);
    else
        counts.remove(*to);
    if (counts.isEmpty())
        _replyCounts.remove(key);
}

// Counts from nothing, for the cases where the whole message list was swapped and single steps of
// +1 and -1 cannot describe the change.
void ConversationStore::_recountReplies(const QString& key)
{
    _replyCounts.remove(key);
    if (const IRCChannel* ch = find(key))
        for (const IRCMessage& m : ch->messages())
            _countReply(key, m, +1);
}

void ConversationStore::_announce(Kind kind, const QString& key, qsizetype index, const QString& nick,
                                  const QString& oldNick, qsizetype dropped, qsizetype lastIndex)
{
    if (_changes.isEmpty())
        return;
    ConversationChange change { kind, key, index, dropped, nick, oldNick, lastIndex };
    _changes.fire(change);
}

void ConversationStore::endBatch()
{
    if (!_batchOpen)
        return;
    // Still inside the batch for its readers, so that they gather these
    // with the rest.
    const auto held = std::exchange(_heldBans, {});
    for (auto it = held.cbegin(); it != held.cend(); ++it) {
        // A conversation that went away meanwhile was announced gone.
        if (contains(it.key()))
            _announce(Kind::BansChanged, it.key(), it->first, QString(), QString(), 0, it->second);
    }
    _batchOpen = false;
    _batchEnds.fire();
}

// --- conversations ---------------------------------------------------------------

QStringList ConversationStore::keysInOpenOrder() const
{
    // Relies on _openOrder being walked by rising sequence number; put() hands those out from a
    // counter that only grows.
    QStringList keys;
    keys.reserve(qsizetype(_openOrder.size()));
    for (const auto& [sequence, key] : _openOrder)
        keys << key;
    return keys;
}

IRCChannel& ConversationStore::put(const QString& key, IRCChannel channel)
{
    auto [it, inserted] = _conversations.insert_or_assign(key, std::move(channel));
    // A replaced record keeps the place its conversation was opened at.
    if (inserted) {
        const quint64 sequence = _nextOpenSequence++;
        _openSequence.insert(key, sequence);
        _openOrder.emplace(sequence, key);
    }
    _recountReplies(key);
    // A replaced record is a new conversation for its readers.
    if (!inserted) {
        _heldBans.remove(key);
        _announce(Kind::ConversationRemoved, key);
    }
    _announce(Kind::ConversationAdded, key);
    return it->second;
}

bool ConversationStore::remove(const QString& key)
{
    if (_conversations.erase(key) == 0)
        return false;
    // take() gives the sequence number and removes it from _openSequence, so both sides of the
    // order lose the key together. Opened again, the conversation gets a new number and goes to
    // the end.
    _openOrder.erase(_openSequence.take(key));
    _replyCounts.remove(key);
    _heldBans.remove(key);
    _announce(Kind::ConversationRemoved, key);
    return true;
}

void ConversationStore::clear()
{
    // The records are swapped out before anything is announced, so readers already find an empty
    // store at the first removal, while the loop still has the keys to walk.
    Map gone;
    gone.swap(_conversations);
    _openSequence.clear();
    _openOrder.clear();
    _replyCounts.clear();
    _heldBans.clear();
    for (const auto& [key, channel] : gone)
        _announce(Kind::ConversationRemoved, key);
}

// --- messages ----------------------------------------------------------------------

bool ConversationStore::appendMessage(const QString& key, const IRCMessage& message, Messages* dropped)
{
    IRCChannel* ch = _find(key);
    if (!ch)
        return false;
    const qsizetype before = ch->messages().size();
    // The oldest messages that will leave to keep the cap; only looked at
    // when the caller asks (pins of messages that leave are forgotten).
    const qsizetype leaving = std::max<qsizetype>(0, before + 1 - IRCChannel::kMaxMessages);
    Messages leavers;
    for (qsizetype i = 0; i < leaving && i < before; ++i)
        leavers.append(ch->messages().at(i));
    if (!ch->addMessage(message)) {
        if (dropped)
            dropped->clear();
        return false;
    }
    // What really left, measured from the new size. For a full list that stays full this is 1. The
    // announced index is counted after the drop, so a reader removes `dropped` messages from the
    // front before placing the new one.
    const qsizetype left = before + 1 - ch->messages().size();
    for (qsizetype i = 0; i < left && i < leavers.size(); ++i)
        _countReply(key, leavers.at(i), -1);
    _countReply(key, message, +1);
    if (dropped)
        *dropped = leavers;
    _announce(Kind::MessageAppended, key, ch->messages().size() - 1, QString(), QString(), left);
    return true;
}

bool ConversationStore::replaceMessage(const QString& key, qsizetype index, const IRCMessage& message)
{
    IRCChannel* ch = _find(key);
    if (!ch || index < 0 || index >= ch->messages().size())
        return false;
    // A copy, not a reference: the old message is overwritten in the list, and its reply target is
    // needed afterwards to take back its count.
    const IRCMessage old = ch->messages().at(index);
    if (!ch->replaceMessage(index, message))
        return false;
    _countReply(key, old, -1);
    _countReply(key, message, +1);
    _announce(Kind::MessageReplaced, key, index);
    return true;
}

bool ConversationStore::removeMessageAt(const QString& key, qsizetype index)
{
    IRCChannel* ch = _find(key);
    if (!ch || index < 0 || index >= ch->messages().size())
        return false;
    const IRCMessage old = ch->messages().at(index);
    if (!ch->removeMessageAt(index))
        return false;
    _countReply(key, old, -1);
    // The index is the place the message had before it was removed.
    _announce(Kind::MessageRemoved, key, index);
    return true;
}

void ConversationStore::setMessages(const QString& key, const QList<IRCMessage>& messages)
{
    IRCChannel* ch = _find(key);
    if (!ch)
        return;
    ch->setMessages(messages);
    // Counts what the channel now holds, not the list passed in.
    _recountReplies(key);
    _announce(Kind::MessagesReset, key);
}

// --- members -----------------------------------------------------------------------

QString ConversationStore::addUser(const QString& key, const QString& nick, const std::optional<QString>& host,
                                   const std::optional<QString>& mode)
{
    IRCChannel* ch = _find(key);
    if (!ch)
        return QString();
    if (const auto stored = ch->storedNick(nick)) {
        // A known member: only a new host or new prefixes are a change, and
        // an unchanged one is not even written.
        const std::optional<QString> oldHost = ch->userHost(nick);
        const QString oldPrefixes = ch->userPrefixes(nick);
        // A missing host or mode means that the caller has no news of it, so it cannot count as a
        // difference. For a member with prefix "@", a call with mode "@" and no host returns here
        // without a write or an announcement.
        if ((!host || oldHost == host) && (!mode || oldPrefixes == *mode))
            return *stored;
        const QString spelling = ch->addUser(nick, host, mode);
        if (ch->userHost(nick) != oldHost || ch->userPrefixes(nick) != oldPrefixes)
            _announce(Kind::MemberChanged, key, -1, spelling);
        return spelling;
    }
    const QString spelling = ch->addUser(nick, host, mode);
    _announce(Kind::MemberAdded, key, -1, spelling);
    return spelling;
}

bool ConversationStore::removeUser(const QString& key, const QString& nick)
{
    IRCChannel* ch = _find(key);
    if (!ch)
        return false;
    // Read before the removal, since afterwards the channel no longer knows how the nick was
    // spelled.
    const QString spelling = ch->storedNick(nick).value_or(nick);
    if (!ch->removeUser(nick))
        return false;
    _announce(Kind::MemberRemoved, key, -1, spelling);
    return true;
}

bool ConversationStore::renameUser(const QString& key, const QString& oldNick, const QString& newNick)
{
    IRCChannel* ch = _find(key);
    if (!ch)
        return false;
    const QString oldSpelling = ch->storedNick(oldNick).value_or(oldNick);
    if (!ch->renameUser(oldNick, newNick))
        return false;
    // The old spelling was read before the rename and the new one is read after it, as each is
    // stored only on its own side of the change.
    _announce(Kind::MemberRenamed, key, -1, ch->storedNick(newNick).value_or(newNick), oldSpelling);
    return true;
}

bool ConversationStore::addUserPrefix(const QString& key, const QString& nick, QChar prefix)
{
    IRCChannel* ch = _find(key);
    if (!ch || !ch->addUserPrefix(nick, prefix))
        return false;
    _announce(Kind::MemberChanged, key, -1, ch->storedNick(nick).value_or(nick));
    return true;
}

bool ConversationStore::removeUserPrefix(const QString& key, const QString& nick, QChar prefix)
{
    IRCChannel* ch = _find(key);
    if (!ch || !ch->removeUserPrefix(nick, prefix))
        return false;
    _announce(Kind::MemberChanged, key, -1, ch->storedNick(nick).value_or(nick));
    return true;
}

void ConversationStore::setPrefixModel(const QString& key, const PrefixModel& model)
{
    IRCChannel* ch = _find(key);
    if (!ch)
        return;
    ch->setPrefixModel(model);
    _announce(Kind::MembersReset, key);
}

// --- topic, modes, bans, pins --------------------------------------------------------

bool ConversationStore::setTopic(const QString& key, const std::optional<QString>& topic)
{
    IRCChannel* ch = _find(key);
    // An absent topic and an empty one differ in this comparison, so going from one to the other
    // counts as a change.
    if (!ch || ch->topic() == topic)
        return false;
    ch->setTopic(topic);
    _announce(Kind::TopicChanged, key);
    return true;
}

bool ConversationStore::setKey(const QString& key, const std::optional<QString>& channelKey)
{
    IRCChannel* ch = _find(key);
    if (!ch || ch->key() == channelKey)
        return false;
    ch->setKey(channelKey);
    _announce(Kind::ModesChanged, key);
    return true;
}

bool ConversationStore::setLimit(const QString& key, const std::optional<int>& limit)
{
    IRCChannel* ch = _find(key);
    if (!ch || ch->limit() == limit)
        return false;
    ch->setLimit(limit);
    _announce(Kind::ModesChanged, key);
    return true;
}

bool ConversationStore::addChannelMode(const QString& key, const QString& letter)
{
    IRCChannel* ch = _find(key);
    if (!ch || !ch->addChannelMode(letter))
        return false;
    _announce(Kind::ModesChanged, key);
    return true;
}

bool ConversationStore::removeChannelMode(const QString& key, const QString& letter)
{
    IRCChannel* ch = _find(key);
    if (!ch || !ch->removeChannelMode(letter))
        return false;
    _announce(Kind::ModesChanged, key);
    return true;
}

bool ConversationStore::clearChannelModes(const QString& key)
{
    IRCChannel* ch = _find(key);
    if (!ch || ch->channelModes().isEmpty())
        return false;
    ch->clearChannelModes();
    _announce(Kind::ModesChanged, key);
    return true;
}

void ConversationStore::addBan(const QString& key, const ChannelBan& ban)
{
    IRCChannel* ch = _find(key);
    if (!ch)
        return;
    const qsizetype index = ch->addBan(ban);
    if (index < 0)
        return;
    if (!_batchOpen) {
        _announce(Kind::BansChanged, key, index, QString(), QString(), 0, index);
        return;
    }
    // Widens the held range to take in the new index: 4, then 2, then 5 gives 2 to 5. The range
    // may also cover bans between its ends that did not change.
    const auto it = _heldBans.find(key);
    if (it == _heldBans.end())
        _heldBans.insert(key, { index, index });
    else
        *it = { std::min(it->first, index), std::max(it->second, index) };
}

void ConversationStore::clearBans(const QString& key)
{
    IRCChannel* ch = _find(key);
    if (!ch || ch->bans().isEmpty())
        return;
    ch->clearBans();
    // What the batch held back of this list is gone with it.
    _heldBans.remove(key);
    // Announced at once even inside a batch. Bans added later in the same batch start a new range.
    _announce(Kind::BansChanged, key);
}

bool ConversationStore::addPinnedMessageId(const QString& key, const QString& id)
{
    IRCChannel* ch = _find(key);
    if (!ch || !ch->addPinnedMessageId(id))
        return false;
    _announce(Kind::PinsChanged, key);
    return true;
}

bool ConversationStore::removePinnedMessageId(const QString& key, const QString& id)
{
    IRCChannel* ch = _find(key);
    if (!ch || !ch->removePinnedMessageId(id))
        return false;
    _announce(Kind::PinsChanged, key);
    return true;
}

// Forgets the pins of messages that have left, such as those appendMessage() hands back in
// `dropped`. A pin is recorded in _pinnedIds, in _pinnedById and in the channel's list, and has to
// leave all of them. Messages without an id or not pinned are skipped, so three gone messages with
// one pin among them give at most one announcement.
void ConversationStore::prunePins(const QString& key, const Messages& gone)
{
    auto set = _pinnedIds.find(key);
    if (set == _pinnedIds.end())
        return;
    for (const IRCMessage& m : gone) {
        const auto id = m.messageId();
        if (!id || !set->remove(*id))
            continue;
        _pinnedById.remove(*id);
        if (IRCChannel* ch = _find(key); ch && ch->removePinnedMessageId(*id))
            _announce(Kind::PinsChanged, key);
    }
    if (set->isEmpty())
        _pinnedIds.erase(set);
}
