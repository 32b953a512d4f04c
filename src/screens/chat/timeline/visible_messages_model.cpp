#include "screens/chat/timeline/visible_messages_model.h"

#include "config/deployment_settings.h"
#include "providers/messages_provider.h"
#include "screens/chat/timeline/accessible_names.h"
#include "utils/channel_names.h"
#include "utils/time_source.h"
#include "views/irc_span_colors.h"

#include <QSet>
#include <QStringList>
#include <QVarLengthArray>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

// A nick-service line stays on screen while its age, in whole minutes, is
// at most this; from the third full minute on it is hidden.
constexpr qint64 kNickServiceShownMinutes = 2;
constexpr qint64 kMinuteMs = 60'000;
// Age at which a nick-service line goes: 3 minutes.
constexpr qint64 kNickServiceHideAfterMs = (kNickServiceShownMinutes + 1) * kMinuteMs;
// Timers do not see the wall clock jump; while a line waits to be hidden
// its age is looked at again at least this often.
constexpr qint64 kNickServiceRecheckMs = 10'000;

// No store position: a preloaded row showing its own message, a preloaded
// row's anchor.
constexpr qint64 kNoPosition = std::numeric_limits<qint64>::min();

const QString kNickServ = QStringLiteral("NickServ");

bool isNickServiceName(const QString& name)
{
    return name.compare(kNickServ, Qt::CaseInsensitive) == 0
        || name.compare(deployment().nickServiceNick(), Qt::CaseInsensitive) == 0;
}

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// `name` lower-cased and trimmed equals `key` (already lower-cased and
// trimmed). Names are almost always ASCII, where comparing without case is
// the same and costs no copy.
bool sameConversation(const QString& name, const QString& key)
{
    const QStringView trimmed = QStringView(name).trimmed();
    if (isAscii(trimmed))
        return trimmed.compare(key, Qt::CaseInsensitive) == 0;
    return trimmed.toString().toLower() == key;
}

// The age rule: whole minutes from now, more than two.
bool nickServiceLineExpired(qint64 time, qint64 now) { return (now - time) / kMinuteMs > kNickServiceShownMinutes; }

using Positions = QVarLengthArray<qint64, 1>;

void insertSorted(Positions& list, qint64 pos)
{
    if (list.isEmpty() || list.last() < pos)
        list.append(pos);
    else
        list.insert(std::lower_bound(list.begin(), list.end(), pos), pos);
}

void removeFrom(Positions& list, qint64 pos)
{
    if (const auto at = std::lower_bound(list.begin(), list.end(), pos); at != list.end() && *at == pos)
        list.erase(at);
}

// Network text as Qt StyledText. Every character is escaped, so nothing in
// it is ever read as a tag or an entity. StyledText folds a run of blanks
// into one and drops blanks at the start of a line; the blanks after the
// first of a run (and those at a line start) become no-break spaces so the
// line shows as typed while it can still wrap at its single blanks.
class StyledTextWriter {
public:
    void text(QStringView text)
    {
        for (const QChar c : text) {
            if (c == u'\n') {
                _out += QLatin1String("<br>");
                _afterBlank = true;
            } else if (c.isSpace()) {
                _out += _afterBlank ? QLatin1String("&nbsp;") : QLatin1String(" ");
                _afterBlank = true;
            } else {
                _afterBlank = false;
                switch (c.unicode()) {
                case u'<': _out += QLatin1String("&lt;"); break;
                case u'>': _out += QLatin1String("&gt;"); break;
                case u'&': _out += QLatin1String("&amp;"); break;
                case u'"': _out += QLatin1String("&quot;"); break;
                default: _out += c;
                }
            }
        }
    }
    void markup(QLatin1String tag) { _out += tag; }
    void markup(const QString& tag) { _out += tag; }
    QString take() { return std::move(_out); }

private:
    QString _out;
    bool _afterBlank = true;
};

// What stands before the text in the plain and the styled line.
QString linePrefix(const IRCMessage& m)
{
    if (m.nick().isEmpty())
        return {};
    if (m.isAction())
        return QStringLiteral("* ") + m.nick() + QLatin1Char(' ');
    if (m.isSystem())
        return m.nick() + QLatin1Char(' ');
    return m.nick() + QStringLiteral(": ");
}

QString styledLine(const IRCMessage& m)
{
    StyledTextWriter w;
    w.text(linePrefix(m));
    // An invalid default colour marks the spans without a colour of their
    // own: they get no colour tag, so the label's colour applies.
    for (const IRCColoredSpan& span : IRCSpanColors::parseIRCMessage(m.message(), QColor())) {
        const bool colored = span.color.isValid();
        const bool bold = span.fontWeight >= 700;
        const bool underline = span.decoration == IRCStyledSpan::Decoration::Underline
            || span.decoration == IRCStyledSpan::Decoration::UnderlineAndLineThrough;
        const bool strike = span.decoration == IRCStyledSpan::Decoration::LineThrough
            || span.decoration == IRCStyledSpan::Decoration::UnderlineAndLineThrough;
        if (colored)
            w.markup(QStringLiteral("<font color=\"%1\">").arg(span.color.name(QColor::HexRgb)));
        if (bold)
            w.markup(QLatin1String("<b>"));
        if (span.italic)
            w.markup(QLatin1String("<i>"));
        if (underline)
            w.markup(QLatin1String("<u>"));
        if (strike)
            w.markup(QLatin1String("<s>"));
        w.text(span.text);
        if (strike)
            w.markup(QLatin1String("</s>"));
        if (underline)
            w.markup(QLatin1String("</u>"));
        if (span.italic)
            w.markup(QLatin1String("</i>"));
        if (bold)
            w.markup(QLatin1String("</b>"));
        if (colored)
            w.markup(QLatin1String("</font>"));
    }
    return w.take();
}

QVariant optionalText(const std::optional<QString>& v) { return v ? QVariant(*v) : QVariant(); }

} // namespace

// The rows are the kept preloaded messages (one per key, in their order)
// followed by one row per key among the kept live lines, ordered by the
// store position of the key's first kept line (its anchor). A row shows the
// last kept live line with its key, or its preloaded message when there is
// none.
//
// Store positions are absolute (store row + base), so a front trim or a
// prepended page moves the base and renumbers nothing; only a line removed
// from the middle of the store (a pending line that failed) renumbers.
struct VisibleMessagesModel::Impl {
    enum Flag : quint8 {
        Blocked = 1 << 0,
        NickService = 1 << 1,
        Registration = 1 << 2, // meaningful with NickService only
        Kept = 1 << 3,         // the line passes the filters now
    };

    // One store line of the conversation on screen.
    struct Entry {
        qint64 pos;
        QString key;
        qint64 time;
        quint8 flags;
    };

    struct Row {
        QString key;
        qint64 anchor; // live rows only
        qint64 shown;  // the position shown, or kNoPosition for a preloaded message
    };

    struct KeyInfo {
        Positions kept;  // positions of the kept lines with this key, ascending
        int preRow = -1; // the preloaded row with this key
    };

    explicit Impl(VisibleMessagesModel& model)
        : q(model)
    {
    }

    VisibleMessagesModel& q;
    QPointer<MessagesNotifier> store;
    QList<QMetaObject::Connection> storeConnections;
    TimeSource* time = nullptr;
    BlockedTest blocked;
    RegistrationTest registration;
    std::unique_ptr<Timer> expiryTimer;
    qint64 expiryDueAt = 0;

    QString key; // the conversation on screen, lower-cased and trimmed
    QList<IRCMessage> preloadedInput;
    QList<IRCMessage> preloaded; // kept, one per key; row i shows preloaded[i]
    QList<Row> rows;
    QList<Entry> entries; // ascending positions
    QHash<QString, KeyInfo> keys;
    std::optional<qint64> latestRegistration; // position of the latest registration notice
    qint64 base = 0;

    // A change announced by the store, applied when it is done.
    enum class Change {
        None,
        Append,
        Prepend,
        Middle
    };
    Change insertion = Change::None;
    qsizetype changeFirst = 0;
    qsizetype changeLast = 0;
    // While lines removed from the middle of the store are being taken
    // out, the positions after them keep their old numbers: the store holds
    // those lines holeSize rows earlier.
    qint64 holeAfter = std::numeric_limits<qint64>::max();
    qint64 holeSize = 0;

    int lastCount = 0;

    // Lines appended by the store are being taken, and the new rows after
    // every row so far that they brought, not told yet.
    bool appending = false;
    QList<Row> appendedRows;

    // --- reading ------------------------------------------------------------

    qint64 now() const { return time ? time->nowMs() : TimeSource::system().nowMs(); }
    int preCount() const { return int(preloaded.size()); }

    const IRCMessage* storeMessage(qint64 pos) const
    {
        if (!store)
            return nullptr;
        qint64 row = pos - base;
        if (pos > holeAfter)
            row -= holeSize;
        const QList<IRCMessage>& list = store->state();
        if (row < 0 || row >= list.size() || (pos > holeAfter - holeSize && pos <= holeAfter))
            return nullptr;
        return &list.at(row);
    }

    const IRCMessage* shownAt(int row) const
    {
        if (row < 0 || row >= rows.size())
            return nullptr;
        const Row& r = rows.at(row);
        if (r.shown != kNoPosition)
            return storeMessage(r.shown);
        return row < preCount() ? &preloaded.at(row) : nullptr;
    }

    bool inConversation(const IRCMessage& m) const { return !key.isEmpty() && sameConversation(m.channel(), key); }

    bool isBlocked(const IRCMessage& m) const { return blocked && blocked(m.nick().toLower()); }

    // Told by the connected server's channel prefixes.
    bool isNickServiceLine(const IRCMessage& m) const
    {
        return isNickServMessage(m, store ? store->chanTypes() : irc::kDefaultChanTypes.toString());
    }

    quint8 flagsOf(const IRCMessage& m) const
    {
        quint8 flags = isBlocked(m) ? Blocked : 0;
        if (isNickServiceLine(m)) {
            flags |= NickService;
            if (registration && registration(m))
                flags |= Registration;
        }
        return flags;
    }

    Entry entryFor(const IRCMessage& m, qint64 pos) const { return { pos, dedupKey(m), m.time(), flagsOf(m) }; }

    static bool isRegistrationNotice(const Entry& e) { return (e.flags & NickService) && (e.flags & Registration); }

    bool exempt(const Entry& e) const { return latestRegistration && *latestRegistration == e.pos; }

    bool wantsKept(const Entry& e, qint64 nowMs) const
    {
        if (e.flags & Blocked)
            return false;
        if (!(e.flags & NickService) || exempt(e))
            return true;
        return !nickServiceLineExpired(e.time, nowMs);
    }

    // A line that will be hidden by its age alone.
    bool expires(const Entry& e) const
    {
        return (e.flags & NickService) && (e.flags & Kept) && !(e.flags & Blocked) && !exempt(e);
    }

    qsizetype entryLowerBound(qint64 pos) const
    {
        if (entries.isEmpty() || entries.last().pos < pos)
            return entries.size();
        return std::lower_bound(entries.cbegin(), entries.cend(), pos, [](const Entry& e, qint64 p) { return e.pos < p; })
            - entries.cbegin();
    }

    qsizetype entryIndex(qint64 pos) const
    {
        const qsizetype i = entryLowerBound(pos);
        return i < entries.size() && entries.at(i).pos == pos ? i : -1;
    }

    int liveRowLowerBound(qint64 anchor) const
    {
        if (rows.size() == preCount() || rows.last().anchor < anchor)
            return int(rows.size());
        return int(std::lower_bound(rows.cbegin() + preCount(), rows.cend(), anchor,
                                    [](const Row& r, qint64 a) { return r.anchor < a; })
                   - rows.cbegin());
    }

    int liveRowOf(qint64 anchor) const
    {
        const int r = liveRowLowerBound(anchor);
        return r < rows.size() && rows.at(r).anchor == anchor ? r : -1;
    }

    int rowOfKey(const KeyInfo& ki) const
    {
        if (ki.preRow >= 0)
            return ki.preRow;
        return ki.kept.isEmpty() ? -1 : liveRowOf(ki.kept.first());
    }

    // --- row changes ----------------------------------------------------------

    void rowChanged(int row)
    {
        const QModelIndex i = q.index(row);
        emit q.dataChanged(i, i);
    }

    void setShown(int row, qint64 shown)
    {
        if (rows.at(row).shown == shown)
            return;
        rows[row].shown = shown;
        rowChanged(row);
    }

    // Gives the live row `from` a new anchor and moves it to its place among
    // the live rows; returns where it is now.
    int moveLiveRow(int from, qint64 anchor)
    {
        // Counted with the row still at `from` under its old anchor.
        const int dest = liveRowLowerBound(anchor);
        const int to = dest > from ? dest - 1 : dest;
        if (to == from) {
            rows[from].anchor = anchor;
            return from;
        }
        q.beginMoveRows({}, from, from, {}, dest);
        Row row = rows.takeAt(from);
        row.anchor = anchor;
        rows.insert(to, std::move(row));
        q.endMoveRows();
        return to;
    }

    void keep(qsizetype index)
    {
        Entry& e = entries[index];
        e.flags |= Kept;
        const qint64 pos = e.pos;
        KeyInfo& ki = keys[e.key];
        const bool first = ki.kept.isEmpty();
        const qint64 oldAnchor = first ? kNoPosition : ki.kept.first();
        insertSorted(ki.kept, pos);
        const qint64 shown = ki.kept.last();
        if (ki.preRow >= 0) {
            setShown(ki.preRow, shown);
            return;
        }
        if (first) {
            const int r = liveRowLowerBound(pos);
            // Inside a run of appended lines a row after every other one
            // waits for the run's end: the run is one insertion.
            if (appending && r == rows.size()) {
                appendedRows.append(Row { e.key, pos, pos });
                return;
            }
            tellAppendedRows();
            q.beginInsertRows({}, r, r);
            rows.insert(r, Row { e.key, pos, pos });
            q.endInsertRows();
            return;
        }
        tellAppendedRows();
        int r = liveRowOf(oldAnchor);
        Q_ASSERT(r >= 0);
        if (r < 0)
            return;
        if (pos < oldAnchor)
            r = moveLiveRow(r, pos);
        setShown(r, shown);
    }

    // The rows a run of appended lines brought, inserted at once after the
    // last row.
    void tellAppendedRows()
    {
        if (appendedRows.isEmpty())
            return;
        const int at = int(rows.size());
        q.beginInsertRows({}, at, at + int(appendedRows.size()) - 1);
        rows.append(std::move(appendedRows));
        appendedRows.clear();
        q.endInsertRows();
    }

    void unkeep(qsizetype index)
    {
        tellAppendedRows();
        Entry& e = entries[index];
        e.flags &= ~Kept;
        const qint64 pos = e.pos;
        const auto it = keys.find(e.key);
        if (it == keys.end())
            return;
        const qint64 oldAnchor = it->kept.isEmpty() ? kNoPosition : it->kept.first();
        removeFrom(it->kept, pos);
        if (it->preRow >= 0) {
            setShown(it->preRow, it->kept.isEmpty() ? kNoPosition : it->kept.last());
            return;
        }
        int r = liveRowOf(oldAnchor);
        if (it->kept.isEmpty()) {
            keys.erase(it);
            if (r >= 0) {
                q.beginRemoveRows({}, r, r);
                rows.removeAt(r);
                q.endRemoveRows();
            }
            return;
        }
        const qint64 shown = it->kept.last();
        Q_ASSERT(r >= 0);
        if (r < 0)
            return;
        if (pos == oldAnchor)
            r = moveLiveRow(r, it->kept.first());
        setShown(r, shown);
    }

    // Brings one line's row in line with the filters, and has its age
    // looked at when it comes to hide it (also when only its exemption
    // went).
    void reevaluate(qsizetype index, qint64 nowMs)
    {
        if (index < 0)
            return;
        const Entry& e = entries.at(index);
        const bool want = wantsKept(e, nowMs);
        if (want && !(e.flags & Kept))
            keep(index);
        else if (!want && (e.flags & Kept))
            unkeep(index);
        armExpiry(entries.at(index), nowMs);
    }

    // Looks for the latest registration notice again; the lines that gain
    // or lose the exemption follow.
    void findLatestRegistration(qint64 nowMs)
    {
        std::optional<qint64> found;
        for (qsizetype i = entries.size() - 1; i >= 0; --i) {
            if (isRegistrationNotice(entries.at(i))) {
                found = entries.at(i).pos;
                break;
            }
        }
        if (found == latestRegistration)
            return;
        const std::optional<qint64> old = latestRegistration;
        latestRegistration = found;
        if (old)
            reevaluate(entryIndex(*old), nowMs);
        if (found)
            reevaluate(entryIndex(*found), nowMs);
    }

    // --- the nick service's clock ---------------------------------------------

    void startExpiryTimer(qint64 dueAt, qint64 nowMs)
    {
        if (!expiryTimer)
            return;
        expiryDueAt = dueAt;
        expiryTimer->start(std::clamp<qint64>(dueAt - nowMs, 0, kNickServiceRecheckMs));
    }

    void armExpiry(const Entry& e, qint64 nowMs)
    {
        if (!expires(e) || !expiryTimer)
            return;
        const qint64 due = e.time + kNickServiceHideAfterMs;
        if (!expiryTimer->isActive() || due < expiryDueAt)
            startExpiryTimer(due, nowMs);
    }

    void scheduleExpiry(qint64 nowMs)
    {
        if (!expiryTimer)
            return;
        std::optional<qint64> due;
        for (const Entry& e : std::as_const(entries))
            if (expires(e))
                due = std::min(due.value_or(e.time + kNickServiceHideAfterMs), e.time + kNickServiceHideAfterMs);
        if (due)
            startExpiryTimer(*due, nowMs);
        else
            expiryTimer->stop();
    }

    void onExpiryTimer()
    {
        const qint64 nowMs = now();
        for (qsizetype i = 0; i < entries.size(); ++i)
            if (entries.at(i).flags & NickService)
                reevaluate(i, nowMs);
        scheduleExpiry(nowMs);
    }

    // --- whole rebuilds (inside a model reset) --------------------------------

    void rebuild()
    {
        preloaded.clear();
        rows.clear();
        entries.clear();
        keys.clear();
        latestRegistration.reset();
        for (const IRCMessage& m : std::as_const(preloadedInput)) {
            if (isBlocked(m) || isNickServiceLine(m))
                continue;
            const QString k = dedupKey(m);
            if (keys.contains(k))
                continue;
            keys[k].preRow = int(preloaded.size());
            preloaded.append(m);
            rows.append(Row { k, kNoPosition, kNoPosition });
        }
        const qint64 nowMs = now();
        if (store && !key.isEmpty()) {
            const QList<IRCMessage>& list = store->state();
            for (qsizetype i = 0; i < list.size(); ++i)
                if (inConversation(list.at(i)))
                    entries.append(entryFor(list.at(i), base + i));
            for (qsizetype i = entries.size() - 1; i >= 0; --i) {
                if (isRegistrationNotice(entries.at(i))) {
                    latestRegistration = entries.at(i).pos;
                    break;
                }
            }
            for (Entry& e : entries) {
                if (!wantsKept(e, nowMs))
                    continue;
                e.flags |= Kept;
                KeyInfo& ki = keys[e.key];
                ki.kept.append(e.pos);
                if (ki.preRow >= 0)
                    rows[ki.preRow].shown = e.pos;
                else if (ki.kept.size() == 1)
                    rows.append(Row { e.key, e.pos, e.pos });
                else
                    rows[liveRowOf(ki.kept.first())].shown = e.pos;
            }
        }
        scheduleExpiry(nowMs);
    }

    void resetAll()
    {
        q.beginResetModel();
        rebuild();
        q.endResetModel();
    }

    // The preloaded rows' keys as the filters give them now.
    QStringList preloadedKeysNow() const
    {
        QStringList out;
        QSet<QString> seen;
        for (const IRCMessage& m : std::as_const(preloadedInput)) {
            if (isBlocked(m) || isNickServiceLine(m))
                continue;
            const QString k = dedupKey(m);
            if (seen.contains(k))
                continue;
            seen.insert(k);
            out.append(k);
        }
        return out;
    }

    void refresh()
    {
        QStringList current;
        current.reserve(preCount());
        for (int i = 0; i < preCount(); ++i)
            current.append(rows.at(i).key);
        // The preloaded rows change only when the block list touches them:
        // rare enough to rebuild.
        if (preloadedKeysNow() != current) {
            resetAll();
            return;
        }
        const qint64 nowMs = now();
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (const IRCMessage* m = storeMessage(entries.at(i).pos)) {
                Entry& e = entries[i];
                e.flags = isBlocked(*m) ? (e.flags | Blocked) : (e.flags & ~Blocked);
            }
            reevaluate(i, nowMs);
        }
        scheduleExpiry(nowMs);
    }

    // --- following the store --------------------------------------------------

    void onAboutToInsert(int first, int last)
    {
        const qsizetype size = store ? store->state().size() : 0;
        changeFirst = first;
        changeLast = last;
        if (first == size)
            insertion = Change::Append;
        else if (first == 0)
            insertion = Change::Prepend;
        else
            insertion = Change::Middle;
    }

    void onInserted()
    {
        const Change change = std::exchange(insertion, Change::None);
        if (!store)
            return;
        switch (change) {
        case Change::Append:
            appending = true;
            for (qsizetype row = changeFirst; row <= changeLast; ++row)
                appended(row);
            appending = false;
            tellAppendedRows();
            break;
        case Change::Prepend: prepended(changeLast - changeFirst + 1); break;
        case Change::Middle: resetAll(); break; // the store never does this today
        case Change::None: break;
        }
    }

    void appended(qsizetype row)
    {
        const IRCMessage& m = store->state().at(row);
        if (!inConversation(m))
            return;
        const qint64 nowMs = now();
        entries.append(entryFor(m, base + row));
        const qsizetype index = entries.size() - 1;
        if (isRegistrationNotice(entries.at(index))) {
            const std::optional<qint64> old = std::exchange(latestRegistration, entries.at(index).pos);
            if (old)
                reevaluate(entryIndex(*old), nowMs);
        }
        reevaluate(index, nowMs);
    }

    void prepended(qsizetype count)
    {
        base -= count;
        const QList<IRCMessage>& list = store->state();
        QList<Entry> fresh;
        for (qsizetype row = 0; row < count; ++row)
            if (inConversation(list.at(row)))
                fresh.append(entryFor(list.at(row), base + row));
        if (fresh.isEmpty())
            return;
        const qsizetype n = fresh.size();
        entries = fresh + entries;
        const qint64 nowMs = now();
        if (!latestRegistration) {
            for (qsizetype i = n - 1; i >= 0; --i) {
                if (isRegistrationNotice(entries.at(i))) {
                    latestRegistration = entries.at(i).pos;
                    break;
                }
            }
        }
        // The page's lines all lie before every line already here: new keys
        // get rows before every live row (one insertion), keys already shown
        // by a live row move there, preloaded rows may get a live copy.
        QList<Row> newRows;
        QHash<QString, qsizetype> newRowOf;
        QSet<int> movedRows;
        QList<int> preRows;
        for (qsizetype i = 0; i < n; ++i) {
            Entry& e = entries[i];
            if (!wantsKept(e, nowMs))
                continue;
            e.flags |= Kept;
            KeyInfo& ki = keys[e.key];
            if (ki.preRow >= 0) {
                preRows.append(ki.preRow);
            } else if (const auto it = newRowOf.constFind(e.key); it != newRowOf.cend()) {
                if (!movedRows.contains(int(*it)))
                    newRows[*it].shown = e.pos;
            } else if (ki.kept.isEmpty()) {
                newRowOf.insert(e.key, newRows.size());
                newRows.append(Row { e.key, e.pos, e.pos });
            } else {
                const int r = liveRowOf(ki.kept.first());
                q.beginRemoveRows({}, r, r);
                rows.removeAt(r);
                q.endRemoveRows();
                movedRows.insert(int(newRows.size()));
                newRowOf.insert(e.key, newRows.size());
                newRows.append(Row { e.key, e.pos, ki.kept.last() });
            }
            insertSorted(ki.kept, e.pos);
        }
        for (int r : std::as_const(preRows))
            setShown(r, keys.value(rows.at(r).key).kept.last());
        if (!newRows.isEmpty()) {
            const int at = preCount();
            q.beginInsertRows({}, at, at + int(newRows.size()) - 1);
            rows.insert(at, newRows.size(), Row {});
            std::move(newRows.begin(), newRows.end(), rows.begin() + at);
            q.endInsertRows();
        }
        for (qsizetype i = 0; i < n; ++i)
            armExpiry(entries.at(i), nowMs);
    }

    void onAboutToRemove(int first, int last)
    {
        changeFirst = first;
        changeLast = last;
    }

    void onRemoved()
    {
        if (!store)
            return;
        if (changeFirst == 0)
            removedFront(changeLast + 1);
        else
            removedMiddle(changeFirst, changeLast);
    }

    // The store dropped its oldest `count` lines.
    void removedFront(qsizetype count)
    {
        const qint64 end = base + count; // the first position that stays
        const qsizetype gone = entryLowerBound(end);
        // One look-up per dropped line. Preloaded rows whose live copy went
        // show the latest one left, or their own message (told once the
        // removal is done); a live row whose key has later kept lines comes
        // back at the first of them.
        int changedFrom = -1;
        int changedTo = -1;
        QStringList comeBack;
        for (qsizetype i = 0; i < gone; ++i) {
            const Entry& e = entries.at(i);
            if (!(e.flags & Kept))
                continue;
            const auto it = keys.find(e.key);
            if (it == keys.end())
                continue;
            removeFrom(it->kept, e.pos);
            if (it->preRow >= 0) {
                const qint64 shown = it->kept.isEmpty() ? kNoPosition : it->kept.last();
                if (rows.at(it->preRow).shown != shown) {
                    rows[it->preRow].shown = shown;
                    changedFrom = changedFrom < 0 ? it->preRow : std::min(changedFrom, it->preRow);
                    changedTo = std::max(changedTo, it->preRow);
                }
            } else if (it->kept.isEmpty()) {
                keys.erase(it);
            } else if (it->kept.first() >= end && !comeBack.contains(e.key)) {
                comeBack.append(e.key);
            }
        }
        // The store holds the lines that stay at their new rows already.
        base = end;
        entries.remove(0, gone);
        // The latest registration notice is the last one: when it went, all
        // went.
        if (latestRegistration && *latestRegistration < end)
            latestRegistration.reset();
        // The live rows anchored in the dropped lines are the first ones:
        // one removal.
        const int firstLive = preCount();
        const int leaving = liveRowLowerBound(end) - firstLive;
        if (leaving > 0) {
            q.beginRemoveRows({}, firstLive, firstLive + leaving - 1);
            rows.remove(firstLive, leaving);
            q.endRemoveRows();
        }
        if (changedFrom >= 0)
            emit q.dataChanged(q.index(changedFrom), q.index(changedTo));
        for (const QString& k : std::as_const(comeBack)) {
            const KeyInfo& ki = keys[k];
            const int r = liveRowLowerBound(ki.kept.first());
            q.beginInsertRows({}, r, r);
            rows.insert(r, Row { k, ki.kept.first(), ki.kept.last() });
            q.endInsertRows();
        }
    }

    // A line left the middle of the store (a pending line that was not sent).
    void removedMiddle(qsizetype first, qsizetype last)
    {
        const qint64 from = base + first;
        const qint64 to = base + last;
        const qint64 count = to - from + 1;
        const qint64 nowMs = now();
        holeAfter = to;
        holeSize = count;
        bool registrationGone = false;
        const qsizetype i = entryLowerBound(from);
        const qsizetype j = entryLowerBound(to + 1);
        for (qsizetype k = i; k < j; ++k) {
            registrationGone |= latestRegistration == entries.at(k).pos;
            if (entries.at(k).flags & Kept)
                unkeep(k);
        }
        entries.remove(i, j - i);
        if (registrationGone)
            latestRegistration.reset();
        // Renumber what lay after the hole.
        for (Entry& e : entries)
            if (e.pos > to)
                e.pos -= count;
        for (KeyInfo& ki : keys)
            for (qint64& p : ki.kept)
                if (p > to)
                    p -= count;
        for (Row& r : rows) {
            if (r.anchor > to)
                r.anchor -= count;
            if (r.shown > to)
                r.shown -= count;
        }
        if (latestRegistration && *latestRegistration > to)
            *latestRegistration -= count;
        holeAfter = std::numeric_limits<qint64>::max();
        holeSize = 0;
        if (registrationGone) {
            findLatestRegistration(nowMs);
            scheduleExpiry(nowMs);
        }
    }

    // A line was replaced in place (its echo, an edit, a reaction).
    void replaced(int row)
    {
        if (!store || row < 0 || row >= store->state().size())
            return;
        const qint64 pos = base + row;
        const IRCMessage& m = store->state().at(row);
        const qsizetype index = entryIndex(pos);
        const bool belongs = inConversation(m);
        if (index < 0 && !belongs)
            return;
        const Entry next = belongs ? entryFor(m, pos) : Entry {};
        if (index >= 0 && belongs && replacedInPlace(index, next))
            return;

        const qint64 nowMs = now();
        bool registrationTouched = latestRegistration == pos || (belongs && isRegistrationNotice(next));
        if (index >= 0) {
            registrationTouched |= isRegistrationNotice(entries.at(index));
            if (entries.at(index).flags & Kept)
                unkeep(index);
            if (belongs)
                entries[index] = next;
            else
                entries.removeAt(index);
        } else {
            entries.insert(entryLowerBound(pos), next);
        }
        if (registrationTouched)
            findLatestRegistration(nowMs);
        if (belongs)
            reevaluate(entryIndex(pos), nowMs);
        if (registrationTouched || (next.flags & NickService))
            scheduleExpiry(nowMs);
    }

    // The common replacements need no row to come or go: a kept line stays
    // kept under the same key (an edit), or takes a key nothing else has
    // (its echo brings the server's id). One dataChanged at most.
    bool replacedInPlace(qsizetype index, const Entry& next)
    {
        Entry& old = entries[index];
        if (!(old.flags & Kept) || ((old.flags | next.flags) & (NickService | Blocked)))
            return false;
        if (old.key == next.key) {
            old = next;
            old.flags |= Kept;
            const int r = rowOfKey(keys.value(old.key));
            if (r >= 0 && rows.at(r).shown == old.pos)
                rowChanged(r);
            return true;
        }
        const auto it = keys.find(old.key);
        if (it == keys.end() || it->preRow >= 0 || it->kept.size() != 1 || keys.contains(next.key))
            return false;
        const int r = liveRowOf(old.pos);
        if (r < 0)
            return false;
        KeyInfo info = *it;
        keys.erase(it);
        keys.insert(next.key, info);
        old = next;
        old.flags |= Kept;
        rows[r].key = next.key;
        rowChanged(r);
        return true;
    }

    void onAboutToReset() { q.beginResetModel(); }

    void onResetDone()
    {
        base = 0;
        rebuild();
        q.endResetModel();
    }
};

VisibleMessagesModel::VisibleMessagesModel(QObject* parent)
    : QAbstractListModel(parent)
    , _impl(std::make_unique<Impl>(*this))
{
    const auto countMayHaveChanged = [this] {
        const int count = rowCount();
        if (count != _impl->lastCount) {
            _impl->lastCount = count;
            emit countChanged();
        }
    };
    connect(this, &QAbstractItemModel::rowsInserted, this, countMayHaveChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, countMayHaveChanged);
    connect(this, &QAbstractItemModel::modelReset, this, countMayHaveChanged);
}

VisibleMessagesModel::~VisibleMessagesModel() = default;

void VisibleMessagesModel::setSources(MessagesNotifier* store, TimeSource* time, BlockedTest blocked,
                                      RegistrationTest registration)
{
    Impl& d = *_impl;
    for (const QMetaObject::Connection& c : std::as_const(d.storeConnections))
        disconnect(c);
    d.storeConnections.clear();
    d.store = store;
    d.time = time;
    d.blocked = std::move(blocked);
    d.registration = std::move(registration);
    d.expiryTimer.reset();
    if (time) {
        d.expiryTimer = time->createTimer();
        d.expiryTimer->setSingleShot(true);
        d.expiryTimer->setCallback([&d] { d.onExpiryTimer(); });
    }
    if (store) {
        Impl* p = &d;
        d.storeConnections = {
            connect(store, &MessagesNotifier::rowsAboutToBeInserted, this,
                    [p](int first, int last) { p->onAboutToInsert(first, last); }),
            connect(store, &MessagesNotifier::rowsInserted, this, [p] { p->onInserted(); }),
            connect(store, &MessagesNotifier::rowsAboutToBeRemoved, this,
                    [p](int first, int last) { p->onAboutToRemove(first, last); }),
            connect(store, &MessagesNotifier::rowsRemoved, this, [p] { p->onRemoved(); }),
            connect(store, &MessagesNotifier::rowChanged, this, [p](int row) { p->replaced(row); }),
            connect(store, &MessagesNotifier::aboutToReset, this, [p] { p->onAboutToReset(); }),
            connect(store, &MessagesNotifier::resetDone, this, [p] { p->onResetDone(); }),
            // The store going away leaves the preloaded rows only.
            connect(store, &QObject::destroyed, this,
                    [p] {
                        p->store = nullptr;
                        p->resetAll();
                    }),
        };
    }
    d.base = 0;
    d.resetAll();
}

void VisibleMessagesModel::setConversation(const QString& conversation, const QList<IRCMessage>& preloaded)
{
    _conversation = conversation;
    _impl->key = conversation.trimmed().toLower();
    _impl->preloadedInput = preloaded;
    _impl->resetAll();
}

void VisibleMessagesModel::refresh() { _impl->refresh(); }

const IRCMessage& VisibleMessagesModel::messageAt(int row) const
{
    static const IRCMessage none;
    const IRCMessage* m = _impl->shownAt(row);
    return m ? *m : none;
}

int VisibleMessagesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(_impl->rows.size());
}

QVariant VisibleMessagesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.parent().isValid())
        return {};
    const IRCMessage* m = _impl->shownAt(index.row());
    if (!m)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case DisplayTextRole: return displayText(*m);
    case StyledTextRole: return styledLine(*m);
    case AccessibleNameRole: return accessible_names::messageName(*m);
    case NickRole: return m->nick();
    case ChannelRole: return m->channel();
    case MessageRole: return m->message();
    case TimeRole: return m->time();
    case MessageIdRole: return optionalText(m->messageId());
    case IsSystemRole: return m->isSystem();
    case IsPendingRole: return m->isPending();
    case IsActionRole: return m->isAction();
    default: return {};
    }
}

QHash<int, QByteArray> VisibleMessagesModel::roleNames() const
{
    return {
        { NickRole, "nick" },
        { ChannelRole, "channel" },
        { MessageRole, "message" },
        { TimeRole, "time" },
        { MessageIdRole, "messageId" },
        { IsSystemRole, "isSystem" },
        { IsPendingRole, "isPending" },
        { IsActionRole, "isAction" },
        { DisplayTextRole, "displayText" },
        { StyledTextRole, "styledText" },
        { AccessibleNameRole, "accessibleName" },
    };
}

bool VisibleMessagesModel::isNickServMessage(const IRCMessage& message, QStringView chanTypes)
{
    if (irc::isChannelName(message.channel(), chanTypes))
        return false;
    return isNickServiceName(message.channel()) || isNickServiceName(message.nick());
}

QString VisibleMessagesModel::dedupKey(const IRCMessage& message)
{
    if (const auto id = message.messageId())
        return *id;
    return message.channel() + QLatin1Char('_') + message.nick() + QLatin1Char('_') + message.message()
        + QLatin1Char('_') + QString::number(message.time());
}

QString VisibleMessagesModel::displayText(const IRCMessage& message) { return linePrefix(message) + message.message(); }
