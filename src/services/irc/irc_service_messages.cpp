// PRIVMSG and NOTICE: conversation keys, the ignore list, in-band
// conventions, the own echo, and the message that is stored and announced.

#include "services/irc/irc_service.h"

#include "config/deployment_settings.h"
#include "models/robot_detection.h"
#include "services/chat_history_service.h"
#include "services/irc/irc_line_parser.h"
#include "services/irc/service_senders.h"
#include "utils/irc_message_limits.h"
#include "utils/time_source.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

const QChar kZeroWidthSpace(0x200B);

const QString kPlusPNotice = QStringLiteral(
    "Este usuario tiene protegido por el modo +P. No recibe mensajes privados. Para hablar con él, mándale un memo o un notice.");

// The first emoji an action aimed at us begins with decides its kind.
const std::pair<const char16_t*, const char*> kActionKinds[] = {
    { u"👊", "poke" },
    { u"👎", "poke" },
    { u"👋", "wave" },
    { u"🤝", "highfive" },
    { u"🙏", "highfive" },
    { u"🤗", "hug" },
    { u"🤚", "slap" },
    { u"✋", "slap" },
    { u"🩸", "slap" },
    { u"💦", "spray" },
    { u"💧", "spray" },
    { u"☕", "coffee" },
    { u"🍺", "beer" },
    { u"🍻", "beer" },
    { u"🔥", "fire" },
    { u"💶", "money" },
};

bool isKissEmoji(QStringView a) { return a.startsWith(u"💋") || a.startsWith(u"🎃"); }

// The deployment's service nicks, read again only when the settings are
// replaced: every received message asks for them.
struct ServiceNicks {
    QString nickService;
    QString globalService;
};

const ServiceNicks& serviceNicks()
{
    static std::optional<quint64> revision;
    static ServiceNicks nicks;
    const quint64 current = DeploymentSettings::instanceRevision();
    if (revision != current) {
        nicks = { deployment().nickServiceNick(), deployment().globalServiceNick() };
        revision = current;
    }
    return nicks;
}

// Case-insensitive equality, lengths first: Qt folds case one UTF-16 unit
// at a time, so texts of different lengths never compare equal, and most
// of these comparisons run for every received message.
bool sameIgnoringCase(QStringView a, QStringView b)
{
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isDroppedServiceSender(const QString& nick)
{
    return sameIgnoringCase(nick, u"statserv") || sameIgnoringCase(nick, serviceNicks().globalService);
}

// The code of a STATUS answer; none when it does not fit an int (a code the
// service never gives must not read as "not registered").
std::optional<int> nickStatusCode(const QString& digits)
{
    bool ok = false;
    const int code = digits.toInt(&ok);
    return ok ? std::optional<int>(code) : std::nullopt;
}

// The network service the line's sender speaks for (a name alone is not
// enough: see service_senders.h).
std::optional<NetworkService> speakingService(const IrcLine& p)
{
    return serviceSpeaking(p.nick(), p.host());
}

bool isNickServiceLine(const IrcLine& p) { return speakingService(p) == NetworkService::nick; }

// "\x01ACTION text\x01" → text (characters nine to the one before the last, trimmed).
std::optional<QString> actionText(const QString& text)
{
    static const QString actionStart = kCtcp + QStringLiteral("ACTION ");
    if (text.startsWith(actionStart) && text.endsWith(kCtcp) && text.size() >= 9)
        return text.mid(8, text.size() - 9).trimmed();
    return std::nullopt;
}

// Whether `text` holds `needle` (exact case): candidates are found with the
// vectorised search for its first letter, which this network's lines rarely
// hold more than a few times.
bool containsFromFirstLetter(QStringView text, QStringView needle)
{
    for (qsizetype i = text.indexOf(needle.front()); i >= 0 && i + needle.size() <= text.size();
         i = text.indexOf(needle.front(), i + 1)) {
        if (text.sliced(i, needle.size()) == needle)
            return true;
    }
    return false;
}

// Whether "typing" appears in any letter case. Both cases of its "y" are
// found with the vectorised one-character search, and only their
// neighbourhood is compared: most lines hold few or none.
bool containsTyping(QStringView text)
{
    const auto foldedIs = [&](qsizetype i, char16_t lower) {
        char16_t c = text[i].unicode();
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c | 0x20);
        return c == lower;
    };
    for (const char16_t y : { u'y', u'Y' }) {
        for (qsizetype i = text.indexOf(QChar(y), 1); i >= 0 && i + 4 < text.size(); i = text.indexOf(QChar(y), i + 1)) {
            if (foldedIs(i - 1, u't') && foldedIs(i + 1, u'p') && foldedIs(i + 2, u'i') && foldedIs(i + 3, u'n')
                && foldedIs(i + 4, u'g'))
                return true;
        }
    }
    return false;
}

bool isTypingNoise(const QString& text, bool notice)
{
    static const QRegularExpression privmsgNoise(QStringLiteral("CTCP\\s+TYPING"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression noticeNoise(QStringLiteral("CTCP\\s+TYPING|TYPING\\s+\\d?"), QRegularExpression::CaseInsensitiveOption);
    // Both patterns need the word "typing": most lines are ruled out by one
    // scan, without the regular expressions.
    if (!containsTyping(text))
        return false;
    static const QString ctcpTyping = kCtcp + QStringLiteral("TYPING");
    return text.contains(ctcpTyping) || (notice ? noticeNoise : privmsgNoise).match(text).hasMatch();
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
constexpr qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + qint64(doe) - 719468;
}

// The form servers send, "YYYY-MM-DDThh:mm:ss.sssZ", read without building
// a date object; none for any other form.
std::optional<qint64> parseServerTimeFast(QStringView t)
{
    if (t.size() != 24 || t[4] != u'-' || t[7] != u'-' || t[10] != u'T' || t[13] != u':' || t[16] != u':'
        || t[19] != u'.' || t[23] != u'Z')
        return std::nullopt;
    int digits[17];
    int n = 0;
    for (const int i : { 0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18, 20, 21, 22 }) {
        const char16_t c = t[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        digits[n++] = c - u'0';
    }
    const int year = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
    const unsigned month = unsigned(digits[4] * 10 + digits[5]);
    const unsigned day = unsigned(digits[6] * 10 + digits[7]);
    const int hour = digits[8] * 10 + digits[9];
    const int minute = digits[10] * 10 + digits[11];
    const int second = digits[12] * 10 + digits[13];
    const int ms = digits[14] * 100 + digits[15] * 10 + digits[16];
    static constexpr unsigned kDaysInMonth[] = { 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    if (month < 1 || month > 12 || day < 1 || day > kDaysInMonth[month - 1] || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    if (month == 2 && day == 29 && !QDate::isLeapYear(year))
        return std::nullopt;
    const qint64 days = daysFromCivil(year, month, day);
    return ((days * 24 + hour) * 60 + minute) * 60'000 + second * 1000 + ms;
}

} // namespace

std::optional<qint64> serverTimeMs(const IrcLine& p)
{
    const auto tag = p.tag(u"time");
    if (!tag || tag->isEmpty())
        return std::nullopt;
    if (const auto fast = parseServerTimeFast(*tag))
        return fast;
    const QDateTime t = QDateTime::fromString(tag->toString(), Qt::ISODateWithMs);
    if (!t.isValid())
        return std::nullopt;
    return t.toMSecsSinceEpoch();
}

void IRCService::_addMessageHandlers(DispatchTable& t)
{
    t.insert(u"BATCH", [](IRCService& s, const IrcLine& l) { s._handleBatchCommand(l); });
    t.insert(u"PRIVMSG", [](IRCService& s, const IrcLine& l) { s._handlePrivmsg(l); });
    t.insert(u"NOTICE", [](IRCService& s, const IrcLine& l) { s._handleNotice(l); });
}

bool IRCService::_senderIsRobot(const IrcLine& p) const
{
    const auto host = p.host();
    return isBotByHostOrNick(p.nick().toString(), host ? std::optional<QString>(host->toString()) : std::nullopt);
}

void IRCService::_answerPlusP(const QString& sender)
{
    // One answer per sender a minute: a chatty or hostile sender must not
    // make us flood ourselves off the server. No conversation is opened.
    const QString key = sender.toLower();
    const qint64 now = _time.monotonicMs();
    const auto last = _lastPlusPNoticeAt.constFind(key);
    if (last != _lastPlusPNoticeAt.cend() && now - *last < kPlusPNoticeIntervalMs)
        return;
    _lastPlusPNoticeAt.insert(key, now);
    _sendWireNotice(sender, kPlusPNotice);
}

bool IRCService::_belongsToOpenBatch(const IrcLine& p) const
{
    if (!_chathistoryBatchOpen || !_chathistoryBatchRef)
        return false;
    const auto tag = p.tag(u"batch");
    return tag && *tag == *_chathistoryBatchRef;
}

void IRCService::_handlePrivmsg(const IrcLine& p)
{
    if (!p.hasParam(0))
        return;
    const QString sender = p.nick().toString();
    if (isDroppedServiceSender(sender))
        return;
    const bool inBatch = _belongsToOpenBatch(p);

    // 2. Conversation key.
    const QString target = p.param(0).toString();
    const bool isChannel = isChannelName(target);
    const QString own = _currentNick ? _currentNick->trimmed() : QString();
    QString key;
    bool toUs = false;
    if (isChannel) {
        key = channelConversationKey(target);
        if (!inBatch && _isIgnored(sender))
            return;
    } else {
        const QString t = target.trimmed();
        if (own.isEmpty()) {
            key = t.toLower();
        } else if (sameIgnoringCase(t, own)) {
            toUs = true;
            key = sender.toLower();
            if (!inBatch && (_isIgnored(sender) || _ignoreAllPrivates) && !_senderIsRobot(p)) {
                _answerPlusP(sender);
                return;
            }
        } else {
            key = t.toLower();
        }
    }
    const bool fromUs = !own.isEmpty() && sameIgnoringCase(sender, own);

    // Our own identify or STATUS question to the nick service, echoed, opens
    // no conversation with it: the engine asks STATUS by itself, and a
    // conversation the user closed stays closed.
    if (fromUs && !isChannel && target.trimmed().compare(serviceNicks().nickService, Qt::CaseInsensitive) == 0) {
        if (const auto after = p.textAfterTarget()) {
            const QString asked = after->toString().trimmed();
            if (asked.startsWith(QLatin1String("IDENTIFY "), Qt::CaseInsensitive)
                || asked.startsWith(QLatin1String("STATUS "), Qt::CaseInsensitive))
                return;
        }
    }

    // 3. The conversation on first sight. A channel's is made at once (its
    // sender joins its user list); a private one only for a line that shows
    // something in it: typing, pokes, avatar notices and the like from
    // strangers leave no empty conversation behind.
    bool created = false;
    const auto ensureConversation = [&] {
        if (const IRCChannel* known = channel(key))
            return known;
        _storeChannel(IRCChannel(key));
        _ensurePinnedFromHistory(key);
        created = true;
        return channel(key);
    };
    const IRCChannel* ch = isChannel ? ensureConversation() : channel(key);

    // 4. The sender is in the channel.
    // A known sender whose host is unchanged changes nothing and tells
    // nobody; only a new member or a new host is a change of the user list.
    QString storedSender = sender;
    if (isChannel && !inBatch) {
        const auto host = p.host();
        if (!ch->hasUserWithHost(sender, host, &storedSender)) {
            storedSender = _store.addUser(key, sender, host ? std::optional<QString>(host->toString()) : std::nullopt);
            _notifyUserListListeners(key);
        }
    }

    // 5-7. Text, reply suffix, line breaks.
    const auto after = p.textAfterTarget();
    if (!after)
        return;
    // Without a reply marker the suffix's text is the line's text as it came.
    const ReplySuffix suffix = takeReplySuffix(*after);
    QString text = decodeMultilineFromWire(suffix.text);

    auto notifyCreated = [&] {
        if (created)
            _notifyUserListListeners(key);
    };

    // 8. Typing.
    static const QString typingOn = kCtcp + QStringLiteral("TYPING") + kCtcp;
    static const QString typingOff = kCtcp + QStringLiteral("TYPING 0") + kCtcp;
    if (text == typingOn || text == typingOff) {
        if (!fromUs)
            typingListeners.fire(key, sender, !text.contains(QLatin1String(" 0")));
        return;
    }
    if (isTypingNoise(text, false))
        return;
    // 9. Avatar notice.
    static const QString avatarStart = kZeroWidthSpace + QStringLiteral("AVATAR ");
    if (text.startsWith(avatarStart)) {
        // Only the owner announces a new avatar: a notice naming someone
        // else would make every client drop and refetch that person's
        // picture on a stranger's word.
        const QString nick = text.mid(avatarStart.size()).trimmed();
        if (!nick.isEmpty() && nick.compare(sender, Qt::CaseInsensitive) == 0)
            avatarChangedListeners.fire(nick);
        return;
    }
    // 10. Poke.
    static const QString pingStart = kCtcp + QStringLiteral("PING");
    if (text.startsWith(pingStart) && text.endsWith(kCtcp) && !fromUs) {
        pokeListeners.fire(sender);
        return;
    }
    // The private kiss's marker is the kiss action: it sets off the kiss
    // and shows as "💋", never as its marker.
    if (text == kPrivateKissMarker)
        text = kCtcp + QStringLiteral("ACTION ") + kKissActionText + kCtcp;
    // 11-12. Actions.
    bool isAction = false;
    if (const auto a = actionText(text)) {
        if (*a == QStringView(u"cambió su avatar") && !fromUs) {
            avatarChangedListeners.fire(sender);
            return;
        }
        const QStringList words = a->split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const bool aimedAtUs = !isChannel || (words.size() > 1 && isOwnNick(words[1].trimmed()));
        const bool bareKiss = isChannel && (*a == QStringLiteral("💋") || *a == QStringLiteral("🎃"));
        if (isKissEmoji(*a) && !fromUs && (aimedAtUs || bareKiss))
            kissListeners.fire(sender);
        if (!fromUs && aimedAtUs) {
            for (const auto& [emoji, kind] : kActionKinds) {
                if (a->startsWith(QStringView(emoji))) {
                    actionListeners.fire(QString::fromLatin1(kind), sender);
                    break;
                }
            }
        }
        static const QRegularExpression reaction(QStringLiteral("^\\+(\\S+)\\s+\\[([^\\]]+)\\]$"));
        if (const auto m = reaction.match(*a); m.hasMatch()) {
            if (!fromUs)
                _applyReactionFromServer(key, m.captured(2), m.captured(1), sender);
            return;
        }
        isAction = true;
        text = *a;
    }
    // 13. STATUS answer from the nick service.
    if (containsFromFirstLetter(text, u"STATUS") && isNickServiceLine(p)) {
        static const QRegularExpression status(QStringLiteral("STATUS\\s+(\\S+)\\s+(\\d+)"));
        if (const auto m = status.match(text); m.hasMatch()) {
            _completeNickStatus(m.captured(1).toLower(), nickStatusCode(m.captured(2)));
            return;
        }
    }
    // 14. Our own identify, echoed.
    if (fromUs && target.compare(serviceNicks().nickService, Qt::CaseInsensitive) == 0
        && text.toUpper().startsWith(QLatin1String("IDENTIFY")))
        return;
    // 15. The server's echo of our own line (a page of history keeps them).
    if (fromUs && !inBatch) {
        _handleOwnEcho(p, key, text, isAction);
        return;
    }
    ch = ensureConversation();
    // 16. Gift line.
    if (containsFromFirstLetter(text, u"GIFT ")) {
        QString c = text;
        c.remove(kZeroWidthSpace);
        c = c.trimmed();
        if (c.startsWith(QLatin1String("GIFT ")) && c.split(QLatin1Char('|')).size() >= 4) {
            IRCMessage gift(storedSender, ch->name(), kZeroWidthSpace + c + kZeroWidthSpace, _time.nowMs(),
                            { .messageId = IRCMessage::generateMessageId() });
            _appendToConversation(key, gift);
            _notifyMessageListeners(gift);
            return;
        }
    }
    // 17. The message.
    IRCMessage::Options o;
    o.isAction = isAction;
    o.isFromService = speakingService(p).has_value();
    const QString msgid = p.tagString(u"msgid");
    o.messageId = msgid.isEmpty() ? IRCMessage::generateMessageId() : msgid;
    const QString replyTag = p.tagString(u"+draft/reply-msgid");
    if (!replyTag.isEmpty())
        o.replyToMessageId = replyTag;
    else if (!suffix.replyId.isNull())
        o.replyToMessageId = suffix.replyId;
    // The clock is read only for a line without a server time.
    const auto serverTime = serverTimeMs(p);
    IRCMessage message(storedSender, ch->name(), text, serverTime ? *serverTime : _time.nowMs(), o);
    if (inBatch) {
        if (_chathistoryBatchMessages.size() < kMaxHistoryBatchMessages)
            _chathistoryBatchMessages.append(message);
    } else {
        if (_appendToConversation(key, message))
            _saveToHistory(message);
        _notifyMessageListeners(message);
    }
    (void)toUs;
    notifyCreated();
}

void IRCService::_handleOwnEcho(const IrcLine& p, const QString& key, const QString& text, bool isAction)
{
    const IRCChannel* ch = channel(key);
    if (!ch)
        return;
    const QString own = _currentNick.value_or(QString());
    const QString msgid = p.tagString(u"msgid");
    const auto& list = ch->messages();
    // A pending copy waiting for its delayed send, or confirmed by this echo.
    const qsizetype pending = ch->newestIndexWhere([&](const IRCMessage& m) {
        return m.isPending() && m.channel() == key && m.nick() == own && m.isAction() == isAction
            && _multilineMessagesMatch(m.message().trimmed(), text.trimmed());
    });
    if (pending >= 0) {
        const auto pendingId = list[pending].pendingId();
        if (!pendingId || !_delayedSendTimers.count(*pendingId))
            confirmPendingMessage(key, text, msgid.isEmpty() ? std::nullopt : std::optional<QString>(msgid));
        return;
    }
    // A sent line's local copy takes the server's id and time, so that what
    // others say about it (reactions, replies, edits, pins) finds it. Only
    // the first chunk of a split line matches; the others are dropped.
    if (msgid.isEmpty() || _echoSentAt.isEmpty())
        return;
    const qint64 now = _time.monotonicMs();
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        const IRCMessage& m = list[i];
        const auto localId = m.messageId();
        if (m.nick() != own || m.isAction() != isAction || m.isPending() || !localId
            || !localId->startsWith(QLatin1String("msg_")))
            continue;
        const auto sentAt = _echoSentAt.constFind(*localId);
        if (sentAt == _echoSentAt.cend() || now - *sentAt > kOwnEchoMatchWindowMs)
            continue;
        if (!normalizeForEcho(m.message()).startsWith(normalizeForEcho(text)))
            continue;
        IRCMessage::Options o = m.options();
        o.messageId = msgid;
        o.pendingId = *localId; // tells listeners which local copy this replaces
        _echoSentAt.remove(*localId);
        const IRCMessage confirmed(m.nick(), m.channel(), m.message(), serverTimeMs(p).value_or(m.time()), o);
        _store.replaceMessage(key, i, confirmed);
        _replaceInHistory(*localId, confirmed);
        _notifyMessageListeners(confirmed);
        return;
    }
}

QString IRCService::normalizeForEcho(const QString& text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QChar(0xE000), QLatin1Char('\n'));
    return t.trimmed();
}

void IRCService::_handleNotice(const IrcLine& p)
{
    if (!p.hasParam(0))
        return;
    const QString sender = p.nick().toString();
    const QString target = p.param(0).toString();
    const auto after = p.textAfterTarget();
    if (!after)
        return;
    // A typed operator secret the server repeats (a hashed-password answer)
    // is never shown.
    QString text = _maskIRCOpSecret(decodeMultilineFromWire(after->toString()));
    const QString own = _currentNick ? _currentNick->trimmed() : QString();
    const bool toUs = !own.isEmpty() && !isChannelName(target)
        && target.trimmed().compare(own, Qt::CaseInsensitive) == 0;

    // 2. STATUS answer.
    if (containsFromFirstLetter(text, u"STATUS") && isNickServiceLine(p)) {
        static const QRegularExpression status(QStringLiteral("STATUS\\s+(\\S+)\\s+(\\d+)"));
        if (const auto m = status.match(text); m.hasMatch()) {
            _completeNickStatus(m.captured(1).toLower(), nickStatusCode(m.captured(2)));
            return;
        }
    }
    // 3. Operator command output.
    if (_collectOperatorNotice(p, text, isChannelName(target)))
        return;
    // 4-5.
    if (isDroppedServiceSender(sender))
        return;
    if (toUs && _ignoredNicks.contains(sender.toLower()))
        return;
    // 6. The nick service talks in its own conversation.
    const QString nickService = serviceNicks().nickService;
    const auto service = speakingService(p);
    if (toUs && service == NetworkService::nick && sender.compare(nickService, Qt::CaseInsensitive) == 0) {
        if (!channel(nickService))
            _storeChannel(IRCChannel(nickService));
        const IRCChannel* ch = channel(nickService);
        IRCMessage m(nickService, ch->name(), text, _time.nowMs(), { .isFromService = true });
        _appendToConversation(nickService, m);
        _notifyMessageListeners(m);
        return;
    }
    // 7-8.
    if (IRCService::_isHostLikeName(sender) || text.trimmed().startsWith(QLatin1String("***")))
        return;
    if (isTypingNoise(text, true))
        return;
    const bool fromUs = !own.isEmpty() && sender.compare(own, Qt::CaseInsensitive) == 0;
    // Our automatic answer to a silenced sender, echoed back by the server,
    // opens no conversation with him either.
    if (fromUs && !isChannelName(target) && text == kPlusPNotice)
        return;
    // 9. Poke.
    if (text.startsWith(kCtcp + QStringLiteral("PING")) && text.endsWith(kCtcp) && !fromUs) {
        pokeListeners.fire(sender);
        return;
    }
    // 10. Action.
    bool isAction = false;
    if (const auto a = actionText(text)) {
        isAction = true;
        text = *a;
    }
    // 11. Conversation key.
    QString key;
    if (isChannelName(target))
        key = channelConversationKey(target);
    else if (own.isEmpty())
        key = target.trimmed().toLower();
    else if (toUs)
        key = sender.toLower();
    else
        key = target.trimmed().toLower();
    // 12. Our own action, echoed: it confirms a line already shown, and
    // opens no conversation.
    if (fromUs && isAction) {
        const IRCChannel* ch = channel(key);
        if (!ch)
            return;
        const qsizetype pending = ch->newestIndexWhere([&](const IRCMessage& m) {
            return m.isPending() && m.channel() == key && m.nick() == _currentNick.value_or(QString()) && m.isAction()
                && _multilineMessagesMatch(m.message().trimmed(), text.trimmed());
        });
        if (pending >= 0)
            confirmPendingMessage(key, text);
        return;
    }
    if (!channel(key)) {
        _storeChannel(IRCChannel(key));
        _ensurePinnedFromHistory(key);
    }
    const IRCChannel* ch = channel(key);
    // 13. Shown, not saved. The server's id is kept, so that a reply, a
    // reaction or a pin names the line as the others know it.
    const QString msgid = p.tagString(u"msgid");
    IRCMessage m(ch->storedNick(sender).value_or(sender), ch->name(), text, _time.nowMs(),
                 { .isAction = isAction,
                   .messageId = msgid.isEmpty() ? IRCMessage::generateMessageId() : msgid,
                   .isFromService = service.has_value() });
    _appendToConversation(key, m);
    _notifyMessageListeners(m);
}

// --- meeting points with the other concerns ------------------------------

bool IRCService::_collectOperatorNotice(const IrcLine& p, const QString& text, bool toChannel)
{
    if (!_currentIRCOpCommand || toChannel)
        return false;
    // Only the server answers an operator command. A user's notice is never
    // taken: it would vanish from the conversation, and its words could end
    // the capture or fill the results.
    const QString sender = p.nick().toString();
    const bool fromServer = !sender.isEmpty() && !p.user() && !p.host();
    const bool fromNetworkAccount = sender == QLatin1String("Orbelnet") && p.host()
        && robot_detection::isRobotHost(p.host()->toString());
    if (!fromServer && !fromNetworkAccount)
        return false;
    _ircOpOutputBuffer.append(text);
    const QString lowerText = text.toLower();
    if (lowerText.contains(QLatin1String("completed")) || lowerText.contains(QLatin1String("error"))
        || lowerText.contains(QLatin1String("failed")))
        _finishIRCOpCommand();
    return true;
}

void IRCService::_saveToHistory(const IRCMessage& message)
{
    if (_history)
        _history->saveMessage(message, _currentServer.value_or(QStringLiteral("unknown")));
}

void IRCService::_replaceInHistory(const QString& oldId, const IRCMessage& message)
{
    if (_history)
        _history->replaceMessage(oldId, message, _currentServer.value_or(QStringLiteral("unknown")));
}
