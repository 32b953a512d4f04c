// Client tags: reactions, edits, pins, replies, read marks, typing and pokes.
// They travel as IRCv3 client tags in TAGMSG lines; reactions and private
// typing notices also have an in-band PRIVMSG form for servers without
// message-tags. Every change replaces the message in its conversation by a
// copy and announces the copy.

#include "services/irc/irc_service.h"

// IRCMessage::Changes is filled with designated initializers: the fields left
// out are meant to stay empty (they keep the message's current values).
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "services/emoji_service.h"
#include "services/irc/irc_line_parser.h"
#include "utils/irc_message_limits.h"
#include "utils/log_categories.h"
#include "utils/time_source.h"

#include <QRegularExpression>

namespace {

// The leading plus marks a client-only tag in IRCv3. _handleTagMsgLine keeps just the keys that
// start with it, so a name added here without the plus would be dropped on arrival.
const QString kTagTyping = QStringLiteral("+typing");
const QString kTagReaction = QStringLiteral("+reaction");
const QString kTagReplyMsgId = QStringLiteral("+draft/reply-msgid");
const QString kTagUnreact = QStringLiteral("+draft/unreact");
const QString kTagEdit = QStringLiteral("+orbelnet/edit");
const QString kTagPin = QStringLiteral("+orbelnet/pin");
const QString kTagUnpin = QStringLiteral("+orbelnet/unpin");

const QString kPokeEmoji = QStringLiteral("👊");

// IRC nicks are compared without regard to case here and in removeNick. The two must agree:
// otherwise "Ana" could react and "ana" could not take the reaction back.
bool holdsNick(const QStringList& nicks, const QString& nick)
{
    return nicks.contains(nick, Qt::CaseInsensitive);
}

void removeNick(QStringList& nicks, const QString& nick)
{
    nicks.removeIf([&](const QString& n) { return n.compare(nick, Qt::CaseInsensitive) == 0; });
}

// Each emoji's count is the size of its nick set; emoji without nicks go.
IRCMessage::ReactionCounts countReactions(IRCMessage::ReactionUsers& users)
{
    // Besides counting, this prunes the caller's map, so call it before the map goes into a copy.
    // With 👍 held by ana and luis and ❤ held by nobody, the result is 👍 = 2 and ❤ is gone from
    // `users` too.
    IRCMessage::ReactionCounts counts;
    for (auto it = users.begin(); it != users.end();) {
        if (it->isEmpty()) {
            // erase() already returns the next entry; advancing again would skip one.
            it = users.erase(it);
            continue;
        }
        counts.insert(it.key(), int(it->size()));
        ++it;
    }
    return counts;
}

// Index of the newest message without an id, or -1.
qsizetype newestWithoutId(const IRCChannel& ch)
{
    return ch.newestIndexWhere([](const IRCMessage& m) {
        const auto id = m.messageId();
        return !id || id->isEmpty();
    });
}

// Index of the message a window knows by `id`, or -1. A line of ours is
// shown under a local id until the server's echo renames it; a dialog
// opened on it in between still names the local id, which the renamed copy
// keeps as its pending id.
qsizetype indexOfMessageOrLocalId(const IRCChannel& ch, const QString& id)
{
    const qsizetype index = ch.indexOfMessageId(id);
    if (index >= 0 || !id.startsWith(QLatin1String("msg_")))
        return index;
    // Only ids with the local prefix get this second scan. The pending test leaves out lines still
    // waiting for their echo.
    return ch.newestIndexWhere([&](const IRCMessage& m) { return !m.isPending() && m.pendingId() == id; });
}

// A message without its pin time and author (copyWith cannot clear them).
IRCMessage withoutPin(const IRCMessage& m)
{
    IRCMessage::Options o = m.options();
    o.isPinned = false;
    o.pinnedAt.reset();
    o.pinnedBy.reset();
    return IRCMessage(m.nick(), m.channel(), m.message(), m.time(), o);
}

} // namespace

void IRCService::_addTagHandlers(DispatchTable& t)
{
    t.insert(u"TAGMSG", [](IRCService& s, const IrcLine& l) { s._handleTagMsgLine(l); });
}

void IRCService::setPinStore(std::shared_ptr<PinStore> store)
{
    // A null store is replaced by a plain PinStore, so after this call the pin code can use
    // _pinStore without a null check.
    _pinStore = store ? std::move(store) : std::make_shared<PinStore>();
}

// --- lookups ---------------------------------------------------------------

QString IRCService::_resolveReactionTarget(const QString& name) const
{
    // An exact key wins first. A private conversation is kept under a nick, and passing that
    // through channelConversationKey would turn it into a channel name.
    if (_store.contains(name))
        return name;
    return channelConversationKey(name);
}

std::optional<IRCService::HeldMessage> IRCService::_findHeldMessage(const QString& conversation,
                                                                    const QString& messageId) const
{
    // The result carries a channel pointer and an index, so use it at once: the index means
    // nothing after the conversation's list has shifted. An unknown conversation, an empty id and
    // an unknown id all give nullopt.
    QString key = _resolveReactionTarget(conversation);
    const IRCChannel* ch = channel(key);
    if (!ch || messageId.isEmpty())
        return std::nullopt;
    const qsizetype index = ch->indexOfMessageId(messageId);
    if (index < 0)
        return std::nullopt;
    return HeldMessage { std::move(key), ch, index };
}

QString IRCService::_wireTarget(const QString& target) const
{
    // Only channel names are normalized for the wire. A nick is just trimmed, since the channel
    // form would address a different target.
    const QString t = target.trimmed();
    return isChannelName(t) ? channelConversationKey(t) : t;
}

bool IRCService::_hasMessage(const QString& key, const QString& messageId) const
{
    const IRCChannel* ch = channel(key);
    return ch && !messageId.isEmpty() && ch->indexOfMessageId(messageId) >= 0;
}

std::optional<IRCMessage> IRCService::getMessageById(const QString& conversation, const QString& messageId) const
{
    const IRCChannel* ch = channel(_resolveReactionTarget(conversation));
    if (!ch)
        return std::nullopt;
    const qsizetype i = ch->indexOfMessageId(messageId);
    // The message is returned by value, so the caller may keep it after the stored one has been
    // replaced.
    return i < 0 ? std::nullopt : std::optional<IRCMessage>(ch->messages().at(i));
}

QList<IRCMessage> IRCService::getReplies(const QString& conversation, const QString& messageId) const
{
    QList<IRCMessage> out;
    const IRCChannel* ch = channel(_resolveReactionTarget(conversation));
    if (!ch)
        return out;
    // This walks the whole live list and copies each match in list order. When just the number is
    // needed, getReplyCount asks the store instead.
    for (const IRCMessage& m : ch->messages())
        if (m.replyToMessageId() == messageId)
            out << m;
    return out;
}

int IRCService::getReplyCount(const QString& conversation, const QString& messageId) const
{
    return _store.replyCount(_resolveReactionTarget(conversation), messageId);
}

// --- sending tags ----------------------------------------------------------

bool IRCService::_sendTagmsg(const QString& target, const QList<std::pair<QString, QString>>& tags)
{
    // False covers a missing link, a server without client tags, an empty target, no usable tag
    // and a failed write. sendReaction, sendTyping and sendTypingStop take it as the cue to
    // consider their PRIVMSG form.
    const QString to = target.trimmed();
    if (!hasActiveConnection() || !_supportsClientTags() || to.isEmpty())
        return false;
    QStringList pairs;
    for (const auto& [name, value] : tags)
        if (!name.isEmpty() && !value.isEmpty())
            pairs << name + QLatin1Char('=') + escapeTagValue(value);
    if (pairs.isEmpty())
        return false;
    // Values are escaped one by one before joining, because a raw semicolon or blank would end the
    // tag early. A reaction to message abc goes out as "@+reaction=👍;+draft/reply-msgid=abc TAGMSG
    // #sala".
    return trySendCommand(QLatin1Char('@') + pairs.join(QLatin1Char(';')) + QStringLiteral(" TAGMSG ") + to);
}

bool IRCService::sendReaction(const QString& target, const QString& messageId, const QString& emoji)
{
    if (!isSafeCommandText({ target, messageId, emoji }) || !hasActiveConnection())
        return false;
    const QString e = EmojiService::normalizeReactionEmoji(emoji);
    const QString to = _wireTarget(target);
    if (to.isEmpty() || e.isEmpty() || messageId.isEmpty())
        return false; // nothing that could name a message: nothing written
    if (_sendTagmsg(to, { { kTagReaction, e }, { kTagReplyMsgId, messageId } }))
        return true;
    // The in-band form is a CTCP ACTION whose text is "+👍 [abc]", the exact shape
    // tryHandleReactionFallback parses. Change the two together.
    return trySendCommand(QStringLiteral("PRIVMSG ") + to + QStringLiteral(" :") + kCtcp + QStringLiteral("ACTION +") + e
                          + QStringLiteral(" [") + messageId + QLatin1Char(']') + kCtcp);
}

bool IRCService::unsendReaction(const QString& target, const QString& messageId, const QString& emoji)
{
    if (!isSafeCommandText({ target, messageId, emoji }) || !hasActiveConnection())
        return false;
    // The tag value is the emoji, one blank and the message id, as in "👍 abc". _handleTagMsg
    // splits on the blank and accepts exactly two words.
    const QString e = EmojiService::normalizeReactionEmoji(emoji);
    // A removal has no in-band form: without client tags it stays local
    // and nothing is written.
    return _sendTagmsg(_wireTarget(target), { { kTagUnreact, e + QLatin1Char(' ') + messageId } });
}

bool IRCService::sendTyping(const QString& target)
{
    // _typingNoticesAllowed is an optional callback: when none is set, typing notices go out.
    if (!isSafeCommandText(target) || !hasActiveConnection() || (_typingNoticesAllowed && !_typingNoticesAllowed()))
        return false;
    const QString to = target.trimmed();
    // Recorded before the write, and in lower case, so that sendTypingStop finds the entry however
    // the target is spelled then.
    _typingShownTo.insert(to.toLower());
    if (_sendTagmsg(to, { { kTagTyping, QStringLiteral("active") } }))
        return true;
    // The in-band typing notice exists for private targets only. In a channel it would be a
    // PRIVMSG to everybody there, so without client tags nothing is sent.
    if (isChannelName(to))
        return false;
    return trySendCommand(QStringLiteral("PRIVMSG ") + to + QStringLiteral(" :") + kCtcp + QStringLiteral("TYPING") + kCtcp);
}

bool IRCService::sendTypingStop(const QString& target)
{
    if (!isSafeCommandText(target))
        return false;
    const QString to = target.trimmed();
    // The entry is taken out even if nothing can be sent. A recorded start entitles us to a stop
    // although notices were switched off meanwhile; otherwise the peer could go on seeing us as
    // typing.
    const bool shown = _typingShownTo.remove(to.toLower());
    if (!hasActiveConnection() || (!shown && _typingNoticesAllowed && !_typingNoticesAllowed()))
        return false;
    if (_sendTagmsg(to, { { kTagTyping, QStringLiteral("done") } }))
        return true;
    if (isChannelName(to))
        return false;
    return trySendCommand(QStringLiteral("PRIVMSG ") + to + QStringLiteral(" :") + kCtcp + QStringLiteral("TYPING 0") + kCtcp);
}

bool IRCService::sendPoke(const QString& nick, const std::optional<QString>& channelName)
{
    const QString who = nick.trimmed();
    if (!isSafeCommandText({ who, channelName.value_or(QString()) }) || !hasActiveConnection() || who.isEmpty())
        return false;
    // Without an explicit channel the current conversation decides. In #sala a poke to ana becomes
    // the action "👊 ana" there; if the place is no channel, ana gets a bare "👊" in private.
    const QString where = channelName ? *channelName : _currentChannel.value_or(QString());
    if (isChannelName(where))
        return sendMe(where, kPokeEmoji + QLatin1Char(' ') + who);
    return sendMe(who, kPokeEmoji);
}

// --- reactions -------------------------------------------------------------

bool IRCService::reactToMessage(const IRCMessage& message, const QString& emoji)
{
    if (!_isWritableReaction(emoji))
        return false;
    const QString key = _resolveReactionTarget(message.channel());
    const IRCChannel* ch = channel(key);
    if (!ch)
        return false;
    // The caller holds a copy that may lack an id or be older than the stored message, so the
    // stored one is looked up and everything below works on it by index.
    const qsizetype index = _indexOfStoredCopy(*ch, message);
    if (index < 0)
        return false;
    const IRCMessage& found = ch->messages().at(index);
    const auto foundId = found.messageId();
    // Replacing keeps the position, so `index` still names this message when _applyLocalToggle
    // reads it again. `found` refers to the stored entry and must not be used after this line.
    if (!foundId || foundId->isEmpty())
        _store.replaceMessage(key, index, found.copyWith({ .messageId = IRCMessage::generateMessageId() }));
    return _applyLocalToggle(key, index, emoji);
}

qsizetype IRCService::_indexOfStoredCopy(const IRCChannel& ch, const IRCMessage& message)
{
    const auto id = message.messageId();
    if (id && !id->isEmpty()) {
        if (const qsizetype index = ch.indexOfMessageId(*id); index >= 0)
            return index;
    }
    // System lines are matched by id alone; the comparison by nick, text and time below is for
    // messages from people.
    if (message.isSystem())
        return -1;
    const auto& list = ch.messages();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const IRCMessage& m = list[i];
        // Without a usable id, the same nick and text within kReactionMatchWindowMs count as the
        // same message. A difference equal to the window no longer matches, and of two identical
        // lines inside it the one earlier in the list wins.
        if (m.nick() == message.nick() && m.message() == message.message()
            && qAbs(m.time() - message.time()) < kReactionMatchWindowMs)
            return i;
    }
    return -1;
}

std::optional<QString> IRCService::ensureMessageId(const IRCMessage& message)
{
    const QString key = _resolveReactionTarget(message.channel());
    const IRCChannel* ch = channel(key);
    if (!ch)
        return std::nullopt;
    const qsizetype index = _indexOfStoredCopy(*ch, message);
    if (index < 0)
        return std::nullopt;
    const IRCMessage& found = ch->messages().at(index);
    // An id already present is returned unchanged, so repeated calls give the same answer. A new
    // one is stored before it is returned, which lets the caller look the message up by it
    // straight away.
    if (const auto id = found.messageId(); id && !id->isEmpty())
        return *id;
    const QString fresh = IRCMessage::generateMessageId();
    _store.replaceMessage(key, index, found.copyWith({ .messageId = fresh }));
    return fresh;
}

bool IRCService::toggleReaction(const QString& conversation, const QString& messageId, const QString& emoji)
{
    if (!_isWritableReaction(emoji) || !isSafeCommandText(messageId))
        return false;
    const QString key = _resolveReactionTarget(conversation);
    const IRCChannel* ch = channel(key);
    if (!ch)
        return false;
    qsizetype index = messageId.isEmpty() ? -1 : ch->indexOfMessageId(messageId);
    if (index < 0) {
        // An id that is empty or not held falls back to the newest message without one, which then
        // takes the id asked for. If that id is empty, _applyLocalToggle generates one. With no
        // such message the toggle fails and nothing changes.
        index = newestWithoutId(*ch);
        if (index < 0)
            return false;
        _store.replaceMessage(key, index, ch->messages().at(index).copyWith({ .messageId = messageId }));
    }
    return _applyLocalToggle(key, index, emoji);
}

bool IRCService::_isWritableReaction(const QString& emoji)
{
    // A reaction that could never reach the wire is not kept either.
    return isSafeCommandText(emoji) && !EmojiService::normalizeReactionEmoji(emoji).isEmpty();
}

bool IRCService::_applyLocalToggle(const QString& key, qsizetype index, const QString& emoji)
{
    // Fetched again and range-checked, because the callers have just replaced messages in this
    // conversation.
    const IRCChannel* ch = channel(key);
    if (!ch || index < 0 || index >= ch->messages().size())
        return false;
    const QString e = EmojiService::normalizeReactionEmoji(emoji);
    // Before a nick is known the reaction is held under "You". It stays local, since the check for
    // _currentNick further down returns before anything is sent.
    const QString me = _currentNick && !_currentNick->isEmpty() ? *_currentNick : QStringLiteral("You");
    const IRCMessage old = ch->messages().at(index);
    IRCMessage::ReactionUsers users = old.reactionUsers();
    // users[e] creates an empty set for a first reaction. If luis has reacted and we are ana, the
    // count goes from 1 to 2, and a second toggle brings it back to 1. Once the last nick leaves,
    // countReactions drops the emoji.
    QStringList& set = users[e];
    const bool adding = !holdsNick(set, me);
    if (adding)
        set << me;
    else
        removeNick(set, me);
    const IRCMessage::ReactionCounts counts = countReactions(users);
    const auto oldId = old.messageId();
    const QString id = oldId && !oldId->isEmpty() ? *oldId : IRCMessage::generateMessageId();
    const IRCMessage copy = old.copyWith({ .messageId = id, .reactions = counts, .reactionUsers = users });
    // Stored before it is announced, so a listener that reads the conversation finds the new
    // state. The change also stays if the write below fails; the return value then reports the
    // failed write.
    _store.replaceMessage(key, index, copy);
    _notifyMessageListeners(copy);
    // Without a link the toggle is kept here only; with one, it counts as
    // done once it was written.
    if (!hasActiveConnection() || !_currentNick || _currentNick->isEmpty())
        return true;
    if (adding)
        return sendReaction(key, id, e);
    // Without client tags a removal cannot be written, so it counts as done here; asking
    // unsendReaction would report a failure.
    return !_supportsClientTags() || unsendReaction(key, id, e);
}

void IRCService::_applyReactionFromServer(const QString& conversation, const QString& messageId, const QString& emoji,
                                          const QString& nick)
{
    const QString e = EmojiService::normalizeReactionEmoji(emoji);
    const QString key = _resolveReactionTarget(conversation);
    const IRCChannel* ch = channel(key);
    if (!ch || e.isEmpty() || nick.isEmpty())
        return;
    const qsizetype index = messageId.isEmpty() ? -1 : ch->indexOfMessageId(messageId);
    if (index < 0) {
        WL_DEBUG(lcIrc) << "⚠️ [Reacción] mensaje " << messageId << " no está en memoria; delegando a historial";
        // The conversation is known but the message is not in the live list, so the reaction is
        // passed on with its resolved key and normalized emoji. An unknown conversation is dropped
        // earlier, without this event.
        unresolvedReactionListeners.fire(key, messageId, e, nick, true);
        return;
    }
    const IRCMessage old = ch->messages().at(index);
    IRCMessage::ReactionUsers users = old.reactionUsers();
    QStringList& set = users[e];
    // A repeated reaction ends here with nothing stored or announced. The empty set users[e] may
    // have added exists only in the local map.
    if (holdsNick(set, nick))
        return;
    set << nick;
    const IRCMessage::ReactionCounts counts = countReactions(users);
    const IRCMessage copy = old.copyWith({ .messageId = old.messageId().value_or(messageId), .reactions = counts, .reactionUsers = users });
    _store.replaceMessage(key, index, copy);
    _notifyMessageListeners(copy);
}

void IRCService::_removeReactionFromServer(const QString& conversation, const QString& messageId, const QString& emoji,
                                           const QString& nick)
{
    const QString e = EmojiService::normalizeReactionEmoji(emoji);
    const auto held = _findHeldMessage(conversation, messageId);
    if (!held)
        return;
    const IRCMessage old = held->message();
    IRCMessage::ReactionUsers users = old.reactionUsers();
    // find() is used instead of users[e] so that an unknown emoji adds no entry. A nick that had
    // not reacted changes nothing and no listener is called.
    auto it = users.find(e);
    if (it == users.end() || !holdsNick(*it, nick))
        return;
    removeNick(*it, nick);
    const IRCMessage::ReactionCounts counts = countReactions(users);
    const IRCMessage copy = old.copyWith({ .reactions = counts, .reactionUsers = users });
    _store.replaceMessage(held->key, held->index, copy);
    _notifyMessageListeners(copy);
}

bool IRCService::tryHandleReactionFallback(const QString& conversation, const QString& nick, const QString& text)
{
    static const QString head = kCtcp + QStringLiteral("ACTION ");
    if (!text.startsWith(head))
        return false;
    QString inner = text.mid(head.size());
    // The closing CTCP mark is optional: a line that arrives without it is still understood.
    if (inner.endsWith(kCtcp))
        inner.chop(1);
    // The emoji is whatever follows the plus up to the first blank; the id is what stands between
    // the brackets. "+👍 [abc]" gives 👍 and abc, while an ordinary action such as "+1 to that" has
    // no bracketed id and is refused.
    static const QRegularExpression reaction(QStringLiteral("^\\+(\\S+)\\s+\\[([^\\]]+)\\]$"));
    const QRegularExpressionMatch m = reaction.match(inner.trimmed());
    if (!m.hasMatch())
        return false;
    // Our own reaction coming back is already applied.
    if (!isOwnNick(nick))
        _applyReactionFromServer(conversation, m.captured(2), m.captured(1), nick);
    // True means the line was a reaction, ours included, and also when its message was not found.
    return true;
}

bool IRCService::tryHandleTypingFallback(const QString& conversation, const QString& nick, const QString& text)
{
    static const QString active = kCtcp + QStringLiteral("TYPING") + kCtcp;
    static const QString stopped = kCtcp + QStringLiteral("TYPING 0") + kCtcp;
    // Just these two exact forms fire the typing event. Looser variants, checked below, also
    // return true but fire nothing, so a true result does not mean that listeners heard of it.
    if (text == active || text == stopped) {
        if (!isOwnNick(nick))
            typingListeners.fire(conversation, nick, text == active);
        return true;
    }
    static const QRegularExpression ctcpTyping(QStringLiteral("CTCP\\s+TYPING"),
                                               QRegularExpression::CaseInsensitiveOption);
    return text.contains(kCtcp + QStringLiteral("TYPING")) || ctcpTyping.match(text).hasMatch();
}

// --- edits -----------------------------------------------------------------

bool IRCService::editMessage(const QString& conversation, const QString& messageId, const QString& newText)
{
    const QString key = _resolveReactionTarget(conversation);
    const IRCChannel* ch = channel(key);
    if (!ch || !_currentNick || messageId.isEmpty())
        return false;
    const qsizetype index = indexOfMessageOrLocalId(*ch, messageId);
    // Only our own messages can be edited, and the nick must match exactly; edits that arrive from
    // others are compared without regard to case.
    if (index < 0 || ch->messages().at(index).nick() != *_currentNick)
        return false;
    const IRCMessage old = ch->messages().at(index);
    // A line still waiting for its echo takes a separate path, and no edit tag is built for it
    // here.
    if (old.isPending() && old.pendingId())
        return _editPendingMessage(key, index, newText);
    const IRCMessage copy = old.copyWith({ .message = newText, .isEdited = true, .editedAt = _time.nowMs() });
    _store.replaceMessage(key, index, copy);
    _notifyMessageListeners(copy);
    // The stored id goes out, not the argument: the caller may have passed a local id, which other
    // clients do not know. The first blank ends the id, so the text may contain blanks. The result
    // is not checked, and the local edit stands even when no tag could be sent.
    _sendTagmsg(key, { { kTagEdit, old.messageId().value_or(messageId) + QLatin1Char(' ') + newText } });
    return true;
}

void IRCService::_applyEditFromServer(const QString& key, const QString& sender, const QString& messageId,
                                      const QString& newText)
{
    const IRCChannel* ch = channel(key);
    if (!ch || messageId.isEmpty())
        return;
    const qsizetype index = ch->indexOfMessageId(messageId);
    // Only the author may change a message.
    if (index < 0 || ch->messages().at(index).nick().compare(sender, Qt::CaseInsensitive) != 0)
        return;
    // The edit time is our clock on arrival, not a time given by the sender.
    const IRCMessage copy
        = ch->messages().at(index).copyWith({ .message = newText, .isEdited = true, .editedAt = _time.nowMs() });
    _store.replaceMessage(key, index, copy);
    _notifyMessageListeners(copy);
}

// --- pins ------------------------------------------------------------------

bool IRCService::pinMessage(const QString& conversation, const QString& messageId, bool broadcast)
{
    if (!_currentNick || _currentNick->isEmpty())
        return false;
    return _pinMessage(_resolveReactionTarget(conversation), messageId, broadcast, *_currentNick);
}

bool IRCService::_pinMessage(const QString& key, const QString& messageId, bool broadcast, const QString& pinnedBy)
{
    const IRCChannel* ch = channel(key);
    if (!ch || !_currentNick || _currentNick->isEmpty())
        return false;
    qsizetype index = messageId.isEmpty() ? -1 : ch->indexOfMessageId(messageId);
    // A message not found by id falls back to the newest one without an id, which adopts
    // `messageId` in the copy below. _applyPinFromServer rules this out for pins set by others by
    // checking the id first.
    if (index < 0)
        index = newestWithoutId(*ch);
    if (index < 0)
        return false;
    const IRCMessage old = ch->messages().at(index);
    // Pinning twice succeeds without effect: the first author and time stay, and nothing is sent,
    // saved or announced again.
    if (old.isPinned())
        return true;
    const auto ownId = old.messageId();
    const QString id = ownId && !ownId->isEmpty() ? *ownId : messageId;
    const IRCMessage copy
        = old.copyWith({ .messageId = id, .isPinned = true, .pinnedAt = _time.nowMs(), .pinnedBy = pinnedBy });
    // A pin lives in four places: the message's own flag, the conversation's list of pinned ids,
    // the id set in _pinnedIds and the copy in _pinnedById. unpinMessage takes it out of the same
    // four, so a change to one side needs its counterpart on the other.
    _store.replaceMessage(key, index, copy);
    _store.addPinnedMessageId(key, id);
    _store._pinnedIds[key].insert(id);
    _store._pinnedById.insert(id, copy);
    if (broadcast)
        _sendTagmsg(key, { { kTagPin, id } });
    _persistPinState(copy);
    _notifyMessageListeners(copy);
    _notifyUserListListeners(key);
    return true;
}

bool IRCService::unpinMessage(const QString& conversation, const QString& messageId, bool broadcast)
{
    // Unlike pinning, this needs an exact id and has no fallback to a message without one.
    const auto held = _findHeldMessage(conversation, messageId);
    if (!held)
        return false;
    const QString& key = held->key;
    const IRCMessage old = held->message();
    if (!old.isPinned())
        return true;
    const IRCMessage copy = withoutPin(old);
    _store.replaceMessage(key, held->index, copy);
    _store.removePinnedMessageId(key, messageId);
    auto set = _store._pinnedIds.find(key);
    if (set != _store._pinnedIds.end())
        set->remove(messageId);
    _store._pinnedById.remove(messageId);
    if (broadcast)
        _sendTagmsg(key, { { kTagUnpin, messageId } });
    // The copy saved here no longer carries the pin, so the store is told of the removal through
    // the same call that records a pin.
    _persistPinState(copy);
    _notifyMessageListeners(copy);
    _notifyUserListListeners(key);
    return true;
}

void IRCService::_applyPinFromServer(const QString& key, const QString& sender, const QString& messageId, bool pinned)
{
    // Without this check an id we do not hold would reach the fallback in _pinMessage, and someone
    // else's pin would land on an unrelated message that has no id yet.
    if (!_hasMessage(key, messageId))
        return;
    // Broadcast is off in both branches: the change came from the network, and sending it again
    // would make clients echo each other's pins.
    if (pinned)
        _pinMessage(key, messageId, false, sender);
    else
        unpinMessage(key, messageId, false);
}

void IRCService::_persistPinState(const IRCMessage& message)
{
    // Pins are saved per server, so without a server name there is nothing to file them under and
    // the pin lasts in memory only.
    if (!_currentServer || _currentServer->isEmpty())
        return;
    // A failing store must not escape: the callers have already changed the conversation and still
    // have to tell their listeners.
    try {
        _pinStore->savePin(message, *_currentServer);
    } catch (const std::exception& e) {
        WL_DEBUG(lcIrc) << "⚠️ [IRC] No se pudo guardar el fijado en el historial: " << e.what();
    } catch (...) {
        WL_DEBUG(lcIrc) << "⚠️ [IRC] No se pudo guardar el fijado en el historial";
    }
}

void IRCService::_ensurePinnedFromHistory(const QString& key)
{
    if (_pinsLoadedConversations.contains(key))
        return;
    // Marked before the read is queued, so a second call in the meantime does not queue another.
    // The mark is taken back when there is no server name or the read throws, which lets a later
    // call try again.
    _pinsLoadedConversations.insert(key);
    if (!_currentServer || _currentServer->isEmpty()) {
        _pinsLoadedConversations.remove(key);
        return;
    }
    // Read after the caller is done, so a conversation being created now is
    // in place when the stored pins are applied.
    const QString server = *_currentServer;
    // The server name and store are captured now, so the delayed read uses this session's values
    // even if setPinStore or a new connection replaces them first. The shared pointer also keeps
    // the store alive until then.
    _time.singleShot(0, this, [this, key, server, store = _pinStore] {
        QList<IRCMessage> stored;
        try {
            stored = store->storedMessages(server, key, kPinHistoryLimit);
        } catch (const std::exception& e) {
            _pinsLoadedConversations.remove(key);
            WL_DEBUG(lcIrc) << "⚠️ [IRC] No se pudieron leer los fijados del historial: " << e.what();
            return;
        } catch (...) {
            _pinsLoadedConversations.remove(key);
            WL_DEBUG(lcIrc) << "⚠️ [IRC] No se pudieron leer los fijados del historial";
            return;
        }
        QSet<QString> ids;
        for (const IRCMessage& m : stored) {
            const auto id = m.messageId();
            if (!m.isPinned() || !id || id->isEmpty())
                continue;
            ids.insert(*id);
            _store._pinnedById.insert(*id, m);
        }
        // Finding no pins is a valid result: the conversation stays marked as loaded and is not
        // read again.
        if (ids.isEmpty())
            return;
        // Ids whose messages are not in the live list are kept as well; _appendToConversation
        // marks those messages if they come in later. The set must be in place before the next
        // call, which reads it.
        _store._pinnedIds.insert(key, ids);
        _applyPinnedFromHistory(key);
    });
}

bool IRCService::_appendToConversation(const QString& key, IRCMessage& message)
{
    // Pins are resolved per message through the id index: a stored pin of
    // this very message marks it as it comes in, and a pin whose message
    // leaves the live list is forgotten with it.
    const auto pins = _store._pinnedIds.constFind(key);
    const bool hasPins = pins != _store._pinnedIds.cend() && !pins->isEmpty();
    bool pinnedNow = false;
    if (hasPins && !message.isPinned()) {
        const auto id = message.messageId();
        if (id && !id->isEmpty() && pins->contains(*id)) {
            IRCMessage::Changes c { .isPinned = true };
            const auto known = _store._pinnedById.constFind(*id);
            if (known != _store._pinnedById.cend()) {
                c.pinnedAt = known->pinnedAt();
                c.pinnedBy = known->pinnedBy();
            }
            // `message` is the caller's own object, so the caller also sees the pin mark after
            // this returns.
            message = message.copyWith(c);
            pinnedNow = true;
        }
    }
    ConversationStore::Messages dropped;
    // The messages pushed out are collected only when the conversation has pins, since they serve
    // just to prune them. If the append is refused, no pin is touched and nobody is notified.
    if (!_store.appendMessage(key, message, hasPins ? &dropped : nullptr))
        return false;
    if (!dropped.isEmpty())
        _store.prunePins(key, dropped);
    // The id can be dereferenced here because pinnedNow is set only after a non-empty id was
    // found.
    if (pinnedNow && _store.addPinnedMessageId(key, *message.messageId()))
        _notifyUserListListeners(key);
    return true;
}

int IRCService::_applyPinnedFromHistory(const QString& key)
{
    const auto set = _store._pinnedIds.constFind(key);
    const IRCChannel* ch = channel(key);
    if (set == _store._pinnedIds.cend() || set->isEmpty() || !ch)
        return 0;
    // A copy, because the loop changes the store that the iterator points into.
    const QSet<QString> ids = *set;
    int count = 0;
    QList<IRCMessage> changed;
    for (qsizetype i = 0; i < ch->messages().size(); ++i) {
        const IRCMessage& m = ch->messages().at(i);
        const auto id = m.messageId();
        // Messages already pinned are passed over, so a second run returns 0. With stored ids a
        // and b, and a live list of a (pinned), b and c, only b changes and the result is 1.
        if (m.isPinned() || !id || id->isEmpty() || !ids.contains(*id))
            continue;
        IRCMessage::Changes c { .isPinned = true };
        const auto known = _store._pinnedById.constFind(*id);
        if (known != _store._pinnedById.cend()) {
            c.pinnedAt = known->pinnedAt();
            c.pinnedBy = known->pinnedBy();
        }
        const IRCMessage copy = m.copyWith(c);
        _store.replaceMessage(key, i, copy);
        _store.addPinnedMessageId(key, *id);
        changed << copy;
        ++count;
    }
    // Listeners run after the loop: one that added or removed messages in the middle of it would
    // shift the indexes still to be visited.
    for (const IRCMessage& copy : changed)
        _notifyMessageListeners(copy);
    if (count > 0)
        _notifyUserListListeners(key);
    return count;
}

// --- replies and read marks ------------------------------------------------

bool IRCService::replyToMessage(const QString& conversation, const QString& messageId, const QString& text)
{
    // A private conversation answers its peer; only channel names take the
    // channel path (which would otherwise turn a nick into "#nick").
    const QString name = conversation.trimmed();
    if (!isChannelName(name)) {
        // The name is tried as given, then in lower case: "Ana" finds the conversation kept under
        // "ana". If neither exists, the call goes on to the channel path below.
        const QString key = channel(name) ? name : name.toLower();
        if (channel(key))
            return sendPrivateMessage(key, text, messageId);
    }
    return sendMessage(channelConversationKey(conversation), text, messageId);
}

bool IRCService::markAsRead(const QString& conversation, const QString& messageId, const QString& nick)
{
    // Only a nick that could be a message target marks anything read.
    const QString reader = nick.trimmed();
    if (reader.isEmpty() || reader.contains(u' ') || !isSafeCommandText(reader))
        return false;
    const auto held = _findHeldMessage(conversation, messageId);
    if (!held)
        return false;
    IRCMessage::ReadReceipts readBy = held->message().readBy();
    // Inserting overwrites, so a reader has one receipt per message, with the time of the latest
    // call by our clock. Nothing is sent to the network from here.
    readBy.insert(reader, _time.nowMs());
    const IRCMessage copy = held->message().copyWith({ .readBy = readBy });
    _store.replaceMessage(held->key, held->index, copy);
    _notifyMessageListeners(copy);
    return true;
}

// --- received TAGMSG -------------------------------------------------------

void IRCService::_handleTagMsgLine(const IrcLine& line)
{
    QHash<QString, QString> tags;
    for (qsizetype i = 0; i < line.tagCount(); ++i) {
        const IrcTag tag = line.tagAt(i);
        if (!tag.key.startsWith(u'+'))
            continue;
        // Server tags such as msgid were left out above. A tag without a value is stored as an
        // empty string, which _handleTagMsg treats as absent except for typing. If a key is
        // repeated, the last value wins.
        tags.insert(tag.key.toString(), tag.value ? unescapeTagValue(*tag.value) : QString());
    }
    _handleTagMsg(line.nick().toString(), line.params(), tags);
}

void IRCService::_handleTagMsg(const QString& sender, const QStringList& params, const QHash<QString, QString>& tags)
{
    // An exception from a handler or listener ends the processing of this one line and goes no
    // further.
    try {
        if (params.isEmpty() || tags.isEmpty())
            return;
        QString target = params.first();
        if (target.startsWith(QLatin1Char(':')))
            target.remove(0, 1);
        // Our own tags were applied when we sent them, so their echo is ignored; a toggle must not
        // be counted again.
        if (isOwnNick(sender))
            return;
        QString key;
        if (isChannelName(target))
            key = channelConversationKey(target);
        else if (isOwnNick(target))
            key = sender.toLower();
        else
            return;

        const QString edit = tags.value(kTagEdit);
        if (!edit.isEmpty()) {
            const qsizetype blank = edit.indexOf(QLatin1Char(' '));
            if (blank > 0)
                _applyEditFromServer(key, sender, edit.left(blank), edit.mid(blank + 1));
            return;
        }
        const QString pin = tags.value(kTagPin);
        if (!pin.isEmpty()) {
            _applyPinFromServer(key, sender, pin, true);
            return;
        }
        const QString unpin = tags.value(kTagUnpin);
        if (!unpin.isEmpty()) {
            _applyPinFromServer(key, sender, unpin, false);
            return;
        }
        // Typing does not end the handling, unlike edits and pins, so a reaction in the same line
        // is still applied. Any value other than "active", including an empty one, is reported as
        // stopped.
        if (tags.contains(kTagTyping))
            typingListeners.fire(key, sender, tags.value(kTagTyping) == QLatin1String("active"));
        const QString unreact = tags.value(kTagUnreact);
        if (!unreact.isEmpty()) {
            const QStringList words = unreact.split(QLatin1Char(' '));
            // A malformed removal does not return; the line may still carry a usable reaction tag
            // below.
            if (words.size() == 2 && !words[0].isEmpty() && !words[1].isEmpty()) {
                _removeReactionFromServer(key, words[1], words[0], sender);
                return;
            }
        }
        const QString reaction = tags.value(kTagReaction);
        const QString replyTo = tags.value(kTagReplyMsgId);
        if (!reaction.isEmpty() && !replyTo.isEmpty()) {
            // A reaction that starts with a minus is a second way to remove one: "-👍" with reply
            // id abc takes the sender's 👍 off message abc.
            if (reaction.startsWith(QLatin1Char('-')))
                _removeReactionFromServer(key, replyTo, reaction.mid(1), sender);
            else
                _applyReactionFromServer(key, replyTo, reaction, sender);
        }
    } catch (const std::exception& e) {
        WL_DEBUG(lcIrc) << "⚠️ [IRC] Error procesando TAGMSG: " << e.what();
    } catch (...) {
        WL_DEBUG(lcIrc) << "⚠️ [IRC] Error procesando TAGMSG";
    }
}
