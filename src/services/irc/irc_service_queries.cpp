// Answers to the queries the interface sends: WHOIS assembled across its
// numerics, LIST and WHO collected until their end lines, the channel's modes
// and ban list, the user's operator status and the text output of operator
// commands.

#include "services/irc/irc_service.h"

#include "services/irc/irc_line_parser.h"
#include "utils/time_source.h"

#include <QVariant>

namespace {

QString withoutFirstColon(QStringView word)
{
    QString w = word.toString();
    const qsizetype colon = w.indexOf(QLatin1Char(':'));
    if (colon >= 0)
        w.remove(colon, 1);
    return w;
}

// The last second of the year 9999 (UTC): no server time or duration in
// seconds is larger, and anything up to it stays far from overflowing once
// turned into milliseconds or compared with the clock.
constexpr qint64 kMaxServerSeconds = 253'402'300'799;

// A count of seconds the server sent (a time since the epoch or a
// duration); none when it is no number or out of range.
std::optional<qint64> secondsOrNone(const QString& text)
{
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    if (!ok || v < 0 || v > kMaxServerSeconds)
        return std::nullopt;
    return v;
}

// Numerics that carry operator-command output, and those that end it.
constexpr char16_t const* kIRCOpOutputNumerics[] = {
    u"364",
    u"371",
    u"372",
    u"373",
    u"374",
    u"375",
    u"213",
    u"214",
    u"215",
    u"216",
    u"217",
    u"218",
    u"200",
    u"201",
    u"202",
    u"203",
    u"204",
    u"205",
    u"206",
    u"208",
    u"261",
    u"006",
    u"234",
};
constexpr char16_t const* kIRCOpEndNumerics[] = { u"365", u"219", u"262", u"007", u"376", u"235" };

} // namespace

void IRCService::_addQueryHandlers(DispatchTable& t)
{
    t.insert(u"311", [](IRCService& s, const IrcLine& l) { s._handleWhoisUser(l); });
    for (const char16_t* n : { u"312", u"313", u"317", u"319", u"671" })
        t.insert(QStringView(n), [](IRCService& s, const IrcLine& l) { s._handleWhoisField(l); });
    t.insert(u"301", [](IRCService& s, const IrcLine& l) { s._handleWhoisAway(l); });
    t.insert(u"318", [](IRCService& s, const IrcLine& l) { s._handleWhoisEnd(l); });

    t.insert(u"321", [](IRCService& s, const IrcLine&) { s._listBuffer.clear(); });
    t.insert(u"322", [](IRCService& s, const IrcLine& l) { s._handleListEntry(l); });
    t.insert(u"323", [](IRCService& s, const IrcLine&) { s._notifyListListeners(QList<ChannelListEntry>(s._listBuffer)); });
    t.insert(u"352", [](IRCService& s, const IrcLine& l) { s._handleWhoReply(l); });
    t.insert(u"315", [](IRCService& s, const IrcLine& l) { s._handleWhoEnd(l); });

    t.insert(u"324", [](IRCService& s, const IrcLine& l) { s._handleChannelModeIs(l); });
    t.insert(u"367", [](IRCService& s, const IrcLine& l) { s._handleBanListEntry(l); });
    t.insert(u"368", [](IRCService& s, const IrcLine& l) {
        if (l.paramCount() >= 2 && s.isChannelName(l.param(1)))
            s.banListListeners.fire(s.channelConversationKey(l.param(1).toString()), BanListEvent::Ended);
    });

    t.insert(u"381", [](IRCService& s, const IrcLine&) {
        s._isIRCOp = true;
        s.ircOpIdentifiedListeners.fire();
    });

    for (const char16_t* n : kIRCOpOutputNumerics)
        t.insert(QStringView(n), [](IRCService& s, const IrcLine& l) { s._handleIRCOpOutput(l); });
    for (const char16_t* n : kIRCOpEndNumerics) {
        t.insert(QStringView(n), [](IRCService& s, const IrcLine&) {
            // Any end line ends whichever command runs; its timer runs out
            // on its own and finds the command no longer current.
            if (s._currentIRCOpCommand)
                s._finishIRCOpCommand(false);
        });
    }

    // Refusals and errors.
    t.insert(u"401", [](IRCService& s, const IrcLine& l) { s._handleNoSuchNick(l); });
    t.insert(u"404", [](IRCService& s, const IrcLine& l) { s._handleCannotSendToChannel(l); });
    for (const char16_t* n : { u"405", u"471", u"473", u"474", u"475", u"476", u"477" })
        t.insert(QStringView(n), [](IRCService& s, const IrcLine& l) { s._handleJoinRefusal(l); });
}

// --- WHOIS ------------------------------------------------------------------

IRCService::WhoisAsk* IRCService::_whoisAskFor(const QString& nick)
{
    return _whoisAsks.find(nick.toLower(), _time.monotonicMs());
}

void IRCService::noteWhoisAsked(const QString& line)
{
    // "WHOIS nick[,nick...]" or "WHOIS server nick[,nick...]": the nicks
    // are the last word.
    if (line.size() < 7 || !line.startsWith(QLatin1String("WHOIS "), Qt::CaseInsensitive))
        return;
    QStringView nicks = QStringView(line).mid(6).trimmed();
    nicks = nicks.mid(nicks.lastIndexOf(u' ') + 1);
    if (nicks.startsWith(u':'))
        nicks = nicks.mid(1);
    const qint64 now = _time.monotonicMs();
    for (const QStringView nick : nicks.split(u',', Qt::SkipEmptyParts)) {
        const QString key = nick.toString().toLower();
        // Asking again keeps what already came of the answer, and waits
        // for one more end.
        WhoisAsk ask;
        if (std::optional<WhoisAsk> running = _whoisAsks.take(key, now))
            ask = std::move(*running);
        ++ask.outstanding;
        _whoisAsks.insert(key, std::move(ask), now);
    }
}

void IRCService::_mergePendingWhois(const QString& nick, const WhoisInfo::Changes& c)
{
    WhoisAsk* ask = _whoisAskFor(nick);
    if (!ask)
        return;
    ask->pending = (ask->pending ? *ask->pending : WhoisInfo(nick)).copyWith(c);
}

void IRCService::_announceWhois(const QString& nick, const WhoisInfo& info)
{
    const QString key = nick.toLower();
    const qint64 now = _time.monotonicMs();
    _whoisCache.insert(key, info, now);
    _whoisFetchedAt.insert(key, true, now);
    whoisListeners.fire(info);
}

void IRCService::_handleWhoisUser(const IrcLine& p)
{
    if (p.paramCount() < 5)
        return;
    const QString nick = p.param(1).toString();
    WhoisAsk* ask = _whoisAskFor(nick);
    if (!ask)
        return;
    const QString host = p.param(3).toString();
    WhoisInfo::Options o;
    o.username = p.param(2).toString();
    o.host = host;
    if (p.paramCount() >= 6)
        o.realName = p.restFrom(5);
    ask->pending = WhoisInfo(nick, o);

    QStringList touched;
    for (const auto& [key, ch] : _store.conversations())
        if (ch.hasUser(nick))
            touched << key;
    for (const QString& key : touched)
        _store.addUser(key, nick, host);
    for (const QString& key : touched)
        _notifyUserListListeners(key);
}

void IRCService::_handleWhoisField(const IrcLine& p)
{
    const QStringView numeric = p.command();
    const qsizetype words = p.paramCount();
    if (words < 2)
        return;
    const QString nick = p.param(1).toString();
    // The server telling that we are an operator holds whoever asked.
    if (numeric == u"313" && words >= 3 && isOwnNick(nick))
        _isIRCOp = true;
    if (!_whoisAskFor(nick))
        return;
    WhoisInfo::Changes c;
    if (numeric == u"312") {
        if (words < 3)
            return;
        c.server = p.param(2).toString();
        if (words >= 4)
            c.serverInfo = p.restFrom(3);
    } else if (numeric == u"313") {
        if (words < 3)
            return;
        const QString role = p.restFrom(2);
        c.isStaff = true;
        c.staffRole = role.isEmpty() ? QStringLiteral("Operador IRC") : role;
    } else if (numeric == u"317") {
        if (words < 4)
            return;
        c.idleSeconds = secondsOrNone(p.param(2).toString());
        if (const auto signon = secondsOrNone(p.param(3).toString()))
            c.signonTime = *signon * 1000;
    } else if (numeric == u"319") {
        if (words < 3)
            return;
        c.channels = p.restFrom(2).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    } else if (numeric == u"671") {
        c.isSecureConnection = true;
    } else {
        return;
    }
    _mergePendingWhois(nick, c);
}

void IRCService::_handleWhoisAway(const IrcLine& p)
{
    if (p.paramCount() < 3)
        return;
    const QString nick = p.param(1).toString();
    const QString key = nick.toLower();
    const qint64 now = _time.monotonicMs();
    const WhoisInfo* cached = _whoisCache.find(key, now);
    // 301 answers a WHOIS, and a private message to someone away: an answer
    // about a nick nobody asked about, wrote to lately or holds an answer
    // for is not kept.
    const auto wrote = _lastPrivateSendAt.constFind(key);
    const bool wroteLately = wrote != _lastPrivateSendAt.cend() && now - *wrote < kOfflineNoticeWindowMs;
    if (!_whoisAskFor(nick) && !cached && !wroteLately)
        return;
    const QString message = p.restFrom(2);
    const WhoisInfo::Changes c { .isAway = true, .awayMessage = message };
    _mergePendingWhois(nick, c);
    const WhoisInfo info = cached ? cached->copyWith(c) : WhoisInfo(nick).copyWith(c);
    _announceWhois(nick, info);
}

void IRCService::_handleWhoisEnd(const IrcLine& p)
{
    if (p.paramCount() < 2)
        return;
    const QString nick = p.param(1).toString();
    WhoisAsk* ask = _whoisAskFor(nick);
    if (!ask)
        return;
    // No 311 came: the answer names the nick only.
    const WhoisInfo info = ask->pending.value_or(WhoisInfo(nick));
    if (--ask->outstanding > 0)
        ask->pending.reset();
    else
        _whoisAsks.remove(nick.toLower());
    _announceWhois(nick, info);
}

// --- LIST and WHO -------------------------------------------------------------

void IRCService::_handleListEntry(const IrcLine& p)
{
    if (p.paramCount() < 3 || _listBuffer.size() >= kMaxListEntries)
        return;
    bool ok = false;
    const int users = p.param(2).toString().toInt(&ok);
    _listBuffer.append(ChannelListEntry {
        .channel = p.param(1).toString(),
        .users = ok ? users : 0,
        .topic = p.paramCount() >= 4 ? std::optional<QString>(p.restFrom(3)) : std::nullopt,
    });
}

std::optional<QString> IRCService::parseWhoChannelStatus(const QString& status) const
{
    // Every membership prefix is kept (with multi-prefix "H@+" is op and
    // voice); the H/G away flag and "*" (operator) are not prefixes.
    QString held;
    for (const QChar c : status)
        if (_prefixModel.isPrefix(c))
            held += c;
    if (held.isEmpty())
        return std::nullopt;
    return _prefixModel.sortPrefixes(held);
}

void IRCService::_handleWhoReply(const IrcLine& p)
{
    if (p.paramCount() < 7)
        return;
    const QString channelName = p.param(1).toString();
    const QString host = p.param(3).toString();
    const QString nick = p.param(5).toString();
    const QString status = p.param(6).toString();
    if (_whoBuffer.size() < kMaxWhoEntries) {
        _whoBuffer.append(WhoEntry {
            .channel = channelName,
            .username = p.param(2).toString(),
            .host = host,
            .server = p.param(4).toString(),
            .nick = nick,
            .status = status,
            .realname = p.paramCount() >= 9 ? p.restFrom(8) : QString(),
        });
    }
    const QString key = channelConversationKey(channelName);
    if (_store.contains(key)) {
        _store.addUser(key, nick, host, parseWhoChannelStatus(status));
        _notifyUserListListeners(key);
    }
}

void IRCService::_handleWhoEnd(const IrcLine& p)
{
    // The buffer is emptied first so a failing listener cannot leave this
    // answer behind for the next one.
    const WhoAnswer answer {
        .mask = p.paramCount() >= 2 ? p.param(1).toString() : QString(),
        .entries = std::exchange(_whoBuffer, {}),
    };
    _notifyWhoListeners(answer);
    // Once per channel, however many of its users the answer listed.
    QSet<QString> told;
    for (const WhoEntry& entry : answer.entries) {
        const QString key = channelConversationKey(entry.channel);
        if (told.contains(key) || !channel(key))
            continue;
        told.insert(key);
        _notifyUserListListeners(key);
    }
}

// --- modes and bans -------------------------------------------------------------

void IRCService::_handleChannelModeIs(const IrcLine& p)
{
    if (p.paramCount() < 3 || !isChannelName(p.param(1)))
        return;
    const QString key = channelConversationKey(p.param(1).toString());
    const IRCChannel* ch = channel(key);
    if (!ch)
        return;
    const QString modes = withoutFirstColon(p.param(2));
    QStringList args;
    for (qsizetype i = 3; i < p.paramCount(); ++i)
        args << withoutFirstColon(p.param(i));
    // The reply is the whole mode set: what was held before and is not
    // listed again is gone. Only a result that differs from what was held
    // is a change for the readers.
    IRCChannel* record = _store._find(key);
    const QSet<QString> oldModes = record->channelModes();
    const std::optional<QString> oldKey = record->key();
    const std::optional<int> oldLimit = record->limit();
    record->clearChannelModes();
    record->setLimit(std::nullopt);
    QStringList members;
    // The key held stays when the reply shows it hidden or not at all, and
    // goes when the channel has none.
    applyChannelModeString(*record, modes, args, &members);
    if (!record->hasChannelMode(QStringLiteral("k")))
        record->setKey(std::nullopt);
    _learnChannelKey(key, *record);
    for (const QString& nick : members)
        _store._announce(ConversationChange::Kind::MemberChanged, key, -1, record->storedNick(nick).value_or(nick));
    const bool modesDiffer
        = record->channelModes() != oldModes || record->key() != oldKey || record->limit() != oldLimit;
    if (modesDiffer)
        _store._announce(ConversationChange::Kind::ModesChanged, key);
    if (modesDiffer || !members.isEmpty())
        _notifyUserListListeners(key);
}

void IRCService::_handleBanListEntry(const IrcLine& p)
{
    if (p.paramCount() < 3)
        return;
    const QString key = channelConversationKey(p.param(1).toString());
    const IRCChannel* ch = channel(key);
    if (!ch)
        return;
    const QString mask = withoutFirstColon(p.param(2));
    const QString setter = p.paramCount() >= 4 ? withoutFirstColon(p.param(3)) : QString();
    std::optional<qint64> setAt;
    if (p.paramCount() >= 5) {
        const auto seconds = secondsOrNone(withoutFirstColon(p.param(4)));
        if (seconds && *seconds >= 1)
            setAt = *seconds * 1000;
    }
    _store.addBan(key, ChannelBan(mask, setter, setAt));
    _notifyUserListListeners(key);
}

// --- operator command output ------------------------------------------------------

void IRCService::_handleIRCOpOutput(const IrcLine& p)
{
    if (!_currentIRCOpCommand || p.paramCount() < 2)
        return;
    const QString text = p.restFrom(1);
    if (!text.isEmpty())
        _ircOpOutputBuffer.append(_maskIRCOpSecret(text));
}

void IRCService::_finishIRCOpCommand(bool cancelTimer)
{
    const QStringList lines = std::exchange(_ircOpOutputBuffer, {});
    _currentIRCOpCommand.reset();
    if (cancelTimer)
        _releaseTimerLater(std::move(_ircopCommandTimer));
    notifyIRCOpCommandListeners(lines);
}

void IRCService::_releaseTimerLater(std::unique_ptr<Timer> timer)
{
    if (!timer)
        return;
    timer->stop();
    _time.singleShot(0, nullptr, [held = std::shared_ptr<Timer>(std::move(timer))] {});
}
