// Display records of the message list (groups of one sender, collapsed runs
// of join and offline notices), kept incrementally as lines arrive; row
// keys; which row is the jumped-to one; and the highlights a row wears.

#include "providers/conversation_list_providers.h"
#include "screens/chat/timeline/message_display.h"
#include "test_main.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <ctime>

using message_display::DisplayRecords;
using message_display::MessageDisplayMeta;
using message_display::RowHighlight;
using message_display::RowHighlightLook;
using message_display::SystemCategory;

namespace {

// A line of a test list, described by what grouping looks at.
struct Line {
    // The defaults make two unmodified lines agree in sender, conversation and text, so a test row
    // only has to name what differs.
    QString nick = QStringLiteral("ana");
    QString channel = QStringLiteral("#sala");
    QString text = QStringLiteral("hola");
    // Left invalid here; the helpers below fill it in from local wall-clock text.
    QDateTime when;
    bool system = false;
    bool pending = false;
};

// Text without an offset is read as local time, so the instant depends on the TZ in force at the
// call. The data functions run after initTestCase and therefore get its zone.
QDateTime local(const QString& isoLocal) { return QDateTime::fromString(isoLocal, Qt::ISODate); }

Line said(const QString& nick, const QString& when, const QString& channel = QStringLiteral("#sala"))
{
    return Line { .nick = nick, .channel = channel, .when = local(when) };
}

// With the default nick, every notice of a run has the same sender, so the run counts one person.
// Rows that test the counting of people pass their own nicks.
Line notice(const QString& text, const QString& when, const QString& nick = QStringLiteral("System"))
{
    return Line { .nick = nick, .text = text, .when = local(when), .system = true };
}

Line pending(const QString& nick, const QString& when)
{
    // Differs from a sent line by the flag alone, so a row that mixes the two shows the effect of
    // being pending and nothing else.
    Line line = said(nick, when);
    line.pending = true;
    return line;
}

IRCMessage toMessage(const Line& line)
{
    // From here on a time is an absolute count of milliseconds; any local date has to be worked
    // out again from it by the code under test.
    return IRCMessage(line.nick, line.channel, line.text, line.when.toMSecsSinceEpoch(),
                      { .isSystem = line.system, .isPending = line.pending });
}

QList<IRCMessage> toMessages(const QList<Line>& lines)
{
    QList<IRCMessage> out;
    for (const Line& line : lines)
        out.append(toMessage(line));
    return out;
}

// The record of a row that stands alone: it opens its group, is visible and counts only itself. A
// lone join or offline notice gets this same record.
constexpr MessageDisplayMeta shown { .isContinuation = false, .isHidden = false, .count = 1 };
constexpr MessageDisplayMeta continues { .isContinuation = true, .isHidden = false, .count = 1 };
// Leaves others at its default, which suits runs whose notices all come from "System": there is
// nobody besides the sender of the visible row.
constexpr MessageDisplayMeta runShown(int count) { return { .isContinuation = false, .isHidden = false, .count = count }; }
constexpr MessageDisplayMeta runHidden(int count) { return { .isContinuation = false, .isHidden = true, .count = count }; }
// The others value is the number of distinct senders in the run apart from the sender of the
// newest notice and apart from the user. For ana, beto, ANA it is 1: ANA is the newest, ana is the
// same person, and beto remains.
constexpr MessageDisplayMeta runShown(int count, int others)
{
    return { .isContinuation = false, .isHidden = false, .count = count, .others = others };
}
// Hidden rows of a run carry the same count and others as its visible row, so one more notice
// changes the records of the whole run.
constexpr MessageDisplayMeta runHidden(int count, int others)
{
    return { .isContinuation = false, .isHidden = true, .count = count, .others = others };
}

// Leaving out the bar arguments describes a row with a background tint only, which is what the
// deep link case expects.
RowHighlightLook look(std::optional<QRgb> background, std::optional<QRgb> bar = {}, qreal barWidth = 0)
{
    RowHighlightLook out;
    out.background = background;
    out.bar = bar;
    out.barWidth = barWidth;
    return out;
}

const QString kJoin = QStringLiteral("Ana se unió al canal");
const QString kOffline = QStringLiteral("Beto ya no está conectado");

} // namespace

// Test table columns are stored and fetched by meta type, so these types are declared to Qt here,
// ahead of the addColumn and QFETCH calls that use them.
Q_DECLARE_METATYPE(QList<Line>)
Q_DECLARE_METATYPE(MessageDisplayMeta)

namespace QTest {
// QCOMPARE uses this to print records when a comparison fails. It has to be seen before the first
// comparison of records, or the failure text would lack the field values.
template <>
char* toString(const MessageDisplayMeta& m)
{
    // The text is built in temporaries that die at the end of the statement, so a heap copy is
    // returned. QTest releases it with delete[], which matches what qstrdup allocates.
    return qstrdup(QStringLiteral("{continuation %1, hidden %2, count %3, others %4}")
                       .arg(m.isContinuation)
                       .arg(m.isHidden)
                       .arg(m.count)
                       .arg(m.others)
                       .toUtf8()
                       .constData());
}
} // namespace QTest

// QTest runs the slots in order of declaration and feeds each one from the slot of the same name
// ending in _data. The time zone is process-wide state shared by all of them, so a slot that
// changes it must put it back.
class TstMessageDisplay : public QObject {
    Q_OBJECT

private slots:
    // Local dates matter here: run in a zone with summer time (the rule
    // written out, so no zone database is needed) rather than in UTC.
    void initTestCase()
    {
        // POSIX offsets have the opposite sign to the usual notation, so CET-1 is one hour ahead
        // of UTC. Summer time runs from the last Sunday of March to the last Sunday of October.
        qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
        // Makes the C library read the new TZ value; setting the variable alone may leave the
        // earlier zone in use.
        tzset();
    }

    // Only the text decides the category. The rows fix that letter case is ignored and that the
    // accented and unaccented spellings count alike.
    void systemCategory_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<SystemCategory>("category");
        QTest::newRow("join") << kJoin << SystemCategory::Join;
        QTest::newRow("join without accent") << "ana se unio" << SystemCategory::Join;
        QTest::newRow("join in capitals") << "ANA SE UNIÓ AL CANAL" << SystemCategory::Join;
        QTest::newRow("offline") << kOffline << SystemCategory::Offline;
        QTest::newRow("offline without accent") << "beto ya no esta conectado" << SystemCategory::Offline;
        QTest::newRow("offline in capitals") << "BETO YA NO ESTÁ CONECTADO" << SystemCategory::Offline;
        // The text holds both phrases, so this row pins the order of the checks: join is decided
        // before offline.
        QTest::newRow("both: join wins") << "se unió y ya no está conectado" << SystemCategory::Join;
        QTest::newRow("other notice") << "Tema cambiado" << SystemCategory::Other;
        QTest::newRow("empty") << "" << SystemCategory::Other;
    }
    void systemCategory()
    {
        QFETCH(QString, text);
        QFETCH(SystemCategory, category);
        QCOMPARE(message_display::systemCategory(text), category);
    }

    // Each row gives the lines, then the collapse flag, then the group flag, then one expected
    // record per line in the same order. The two flags are both bool, so swapping them would
    // compile without complaint.
    void computeDisplayMeta_data()
    {
        QTest::addColumn<QList<Line>>("lines");
        QTest::addColumn<bool>("collapse");
        QTest::addColumn<bool>("group");
        QTest::addColumn<QList<MessageDisplayMeta>>("records");

        const QString d = QStringLiteral("2024-02-15T");
        QTest::newRow("empty list") << QList<Line> {} << true << true << QList<MessageDisplayMeta> {};
        QTest::newRow("one message") << QList<Line> { said("ana", d + "12:00:00") } << true << true
                                     << QList<MessageDisplayMeta> { shown };

        // --- collapsed runs ---
        QTest::newRow("three joins") << QList<Line> { notice(kJoin, d + "12:00:00"), notice(kJoin, d + "12:01:00"),
                                                      notice(kJoin, d + "12:02:00") }
                                     << true << true
                                     << QList<MessageDisplayMeta> { runHidden(3), runHidden(3), runShown(3) };
        // A run needs neighbours of one category. Here the join splits the two offline notices,
        // leaving three runs of one, and a run of one is neither hidden nor counted higher than 1.
        QTest::newRow("join between offline notices")
            << QList<Line> { notice(kOffline, d + "12:00:00"), notice(kJoin, d + "12:01:00"),
                             notice(kOffline, d + "12:02:00") }
            << true << true << QList<MessageDisplayMeta> { shown, shown, shown };
        // The same lines as the three joins above. With collapsing off, each notice keeps a plain
        // record with count 1.
        QTest::newRow("collapsing off") << QList<Line> { notice(kJoin, d + "12:00:00"), notice(kJoin, d + "12:01:00"),
                                                         notice(kJoin, d + "12:02:00") }
                                        << false << true << QList<MessageDisplayMeta> { shown, shown, shown };
        // The two offline notices differ in spelling but share a category, so they form one run.
        // The newest of them stays visible with the count; the join after ana's line starts afresh
        // and stays plain.
        QTest::newRow("two offline, then a line, then a join")
            << QList<Line> { notice(kOffline, d + "12:00:00"), notice("beto ya no esta conectado", d + "12:00:10"),
                             said("ana", d + "12:01:00"), notice(kJoin, d + "12:02:00") }
            << true << true << QList<MessageDisplayMeta> { runHidden(2), runShown(2), shown, shown };
        // A notice of the Other category does not collapse and also closes the run before it, so
        // the last join does not raise the count of the first two to 3.
        QTest::newRow("another notice ends a run")
            << QList<Line> { notice(kJoin, d + "12:00:00"), notice(kJoin, d + "12:00:01"),
                             notice("Tema cambiado", d + "12:00:02"), notice(kJoin, d + "12:00:03") }
            << true << true << QList<MessageDisplayMeta> { runHidden(2), runShown(2), shown, shown };
        // The two flags are independent: ana's second line, a minute after the first, is no
        // continuation, while the joins still fold into a run of 2.
        QTest::newRow("grouping off still collapses")
            << QList<Line> { said("ana", d + "12:00:00"), said("ana", d + "12:01:00"), notice(kJoin, d + "12:02:00"),
                             notice(kJoin, d + "12:03:00") }
            << true << false << QList<MessageDisplayMeta> { shown, shown, runHidden(2), runShown(2) };

        // --- who a run counts: each person once, never the user ---
        QTest::newRow("the same person joining twice is nobody else")
            << QList<Line> { notice(kJoin, d + "12:00:00", "ana"), notice(kJoin, d + "12:05:00", "Ana") } << true
            << true << QList<MessageDisplayMeta> { runHidden(2, 0), runShown(2, 0) };
        // Names are compared without regard to case. The newest notice is from ANA, so ana adds
        // nobody and beto makes others 1, while count stays 3 because it counts notices and not
        // people.
        QTest::newRow("two people, one of them twice")
            << QList<Line> { notice(kJoin, d + "12:00:00", "ana"), notice(kJoin, d + "12:01:00", "beto"),
                             notice(kJoin, d + "12:02:00", "ANA") }
            << true << true << QList<MessageDisplayMeta> { runHidden(3, 1), runHidden(3, 1), runShown(3, 1) };
        // The user is "yo", matched here as "Yo". The newest notice is from ana and the only other
        // sender is the user, so others is 0 although two people joined.
        QTest::newRow("the user's own join is nobody else")
            << QList<Line> { notice(kJoin, d + "12:00:00", "Yo"), notice(kJoin, d + "12:01:00", "ana") } << true << true
            << QList<MessageDisplayMeta> { runHidden(2, 0), runShown(2, 0) };
        // When the newest notice is the user's own, the visible row stands for the user, and ana
        // and beto both count as others: 2, not 1.
        QTest::newRow("the user's join newest, after others")
            << QList<Line> { notice(kJoin, d + "12:00:00", "ana"), notice(kJoin, d + "12:01:00", "beto"),
                             notice(kJoin, d + "12:02:00", "yo") }
            << true << true << QList<MessageDisplayMeta> { runHidden(3, 2), runHidden(3, 2), runShown(3, 2) };
        QTest::newRow("three people")
            << QList<Line> { notice(kOffline, d + "12:00:00", "ana"), notice(kOffline, d + "12:00:01", "beto"),
                             notice(kOffline, d + "12:00:02", "cris") }
            << true << true << QList<MessageDisplayMeta> { runHidden(3, 2), runHidden(3, 2), runShown(3, 2) };

        // --- groups of one sender ---
        QTest::newRow("letter case of sender and conversation")
            << QList<Line> { said("ana", d + "12:00:00", "#sala"), said("ANA", d + "12:04:00", "#SALA") } << true << true
            << QList<MessageDisplayMeta> { shown, continues };
        QTest::newRow("eleven minutes apart") << QList<Line> { said("ana", d + "12:00:00"), said("ANA", d + "12:11:00") }
                                              << true << true << QList<MessageDisplayMeta> { shown, shown };
        // 599 seconds, the largest whole-second gap below the limit, still continues the group.
        QTest::newRow("9 min 59 s apart") << QList<Line> { said("ana", d + "12:00:00"), said("ana", d + "12:09:59") }
                                          << true << true << QList<MessageDisplayMeta> { shown, continues };
        // The limit itself is excluded: a gap of exactly 600 seconds starts a new group.
        QTest::newRow("10 min apart") << QList<Line> { said("ana", d + "12:00:00"), said("ana", d + "12:10:00") }
                                      << true << true << QList<MessageDisplayMeta> { shown, shown };
        QTest::newRow("different senders") << QList<Line> { said("ana", d + "12:00:00"), said("beto", d + "12:00:10") }
                                           << true << true << QList<MessageDisplayMeta> { shown, shown };
        // Ten seconds apart and the same sender, so the conversation alone keeps these lines from
        // grouping.
        QTest::newRow("different conversations")
            << QList<Line> { said("ana", d + "12:00:00", "#sala"), said("ana", d + "12:00:10", "#otra") } << true
            << true << QList<MessageDisplayMeta> { shown, shown };
        // Works in both directions: the pending line does not continue the one above it, and the
        // sent line after it does not continue the pending one.
        QTest::newRow("pending continues nothing")
            << QList<Line> { said("ana", d + "12:00:00"), pending("ana", d + "12:00:10"), said("ana", d + "12:00:20") }
            << true << true << QList<MessageDisplayMeta> { shown, shown, shown };
        // Grouping looks at the line directly above. It does not skip back over the notice to
        // ana's earlier line, only ten seconds before.
        QTest::newRow("after a system notice")
            << QList<Line> { said("ana", d + "12:00:00"), notice("Tema cambiado", d + "12:00:05"),
                             said("ana", d + "12:00:10") }
            << true << true << QList<MessageDisplayMeta> { shown, shown, shown };
        // A single join is enough to break the group, even with collapsing on.
        QTest::newRow("after a collapsed run")
            << QList<Line> { said("ana", d + "12:00:00"), notice(kJoin, d + "12:00:05"), said("ana", d + "12:00:10") }
            << true << true << QList<MessageDisplayMeta> { shown, shown, shown };
        QTest::newRow("grouping off") << QList<Line> { said("ana", d + "12:00:00"), said("ana", d + "12:00:10") } << true
                                      << false << QList<MessageDisplayMeta> { shown, shown };
        // The gap is measured from the line directly above and not from the start of the group:
        // 12:14 is 14 minutes after the first line but 9 after the second, so it still continues.
        QTest::newRow("group of three") << QList<Line> { said("ana", d + "12:00:00"), said("ana", d + "12:05:00"),
                                                         said("ana", d + "12:14:00") }
                                        << true << true << QList<MessageDisplayMeta> { shown, continues, continues };

        // --- dates, and lines older than the one above ---
        QTest::newRow("across midnight") << QList<Line> { said("ana", d + "23:58:00"), said("ana", "2024-02-16T00:03:00") }
                                         << true << true << QList<MessageDisplayMeta> { shown, shown };
        // The distance in time is taken without its sign, so a line that arrives late with an
        // earlier time can still continue the group.
        QTest::newRow("older by 5 min, same date")
            << QList<Line> { said("ana", d + "12:10:00"), said("ana", d + "12:05:00") } << true << true
            << QList<MessageDisplayMeta> { shown, continues };
        // Together with the next row this places the limit for backward steps at the same 600
        // seconds as for forward ones.
        QTest::newRow("older by 9 min 59 s") << QList<Line> { said("ana", d + "12:10:00"), said("ana", d + "12:00:01") }
                                             << true << true << QList<MessageDisplayMeta> { shown, continues };
        QTest::newRow("older by 10 min") << QList<Line> { said("ana", d + "12:10:00"), said("ana", d + "12:00:00") }
                                         << true << true << QList<MessageDisplayMeta> { shown, shown };
        // A check of "less than ten minutes later" without the absolute value would accept this
        // negative gap; it must not.
        QTest::newRow("older by an hour") << QList<Line> { said("ana", d + "13:00:00"), said("ana", d + "12:00:00") }
                                          << true << true << QList<MessageDisplayMeta> { shown, shown };
        // Same day of the month, a month earlier.
        QTest::newRow("older by a month") << QList<Line> { said("ana", d + "12:05:00"), said("ana", "2024-01-15T12:00:00") }
                                          << true << true << QList<MessageDisplayMeta> { shown, shown };
        // On this date the clock jumps from 02:00 to 03:00. The wall times are 65 minutes apart
        // but only 5 minutes pass, so the lines group. This row depends on the zone set in
        // initTestCase.
        QTest::newRow("clock set forward in between")
            << QList<Line> { said("ana", "2024-03-31T01:58:00"), said("ana", "2024-03-31T03:03:00") } << true << true
            << QList<MessageDisplayMeta> { shown, continues };
        // Only three minutes apart, but the change of date separates lines in backward order too.
        QTest::newRow("older, across midnight")
            << QList<Line> { said("ana", "2024-02-16T00:02:00"), said("ana", d + "23:59:00") } << true << true
            << QList<MessageDisplayMeta> { shown, shown };
    }
    void computeDisplayMeta()
    {
        QFETCH(QList<Line>, lines);
        QFETCH(bool, collapse);
        QFETCH(bool, group);
        QFETCH(QList<MessageDisplayMeta>, records);

        // The user is "yo".
        const QString own = QStringLiteral("yo");
        const QList<IRCMessage> messages = toMessages(lines);
        // The full computation is checked first against the written-out records; the incremental
        // forms below are then held to the same list.
        QCOMPARE(message_display::computeDisplayMeta(messages, collapse, group, own), records);

        // The incremental records agree, appended one by one or rebuilt.
        DisplayRecords incremental(collapse, group, own);
        // Appending one at a time makes earlier rows change after they were stored: the first of
        // two joins begins as a plain row and turns hidden with count 2 when the second arrives.
        for (const IRCMessage& message : messages)
            incremental.append(message);
        QCOMPARE(incremental.toList(), records);
        DisplayRecords rebuilt;
        // Starts from a default-constructed object, so reset has to bring in the flags and the
        // user's nick as well as the messages.
        rebuilt.reset(messages, collapse, group, own);
        QCOMPARE(rebuilt.toList(), records);
    }

    // Many random appends of every kind of line: after each, the kept
    // records equal a full computation, and the rows reported changed are
    // exactly the earlier rows whose records changed.
    void incrementalMatchesFullComputation_data()
    {
        // Covers all four combinations of the flags, since each takes a different path through
        // append; the fifth row repeats the busiest one with another random sequence.
        QTest::addColumn<bool>("collapse");
        QTest::addColumn<bool>("group");
        QTest::addColumn<quint32>("seed");
        QTest::newRow("collapse and group") << true << true << 1u;
        QTest::newRow("collapse only") << true << false << 2u;
        QTest::newRow("group only") << false << true << 3u;
        QTest::newRow("neither") << false << false << 4u;
        QTest::newRow("collapse and group, other seed") << true << true << 5u;
    }
    void incrementalMatchesFullComputation()
    {
        QFETCH(bool, collapse);
        QFETCH(bool, group);
        QFETCH(quint32, seed);

        // A fixed seed gives the same sequence on each run, so the step number in a failure
        // message can be reached again.
        QRandomGenerator random(seed);
        // Two spellings of one sender and one real second sender, so that both equal and different
        // neighbours come up often. The channels follow the same pattern.
        const QStringList nicks { "ana", "Ana", "beto" };
        const QStringList channels { "#sala", "#SALA", "#otra" };
        const QStringList notices { kJoin, "beto se unio", kOffline, "ana ya no esta conectado", "Tema cambiado" };
        constexpr qint64 minute = 60 * 1000;
        // Starting half an hour before midnight lets small steps cross a date boundary early in
        // the sequence.
        qint64 time = local("2024-02-15T23:30:00").toMSecsSinceEpoch();

        // "beto" is the user: his notices count nobody.
        const QString own = QStringLiteral("beto");
        // A plain copy of what the records should describe. Each append and each drop must be
        // applied to both, or the full computation would be made over a different list.
        QList<IRCMessage> messages;
        DisplayRecords records(collapse, group, own);
        for (int step = 0; step < 800; ++step) {
            // Mostly small steps forward, some backward, sometimes days or
            // a month either way.
            const int jump = random.bounded(100);
            // About 3 in 100 steps move 31 days and 5 in 100 move one or two days, as the upper
            // bound of bounded is excluded. The rest move between 12 minutes back and just under
            // 13 forward, which falls on both sides of the ten-minute limit.
            if (jump < 3)
                time += (random.bounded(2) ? 1 : -1) * 31 * 24 * 60 * minute;
            else if (jump < 8)
                time += (random.bounded(2) ? 1 : -1) * random.bounded(1, 3) * 24 * 60 * minute;
            else
                time += qint64(random.bounded(-12 * 60, 13 * 60)) * 1000;

            IRCMessage message;
            // Some 40 in 100 lines are notices, enough for neighbours of the same category to form
            // runs. Their senders include the user, two spellings of ana, and cris, who sends no
            // ordinary lines.
            if (random.bounded(100) < 40) {
                const QStringList senders { "System", "ana", "Ana", "beto", "cris" };
                message = IRCMessage(senders.at(random.bounded(senders.size())), channels.at(random.bounded(channels.size())),
                                     notices.at(random.bounded(notices.size())), time, { .isSystem = true });
            } else {
                message = IRCMessage(nicks.at(random.bounded(nicks.size())), channels.at(random.bounded(channels.size())),
                                     "hola", time, { .isPending = random.bounded(100) < 10 });
            }

            // Now and then the list drops its oldest lines, as a full
            // conversation does.
            if (random.bounded(100) < 15 && !messages.isEmpty()) {
                // Takes one to three lines, but no more than the list holds, so a drop may empty
                // it.
                const qsizetype dropped = std::min<qsizetype>(random.bounded(1, 4), messages.size());
                records.dropFront(dropped);
                messages.remove(0, dropped);
                // A drop can change rows that remain: a run of 3 that loses its oldest notice
                // becomes a run of 2, and a continuation that becomes the first row has nothing
                // left to continue.
                QCOMPARE(records.toList(), message_display::computeDisplayMeta(messages, collapse, group, own));
            }

            // Taken after any drop and before the append, so that index i means the same row in
            // before and in expected.
            const QList<MessageDisplayMeta> before = records.toList();
            // The reported range covers earlier rows only. A third join by the same person after a
            // run of two turns both older rows into hidden ones with count 3, so the range starts
            // at the run's first row and has count 2.
            const DisplayRecords::Changed changed = records.append(message);
            messages.append(message);

            const QList<MessageDisplayMeta> expected = message_display::computeDisplayMeta(messages, collapse, group, own);
            QCOMPARE(records.size(), messages.size());
            QCOMPARE(records.toList(), expected);
            // Stops at the old size: the appended row is new rather than changed, and its record
            // was already compared above.
            for (qsizetype i = 0; i < before.size(); ++i) {
                const bool inRange = i >= changed.first && i < changed.first + changed.count;
                // Fails in either direction, for a changed row left out of the range and for an
                // unchanged row inside it. A range that is merely wide enough does not pass.
                if ((before.at(i) != expected.at(i)) != inRange)
                    QFAIL(qPrintable(QStringLiteral("step %1: row %2 changed %3, reported %4")
                                         .arg(step)
                                         .arg(i)
                                         .arg(before.at(i) != expected.at(i))
                                         .arg(inRange)));
            }
        }
    }

    // A day whose midnight does not exist (summer time starting at 00:00)
    // begins at 01:00: lines on either side of that start are on different
    // dates, lines after it on the same one.
    void localDateWithoutMidnight_data()
    {
        // The times are kept as text because they must be parsed after the test has switched
        // zones; parsed here, they would be instants of the other zone.
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        // Only 90 seconds pass between these two, since 23:59 is followed a minute later by 01:00,
        // yet the dates differ.
        QTest::newRow("eve and first minute") << "2018-11-03T23:59:00"
                                              << "2018-11-04T01:00:30" << false;
        QTest::newRow("both after the start") << "2018-11-04T01:00:30"
                                              << "2018-11-04T01:05:00" << true;
        // The later time comes first, so the day is worked out from the second side of the
        // boundary as well.
        QTest::newRow("later first") << "2018-11-04T01:05:00"
                                     << "2018-11-03T23:58:00" << false;
    }
    void localDateWithoutMidnight()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        // Saved so the zone chosen in initTestCase can be put back for the slots that run
        // afterwards.
        const QByteArray zone = qgetenv("TZ");
        // Three hours behind UTC in winter and two in summer, with summer time starting at 00:00
        // on the first Sunday of November. In 2018 that is the 4th, the date used in the rows.
        qputenv("TZ", "<-03>3<-02>,M11.1.0/0,M2.3.0/0");
        tzset();
        const qint64 ta = local(a).toMSecsSinceEpoch();
        const qint64 tb = local(b).toMSecsSinceEpoch();
        message_display::LocalDayWindow day;
        const bool got = day.sameLocalDate(ta, tb);
        // Asks the same object a second time, so that anything it keeps from the first call must
        // lead to the same answer.
        const bool again = day.sameLocalDate(ta, tb);
        // The zone is restored before the comparisons because a failing QCOMPARE returns from the
        // slot at once and would leave the wrong zone for later tests.
        qputenv("TZ", zone);
        tzset();
        QCOMPARE(got, same);
        QCOMPARE(again, same);
    }

    // Asking for a row that does not exist gives a default record instead of failing. Tried on an
    // empty object, then on both sides of the only valid index, 0.
    void outOfRangeRecordIsPlain()
    {
        DisplayRecords records;
        QCOMPARE(records.at(0), MessageDisplayMeta {});
        records.append(IRCMessage("ana", "#sala", "hola", 0));
        QCOMPARE(records.at(-1), MessageDisplayMeta {});
        QCOMPARE(records.at(1), MessageDisplayMeta {});
    }

    // --- row keys ---

    void messageTileKey_data()
    {
        QTest::addColumn<IRCMessage>("a");
        QTest::addColumn<IRCMessage>("b");
        QTest::addColumn<bool>("same");

        // The last three digits are not zero, so a key that cut the time down to whole seconds
        // would show up.
        const qint64 t = 1'700'000'000'123;
        const IRCMessage plain("ana", "#sala", "hola", t);
        QTest::newRow("same message built twice") << plain << IRCMessage("ana", "#sala", "hola", t) << true;
        QTest::newRow("text differs") << plain << IRCMessage("ana", "#sala", "adiós", t) << false;
        // Unlike the sender and conversation in grouping, the text is compared exactly when it
        // forms a key.
        QTest::newRow("text differs in case") << plain << IRCMessage("ana", "#sala", "Hola", t) << false;
        QTest::newRow("time differs by 1 ms") << plain << IRCMessage("ana", "#sala", "hola", t + 1) << false;
        QTest::newRow("sender differs") << plain << IRCMessage("beto", "#sala", "hola", t) << false;
        // Once an id is present it is the whole key, so a row keeps its key when its text and even
        // its time change.
        QTest::newRow("same id, different text")
            << IRCMessage("ana", "#sala", "hola", t, { .messageId = QStringLiteral("abc") })
            << IRCMessage("ana", "#sala", "editado", t + 5, { .messageId = QStringLiteral("abc") }) << true;
        // An id without content must not become the key, or all such messages would share one. The
        // key is composed from the fields instead, and the texts differ.
        QTest::newRow("empty ids are no ids")
            << IRCMessage("ana", "#sala", "hola", t, { .messageId = QString() })
            << IRCMessage("ana", "#sala", "adiós", t, { .messageId = QString() }) << false;
    }
    void messageTileKey()
    {
        QFETCH(IRCMessage, a);
        QFETCH(IRCMessage, b);
        QFETCH(bool, same);
        QCOMPARE(message_display::messageTileKey(a) == message_display::messageTileKey(b), same);
    }

    // Pins the written form of the key, where the slot above only tests whether two keys are
    // equal.
    void messageTileKeyForm()
    {
        QCOMPARE(message_display::messageTileKey(
                     IRCMessage("ana", "#sala", "hola", 5, { .messageId = QStringLiteral("srv-1") })),
                 QStringLiteral("srv-1"));
        const QStringList parts
            = message_display::messageTileKey(IRCMessage("ana", "#sala", "hola", 1'700'000'000'123)).split(u'|');
        // Without an id the key is conversation, sender, a number and the time, joined by bars.
        QCOMPARE(parts.size(), 4);
        QCOMPARE(parts.at(0), QStringLiteral("#sala"));
        QCOMPARE(parts.at(1), QStringLiteral("ana"));
        bool isNumber = false;
        // Only its being an unsigned number is checked, not its value. It is the one part that can
        // tell apart two messages that differ in text alone.
        parts.at(2).toULongLong(&isNumber);
        QVERIFY(isNumber);
        // The key holds the time in microseconds: 1700000000123 ms times 1000.
        QCOMPARE(parts.at(3), QStringLiteral("1700000000123000"));
    }

    // --- the jumped-to row and highlights ---

    void matchesDeepLinkTarget_data()
    {
        QTest::addColumn<IRCMessage>("message");
        QTest::addColumn<std::optional<QString>>("target");
        QTest::addColumn<bool>("matches");

        // This message and the next differ only in the id, so the rows show which form of target
        // each one answers to.
        const IRCMessage withId("ana", "#sala", "hola", 1000, { .messageId = QStringLiteral("srv-1") });
        const IRCMessage withoutId("ana", "#sala", "hola", 1000);
        QTest::newRow("no target") << withId << std::optional<QString>() << false;
        QTest::newRow("id equals") << withId << std::optional<QString>("srv-1") << true;
        QTest::newRow("other id") << withId << std::optional<QString>("srv-2") << false;
        // The target is made by the favourites notifier itself, so this row fails if its key and
        // the matching rule drift apart.
        QTest::newRow("favourites key without id")
            << withoutId << std::optional<QString>(FavoriteMessagesNotifier::keyFor(withoutId)) << true;
        // One millisecond of difference in the time is enough for the composed key not to match.
        QTest::newRow("favourites key of another time")
            << withoutId << std::optional<QString>(FavoriteMessagesNotifier::keyFor(IRCMessage("ana", "#sala", "hola", 1001)))
            << false;
        // With an id, the message's favourites key is its id.
        QTest::newRow("composed key of a message with an id")
            << withId << std::optional<QString>(FavoriteMessagesNotifier::keyFor(withoutId)) << false;
    }
    void matchesDeepLinkTarget()
    {
        QFETCH(IRCMessage, message);
        QFETCH(std::optional<QString>, target);
        QFETCH(bool, matches);
        QCOMPARE(message_display::matchesDeepLinkTarget(message, target), matches);
    }

    void rowHighlight_data()
    {
        QTest::addColumn<IRCMessage>("message");
        QTest::addColumn<std::optional<QString>>("target");
        QTest::addColumn<bool>("highlightOn");
        QTest::addColumn<std::optional<QString>>("currentNick");
        QTest::addColumn<RowHighlight>("highlight");

        // Written with a capital while the texts say "yo", so the mention rows also show that case
        // is ignored.
        const std::optional<QString> me = QStringLiteral("Yo");
        const std::optional<QString> none;
        const auto line = [](const QString& nick, const QString& channel, const QString& text,
                             IRCMessage::Options options = {}) { return IRCMessage(nick, channel, text, 1000, options); };
        // The nick is followed by a comma, which must count as the end of the word. The id lets
        // the same message serve as a jump target.
        const IRCMessage mention = line("ana", "#sala", "hola yo, ¿qué tal?", { .messageId = QStringLiteral("m1") });

        // Both highlights would apply; the deep link takes precedence.
        QTest::newRow("target that is also a mention") << mention << std::optional<QString>("m1") << true << me
                                                       << RowHighlight::DeepLink;
        // Being the target settles the matter even with the flag off: the row does not fall back
        // to the mention highlight.
        QTest::newRow("target, highlight flag off") << mention << std::optional<QString>("m1") << false << me
                                                    << RowHighlight::None;
        QTest::newRow("mention, another target") << mention << std::optional<QString>("m2") << true << me
                                                 << RowHighlight::Mention;
        // The flag concerns the jump target only, so a mention is highlighted with it off.
        QTest::newRow("mention, no target") << mention << none << false << me << RowHighlight::Mention;
        QTest::newRow("own message naming the own nick") << line("Yo", "#sala", "yo mismo") << none << false << me
                                                         << RowHighlight::None;
        // Whether a message is the user's own is decided without regard to case, as "YO" against
        // "Yo".
        QTest::newRow("own message, other letter case") << line("YO", "#sala", "yo mismo") << none << false << me
                                                        << RowHighlight::None;
        // The conversation is named after a person and has no channel prefix, so naming the user
        // there is not highlighted.
        QTest::newRow("private conversation") << line("ana", "ana", "hola yo") << none << false << me
                                              << RowHighlight::None;
        // The text does contain the nick as a whole word, so it is the system flag that rules the
        // highlight out.
        QTest::newRow("system line") << line("System", "#sala", "yo se unió", { .isSystem = true }) << none << false
                                     << me << RowHighlight::None;
        QTest::newRow("no current nick") << line("ana", "#sala", "hola yo") << none << false << none
                                         << RowHighlight::None;
        // A nick that is set but empty must act like no nick, rather than being found in every
        // text.
        QTest::newRow("empty current nick") << line("ana", "#sala", "hola ") << none << false
                                            << std::optional<QString>("") << RowHighlight::None;
        // The nick must match a whole word: "yoyo" contains it but does not count.
        QTest::newRow("nick inside a word") << line("ana", "#sala", "hola yoyo") << none << false << me
                                            << RowHighlight::None;
        QTest::newRow("no mention") << line("ana", "#sala", "hola a todos") << none << false << me
                                    << RowHighlight::None;
    }
    void rowHighlight()
    {
        QFETCH(IRCMessage, message);
        QFETCH(std::optional<QString>, target);
        QFETCH(bool, highlightOn);
        QFETCH(std::optional<QString>, currentNick);
        QFETCH(RowHighlight, highlight);
        QCOMPARE(message_display::rowHighlight(message, target, highlightOn, currentNick), highlight);
    }

    void rowHighlightLook_data()
    {
        QTest::addColumn<RowHighlight>("highlight");
        QTest::addColumn<RowHighlightLook>("expected");
        QTest::newRow("none") << RowHighlight::None << RowHighlightLook {};
        // The alpha byte is 0.18 times 255, which is 45.9 and rounds to 46, or 0x2E. The amber
        // does not depend on the primary colour handed in.
        QTest::newRow("deep link: amber at 0.18") << RowHighlight::DeepLink
                                                  << look(0x2EFFC107);
        // Background and bar share the primary's colour bytes and differ in alpha: 0.1 times 255
        // is 25.5, rounded up to 0x1A, and 0.75 times 255 is 191.25, rounded to 0xBF. The bar is 3
        // wide.
        QTest::newRow("mention: primary at 0.1, bar at 0.75")
            << RowHighlight::Mention << look(0x1A1976D2, 0xBF1976D2, 3);
    }
    void rowHighlightLook()
    {
        QFETCH(RowHighlight, highlight);
        QFETCH(RowHighlightLook, expected);
        // The primary is passed in fully opaque, so the alpha values expected above must come from
        // the function and not from its argument.
        QCOMPARE(message_display::rowHighlightLook(highlight, 0xFF1976D2), expected);
    }
};

// The moc output is included after this line because a Q_OBJECT class defined in a .cpp file needs
// its generated code in the same translation unit.
WL_TEST_GUILESS_MAIN(TstMessageDisplay)
#include "tst_message_display.moc"
