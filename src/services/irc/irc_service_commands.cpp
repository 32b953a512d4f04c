// Small operations that send one command or answer from the engine's own
// state: WHOIS/NAMES/LIST/WHO requests, nick change, leaving a channel, away,
// network services, the nick-service STATUS query, ignore tests, the
// debounced WHO refresh and the operator commands whose output is collected.

#include "services/irc/irc_service.h"

#include "config/deployment_settings.h"
#include "utils/listener_list.h"
#include "utils/log_categories.h"
#include "utils/time_source.h"

// Turns typed input into single IRC commands and keeps the engine's local state in step with what
// was asked. Most senders first check their arguments, then write through trySendCommand or queue
// through _sendFollowUp, and a false result means the request was refused or not written. Requests
// answered later leave something behind: a completer keyed by lowercase nick, a capture word with
// its timer, or a pending WHO timer keyed by channel. Local stores are changed before listeners
// are told, so a listener that looks back into the engine sees the new state.
bool IRCService::sendWhois(const QString& nick)
{
    if (!isCommandWord(nick, true))
        return false;
    return trySendCommand(QStringLiteral("WHOIS ") + nick.trimmed());
}

// Unlike sendWhois, true here means the line was handed to _sendFollowUp, not that it was written.
// The connection is tested up front because the hand-over gives this method no result to return.
bool IRCService::queueWhois(const QString& nick)
{
    if (!isCommandWord(nick, true) || !hasActiveConnection())
        return false;
    _sendFollowUp(QStringLiteral("WHOIS ") + nick.trimmed());
    return true;
}

// The lookup uses the lowercase nick, so "Bob" and "bob" share one entry. The caller gets a copy
// and holds no pointer into the cache, whose entries can be replaced later.
std::optional<WhoisInfo> IRCService::getWhoisInfo(const QString& nick) const
{
    const WhoisInfo* held = _whoisCache.find(nick.toLower(), _time.monotonicMs());
    if (!held)
        return std::nullopt;
    return *held;
}

bool IRCService::changeNick(const QString& newNick, const std::optional<QString>& askedIn)
{
    if (!hasActiveConnection())
        return false;
    const QString nick = newNick.trimmed();
    // The comparison is case-sensitive, so going from "bob" to "Bob" is still sent as a change,
    // while asking for exactly the current nick is refused.
    if (nick.isEmpty() || (_currentNick && nick == *_currentNick))
        return false;
    // The current nick changes when the server's NICK line confirms it.
    if (!trySendCommand(QStringLiteral("NICK ") + nick))
        return false;
    // Recorded after the write has succeeded, so a failed NICK leaves the earlier session nick and
    // any earlier wish untouched.
    _sessionNickname = nick;
    _nickChangeWanted = nick;
    _nickChangeAskedIn = askedIn;
    return true;
}

// The refusal text is set for an overlong command alone. A bad service name or a failed write also
// returns false but leaves it as it was, so callers must not rely on it being filled. It may be
// null.
bool IRCService::sendServiceMessage(const QString& service, const QString& text, QString* refusal)
{
    if (!isCommandWord(service, false))
        return false;
    if (_serviceCommandTooLong(service, text)) {
        if (refusal)
            *refusal = kServiceCommandTooLongText;
        return false;
    }
    return trySendCommand(QStringLiteral("PRIVMSG ") + service.trimmed() + QStringLiteral(" :") + text);
}

// A blank password forgets the stored one instead of keeping an empty string.
void IRCService::markSessionIdentifyPassword(const QString& password)
{
    const QString p = password.trimmed();
    if (p.isEmpty())
        _sessionIdentifyPassword.reset();
    else
        _sessionIdentifyPassword = p;
}

bool IRCService::partChannel(const QString& name)
{
    if (!isSafeCommandText(name))
        return false;
    const QString key = channelConversationKey(name);
    // The local state is dropped before PART is written, so the channel disappears here even when
    // the write fails. The return value reports the write, not the local removal.
    _untrackSessionChannel(key);
    _store._joined.remove(key);
    _store._pendingJoins.remove(key);
    const bool removed = _store.remove(key);
    WL_DEBUG(lcIrc) << "🚪 [IRC] partChannel(" << key << "): canal local eliminado=" << (removed ? "true" : "false");
    stopOnListenerFailure([&] { _notifyUserListListeners(key); });
    const bool written = trySendCommand(QStringLiteral("PART ") + key);
    if (_currentChannel && !_currentChannel->isEmpty() && channelConversationKey(*_currentChannel) == key)
        _currentChannel.reset();
    // The main channel left by hand is not joined again by itself.
    if (key == kMainChannel)
        _userPartedChannels.insert(key);
    return written;
}

// True means the conversation exists afterwards, whether it was created now or was already there;
// listeners are notified only on creation. An inner blank, as in "a b", is refused because the key
// must be a single nick.
bool IRCService::openPrivateConversation(const QString& nick)
{
    const QString key = nick.trimmed().toLower();
    if (key.isEmpty() || isChannelName(key) || !isSafeCommandText(key) || key.contains(u' '))
        return false;
    if (!channel(key)) {
        _storeChannel(IRCChannel(key));
        stopOnListenerFailure([&] { _notifyUserListListeners(key); });
    }
    return true;
}

bool IRCService::isChannelJoined(const QString& name) const
{
    return isChannelJoinConfirmed(channelConversationKey(name));
}

// Channel names are refused here because leaving a channel needs the PART and the join bookkeeping
// done by partChannel.
bool IRCService::removePrivateConversation(const QString& nick)
{
    const QString key = nick.toLower();
    if (key.isEmpty() || isChannelName(key) || !_store.remove(key))
        return false;
    stopOnListenerFailure([&] { _notifyUserListListeners(key); });
    return true;
}

bool IRCService::sendAway(const std::optional<QString>& text)
{
    bool away = false;
    std::optional<QString> message;
    // Three cases: no text clears the away state, a non-empty text is used as given, and an empty
    // text falls back to the default message. With the default "lunch", an empty text sends "AWAY
    // :lunch"; with no default it sends a bare AWAY, which marks the user as back.
    if (text && !text->isEmpty())
        message = *text;
    else if (text && _defaultAwayMessage && !_defaultAwayMessage->isEmpty())
        message = *_defaultAwayMessage;
    if (message && !isSafeCommandText(*message))
        return false;
    bool written = false;
    if (message) {
        away = true;
        written = trySendCommand(QStringLiteral("AWAY :") + *message);
    } else {
        written = trySendCommand(QStringLiteral("AWAY"));
    }
    // Nothing left: the user is not away on the server, so nobody is told so.
    if (!written)
        return false;

    stopOnListenerFailure([&] {
        awayStatusListeners.fire(away, message);
        // Away listeners have already been told by now; without a known nick there is just no
        // WHOIS entry to update.
        if (!_currentNick || _currentNick->isEmpty())
            return;
        const QString key = _currentNick->toLower();
        const WhoisInfo* cached = _whoisCache.find(key, _time.monotonicMs());
        WhoisInfo info;
        if (cached) {
            WhoisInfo::Changes c;
            c.isAway = away;
            c.awayMessage = message;
            // The changed copy is built before the insert below, because the insert may replace
            // the entry that the cached pointer refers to.
            info = cached->copyWith(c);
        } else {
            info = WhoisInfo(*_currentNick, { .isAway = away, .awayMessage = message });
        }
        _whoisCache.insert(key, info, _time.monotonicMs());
        whoisListeners.fire(info);
    });
    return written;
}

bool IRCService::sendBack()
{
    // The server's 305 updates the state.
    return trySendCommand(QStringLiteral("AWAY"));
}

// NAMES and WHO name one channel: a typed target that holds a blank or a
// comma would add arguments or targets of its own, so it is refused whole.
bool IRCService::sendNames(const QString& channelName)
{
    if (!isCommandWord(channelName, true))
        return false;
    return trySendCommand(QStringLiteral("NAMES ") + channelConversationKey(channelName.trimmed()));
}

bool IRCService::sendList(const QString& filter)
{
    return trySendCommand(filter.isEmpty() ? QStringLiteral("LIST") : QStringLiteral("LIST ") + filter);
}

bool IRCService::sendWho(const QString& channelName)
{
    if (!isCommandWord(channelName, true))
        return false;
    return trySendCommand(QStringLiteral("WHO ") + channelConversationKey(channelName.trimmed()));
}

bool IRCService::isUserIgnored(const QString& nick) const
{
    return _ignoredNicks.contains(nick.toLower());
}

// The returned completer ends in one of three ways: at once with nothing if the query was not
// sent, with the status passed to _completeNickStatus, or with nothing after kNickStatusTimeoutMs.
IRCService::NickStatusCompleter IRCService::checkNickStatus(const QString& nick)
{
    const QString key = nick.trimmed().toLower();
    NickStatusCompleter completer;
    if (!isSafeCommandText(nick)) {
        completer.complete(std::nullopt);
        return completer;
    }
    // A question that was not written is answered at once, with nothing.
    if (!sendServiceMessage(deployment().nickServiceNick(), QStringLiteral("STATUS ") + nick)) {
        completer.complete(std::nullopt);
        return completer;
    }
    _nickStatusCompleters.insert(key, completer);
    _time.singleShot(kNickStatusTimeoutMs, this, [this, key, completer]() mutable {
        if (completer.isCompleted())
            return;
        const auto it = _nickStatusCompleters.constFind(key);
        // A newer query for the same nick may have taken this key. Comparing the completers keeps
        // an old timeout from removing the newer entry, while the old completer is still finished
        // below.
        if (it != _nickStatusCompleters.cend() && *it == completer)
            _nickStatusCompleters.erase(it);
        completer.complete(std::nullopt);
    });
    return completer;
}

void IRCService::_completeNickStatus(const QString& nick, std::optional<int> status)
{
    const auto it = _nickStatusCompleters.find(nick.toLower());
    if (it == _nickStatusCompleters.end())
        return;
    // The completer is copied and its entry erased before completing, so code that reacts by
    // asking about the same nick again does not lose its new entry. A status for a nick with no
    // waiting query is ignored.
    NickStatusCompleter completer = *it;
    _nickStatusCompleters.erase(it);
    completer.complete(status);
}

bool IRCService::sendChanServCommand(const QString& channelName, const QString& command, const QString& parameters,
                                     QString* refusal)
{
    if (!isCommandWord(channelName, true) || !isCommandWord(command, false) || !isSafeCommandText(parameters))
        return false;
    // Command "OP", channel key "#qt" and parameters "bob" give "OP #qt bob". The length is tested
    // on this whole text, before anything is sent.
    QString text = command.trimmed() + QLatin1Char(' ') + channelConversationKey(channelName.trimmed());
    if (!parameters.isEmpty())
        text += QLatin1Char(' ') + parameters;
    const QString service = QStringLiteral("ChanServ");
    if (_serviceCommandTooLong(service, text)) {
        if (refusal)
            *refusal = kServiceCommandTooLongText;
        return false;
    }
    return sendPrivateMessage(service, text);
}

// The first request starts the delay, and later ones for the same channel are absorbed without
// extending it. A burst of requests within kWhoRefreshDelayMs thus ends in one WHO.
void IRCService::_scheduleWhoRefresh(const QString& channelName)
{
    const QString key = channelConversationKey(channelName);
    if (_whoRefreshTimers.count(key))
        return;
    std::unique_ptr<Timer> timer = _time.createTimer();
    timer->setSingleShot(true);
    timer->setCallback([this, key] {
        auto it = _whoRefreshTimers.find(key);
        if (it != _whoRefreshTimers.end()) {
            // This callback belongs to the timer being dropped, so destroying it here would
            // destroy the running lambda and its captured key, which is still used below. Erasing
            // the entry lets the next request start a new delay.
            _releaseTimerLater(std::move(it->second));
            _whoRefreshTimers.erase(it);
        }
        // The connection or the channel may have gone during the delay, so both are tested again.
        // The lambda passed along repeats the channel test for the queued line.
        if (_isConnected && hasActiveConnection() && channel(key))
            _sendFollowUp(QStringLiteral("WHO ") + key, [this, key] { return channel(key) != nullptr; });
    });
    timer->start(kWhoRefreshDelayMs);
    _whoRefreshTimers.emplace(key, std::move(timer));
}

// --- operator commands --------------------------------------------------------

bool IRCService::_startIRCOpCommand(const QString& word, const QString& line, std::optional<qint64> timeoutMs)
{
    if (!trySendCommand(line))
        return false;
    _ircOpOutputBuffer.clear();
    _currentIRCOpCommand = word;
    // The serial tells two runs of the same word apart. If MOTD starts as 1 and again as 2, a late
    // backstop from the first run sees 2 and does nothing, where comparing words would end the
    // second run early.
    const quint64 serial = ++_ircopCaptureSerial;
    _releaseTimerLater(std::move(_ircopBackstopTimer));
    if (!timeoutMs) {
        // An untimed capture waits for its end line; the backstop ends it
        // when that never comes (a server that answers in notices only, a
        // refusal the engine does not know).
        _ircopBackstopTimer = _time.createTimer();
        _ircopBackstopTimer->setSingleShot(true);
        _ircopBackstopTimer->setCallback([this, serial] {
            if (_ircopCaptureSerial != serial || !_currentIRCOpCommand)
                return;
            stopOnListenerFailure([this] { _finishIRCOpCommand(false); });
        });
        _ircopBackstopTimer->start(kIRCOpBackstopMs);
        return true;
    }
    _releaseTimerLater(std::move(_ircopCommandTimer));
    _ircopCommandTimer = _time.createTimer();
    _ircopCommandTimer->setSingleShot(true);
    _ircopCommandTimer->setCallback([this, word] {
        // An end line may have finished it, or another command replaced it.
        if (_currentIRCOpCommand != word)
            return;
        stopOnListenerFailure([this] { _finishIRCOpCommand(true); });
    });
    _ircopCommandTimer->start(*timeoutMs);
    return true;
}

// Passing a time limit selects the timed path, so the capture is closed by the timer if nothing
// has finished it sooner.
bool IRCService::timeCommand()
{
    return _startIRCOpCommand(QStringLiteral("TIME"), QStringLiteral("TIME"), kIRCOpCommandTimeoutMs);
}

// No time limit is passed, since a long text may take a while to arrive; the capture waits for its
// end line, with the backstop behind it.
bool IRCService::motdCommand()
{
    return _startIRCOpCommand(QStringLiteral("MOTD"), QStringLiteral("MOTD"), std::nullopt);
}
