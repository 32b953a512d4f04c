// Own messages shown before the server echoed them (pending copies, possibly
// held back for a delay), and temporary messages that disappear locally once
// their time is up.

#include "services/irc/irc_service.h"

// IRCMessage::Changes is filled with designated initializers: the fields left
// out are meant to stay empty (they keep the message's current values).
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "utils/irc_message_limits.h"
#include "utils/time_source.h"

namespace {

// Index of the newest pending message carrying `pendingId`, or -1.
qsizetype findPending(const IRCChannel& ch, const QString& pendingId)
{
    // A message with no pending id never equals the argument, not even an empty one. The index
    // holds only until the conversation's list changes.
    return ch.newestIndexWhere([&](const IRCMessage& m) { return m.isPending() && m.pendingId() == pendingId; });
}

} // namespace

// Brings both sides of a comparison to one form: wire encoding undone, CRLF turned into LF, outer
// whitespace cut. "a\r\nb " and "a\nb" end up equal.
QString IRCService::_normalizeMultilineForCompare(const QString& text)
{
    QString t = decodeMultilineFromWire(text);
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return t.trimmed();
}

// Texts match when they are equal after normalizing or when one contains the other, so "hola"
// matches "hola mundo" in either order. Case still counts.
bool IRCService::_multilineMessagesMatch(const QString& a, const QString& b)
{
    const QString x = _normalizeMultilineForCompare(a);
    const QString y = _normalizeMultilineForCompare(b);
    if (x == y)
        return true;
    // An empty text is part of every text; it matches only another empty one.
    if (x.isEmpty() || y.isEmpty())
        return false;
    return x.contains(y) || y.contains(x);
}

bool IRCService::_shouldAutoConfirmPending(const QString& text)
{
    const QString t = text.trimmed().toLower();
    return !t.startsWith(QLatin1String("http://")) && !t.startsWith(QLatin1String("https://"));
}

// Stops a held-back send and drops its map entry. An unknown id does nothing, so callers need not
// check whether the message was delayed at all.
void IRCService::_cancelDelayedSend(const QString& pendingId)
{
    auto it = _delayedSendTimers.find(pendingId);
    if (it == _delayedSendTimers.end())
        return;
    // Shared ownership lets the closure below be copied while it keeps the timer alive. The map
    // entry can then go at once.
    std::shared_ptr<Timer> timer(std::move(it->second));
    _delayedSendTimers.erase(it);
    if (!timer)
        return;
    timer->stop();
    // This may run inside the timer's own callback: let it finish before
    // the timer goes.
    _time.singleShot(0, this, [timer] {});
}

// Turns the newest pending copy with matching text into a normal message. It works by text, not by
// pending id: of two equal pending lines, one call confirms the newer and the next call the older.
bool IRCService::confirmPendingMessage(const QString& target, const QString& text,
                                       const std::optional<QString>& serverMsgId)
{
    const QString key = isChannelName(target) ? channelConversationKey(target) : target.trimmed().toLower();
    const IRCChannel* ch = channel(key);
    if (!ch)
        return false;
    const QString wanted = text.trimmed();
    const qsizetype i = ch->newestIndexWhere([&](const IRCMessage& m) {
        return m.isPending() && m.channel() == key
            && (m.message().trimmed() == wanted || _multilineMessagesMatch(m.message(), wanted));
    });
    if (i < 0)
        return false;
    IRCMessage::Changes c { .isPending = false };
    // Without a server id the field stays unset in the changes, so the message keeps whatever id
    // it had.
    if (serverMsgId && !serverMsgId->isEmpty())
        c.messageId = *serverMsgId;
    const IRCMessage copy = ch->messages().at(i).copyWith(c);
    _store.replaceMessage(key, i, copy);
    _notifyMessageListeners(copy);
    _notifyUserListListeners(key);
    return true;
}

// Drops a pending copy together with its delayed send, and tells the removal listeners only when a
// copy was really removed.
bool IRCService::removePendingMessage(const QString& conversation, const QString& pendingId)
{
    const QString key = _resolveReactionTarget(conversation);
    const IRCChannel* ch = channel(key);
    if (!ch)
        return false;
    // Cancelled before the search, so the text cannot still go out later once its copy has
    // vanished from the conversation.
    _cancelDelayedSend(pendingId);
    const auto& list = ch->messages();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].isPending() && list[i].pendingId() == pendingId) {
            _store.removeMessageAt(key, i);
            pendingRemovalListeners.fire(key, pendingId);
            // Leave at once: the removal has just changed the list this loop walks.
            return true;
        }
    }
    return false;
}

// Takes back the newest pending copy. One without a pending id is passed over, since removal works
// by that id.
void IRCService::_failLatestPendingInChannel(const QString& key)
{
    const IRCChannel* ch = channel(key);
    if (!ch)
        return;
    const qsizetype i = ch->newestIndexWhere([](const IRCMessage& m) { return m.isPending() && m.pendingId(); });
    if (i >= 0)
        removePendingMessage(key, *ch->messages().at(i).pendingId());
}

// Sends the pending message with the latest time now instead of after its delay. The result is
// that of the write.
bool IRCService::_forceSendNewestPending(const QString& key)
{
    const IRCChannel* ch = channel(key);
    if (!ch)
        return false;
    qsizetype newest = -1;
    const auto& list = ch->messages();
    // Newest goes by time, not position, and >= lets the later entry win a tie: times 100, 200,
    // 200 pick index 2.
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].isPending() && list[i].pendingId() && (newest < 0 || list[i].time() >= list[newest].time()))
            newest = i;
    if (newest < 0)
        return false;
    const IRCMessage m = list[newest];
    // The timer must go before the write, or the same text would be sent a second time when the
    // delay ends.
    _cancelDelayedSend(*m.pendingId());
    // The copy stays pending until the server's echo confirms it; nothing
    // written is reported as such.
    return _sendWirePrivmsg(key, m.message(), std::nullopt);
}

bool IRCService::forceSendPendingMessage(const QString& channelName)
{
    return _forceSendNewestPending(channelConversationKey(channelName));
}

bool IRCService::forceSendPendingPrivateMessage(const QString& nick)
{
    const QString key = nick.toLower();
    const IRCChannel* ch = channel(key);
    if (!ch)
        return false;
    // The text of the copy _forceSendNewestPending writes.
    std::optional<IRCMessage> newest;
    // Same choice as in _forceSendNewestPending, ties included, so the text confirmed below is the
    // text that was sent.
    for (const IRCMessage& m : ch->messages())
        if (m.isPending() && m.pendingId() && (!newest || m.time() >= newest->time()))
            newest = m;
    if (!newest || !_forceSendNewestPending(key))
        return false;
    // Private lines are not echoed by every server: confirm at once.
    confirmPendingMessage(key, newest->message());
    return true;
}

// Like the two methods above, but for one given message. In a channel the copy stays pending until
// it is confirmed; in a private conversation it is confirmed here after a successful write.
bool IRCService::forceSendPendingMessageById(const QString& conversation, const QString& pendingId)
{
    const QString key = isChannelName(conversation) ? channelConversationKey(conversation)
                                                    : conversation.trimmed().toLower();
    const IRCChannel* ch = channel(key);
    if (!ch || pendingId.isEmpty())
        return false;
    const qsizetype index = findPending(*ch, pendingId);
    if (index < 0)
        return false;
    const IRCMessage m = ch->messages().at(index);
    _cancelDelayedSend(pendingId);
    if (!_sendWirePrivmsg(key, m.message(), std::nullopt))
        return false;
    if (!isChannelName(key)) {
        // This very copy, not another pending line with the same text.
        const IRCMessage sent = m.copyWith({ .isPending = false });
        _store.replaceMessage(key, index, sent);
        _notifyMessageListeners(sent);
        _notifyUserListListeners(key);
    }
    return true;
}

void IRCService::_confirmPendingLater(const QString& key, const QString& pendingId, const QString& text,
                                      bool onlyAutoConfirmable)
{
    _time.singleShot(kPendingConfirmDelayMs, this, [this, key, pendingId, text, onlyAutoConfirmable] {
        // During the wait the copy may have been confirmed or removed, or the conversation closed.
        // Then nothing is left to do.
        const IRCChannel* ch = channel(key);
        if (!ch || findPending(*ch, pendingId) < 0)
            return;
        if (onlyAutoConfirmable && !_shouldAutoConfirmPending(text))
            return;
        confirmPendingMessage(key, text);
    });
}

// The caller must pass an existing conversation and the index of a message that has a pending id;
// neither is checked here. The edited copy keeps that id and stays pending.
bool IRCService::_editPendingMessage(const QString& key, qsizetype index, const QString& newText)
{
    const IRCChannel* ch = channel(key);
    const IRCMessage old = ch->messages().at(index);
    const QString pendingId = *old.pendingId();
    // Must be read before the cancel below, which erases the entry it looks for.
    const bool waiting = _delayedSendTimers.find(pendingId) != _delayedSendTimers.end();
    _cancelDelayedSend(pendingId);

    const IRCMessage copy = old.copyWith({ .message = newText, .isEdited = true, .editedAt = _time.nowMs() });
    _store.replaceMessage(key, index, copy);
    _notifyMessageListeners(copy);

    const int delay = old.delaySeconds().value_or(0);
    // An edit starts the full delay again: with a delay of 30 seconds, an edit after 20 sends the
    // new text 30 seconds after the edit.
    if (waiting && delay > 0) {
        std::unique_ptr<Timer> timer = _time.createTimer();
        timer->setSingleShot(true);
        timer->setCallback([this, key, pendingId, newText] {
            // Removes this timer's own map entry, so a later edit no longer takes the message for
            // a waiting one.
            _cancelDelayedSend(pendingId);
            _sendWirePrivmsg(key, newText, std::nullopt);
            _confirmPendingLater(key, pendingId, newText, false);
        });
        // Widened before multiplying: 3,000,000 seconds make 3,000,000,000 ms, too much for a
        // 32-bit int.
        timer->start(qint64(delay) * 1000);
        _delayedSendTimers[pendingId] = std::move(timer);
        return true;
    }
    _sendWirePrivmsg(key, newText, std::nullopt);
    // A link held back without delay waits for its echo: previews may
    // change what the server relays.
    _confirmPendingLater(key, pendingId, newText, waiting);
    return true;
}

// --- temporary messages ----------------------------------------------------

bool IRCService::setMessageExpiration(const QString& conversation, const QString& messageId, qint64 durationMs)
{
    const auto held = _findHeldMessage(conversation, messageId);
    if (!held)
        return false;
    const QString& key = held->key;
    // A negative duration counts as zero, so the message goes as soon as the timer runs.
    const qint64 duration = qMax<qint64>(0, durationMs);
    const qint64 expiresAt = _time.nowMs() + duration;
    const IRCMessage copy = held->message().copyWith({ .expiresAt = expiresAt });
    _store.replaceMessage(key, held->index, copy);
    _notifyMessageListeners(copy);
    // The timer measures the duration; a wall clock set back meanwhile must
    // not keep the message.
    _time.singleShot(duration, this, [this, key, messageId, expiresAt] { _expireMessage(key, messageId, expiresAt); });
    return true;
}

// Sweeps by the wall clock. Due messages are collected first because expiring them changes the
// lists being walked.
void IRCService::_checkExpiredMessages()
{
    const qint64 now = _time.nowMs();
    QList<std::pair<QString, QString>> due;
    for (const auto& [key, ch] : _store.conversations())
        for (const IRCMessage& m : ch.messages())
            if (m.expiresAt() && *m.expiresAt() < now)
                due.append(std::pair<QString, QString>(key, m.messageId().value_or(QString())));
    // Messages without an id are listed with an empty one, and each such call removes one: two due
    // messages give two calls and both go.
    for (const auto& [key, id] : due)
        _expireMessage(key, id);
}

// Removes one message whose time is up. timerFor is the expiry the calling timer was set for; the
// sweep passes none.
void IRCService::_expireMessage(const QString& key, const QString& messageId, std::optional<qint64> timerFor)
{
    const IRCChannel* ch = channel(key);
    if (!ch)
        return;
    const qint64 now = _time.nowMs();
    qsizetype index = -1;
    if (!messageId.isEmpty()) {
        index = ch->indexOfMessageId(messageId);
    } else {
        // Without an id, the first id-less message whose time is up.
        const auto& list = ch->messages();
        for (qsizetype i = 0; i < list.size() && index < 0; ++i) {
            const auto id = list[i].messageId();
            if ((!id || id->isEmpty()) && list[i].expiresAt() && now >= *list[i].expiresAt())
                index = i;
        }
    }
    if (index < 0)
        return;
    const auto expiresAt = ch->messages().at(index).expiresAt();
    // An early call passes only if it comes from the timer of the current expiry. If 10 s was
    // replaced by 60 s, the first timer finds another expiry and leaves the message alone.
    if (expiresAt && now < *expiresAt && expiresAt != timerFor)
        return;
    // Copied before the removal, because pruning the pins still needs the message.
    const IRCMessage gone = ch->messages().at(index);
    _store.removeMessageAt(key, index);
    // An expired message is gone for good: so is any pin of it.
    _store.prunePins(key, { gone });
    if (!messageId.isEmpty())
        _store.removePinnedMessageId(key, messageId);
    addSystemMessage(key, QStringLiteral("Mensaje temporal eliminado"));
    _notifyUserListListeners(key);
}
