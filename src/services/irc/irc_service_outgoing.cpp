// Outgoing chat text: line budgets, line breaks, reply markers, the local
// echo, notices, actions, raw lines and the send-and-wait operations.

#include "services/irc/irc_service.h"

#include "utils/irc_message_limits.h"
#include "utils/log_categories.h"
#include "utils/service_secrets.h"
#include "utils/time_source.h"

namespace {

// The result is one line however long the text is, with no splitting as in _sendWirePrivmsg. The
// callers check the text with isSafeCommandText before they build it.
QString actionLine(const QString& target, const QString& text)
{
    return QStringLiteral("PRIVMSG ") + target + QStringLiteral(" :") + kCtcp + QStringLiteral("ACTION ") + text + kCtcp;
}

// Line breaks compare equal whether written as CRLF, LF or U+E000.
QString normalizeBreaks(const QString& text)
{
    // CRLF, as in "a\r\nb", and U+E000, as in "a", U+E000, "b", both end as "a\nb". The final trim
    // also makes copies equal that differ only in outer blanks.
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QChar(0xE000), QLatin1Char('\n'));
    return t.trimmed();
}

} // namespace

IRCMessage IRCService::_makeEcho(const QString& key, const QString& text, bool isAction,
                                 const std::optional<QString>& replyTo)
{
    // A stored conversation supplies its own spelling of the name and of our nick. Without one,
    // the key and the current nick are used as they are.
    const IRCChannel* ch = channel(key);
    const QString& conversation = ch ? ch->name() : key;
    const QString nick = _currentNick && !_currentNick->isEmpty() ? *_currentNick : QStringLiteral("You");
    IRCMessage::Options o;
    o.isAction = isAction;
    o.messageId = IRCMessage::generateMessageId();
    o.replyToMessageId = replyTo;
    // A password written to a service is never shown or kept.
    return IRCMessage(ch ? ch->storedNick(nick).value_or(nick) : nick, conversation, maskServiceSecrets(key, text),
                      _time.nowMs(), o);
}

// Storing, saving and notifying are separate steps: history is written only when the append was
// accepted, while listeners hear of the echo in every case, even with no stored conversation.
void IRCService::_appendEcho(const QString& key, IRCMessage echo)
{
    // The server's echo of this line may give it the server's id for a while.
    if (const auto id = echo.messageId(); id && id->startsWith(QLatin1String("msg_"))) {
        const qint64 now = _time.monotonicMs();
        // Old entries are dropped at each insert, so the table does not grow with the session. The
        // monotonic clock keeps a change of the system time from shortening or stretching the
        // window.
        _echoSentAt.removeIf([now](const auto& it) { return now - it.value() > kOwnEchoMatchWindowMs; });
        _echoSentAt.insert(*id, now);
    }
    if (channel(key)) {
        // Our own side of the conversation is history too.
        if (_appendToConversation(key, echo))
            _saveToHistory(echo);
    }
    _notifyMessageListeners(echo);
}

void IRCService::_ensureConversation(const QString& key)
{
    // An existing conversation is left as it is. Private senders call this before _appendEcho,
    // which stores and saves an echo only when the key already has a conversation.
    if (channel(key))
        return;
    _storeChannel(IRCChannel(key));
    // Stored pins of a private conversation are read by the pins feature.
}

int IRCService::relayPrefixReserve() const
{
    // ":" nick "!" user "@" host " " as the server relays our line. The
    // user may gain a "~"; until the server tells us our host, assume the
    // longest one a host name can be.
    const int nick = int(_currentNick.value_or(QString()).toUtf8().size());
    // Sizes are in UTF-8 bytes, not characters: the nick "peña" counts 5. With a known host of 20
    // bytes the sum is 1 + 5 + 1 + (1 + kMaxIdentBytes) + 1 + 20 + 1, that is 30 + kMaxIdentBytes.
    const int user = 1 + kMaxIdentBytes;
    const int host = _ownHost ? int(_ownHost->toUtf8().size()) : kMaxHostBytes;
    return 1 + nick + 1 + user + 1 + host + 1;
}

bool IRCService::_serviceCommandTooLong(const QString& service, const QString& text) const
{
    // A trial split with the same reserve as the real send, so both agree on where a line ends. An
    // empty split is not "too long" here; _sendWirePrivmsg refuses it later.
    return privmsgWireLines(service.trimmed(), text, QString(), false, relayPrefixReserve()).size() > 1;
}

bool IRCService::_sendWirePrivmsg(const QString& target, const QString& text, const std::optional<QString>& replyTo)
{
    const bool hasReply = replyTo && !replyTo->isEmpty();
    // The reply id goes to the splitter whenever there is one; the flag after it is set only if
    // the server also supports client tags.
    const QStringList lines = privmsgWireLines(target, text, hasReply ? *replyTo : QString(),
                                               hasReply && _supportsClientTags(), relayPrefixReserve());
    // Without this test an empty split would skip the loop and report success with nothing
    // written.
    if (lines.isEmpty())
        return false;
    bool result = true;
    // A failed line does not stop the ones after it, so false means that at least one line failed,
    // not that none left.
    for (const QString& line : lines)
        if (!trySendCommand(line))
            result = false;
    return result;
}

void IRCService::_sendWireNotice(const QString& target, const QString& text)
{
    // No outcome is reported here. sendPrivateNotice uses the same splitter but checks each line,
    // because it shows an echo.
    for (const QString& line : noticeWireLines(target, text, relayPrefixReserve()))
        sendCommand(line);
}

bool IRCService::sendMessage(const QString& channelName, const QString& text, std::optional<QString> replyToMessageId)
{
    // The target and the reply id become part of the command and must pass the stricter check; the
    // text has its own check, since it may hold line breaks.
    if (!isSafeCommandText({ channelName, replyToMessageId.value_or(QString()) }) || !isSafeChatText(text))
        return false;
    if (!isReadyToSend()) {
        WL_DEBUG(lcIrc) << "⚠️ [IRCService] sendMessage abortado: conexión no lista (active="
                        << hasActiveConnection() << ", registered=" << _isRegistered << ", reconnecting="
                        << _isReconnecting << ")";
        return false;
    }
    const QString key = channelConversationKey(channelName);
    if (isChannelName(key) && !isChannelJoinConfirmed(key)) {
        // A channel the user closed is not joined again just because something tried to write to
        // it.
        if (_userPartedChannels.contains(key.toLower())) {
            WL_DEBUG(lcIrc) << "⚠️ [IRCService] sendMessage abortado: canal cerrado manualmente: " << key;
            return false;
        }
        WL_DEBUG(lcIrc) << "⚠️ [IRCService] sendMessage abortado: sin JOIN confirmado en " << key;
        // The join is only started. The message is not queued, so the caller has to send it again;
        // sendMessageAwaitingEcho waits for the join first.
        _doJoinChannel(key);
        return false;
    }
    QString wire = text;
    // On the wire a gift swaps its two CTCP markers for U+200B: mid(1, size - 2) cuts the first
    // and last character and keeps "GIFT ..." between them. Only wire changes; the echo is made
    // from the original text.
    if (text.startsWith(kCtcp + QStringLiteral("GIFT ")) && text.endsWith(kCtcp) && text.size() >= 2)
        wire = QChar(0x200B) + text.mid(1, text.size() - 2) + QChar(0x200B);
    if (!_sendWirePrivmsg(key, wire, replyToMessageId))
        return false;
    // The line has already left, so this is a success even though there is no conversation to echo
    // into.
    if (!channel(key))
        return true;
    // CTCP text other than ACTION reaches the listeners but is neither stored nor saved. The test
    // reads text, not wire, so a gift also takes this path.
    const bool otherCtcp = text.startsWith(kCtcp) && !text.startsWith(kCtcp + QStringLiteral("ACTION "))
        && text.endsWith(kCtcp);
    if (otherCtcp) {
        _notifyMessageListeners(_makeEcho(key, text, false, std::nullopt));
        return true;
    }
    _appendEcho(key, _makeEcho(key, text, false, replyToMessageId));
    return true;
}

bool IRCService::sendPrivateMessage(const QString& nick, const QString& text, std::optional<QString> replyToMessageId)
{
    if (!isSafeCommandText({ nick, replyToMessageId.value_or(QString()) }) || !isSafeChatText(text))
        return false;
    if (!isReadyToSend())
        return false;
    const QString target = nick.trimmed();
    if (target.isEmpty())
        return false;
    // The lower-case key finds the conversation whatever case was typed, while the line itself
    // keeps the nick as given.
    const QString key = target.toLower();
    // The conversation and the send time are set before the write, so both remain when the write
    // fails. Only the echo depends on success.
    _ensureConversation(key);
    _lastPrivateSendAt.insert(key, _time.monotonicMs());
    if (!_sendWirePrivmsg(target, text, replyToMessageId))
        return false;
    _appendEcho(key, _makeEcho(key, text, false, replyToMessageId));
    return true;
}

bool IRCService::sendPrivateKiss(const QString& nick)
{
    const QString target = nick.trimmed();
    if (!isSafeCommandText(target) || target.isEmpty() || !isReadyToSend())
        return false;
    const QString key = target.toLower();
    _ensureConversation(key);
    _lastPrivateSendAt.insert(key, _time.monotonicMs());
    // The wire carries the marker, while the local echo shows kKissActionText as an action. The
    // two texts differ on purpose, so a change to one does not reach the other.
    if (!_sendWirePrivmsg(target, kPrivateKissMarker, std::nullopt))
        return false;
    _appendEcho(key, _makeEcho(key, kKissActionText, true, std::nullopt));
    return true;
}

bool IRCService::sendPrivateNotice(const QString& nick, const QString& text)
{
    if (!isSafeCommandText(nick) || !isSafeChatText(text))
        return false;
    const QString target = nick.trimmed();
    if (target.isEmpty())
        return false;
    // Nothing is shown as sent that did not leave.
    if (!isReadyToSend())
        return false;
    // The split comes before the conversation is opened, so a notice that yields no lines leaves
    // no empty conversation behind.
    const QStringList lines = noticeWireLines(target, text, relayPrefixReserve());
    if (lines.isEmpty())
        return false;
    const QString key = target.toLower();
    _ensureConversation(key);
    bool sent = true;
    // trySendCommand stands on the left so that each line is tried. With the operands swapped, the
    // first failure would skip the rest.
    for (const QString& line : lines)
        sent = trySendCommand(line) && sent;
    if (!sent)
        return false;
    _appendEcho(key, _makeEcho(key, text, false, std::nullopt));
    return true;
}

bool IRCService::sendMe(const QString& target, const QString& text)
{
    if (!isSafeCommandText({ target, text }) || !hasActiveConnection())
        return false;
    // Anything that is not a channel name is handed over whole to sendPrivateAction, which opens
    // the conversation if needed. A channel gets an echo only if it is already stored.
    if (!isChannelName(target))
        return sendPrivateAction(target, text);
    const QString key = channelConversationKey(target);
    // Shown as sent only once it was written.
    if (!trySendCommand(actionLine(key, text)))
        return false;
    if (channel(key))
        _appendEcho(key, _makeEcho(key, text, true, std::nullopt));
    return true;
}

bool IRCService::sendPrivateAction(const QString& nick, const QString& text)
{
    const QString target = nick.trimmed();
    if (!isSafeCommandText({ target, text }) || !hasActiveConnection() || target.isEmpty())
        return false;
    if (!trySendCommand(actionLine(target, text)))
        return false;
    const QString key = target.toLower();
    // Unlike sendPrivateMessage, this opens the conversation only after the write, so a failed
    // action leaves no trace.
    _ensureConversation(key);
    _lastPrivateSendAt.insert(key, _time.monotonicMs());
    _appendEcho(key, _makeEcho(key, text, true, std::nullopt));
    return true;
}

bool IRCService::sendActionToUser(const QString& target, const QString& action, const QString& nick)
{
    if (!isSafeCommandText({ target, action, nick }) || !hasActiveConnection())
        return false;
    // In a channel the nick is added so that readers see who is meant: "saluda a" with "ana"
    // becomes "saluda a ana". In private the target is the one reading, and the action goes alone.
    if (isChannelName(target))
        return sendMe(target, action + QLatin1Char(' ') + nick);
    return sendMe(target, action);
}

bool IRCService::sendAme(const QString& text)
{
    if (!isSafeCommandText(text) || !hasActiveConnection() || text.trimmed().isEmpty())
        return false;
    // The keys are copied first because each echo changes the store and runs listeners, which
    // should not happen while conversations() is being walked.
    QStringList keys;
    for (const auto& [key, ch] : _store.conversations())
        if (isChannelName(key))
            keys << key;
    // With no channels open the answer is false. One failed channel also makes it false, but the
    // others still get the action.
    bool all = !keys.isEmpty();
    for (const QString& key : keys) {
        if (!trySendCommand(actionLine(key, text))) {
            all = false;
            continue;
        }
        _appendEcho(key, _makeEcho(key, text, true, std::nullopt));
    }
    return all;
}

bool IRCService::sendNotice(const QString& target, const QString& text)
{
    if (!isSafeCommandText({ target, text }))
        return false;
    // This sends one line with no splitting and no local echo; sendPrivateNotice does both.
    return trySendCommand(QStringLiteral("NOTICE ") + target + QStringLiteral(" :") + text);
}

bool IRCService::sendRaw(const QString& line)
{
    // A raw line is one command: a trailing CRLF is allowed, nothing more.
    return trySendCommand(line);
}

// --- waiting senders -----------------------------------------------------

void IRCService::_poll(qint64 deadline, std::function<bool()> done, std::function<void(bool)> result)
{
    // The condition is tested before the deadline, so one that comes true by the last tick still
    // counts as success. Each round either calls result and stops or plans exactly one more round.
    if (done()) {
        result(true);
        return;
    }
    if (_time.monotonicMs() >= deadline) {
        result(false);
        return;
    }
    _time.singleShot(kSendPollMs, this, [this, deadline, done = std::move(done), result = std::move(result)]() mutable {
        _poll(deadline, std::move(done), std::move(result));
    });
}

void IRCService::waitForSendReady(std::function<void(bool)> result)
{
    // The deadline is taken before the first pause, so that pause counts toward kSendWaitMs. When
    // the connection is ready, result runs before this method returns, and callers must cope with
    // both timings.
    const qint64 deadline = _time.monotonicMs() + kSendWaitMs;
    if (isReadyToSend()) {
        result(true);
        return;
    }
    _time.singleShot(kSendPollMs, this, [this, deadline, result = std::move(result)]() mutable {
        _poll(
            deadline, [this] { return isReadyToSend(); }, [this, result = std::move(result)](bool) { result(isReadyToSend()); });
    });
}

void IRCService::ensureJoinedChannel(const QString& channelName, std::function<void(bool)> result)
{
    const QString key = channelConversationKey(channelName);
    // A private target needs no join and is answered at once, without waiting for the connection.
    if (!isChannelName(key)) {
        result(true);
        return;
    }
    waitForSendReady([this, key, result = std::move(result)](bool ready) mutable {
        if (!ready) {
            result(false);
            return;
        }
        if (isChannelJoinConfirmed(key)) {
            result(true);
            return;
        }
        _doJoinChannel(key);
        // The join gets a fresh deadline, so the wait for the connection and the wait for the join
        // can each last about kSendWaitMs.
        _poll(
            _time.monotonicMs() + kSendWaitMs,
            [this, key] { return _store._joined.contains(key) || isListedInChannelUsers(key); },
            std::move(result));
    });
}

bool IRCService::_isOwnCopy(const IRCMessage& m, const QString& text, bool pending) const
{
    const QString own = _currentNick ? _currentNick->toLower() : QString();
    // The breaks are normalised on both sides, so a copy that came back with other line breaks
    // still matches the text that was sent.
    return m.isPending() == pending && m.nick().toLower() == own && normalizeBreaks(m.message()) == normalizeBreaks(text);
}

void IRCService::_awaitMessageEcho(const QString& key, const QString& text, std::function<void(bool)> result)
{
    const qint64 deadline = _time.monotonicMs() + kSendWaitMs;
    // Returning true means settled: no pending copy of ours is left. Whether it arrived is the
    // separate answer, true only if a copy that is not pending exists. A missing conversation
    // never settles and runs into the deadline.
    auto check = [this, key, text](bool* answer) {
        const IRCChannel* ch = channel(key);
        if (!ch)
            return false;
        for (const IRCMessage& m : ch->messages())
            if (_isOwnCopy(m, text, true))
                return false;
        *answer = false;
        for (const IRCMessage& m : ch->messages())
            if (_isOwnCopy(m, text, false))
                *answer = true;
        return true;
    };
    // The check writes the answer and the final callback reads it, both possibly long after this
    // method has returned, so they share ownership of it.
    auto answer = std::make_shared<bool>(false);
    _poll(
        deadline, [check, answer] { return check(answer.get()); },
        [this, key, text, answer, result = std::move(result)](bool settled) {
            if (settled) {
                result(*answer);
                return;
            }
            // On timeout the pending copy is taken out, so the conversation does not go on showing
            // a message reported as failed.
            _removePendingMatchingMessage(key, text);
            result(false);
        });
}

void IRCService::_removePendingMatchingMessage(const QString& key, const QString& text)
{
    const IRCChannel* ch = channel(key);
    if (!ch)
        return;
    const qsizetype i = ch->newestIndexWhere(
        [&](const IRCMessage& m) { return m.isPending() && normalizeBreaks(m.message()) == normalizeBreaks(text); });
    if (i < 0)
        return;
    // The id is copied before the removal, since the message can no longer be read at that index
    // afterwards. Listeners are told only when there was an id.
    const std::optional<QString> pendingId = ch->messages().at(i).pendingId();
    _store.removeMessageAt(key, i);
    if (pendingId)
        pendingRemovalListeners.fire(key, *pendingId);
}

void IRCService::sendMessageAwaitingEcho(const QString& channelName, const QString& text, std::function<void(bool)> result)
{
    const QString key = channelConversationKey(channelName);
    ensureJoinedChannel(key, [this, key, text, result = std::move(result)](bool joined) mutable {
        // The order matters: sendMessage runs only after a confirmed join, as it would otherwise
        // refuse the text. Either failure ends here with a single false.
        if (!joined || !sendMessage(key, text)) {
            result(false);
            return;
        }
        _awaitMessageEcho(key, text, std::move(result));
    });
}

void IRCService::sendPrivateMessageAwaitingEcho(const QString& nick, const QString& text, std::function<void(bool)> result)
{
    const QString target = nick.trimmed();
    // There is no wait for the connection here: if it is not ready, sendPrivateMessage refuses and
    // the result is false at once.
    if (target.isEmpty() || !sendPrivateMessage(target, text)) {
        result(false);
        return;
    }
    // The lower-case key is the one sendPrivateMessage stored the echo under; the nick as typed
    // could miss it.
    _awaitMessageEcho(target.toLower(), text, std::move(result));
}
