// Who is in which channel: JOIN, PART, KICK, QUIT, NICK, the names reply and
// its end, MODE, topics and invitations. Keeps each channel's users, hosts
// and membership prefixes current, adds the chat's Spanish system lines and
// schedules the follow-up queries that fill in what the server left out.

#include "services/irc/irc_service.h"

#include "services/irc/irc_line_parser.h"
#include "utils/irc_color_parser.h"
#include "utils/log_categories.h"
#include "utils/time_source.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Every character an IRC nick may hold: letters, digits (not first), the
// specials []\`_^{|} and "-".
bool isValidNick(const QString& nick)
{
    // Static, so the pattern is built once and not again for each name in a long names reply.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z\\[\\]\\\\`_^{|}\\-][A-Za-z0-9\\[\\]\\\\`_^{|}\\-]*$"));
    return re.match(nick).hasMatch();
}

QString withoutFirstColon(QStringView word)
{
    QString s = word.toString();
    const qsizetype colon = s.indexOf(QLatin1Char(':'));
    if (colon >= 0)
        s.remove(colon, 1);
    return s;
}

} // namespace

// The lambdas capture nothing and get the service as an argument, so the entries are tied to no
// instance. Numerics that answer a follow-up query are noted as answered before their own handler
// runs.
void IRCService::_addMembershipHandlers(DispatchTable& t)
{
    t.insert(u"JOIN", [](IRCService& s, const IrcLine& l) { s._handleJoin(l); });
    t.insert(u"PART", [](IRCService& s, const IrcLine& l) { s._handlePart(l); });
    t.insert(u"KICK", [](IRCService& s, const IrcLine& l) { s._handleKick(l); });
    t.insert(u"QUIT", [](IRCService& s, const IrcLine& l) { s._handleQuit(l); });
    t.insert(u"NICK", [](IRCService& s, const IrcLine& l) { s._handleNick(l); });
    t.insert(u"353", [](IRCService& s, const IrcLine& l) { s._handleNamesReply(l); });
    t.insert(u"366", [](IRCService& s, const IrcLine& l) { s._noteFollowUpAnswer(l); s._handleEndOfNames(l); });
    t.insert(u"MODE", [](IRCService& s, const IrcLine& l) { s._handleMode(l); });
    t.insert(u"TOPIC", [](IRCService& s, const IrcLine& l) { s._handleTopic(l); });
    t.insert(u"332", [](IRCService& s, const IrcLine& l) { s._noteFollowUpAnswer(l); s._handleTopicReply(l); });
    // 331 says that no topic is set. There is nothing to store, but it still counts as an answer.
    t.insert(u"331", [](IRCService& s, const IrcLine& l) { s._noteFollowUpAnswer(l); });
    t.insert(u"INVITE", [](IRCService& s, const IrcLine& l) { s._handleInvite(l); });
}

// Puts a system line in the conversation and hands the same message to the listeners. Without a
// channel record it does nothing, so a handler that closes a channel must call it before removing
// the record.
void IRCService::_addMembershipLine(const QString& key, const QString& nick, const QString& text, bool withId)
{
    const IRCChannel* ch = channel(key);
    if (!ch)
        return;
    IRCMessage::Options options { .isSystem = true };
    if (withId)
        options.messageId = IRCMessage::generateMessageId();
    IRCMessage message(nick, ch->name(), text, _time.nowMs(), options);
    _appendToConversation(key, message);
    _notifyMessageListeners(message);
}

// Tries the exact key first and scans all conversations only when that fails. Callers must go on
// with the returned key, which may differ in case from the one they passed.
std::optional<QString> IRCService::_channelKeyIgnoringCase(const QString& normalized) const
{
    if (_store.contains(normalized))
        return normalized;
    for (const auto& [key, ch] : _store.conversations()) {
        if (key.compare(normalized, Qt::CaseInsensitive) == 0)
            return key;
    }
    return std::nullopt;
}

void IRCService::_whoisIfUnknownLater(const QStringList& nicks)
{
    if (nicks.isEmpty())
        return;
    // One timer for all of them: a names reply may list thousands.
    _time.singleShot(kNewUserWhoisDelayMs, this, [this, nicks] {
        for (const QString& nick : nicks) {
            // Checked before each nick, since a failed write can drop the link halfway through the
            // list.
            if (!_isConnected || !hasActiveConnection())
                return;
            if (const WhoisInfo* held = _whoisCache.find(nick.toLower(), _time.monotonicMs())) {
                // A cached answer spares the query unless its sign-on time lies more than
                // kWhoisFreshMs back. The cache lookup takes the monotonic clock, while the
                // sign-on is compared with the wall clock.
                const auto signon = held->signonTime();
                if (!signon || _time.nowMs() - *signon <= kWhoisFreshMs)
                    continue;
            }
            _sendFollowUp(QStringLiteral("WHOIS ") + nick);
        }
    });
}

void IRCService::_handleJoin(const IrcLine& p)
{
    if (p.paramCount() < 1)
        return;
    const QString ch = channelConversationKey(p.param(0).toString());
    if (!isChannelName(ch)) {
        WL_DEBUG(lcIrc) << "⚠️ [IRC] Invalid channel name in JOIN: " << ch;
        return;
    }
    // The server may put us in a channel that was never asked for, so the record is created here
    // if needed. The code below relies on it being there.
    if (!_store.contains(ch)) {
        _storeChannel(IRCChannel(ch));
        _ensurePinnedFromHistory(ch);
    }

    const QString sender = p.nick().toString();
    const bool own = isOwnNick(sender);
    if (own) {
        _resetFollowUpAnswers(ch);
        _currentChannel = ch;
        // This confirmation makes the fallback timer from _doJoinChannel() find nothing pending.
        _store._joined.insert(ch);
        _store._pendingJoins.remove(ch);
    }

    QString shownNick = sender;
    if (!IRCService::_isHostLikeName(sender)) {
        // Must be asked before addUser(), after which the sender would count as known and the
        // WHOIS would never be scheduled.
        const bool known = channel(ch)->hasUser(sender);
        std::optional<QString> host;
        if (p.host())
            host = p.host()->toString();
        shownNick = _store.addUser(ch, sender, host);
        if (!known)
            _whoisIfUnknownLater({ sender });
        // Our own join needs no refresh here: the end of the names reply schedules a WHO for the
        // channel.
        if (!own)
            _scheduleWhoRefresh(ch);
        _notifyUserListListeners(ch);
    }

    // Outside the block above, so a sender with a host-like name still gets its line although it
    // is not added as a member.
    _addMembershipLine(ch, shownNick, QStringLiteral("→ se unió al canal"));

    if (!own)
        return;
    _sendNamesTopicFollowUps(ch);
    if (kHelpChannels.contains(ch)) {
        _time.singleShot(kChannelJoinEventDelayMs, this, [this, ch] { helpChannelJoinListeners.fire(ch); });
    } else if (ch == kWerewolfChannel) {
        _time.singleShot(kChannelJoinEventDelayMs, this, [this, ch] { werewolfChannelJoinListeners.fire(ch); });
    }
    // Repeats the queries sent just above at three later moments, each time only if the connection
    // still stands.
    for (const qint64 delay : { kNamesTopicFirstMs, kNamesTopicSecondMs, kNamesTopicThirdMs }) {
        _time.singleShot(delay, this, [this, ch] {
            if (!_isConnected || !hasActiveConnection())
                return;
            _sendNamesTopicFollowUps(ch);
        });
    }
}

void IRCService::_handlePart(const IrcLine& p)
{
    if (p.paramCount() < 1)
        return;
    const QString ch = channelConversationKey(p.param(0).toString());
    const IRCChannel* record = channel(ch);
    if (!record)
        return;
    const QString sender = p.nick().toString();
    const bool own = isOwnNick(sender);
    // Looked up before the removal, which would take the stored spelling of the nick with it.
    const QString shownNick = record->storedNick(sender).value_or(sender);
    _store.removeUser(ch, sender);
    // For our own PART this line must come before the record is removed below, or it would be
    // dropped.
    _addMembershipLine(ch, shownNick, QStringLiteral("← dejó el canal"));
    _notifyUserListListeners(ch);
    if (!own)
        return;
    _store._joined.remove(ch);
    if (ch == kMainChannel)
        _userPartedChannels.insert(kMainChannel);
    // A channel the server took us out of must not come back on reconnect.
    _untrackSessionChannel(ch);
    _store.remove(ch);
    // Second notice for our own PART: the first told of the shorter user list, this one of the
    // closed channel.
    _notifyUserListListeners(ch);
}

void IRCService::_handleKick(const IrcLine& p)
{
    if (p.paramCount() < 2)
        return;
    const QString ch = channelConversationKey(p.param(0).toString());
    const IRCChannel* record = channel(ch);
    if (!record)
        return;
    const QString victim = p.param(1).toString();
    _store.removeUser(ch, victim);
    const QString reason = p.paramCount() >= 3 ? p.restFrom(2) : QString();
    // With a reason the line reads, for example, "⊘ expulsó a bob — spam"; without one it ends
    // after the nick. The kicker is the line's sender.
    QString text = QStringLiteral("⊘ expulsó a ") + victim;
    if (!reason.isEmpty())
        text += QStringLiteral(" — ") + reason;
    _addMembershipLine(ch, p.nick().toString(), text);
    _notifyUserListListeners(ch);

    if (!isOwnNick(victim))
        return;
    _store._pendingJoins.remove(ch);
    _store._joined.remove(ch);
    // Takes the channel off the session list, so a reconnect does not walk back into a channel we
    // were kicked from.
    _untrackSessionChannel(ch);
    if (_store.remove(ch))
        _notifyUserListListeners(ch);
    if (_currentChannel == ch)
        _currentChannel.reset();
    // Fired last, when the record, the membership and the current channel are already cleaned up,
    // so listeners see the channel as closed.
    kickListeners.fire(ch, reason);
    WL_DEBUG(lcIrc) << "👢 [IRCService] Fuiste expulsado de " << ch << ", canal cerrado";
}

void IRCService::_handleQuit(const IrcLine& p)
{
    const QString sender = p.nick().toString();
    QStringList touched;
    // QUIT names no channel, so all conversations are searched. The keys are collected first
    // because the next loop changes the store, which must not happen while iterating over it.
    for (const auto& [key, record] : _store.conversations())
        if (record.hasUser(sender))
            touched << key;
    for (const QString& key : touched) {
        const QString stored = channel(key)->storedNick(sender).value_or(sender);
        _store.removeUser(key, sender);
        // The only membership line added without a generated message id.
        _addMembershipLine(key, stored, QStringLiteral("✕ salió del canal (desconectado)"), false);
    }
    // Listeners are told after the nick has left every channel, so none of them sees it gone from
    // one and still present in another.
    for (const QString& key : touched)
        _notifyUserListListeners(key);
    // Fired even when the nick shared no channel with us.
    offlineNickListeners.fire(sender);
}

void IRCService::_handleNick(const IrcLine& p)
{
    if (p.paramCount() < 1)
        return;
    QString newNick = p.param(0).toString();
    if (newNick.startsWith(QLatin1Char(':')))
        newNick.remove(0, 1);
    newNick = newNick.trimmed();
    if (newNick.isEmpty())
        return;
    const QString oldNick = p.nick().toString();
    // Must be decided before _currentNick changes below, since the line names the old nick.
    const bool own = isOwnNick(oldNick);
    if (own) {
        _currentNick = newNick;
        // Reconnects log in with _sessionNickname, so it has to follow the change. The open nick
        // request is settled with it.
        _sessionNickname = newNick;
        _nickChangeWanted.reset();
        _nickChangeAskedIn.reset();
    }
    QStringList renamed;
    QStringList holding;
    // Collected first for the same reason as in _handleQuit(): renaming changes the store.
    for (const auto& [key, record] : _store.conversations())
        if (record.hasUser(oldNick))
            holding << key;
    for (const QString& key : holding) {
        const QString stored = channel(key)->storedNick(oldNick).value_or(oldNick);
        // A rename the store turns down gets neither a chat line nor a notice.
        if (!_store.renameUser(key, oldNick, newNick))
            continue;
        // Our own change adds no line to the channels; it is announced once through
        // nickChangeListeners below.
        if (!own)
            _addMembershipLine(key, stored, QStringLiteral("ahora es ") + newNick);
        renamed << key;
    }
    for (const QString& key : renamed)
        _notifyUserListListeners(key);
    if (own)
        nickChangeListeners.fire(newNick);
}

void IRCService::_handleNamesReply(const IrcLine& p)
{
    // The channel is the first word after the command from a channel
    // prefix on.
    QString ch;
    for (qsizetype i = 0; i < p.paramCount(); ++i) {
        const QStringView w = p.param(i);
        // In "353 me = #chat :names" the words "me" and "=" hold no channel prefix and are passed
        // over. A glued "=#chat" works as well, because the name is cut from the prefix on.
        const auto hash = std::find_if(w.begin(), w.end(), [&](QChar c) { return _chanTypes.contains(c); });
        if (hash != w.end()) {
            ch = channelConversationKey(w.mid(hash - w.begin()).toString());
            break;
        }
    }
    if (ch.isEmpty())
        return;
    if (_currentNick) {
        const QString own = _currentNick->toLower();
        // A reply whose channel is our own nick, bare or behind the default prefix, is ignored: as
        // "Ana" we take no names for "#ana".
        if (ch == own || ch == irc::defaultChannelPrefix(_chanTypes) + own)
            return;
    }
    // A names reply never creates a channel; one that matches no record is dropped.
    const auto key = _channelKeyIgnoringCase(ch);
    if (!key)
        return;
    // The names are the trailing parameter; with userhost-in-names a host
    // may hold ":" itself (IPv6), so the last ":" of the line is no guide.
    const auto trailing = p.trailing();
    if (!trailing)
        return;
    // This reference stays in use while addUser() changes the same store, so that call must not
    // move or replace the record.
    const IRCChannel& record = *channel(*key);
    const PrefixModel& model = record.prefixModel();
    const QStringList names = trailing->toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList unknown;
    for (const QString& raw : names) {
        QString name = raw.trimmed();
        // multi-prefix: every prefix the member holds, highest first.
        QString prefixes;
        // "@+bob" gives the prefixes "@+" and the name "bob". Which characters count is decided by
        // the channel's own prefix model, set when the record was stored.
        while (!name.isEmpty() && model.isPrefix(name.at(0))) {
            prefixes += name.at(0);
            name.remove(0, 1);
        }
        name = name.trimmed();
        // userhost-in-names: nick!user@host.
        std::optional<QString> host;
        const qsizetype bang = name.indexOf(QLatin1Char('!'));
        if (bang >= 0) {
            const qsizetype at = name.indexOf(QLatin1Char('@'), bang);
            // The "@" is searched from the "!" on, and a host is taken only if something follows
            // it: "bob!ub@host" gives "host", "bob!ub@" gives none. In both cases the name is cut
            // to "bob".
            if (at >= 0 && at + 1 < name.size())
                host = name.mid(at + 1);
            name.truncate(bang);
        }
        if (name.isEmpty() || IRCService::_isHostLikeName(name) || !isValidNick(name))
            continue;
        const std::optional<QString> mode = prefixes.isEmpty() ? std::nullopt : std::optional<QString>(prefixes);
        // The record is live, so a nick listed twice in one reply is already known the second time
        // and gets a single WHOIS.
        if (record.hasUser(name)) {
            // A name without prefixes leaves the member's prefixes alone.
            if (mode || host)
                _store.addUser(*key, name, host, mode);
            continue;
        }
        _store.addUser(*key, name, host, mode);
        unknown << name;
    }
    _whoisIfUnknownLater(unknown);
    // One notice for the whole reply, not one per name.
    _notifyUserListListeners(*key);
}

void IRCService::_handleEndOfNames(const IrcLine& p)
{
    if (p.paramCount() < 2)
        return;
    const QString ch = channelConversationKey(p.param(1).toString());
    if (!_store.contains(ch))
        return;
    // Only a list that contains us proves membership, since a server may also answer NAMES for a
    // channel we are not in. This settles a pending JOIN whose own line was never seen.
    if (isListedInChannelUsers(ch)) {
        _store._joined.insert(ch);
        _store._pendingJoins.remove(ch);
    }
    _notifyUserListListeners(ch);
    _time.singleShot(kWhoAfterNamesMs, this, [this, ch] {
        // The channel may have been closed during the wait. The same test goes along with the WHO,
        // for _sendFollowUp() to ask again.
        if (_store.contains(ch))
            _sendFollowUp(QStringLiteral("WHO ") + ch, [this, ch] { return _store.contains(ch); });
    });
}

void IRCService::_handleMode(const IrcLine& p)
{
    // Leaves out modes set on a user, such as "MODE ana +i", whose first parameter is a nick.
    if (p.paramCount() < 2 || !isChannelName(p.param(0)))
        return;
    const QString ch = channelConversationKey(p.param(0).toString());
    const IRCChannel* record = channel(ch);
    if (!record)
        return;
    QString modes = p.param(1).toString();
    if (modes.startsWith(QLatin1Char(':')))
        modes.remove(0, 1);
    if (modes.isEmpty())
        return;
    // For "MODE #chat +o bob" the modes are "+o" and the arguments hold "bob". Empty parameters
    // are skipped, so they do not shift the pairing of letters and arguments.
    QStringList arguments;
    for (qsizetype i = 2; i < p.paramCount(); ++i) {
        if (!p.param(i).isEmpty())
            arguments << p.param(i).toString();
    }
    // The user list is announced only when applying the modes reports a change.
    if (_applyModeStringToConversation(ch, modes, arguments))
        _notifyUserListListeners(ch);
    // A ban set or lifted on the server (b is never a membership letter).
    if (modes.contains(QLatin1Char('b')))
        banListListeners.fire(ch, BanListEvent::Changed);
}

void IRCService::_handleTopic(const IrcLine& p)
{
    if (p.paramCount() < 1 || !isChannelName(p.param(0)))
        return;
    const QString ch = channelConversationKey(p.param(0).toString());
    const auto trailing = p.trailing();
    // A TOPIC without text yields an empty string, which is stored and so clears the old topic.
    const QString topic = trailing ? IRCColorParser::stripIRCFormatting(trailing->trimmed().toString()) : QString();
    const IRCChannel* record = channel(ch);
    if (!record)
        return;
    _store.setTopic(ch, topic);
    // Told after the topic is stored, so a listener that reads the channel gets the new one.
    topicListeners.fire(ch);
    _addMembershipLine(ch, p.nick().toString(), QStringLiteral("Topic: ") + topic);
}

void IRCService::_handleTopicReply(const IrcLine& p)
{
    if (p.paramCount() < 1)
        return;
    // In "332 me #chat :text" the channel is the second parameter. If that is no channel name, the
    // first is tried, for lines that leave out the nick.
    QStringView word = p.paramCount() >= 2 ? p.param(1) : p.param(0);
    if (!isChannelName(word) && p.paramCount() >= 2)
        word = p.param(0);
    const QString ch = channelConversationKey(word.toString());
    if (!isChannelName(ch))
        return;
    const auto trailing = p.trailing();
    const QString topic = trailing ? IRCColorParser::stripIRCFormatting(trailing->trimmed().toString()) : QString();
    if (const auto key = _channelKeyIgnoringCase(ch)) {
        // Unlike a TOPIC line this adds nothing to the chat: it reports the topic already in
        // force, not a change.
        _store.setTopic(*key, topic);
        topicListeners.fire(*key);
        return;
    }
    // A topic reply for a channel without a record creates one, where a names reply would be
    // dropped.
    IRCChannel created(ch);
    created.setTopic(topic);
    _storeChannel(std::move(created));
    topicListeners.fire(ch);
}

void IRCService::_handleInvite(const IrcLine& p)
{
    if (p.paramCount() < 2)
        return;
    // Makes "#chat" of ":#chat"; a channel left empty after trimming ends the handler.
    const QString raw = withoutFirstColon(p.param(1)).trimmed();
    if (raw.isEmpty())
        return;
    // With invite-notify the server also tells channel members about
    // invitations of other people; only ours is an invitation to us.
    if (_currentNick && !isOwnNick(p.param(0).toString()))
        return;
    // The channel is passed on as its normalised key, so listeners can use it for lookups.
    inviteListeners.fire(p.nick().toString(), channelConversationKey(raw));
}
