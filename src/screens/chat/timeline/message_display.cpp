/*
 * Decides how message rows relate to their neighbours: which notices fold into one line, which
 * messages continue a sender's group, and which highlight a row wears. The records come in two
 * ways: computeDisplayMeta walks a whole list once, while DisplayRecords grows with append and
 * shrinks with dropFront. Both rest on senderKey, othersOf, systemCategory and continuesGroup, so
 * a rule changed there changes for both. DisplayRecords stores a run's length and people at its
 * oldest entry, and at() works out a row's record from there. The highlight and key functions keep
 * no state.
 */
#include "screens/chat/timeline/message_display.h"

#include "models/app_theme.h"
#include "providers/conversation_list_providers.h"
#include "utils/channel_names.h"
#include "utils/nick_colors.h"

#include <QDateTime>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace message_display {

namespace {

constexpr qint64 kMsPerMinute = 60 * 1000;

// 64-bit FNV-1a over the stored (UTF-8) text: stable across runs and
// builds, unlike qHash, and it needs no decoding of the text.
quint64 stableTextHash(QByteArrayView bytes)
{
    quint64 hash = 14695981039346656037ULL;
    for (const char c : bytes) {
        // The cast matters where char is signed: byte 0xC3 would widen to a negative number and
        // flip the upper 56 bits of the hash too, giving other keys than on a platform with
        // unsigned char.
        hash ^= quint8(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

// Who a notice of a run is about, as a key: the sender lower-cased, 0 for
// the own nick (the user joining is nobody else joining).
size_t senderKey(const IRCMessage& message, const QString& ownNick)
{
    if (!ownNick.isEmpty() && message.nick().compare(ownNick, Qt::CaseInsensitive) == 0)
        return 0;
    // A hash that happens to be 0 is raised to 1, because 0 is reserved for the own nick and
    // callers skip it when counting people.
    return std::max<size_t>(qHash(message.nick().toLower(), 0x5EED), 1);
}

// The people besides the newest member's sender.
int othersOf(int people, size_t newestSender)
{
    // The own nick (key 0) is not among the people counted, so nothing is taken off when it sent
    // the newest notice: 3 people give 2 others if Ana came last, and 3 if the user did.
    return std::max(0, people - (newestSender != 0 ? 1 : 0));
}

} // namespace

// Join is tested first, so a text holding both phrases counts as a join. The text alone decides;
// callers check isSystem() themselves.
SystemCategory systemCategory(const QString& text)
{
    const QString lower = text.toLower();
    if (lower.contains(u"se unió") || lower.contains(u"se unio"))
        return SystemCategory::Join;
    if (lower.contains(u"ya no está conectado") || lower.contains(u"ya no esta conectado"))
        return SystemCategory::Offline;
    return SystemCategory::Other;
}

SystemCategory systemCategory(const IRCMessage& message) { return systemCategory(message.message()); }

bool LocalDayWindow::sameLocalDate(qint64 a, qint64 b)
{
    // The window follows the day of `a`; `b` is only compared with it. Callers walking a list pass
    // the older neighbour as `a`, so the window moves on when the walk enters another day.
    if (a < _start || a >= _end) {
        const QDate date = QDateTime::fromMSecsSinceEpoch(a, Qt::LocalTime).date();
        _start = date.startOfDay(Qt::LocalTime).toMSecsSinceEpoch();
        // The end is the start of the next date rather than 24 hours later, since a day on which
        // the clocks change lasts longer or shorter.
        _end = date.addDays(1).startOfDay(Qt::LocalTime).toMSecsSinceEpoch();
        if (a < _start || a >= _end) {
            // A day the time zone rules make odd (no valid start): no
            // window, compare the two dates directly.
            _start = 1;
            // With the start above the end no instant fits, so the next call works out its day
            // afresh.
            _end = 0;
            return date == QDateTime::fromMSecsSinceEpoch(b, Qt::LocalTime).date();
        }
    }
    return b >= _start && b < _end;
}

// The cheap refusals come first and the date comparison last, as it may have to work out a new
// day. `day` is updated by the call and should be kept between calls to be of use.
bool continuesGroup(const IRCMessage& previous, const IRCMessage& message, LocalDayWindow& day)
{
    if (previous.isSystem() || message.isSystem())
        return false;
    if (previous.isPending() || message.isPending())
        return false;
    if (message.nick().compare(previous.nick(), Qt::CaseInsensitive) != 0)
        return false;
    if (message.channel().compare(previous.channel(), Qt::CaseInsensitive) != 0)
        return false;
    // Whole minutes, truncated toward zero, in either direction.
    const qint64 minutes = (message.time() - previous.time()) / kMsPerMinute;
    // A gap of 9 min 59 s is 599000 ms, which divides to 9 and still joins; 10 min gives 10 and
    // starts a new group. The same gaps backwards give -9 and -10.
    if (std::llabs(minutes) > kGroupWindowMinutes)
        return false;
    return day.sameLocalDate(previous.time(), message.time());
}

QList<MessageDisplayMeta> computeDisplayMeta(const QList<IRCMessage>& messages, bool collapseJoinPart,
                                             bool groupMessages, const QString& ownNick)
{
    QList<MessageDisplayMeta> records(messages.size());
    LocalDayWindow day;
    qsizetype i = 0;
    while (i < messages.size()) {
        const IRCMessage& message = messages.at(i);
        if (message.isSystem()) {
            // With collapsing off, a system line is taken as Other and gets a plain record of its
            // own.
            const SystemCategory category = collapseJoinPart ? systemCategory(message) : SystemCategory::Other;
            if (category == SystemCategory::Other) {
                records[i] = {};
                ++i;
                continue;
            }
            qsizetype end = i + 1;
            // A run is unbroken: a chat message or a notice of another category between two joins
            // ends it, and the later join starts a new run.
            while (end < messages.size() && messages.at(end).isSystem() && systemCategory(messages.at(end)) == category)
                ++end;
            const int count = int(end - i);
            QSet<size_t> people;
            for (qsizetype k = i; k < end; ++k)
                if (const size_t key = senderKey(messages.at(k), ownNick))
                    people.insert(key);
            // For joins by Ana, Luis and Ana again the count is 3, the people are 2, and the
            // newest sender is one of them, so others is 1. A lone notice has no others.
            const int others = count > 1 ? othersOf(int(people.size()), senderKey(messages.at(end - 1), ownNick)) : 0;
            for (qsizetype k = i; k < end; ++k)
                records[k] = { .isContinuation = false, .isHidden = k != end - 1, .count = count, .others = others };
            i = end;
            continue;
        }
        // Compared with the line directly above, even when that is a notice; continuesGroup
        // refuses system lines, so the first message after a notice starts a group.
        records[i].isContinuation = groupMessages && i > 0 && continuesGroup(messages.at(i - 1), message, day);
        ++i;
    }
    return records;
}

DisplayRecords::DisplayRecords(bool collapseJoinPart, bool groupMessages, const QString& ownNick)
    : _collapse(collapseJoinPart)
    , _group(groupMessages)
    , _ownNick(ownNick)
{
}

void DisplayRecords::reset(const QList<IRCMessage>& messages) { reset(messages, _collapse, _group, _ownNick); }

// Replays the whole list through append, so a rebuilt state and a grown one follow the same rules.
// The remembered day is kept, as it describes the calendar and not the list.
void DisplayRecords::reset(const QList<IRCMessage>& messages, bool collapseJoinPart, bool groupMessages,
                           const QString& ownNick)
{
    _collapse = collapseJoinPart;
    _group = groupMessages;
    _ownNick = ownNick;
    _entries.clear();
    _entries.reserve(messages.size());
    _last.reset();
    _lastCategory = SystemCategory::Other;
    _openRunSenders.clear();
    for (const IRCMessage& message : messages)
        append(message);
}

size_t DisplayRecords::_senderKey(const IRCMessage& message) const { return senderKey(message, _ownNick); }

// Works from the sender keys stored in the entries, so the messages themselves are not needed
// after a cut.
int DisplayRecords::_countPeople(qsizetype start, int length) const
{
    QSet<size_t> people;
    for (qsizetype i = start; i < start + length; ++i)
        if (const size_t key = _entries.at(i).sender)
            people.insert(key);
    return int(people.size());
}

DisplayRecords::Changed DisplayRecords::append(const IRCMessage& message)
{
    // The new entry's index is the size before it is added; the branches below use it as the run's
    // start or to find the line above.
    const qsizetype index = _entries.size();
    Changed changed;
    if (message.isSystem()) {
        const SystemCategory category = _collapse ? systemCategory(message) : SystemCategory::Other;
        const size_t sender = category != SystemCategory::Other ? _senderKey(message) : 0;
        if (category != SystemCategory::Other && _last && _last->isSystem() && _lastCategory == category) {
            // The run of the line above grows: its members read the new
            // length and people through the run's first entry, and the line
            // above is hidden from now on.
            const qsizetype start = _entries.at(index - 1).runStart;
            ++_entries[start].runLength;
            // The set tells whether a sender is already counted without walking the run. The own
            // nick, key 0, lengthens the run but adds no person.
            if (sender != 0 && !_openRunSenders.contains(sender)) {
                _openRunSenders.insert(sender);
                ++_entries[start].runPeople;
            }
            // A later member keeps length 0, as the figures live at the run's start. If row 7
            // joins a run starting at 4, rows 4 to 6 are reported: first 4, count 3.
            _entries.append(Entry { .runStart = start, .runLength = 0, .sender = sender, .continuation = false });
            changed = { .first = start, .count = index - start };
        } else {
            _openRunSenders.clear();
            if (sender != 0)
                _openRunSenders.insert(sender);
            _entries.append(Entry { .runStart = index, .runLength = 1, .runPeople = sender != 0 ? 1 : 0, .sender = sender, .continuation = false });
        }
        _lastCategory = category;
    } else {
        const bool continues = _group && _last && continuesGroup(*_last, message, _day);
        _entries.append(Entry { .runStart = index, .runLength = 1, .continuation = continues });
        _lastCategory = SystemCategory::Other;
        _openRunSenders.clear();
    }
    // Kept as the neighbour for the next append, which compares against it for grouping and for
    // extending a run.
    _last = message;
    return changed;
}

void DisplayRecords::dropFront(qsizetype count)
{
    count = std::clamp<qsizetype>(count, 0, _entries.size());
    if (count == 0)
        return;
    // With nothing left there is no line above for the next append, so it has to start as on a new
    // list.
    if (count == _entries.size()) {
        _entries.clear();
        _last.reset();
        _lastCategory = SystemCategory::Other;
        _openRunSenders.clear();
        _day = {};
        return;
    }
    // Read before the removal, which may take away the entry holding the run's length.
    const qsizetype crossingStart = _entries.at(count).runStart;
    const int crossingLength = _entries.at(crossingStart).runLength;
    _entries.remove(0, count);
    // Members of a cut run get a negative start here, for instance 2 - 4 = -2; the loop below sets
    // them to 0.
    for (Entry& entry : _entries)
        entry.runStart -= count;
    if (crossingStart < count) {
        // A run of 5 starting at row 2, cut after 4 rows, loses 4 - 2 = 2 members and keeps 3. The
        // new row 0 becomes the run's oldest member and takes over its figures.
        const int kept = crossingLength - int(count - crossingStart);
        for (qsizetype i = 0; i < kept; ++i)
            _entries[i].runStart = 0;
        _entries[0].runLength = kept;
        _entries[0].runPeople = _countPeople(0, kept);
        // The run cut is the newest one: its senders are those kept.
        if (kept == _entries.size()) {
            _openRunSenders.clear();
            for (const Entry& entry : std::as_const(_entries))
                if (entry.sender != 0)
                    _openRunSenders.insert(entry.sender);
        }
    }
    // The new oldest row has no line above it to continue.
    _entries[0].continuation = false;
}

MessageDisplayMeta DisplayRecords::at(qsizetype index) const
{
    if (index < 0 || index >= _entries.size())
        return {};
    // Reads through the run's first entry, so lengthening a run needs no rewriting of its other
    // members. The last member is the visible one, and its sender is left out of the others.
    const Entry& entry = _entries.at(index);
    const Entry& first = _entries.at(entry.runStart);
    const int length = first.runLength;
    const size_t newest = _entries.at(entry.runStart + length - 1).sender;
    return { .isContinuation = entry.continuation,
             .isHidden = index != entry.runStart + length - 1,
             .count = length,
             .others = length > 1 ? othersOf(first.runPeople, newest) : 0 };
}

QList<MessageDisplayMeta> DisplayRecords::toList() const
{
    QList<MessageDisplayMeta> out;
    out.reserve(_entries.size());
    for (qsizetype i = 0; i < _entries.size(); ++i)
        out.append(at(i));
    return out;
}

bool matchesDeepLinkTarget(const IRCMessage& message, const std::optional<QString>& target)
{
    if (!target)
        return false;
    // The target may be given in either form: a message that has an id can still be matched by its
    // favourites key.
    if (const std::optional<QString> id = message.messageId(); id && *id == *target)
        return true;
    return FavoriteMessagesNotifier::keyFor(message) == *target;
}

QString messageTileKey(const IRCMessage& message)
{
    if (std::optional<QString> id = message.messageId(); id && !id->isEmpty())
        return *std::move(id);
    return message.channel() + u'|' + message.nick() + u'|' + QString::number(stableTextHash(message.textBytes()))
        + u'|' + QString::number(message.time() * 1000);
}

RowHighlight rowHighlight(const IRCMessage& message, const std::optional<QString>& deepLinkTarget,
                          bool deepLinkHighlight, const std::optional<QString>& currentNick, QStringView chanTypes)
{
    // Settled before the mention test, so that the target stays plain when the flag is off instead
    // of falling through to a mention.
    if (matchesDeepLinkTarget(message, deepLinkTarget))
        return deepLinkHighlight ? RowHighlight::DeepLink : RowHighlight::None;
    if (!irc::isChannelName(message.channel(), chanTypes) || !currentNick || currentNick->isEmpty() || message.isSystem())
        return RowHighlight::None;
    if (message.nick().compare(*currentNick, Qt::CaseInsensitive) == 0)
        return RowHighlight::None;
    // Searching the text comes last, after the cheaper refusals above.
    return containsMention(message.message(), currentNick) ? RowHighlight::Mention : RowHighlight::None;
}

RowHighlightLook rowHighlightLook(RowHighlight highlight, QRgb primary)
{
    // Starts with no background, no bar and width 0, which is what None returns.
    RowHighlightLook look;
    switch (highlight) {
    case RowHighlight::DeepLink:
        look.background = AppTheme::withOpacity(RowHighlightLook::kDeepLinkColor, RowHighlightLook::kDeepLinkOpacity);
        break;
    case RowHighlight::Mention:
        look.background = AppTheme::withOpacity(primary, RowHighlightLook::kMentionOpacity);
        look.bar = AppTheme::withOpacity(primary, RowHighlightLook::kMentionBarOpacity);
        look.barWidth = RowHighlightLook::kMentionBarWidth;
        break;
    case RowHighlight::None:
        break;
    }
    return look;
}

} // namespace message_display
