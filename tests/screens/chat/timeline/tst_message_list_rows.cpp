// The rows of the message list: newest first, following their source
// change by change, with the send countdowns of pending own messages on
// one shared timer.

#include "manual_time_source.h"
#include "models/irc_message.h"
#include "screens/chat/timeline/message_list_rows.h"
#include "screens/chat/timeline/message_row_roles.h"
#include "test_main.h"

#include <QAbstractListModel>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace {

// Matches the manual clock's start time, so a pending message stamped kT0 has waited 0 ms while
// the clock has not been advanced.
constexpr qint64 kT0 = ManualTimeSource::kDefaultStartMs;

// A source of visible messages, oldest first, changed row by row.
class MessagesSource : public QAbstractListModel {
public:
    // A role only the source knows. The tests read nicks through the rows with it, which works
    // only if the rows pass a role they do not own on to the source.
    enum {
        NickRole = Qt::UserRole + 1
    };
    // Filled directly only before the source is handed to the rows. Once they are attached,
    // changes go through insert, replace and remove, because a direct write sends no signal and
    // the rows would go on with stale data.
    QList<IRCMessage> rows;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows.size()); }
    // The index must be valid and in range: QList::at asserts on a bad row in debug builds.
    QVariant data(const QModelIndex& index, int role) const override
    {
        return role == NickRole ? QVariant(rows.at(index.row()).nick()) : QVariant();
    }
    QHash<int, QByteArray> roleNames() const override { return { { NickRole, "nick" } }; }
    // Inserting at rows.size() appends the newest line, inserting at 0 puts an older one in front.
    // The list has to change between the begin and end calls, so that listeners see the old count
    // before and the new count after.
    void insert(int at, const IRCMessage& m)
    {
        beginInsertRows({}, at, at);
        rows.insert(at, m);
        endInsertRows();
    }
    // The whole message is swapped, yet the signal names NickRole alone. The tests that change a
    // text or a pending flag this way therefore need the rows to look at the message again
    // whatever roles are named.
    void replace(int at, const IRCMessage& m)
    {
        rows[at] = m;
        emit dataChanged(index(at), index(at), { NickRole });
    }
    // The row must exist. Removing row 0 drops the oldest line, which the rows show at their
    // bottom index, rowCount() - 1 before the removal.
    void remove(int at)
    {
        beginRemoveRows({}, at, at);
        rows.removeAt(at);
        endRemoveRows();
    }
    // The lookup given to setSource, in source order. It returns null outside the list, and
    // otherwise a pointer into the list that holds only until the list next changes.
    const IRCMessage* at(int row) const { return row >= 0 && row < rows.size() ? &rows.at(row) : nullptr; }
};

IRCMessage line(const QString& nick, const QString& text, qint64 t = kT0) { return IRCMessage(nick, "#sala", text, t); }
// Consecutive notices form a run, which the tests on records use: two in a row give one hidden row
// and one with a count of 2.
IRCMessage joinNotice(const QString& nick, qint64 t)
{
    return IRCMessage(nick, "#sala", nick + " se unió al canal", t, { .isSystem = true });
}
// An empty delay leaves the wait to the rows' default delay, while a delay of 0 means no countdown
// at all. The time t is the moment the countdown starts from.
IRCMessage pending(const QString& text, qint64 t, std::optional<int> delay, const QString& id = "p")
{
    return IRCMessage("ana", "#sala", text, t, { .isPending = true, .pendingId = id, .delaySeconds = delay });
}

// Reads by row index through data(), so the result shows both the order of the rows and the
// passing on of the source's role.
QStringList nicks(const MessageListRows& rows)
{
    QStringList out;
    for (int r = 0; r < rows.rowCount(); ++r)
        out << rows.index(r).data(MessagesSource::NickRole).toString();
    return out;
}

// Gives an empty string for a row that is not pending, as the message has no label to show.
QString label(const MessageListRows& rows, int row)
{
    return rows.index(row).data(MessageListRows::PendingLabelRole).toString();
}

} // namespace

// QtTest runs each private slot as a test, and a slot ending in _data fills the table for the slot
// of the same name. Tests that need a model build their own source and rows, so no state passes
// between them. The source is declared before the rows because the lookups hold a reference to it,
// and locals are destroyed in reverse order.
class TstMessageListRows : public QObject {
    Q_OBJECT

private slots:
    void countdown_data()
    {
        QTest::addColumn<int>("delay");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<int>("remaining");
        QTest::addColumn<QString>("label");
        // Only whole elapsed seconds are taken off: 2400 ms counts as 2, and 5 - 2 leaves 3.
        QTest::newRow("delay 5 at 2.4 s") << 5 << qint64(2400) << 3 << "Enviando en 3s...";
        // 999 ms is not yet a whole second, so the full delay still shows.
        QTest::newRow("delay 5 at 0.999 s") << 5 << qint64(999) << 5 << "Enviando en 5s...";
        // At 0 the label drops the number instead of showing "0s".
        QTest::newRow("delay 5 at 5 s") << 5 << qint64(5000) << 0 << "Enviando...";
        // A negative elapsed time must not lengthen the wait: without a limit, -60 s would give 65
        // instead of 5.
        QTest::newRow("delay 5, clock set back") << 5 << qint64(-60'000) << 5 << "Enviando en 5s...";
        QTest::newRow("delay 0") << 0 << qint64(0) << 0 << "Enviando...";
    }
    void countdown()
    {
        QFETCH(int, delay);
        QFETCH(qint64, elapsedMs);
        QFETCH(int, remaining);
        QFETCH(QString, label);
        QCOMPARE(MessageListRows::remainingSeconds(delay, elapsedMs), remaining);
        // The remaining seconds are computed again here rather than taken from the table, so the
        // two functions are checked as they work together.
        QCOMPARE(MessageListRows::pendingLabel(delay, MessageListRows::remainingSeconds(delay, elapsedMs)), label);
    }

    // Newest first; each change of the source is the same one change here.
    void rowsFollowTheSourceNewestFirst()
    {
        ManualTimeSource clock;
        MessagesSource source;
        source.rows = { line("a", "1"), line("b", "2") };
        MessageListRows rows(clock);
        // The lookup receives a source row, not a row of this model. With n lines, source row s is
        // shown at row n - 1 - s.
        rows.setSource(&source, [&](int r) { return source.at(r); });
        QCOMPARE(nicks(rows), QStringList({ "b", "a" }));
        // The spies start after setSource, so the counts leave out whatever attaching the source
        // emits.
        QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&rows, &QAbstractItemModel::modelReset);

        source.insert(2, line("c", "3")); // a new line: the bottom row
        // The first argument of the signal is the parent index. mid(1) drops it and leaves the
        // first and last row.
        QCOMPARE(inserted.takeFirst().mid(1), QVariantList({ 0, 0 }));
        source.insert(0, line("z", "0")); // an older page: the top row
        // With four lines now held, source row 0 maps to 4 - 1 - 0 = 3.
        QCOMPARE(inserted.takeFirst().mid(1), QVariantList({ 3, 3 }));
        QCOMPARE(nicks(rows), QStringList({ "c", "b", "a", "z" }));
        source.replace(1, line("A", "1"));
        // The older line "z" moved "a" to source row 1, and 4 - 1 - 1 gives row 2.
        QCOMPARE(changed.takeFirst().at(0).toModelIndex().row(), 2);
        source.remove(3);
        // Source row 3 of four is the newest line, "c", so it leaves from row 0.
        QCOMPARE(removed.takeFirst().mid(1), QVariantList({ 0, 0 }));
        QCOMPARE(nicks(rows), QStringList({ "b", "A", "z" }));
        // A reset would give the same final order, but a view would lose its position and rebuild
        // its delegates. The order checks alone would not catch that.
        QCOMPARE(reset.count(), 0);
        QCOMPARE(rows.messageAtRow(0)->nick(), "b");
        // Three rows are left, so row 3 is just past the end and must give null rather than read
        // outside the list.
        QCOMPARE(rows.messageAtRow(3), nullptr);
    }

    // The rows' own role names win over a source role of the same name.
    void ownRoleNamesWin()
    {
        ManualTimeSource clock;
        // Adds a second source role whose name, "pendingId", is also one of the rows' own names.
        class WithPendingId final : public MessagesSource {
        public:
            QHash<int, QByteArray> roleNames() const override { return { { NickRole, "nick" }, { NickRole + 1, "pendingId" } }; }
        } source;
        MessageListRows rows(clock);
        rows.setSource(&source, [&](int r) { return source.at(r); });
        const QHash<int, QByteArray> names = rows.roleNames();
        // keys() lists every role carrying the name, so a single entry shows that the source's
        // role was left out. Two roles with one name would make it unclear which one a view binds
        // to.
        QCOMPARE(names.keys(QByteArray("pendingId")), QList<int> { MessageListRows::PendingIdRole });
        QCOMPARE(names.value(MessagesSource::NickRole), QByteArray("nick"));
    }

    // One timer for every countdown, running only while one counts down;
    // each tick touches the counting rows only.
    void countdownsShareOneTimer()
    {
        ManualTimeSource clock;
        MessagesSource source;
        source.rows = { line("a", "1"), pending("sin espera", kT0, 0, "z") };
        MessageListRows rows(clock);
        int defaultDelay = 0;
        // The default is read through a function, not stored: it is 0 here and raised to 5 further
        // down, and the later message must pick up the 5.
        rows.setDefaultDelay([&] { return defaultDelay; });
        rows.setSource(&source, [&](int r) { return source.at(r); });
        QCOMPARE(label(rows, 0), "Enviando...");
        QCOMPARE(label(rows, 1), "");
        // A pending message with a delay of 0 has nothing to count, so nothing may be scheduled on
        // the clock either.
        QVERIFY(!rows.countdownRunning());
        QCOMPARE(clock.pendingCount(), 0);

        // Moves the clock off kT0, so the new countdowns have to be measured from their own
        // messages' times.
        clock.advance(400);
        source.insert(2, pending("hola", clock.nowMs(), 3, "p1"));
        defaultDelay = 5;
        source.insert(3, pending("sin retraso propio", clock.nowMs(), std::nullopt, "p2"));
        QVERIFY(rows.countdownRunning());
        // Two countdowns are running, with different delays, and still only one timer is
        // scheduled.
        QCOMPARE(clock.pendingCount(), 1);
        QCOMPARE(label(rows, 0), "Enviando en 5s...");
        QCOMPARE(label(rows, 1), "Enviando en 3s...");
        QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
        clock.advance(1000);
        // One signal for each of the two counting rows. The ordinary line and the message with a
        // delay of 0 stay silent.
        QCOMPARE(changed.count(), 2);
        for (const QList<QVariant>& args : changed)
            QCOMPARE(args.at(2).value<QList<int>>(), QList<int> { MessageListRows::PendingLabelRole });
        QCOMPARE(label(rows, 1), "Enviando en 2s...");
        clock.advance(2000);
        // 3000 ms have now passed since the message was stamped, so its delay of 3 is used up.
        QCOMPARE(label(rows, 1), "Enviando...");
        // The one that reached 0 is no longer touched.
        changed.clear();
        clock.advance(1000);
        QCOMPARE(changed.count(), 1);
        // The default delay of 5 less the 4 whole seconds passed since that message was stamped
        // leaves 1.
        QCOMPARE(label(rows, 0), "Enviando en 1s...");
        // Sent (no longer pending): it stops counting, and so does the timer.
        source.replace(3, source.rows.at(3).copyWith({ .isPending = false }));
        QCOMPARE(label(rows, 0), "");
        // The timer is checked only after a further second, which leaves it free to stop at its
        // next tick rather than at the moment of the change.
        clock.advance(1000);
        QVERIFY(!rows.countdownRunning());
        QCOMPARE(clock.pendingCount(), 0);
    }

    // One appended line is one row inserted; the only earlier rows told
    // are those of the run of notices it lengthens.
    void appendedLineTouchesOnlyItsRun()
    {
        ManualTimeSource time;
        MessagesSource source;
        source.rows = { line("ana", "hola", kT0), line("luis", "qué tal", kT0 + 1000) };
        MessageListRows rows(time);
        rows.setSource(&source, [&source](int row) { return source.at(row); });
        QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
        // Reads the record as a view would, through its role and by row of this model, so row 0 is
        // always the newest line.
        const auto record = [&rows](int row) {
            return rows.index(row).data(MessageListRows::RecordRole).value<message_rows::RowRecord>();
        };

        source.insert(2, joinNotice("eva", kT0 + 2000));
        QCOMPARE(inserted.size(), 1);
        // A single notice forms no run with the chat lines before it, so no earlier row changes.
        QCOMPARE(changed.size(), 0);
        source.insert(3, joinNotice("pio", kT0 + 3000));
        QCOMPARE(inserted.size(), 2);
        QCOMPARE(changed.size(), 1);
        // The earlier notice (now row 1) is hidden in the run of two.
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
        QCOMPARE(changed.at(0).at(1).toModelIndex().row(), 1);
        // Hiding a row changes its record and what is derived from it. The content role is absent
        // because the text stays the same.
        QCOMPARE(changed.at(0).at(2).value<QList<int>>(), (QList<int> { MessageListRows::RecordRole, MessageListRows::TileRole, MessageListRows::LookRole }));
        QCOMPARE(record(1).hidden, true);
        QCOMPARE(record(0).hidden, false);
        // The newest notice stands for the whole run and carries its count, and the older one is
        // hidden.
        QCOMPARE(record(0).count, 2);

        changed.clear();
        source.insert(4, line("luis", "sigo aquí", kT0 + 4000));
        QCOMPARE(inserted.size(), 3);
        QCOMPARE(changed.size(), 0);
        // Continuation of luis's group is broken by the notices.
        QCOMPARE(record(0).continuation, false);
        source.insert(5, line("luis", "y más", kT0 + 5000));
        // The line directly before is also from luis, one second older and with no notice between
        // them, so the group continues.
        QCOMPARE(record(0).continuation, true);
        QCOMPARE(changed.size(), 0);

        // History put in front: the records follow, the shifted rows that
        // kept their record are not told.
        // Ana's older line makes her "hola" continue her group: that row only.
        source.insert(0, line("ana", "antes", kT0 - 1000));
        QCOMPARE(changed.size(), 1);
        // Seven lines are held now and "hola" is source row 1, so it sits at 7 - 1 - 1 = 5, the
        // second row from the end.
        const int hola = rows.rowCount() - 2;
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), hola);
        QCOMPARE(changed.at(0).at(1).toModelIndex().row(), hola);
        QCOMPARE(record(hola).continuation, true);
    }

    // A full conversation drops its oldest line for each new one: only the
    // new oldest row can change, and the records stay those of the lines
    // left.
    void droppedOldestLinesTouchOnlyTheNewOldest()
    {
        ManualTimeSource time;
        MessagesSource source;
        source.rows = { line("ana", "uno", kT0), line("ana", "dos", kT0 + 1000), joinNotice("eva", kT0 + 2000),
                        joinNotice("pio", kT0 + 3000), line("luis", "hola", kT0 + 4000) };
        MessageListRows rows(time);
        rows.setSource(&source, [&source](int row) { return source.at(row); });
        QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
        const auto oldest = [&rows] {
            return rows.index(rows.rowCount() - 1).data(MessageListRows::RecordRole).value<message_rows::RowRecord>();
        };
        // Compares the records, kept up to date change by change, with a computation from scratch
        // over the lines left. This catches a record that went stale without any signal, which the
        // spy cannot see.
        const auto matchesFullComputation = [&] {
            const QList<message_display::MessageDisplayMeta> expected
                = message_display::computeDisplayMeta(source.rows, true, true);
            for (int row = 0; row < rows.rowCount(); ++row) {
                const auto record = rows.index(row).data(MessageListRows::RecordRole).value<message_rows::RowRecord>();
                // The computed list is in source order, oldest first, so the row has to be turned
                // round to find its entry.
                const message_display::MessageDisplayMeta& meta = expected.at(source.rows.size() - 1 - row);
                if (record.continuation != meta.isContinuation || record.hidden != meta.isHidden
                    || record.count != meta.count)
                    return false;
            }
            return true;
        };

        // "dos" continued "uno": it now starts the group, and only it is told.
        source.remove(0);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), rows.rowCount() - 1);
        QCOMPARE(changed.at(0).at(1).toModelIndex().row(), rows.rowCount() - 1);
        QCOMPARE(oldest().continuation, false);
        QVERIFY(matchesFullComputation());

        // The run of two notices is untouched by a line before it leaving.
        changed.clear();
        source.remove(0);
        // "dos" was no notice, so the run after it keeps its count of 2 and its hidden older
        // member though that member is now the oldest row.
        QCOMPARE(changed.size(), 0);
        QVERIFY(matchesFullComputation());

        // A run cut at the front keeps its newer member, now alone.
        source.remove(0);
        // Dropping "eva" leaves "pio" alone: its count goes from 2 to 1, and the row must be told
        // or it would still show a run of two.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(oldest().count, 1);
        QCOMPARE(oldest().hidden, false);
        QVERIFY(matchesFullComputation());
    }

    // A change of the shared inputs redraws every row with one notice, and
    // the content is built again only once per row.
    void inputChangeIsOneNotice()
    {
        ManualTimeSource time;
        MessagesSource source;
        source.rows = { line("ana", "hola :joy:", kT0), line("luis", "adiós", kT0 + 1000), line("eva", "ya", kT0 + 2000) };
        MessageListRows rows(time);
        rows.setSource(&source, [&source](int row) { return source.at(row); });
        // Asks each row for its content and ignores the answer. Only the number of builds this
        // causes matters.
        const auto readAll = [&rows] {
            for (int r = 0; r < rows.rowCount(); ++r)
                rows.index(r).data(MessageListRows::ContentRole);
        };
        readAll();
        readAll();
        // Three rows read twice give three builds, so the second pass is served from what the
        // first one built.
        QCOMPARE(rows.contentBuilds(), 3);
        QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);

        // This is a copy. Changing it has no effect on the rows until it is handed back with
        // setInputs.
        message_rows::RowInputs inputs = rows.inputs();
        inputs.content.preferredEmojiSize = 24;
        rows.setInputs(inputs);
        rows.setInputs(inputs); // unchanged: nothing
        QCOMPARE(changed.size(), 1);
        // One range over rows 0 to 2 covers the whole list, instead of a signal for each row.
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 0);
        QCOMPARE(changed.at(0).at(1).toModelIndex().row(), 2);
        QVERIFY(changed.at(0).at(2).value<QList<int>>().contains(MessageListRows::ContentRole));
        readAll();
        // The emoji size is part of the content, so the earlier content is dropped and three more
        // builds bring 3 to 6.
        QCOMPARE(rows.contentBuilds(), 6);

        inputs.groupMessages = false;
        rows.setInputs(inputs);
        QCOMPARE(changed.size(), 2);
        // Grouping changes how rows join, not what they say. The content role is left out, and the
        // count below stays at 6 after a full read.
        QCOMPARE(changed.at(1).at(2).value<QList<int>>(), (QList<int> { MessageListRows::RecordRole, MessageListRows::TileRole, MessageListRows::LookRole }));
        readAll();
        QCOMPARE(rows.contentBuilds(), 6);

        // An edited text is planned anew.
        source.replace(2, line("eva", "ya está", kT0 + 2000));
        rows.index(0).data(MessageListRows::ContentRole);
        // Only the edited row is built again, 6 + 1 = 7.
        QCOMPARE(rows.contentBuilds(), 7);
    }

    // Whatever a message, a nick or a notice holds reaches the row as text.
    void messageTextIsNeverMarkup()
    {
        ManualTimeSource time;
        MessagesSource source;
        source.rows = {
            line("<u>x", "<img src=x> &amp; \"q\"", kT0),
            IRCMessage("ana", "#sala", "<b>baila</b>", kT0 + 1000, { .isAction = true }),
            IRCMessage("<i>", "#sala", "<i>se unió", kT0 + 2000, { .isSystem = true }),
        };
        MessageListRows rows(time);
        rows.setSource(&source, [&source](int row) { return source.at(row); });
        const auto content = rows.index(2).data(MessageListRows::ContentRole).value<QList<message_rows::ContentPiece>>();
        QCOMPARE(content.size(), 1);
        QCOMPARE(content.at(0).kind, QStringLiteral("text"));
        // The message holds a typed "&amp;", whose ampersand must be escaped as well. It becomes
        // "&amp;amp;" and is displayed as typed; without that step it would show as a bare "&".
        QVERIFY(content.at(0).styled.contains("&lt;img src=x&gt; &amp;amp; &quot;q&quot;"));
        // The nick travels by another role than the text, so its escaping is checked separately.
        QVERIFY(rows.index(2).data(MessageListRows::HeaderRole).value<message_rows::RowHeader>().nick.contains("&lt;u&gt;x"));
        QCOMPARE(rows.index(1).data(MessageListRows::RowKindRole).toString(), QStringLiteral("action"));
        QVERIFY(rows.index(1).data(MessageListRows::ActionRole).value<message_rows::RowAction>().styled.contains("&lt;b&gt;baila&lt;/b&gt;"));
        QCOMPARE(rows.index(0).data(MessageListRows::RowKindRole).toString(), QStringLiteral("system"));
        // The row puts the nick and a space before the notice's text, and both parts have to be
        // escaped.
        QCOMPARE(rows.index(0).data(MessageListRows::SystemTextRole).toString(), QStringLiteral("&lt;i&gt; &lt;i&gt;se unió"));
    }

    // A piece reaches the view as one map with every field the rows read
    // that differs from the view's default (no text, false, 0, the plain
    // text's 15-pixel normal font): the font of its text, or no font for a
    // piece without text.
    void pieceMapsCarryEveryField_data()
    {
        using namespace message_content;
        QTest::addColumn<ContentPiece>("piece");
        QTest::addColumn<QVariantMap>("map");

        ContentPiece text;
        text.kind = PieceKind::Text;
        text.text.selectable = true;
        // Alpha comes first in this value. The opaque FF is dropped in the font tag, which leaves
        // #102030.
        text.text.base.color = 0xFF102030;
        text.text.base.weight = 500;
        text.text.base.lineHeight = 1.6;
        // The run has no style of its own, so the colour in the expected markup comes from the
        // base style.
        text.text.runs.append(TextRun { QStringLiteral("hola"), {}, {}, {} });
        QTest::newRow("text") << text
                              << QVariantMap { { "kind", QStringLiteral("text") },
                                               { "styled", QStringLiteral("<font color=\"#102030\">hola</font>") },
                                               { "selectable", true },
                                               { "weight", 500 },
                                               { "lineHeight", qreal(1.6) } };

        // Starts from the piece above and sets selectable, weight and line height back. They are
        // missing from the map, so 400 and 1 must match the defaults of the view's piece.
        ContentPiece sized = text;
        sized.text.selectable = false;
        sized.text.base.weight = 400;
        sized.text.base.lineHeight = 1;
        sized.text.base.pixelSize = 20;
        sized.text.base.letterSpacing = 0.5;
        QTest::newRow("text in another size") << sized
                                              << QVariantMap { { "kind", QStringLiteral("text") },
                                                               { "styled", QStringLiteral("<font color=\"#102030\">hola</font>") },
                                                               { "pixelSize", qreal(20) },
                                                               { "letterSpacing", qreal(0.5) } };

        ContentPiece box;
        box.kind = PieceKind::VideoBox;
        box.address = QStringLiteral("https://x.org/v.mp4");
        box.label = QStringLiteral("vídeo");
        // One size becomes two fields in the map, maxWidth and maxHeight.
        box.maxSize = QSize(400, 300);
        // The alpha here is 4D, so the expected colour is made with QColor::fromRgba. The plain
        // QColor constructor from a QRgb ignores alpha and would give an opaque colour.
        box.borderColor = 0x4DFFFFFF;
        box.isVideo = true;
        QTest::newRow("video box") << box
                                   << QVariantMap { { "kind", QStringLiteral("videoBox") },
                                                    { "address", box.address },
                                                    { "label", box.label },
                                                    { "maxWidth", 400 },
                                                    { "maxHeight", 300 },
                                                    { "borderColor", QColor::fromRgba(0x4DFFFFFF) },
                                                    { "isVideo", true } };

        ContentPiece image;
        image.kind = PieceKind::DataImageBox;
        image.address = QStringLiteral("data:image/gif;base64,R0lGOD");
        image.maxSize = QSize(300, 300);
        image.borderColor = 0x4D808080;
        image.isGif = true;
        image.broken = true;
        QTest::newRow("broken picture") << image
                                        << QVariantMap { { "kind", QStringLiteral("dataImage") },
                                                         { "address", image.address },
                                                         { "maxWidth", 300 },
                                                         { "maxHeight", 300 },
                                                         { "borderColor", QColor::fromRgba(0x4D808080) },
                                                         { "isGif", true },
                                                         { "broken", true } };

        // The Markdown view's inputs: the text, the dark flag, the base
        // colour and size.
        ContentPiece markdown;
        markdown.kind = PieceKind::Markdown;
        // The text reaches the view twice: unchanged for the Markdown view, and as an escaped
        // styled form in which the asterisks stay as typed.
        markdown.markdown = QStringLiteral("**hola** <b>");
        markdown.dark = true;
        markdown.markdownStyle.color = 0xFFFFFFFF;
        // Equal to the view's default of 15, so pixelSize does not appear in the expected map.
        markdown.markdownStyle.pixelSize = 15;
        QTest::newRow("markdown") << markdown
                                  << QVariantMap { { "kind", QStringLiteral("markdown") },
                                                   { "markdown", markdown.markdown },
                                                   { "dark", true },
                                                   { "baseColor", QColor::fromRgba(0xFFFFFFFF) },
                                                   { "styled", QStringLiteral("<font color=\"#ffffff\">**hola** &lt;b&gt;</font>") } };
    }
    void pieceMapsCarryEveryField()
    {
        QFETCH(message_content::ContentPiece, piece);
        QFETCH(QVariantMap, map);
        // The fields the table names take its values, every other field
        // keeps the view's default.
        message_rows::ContentPiece expected;
        const QMetaObject& meta = message_rows::ContentPiece::staticMetaObject;
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            // The lookup gives -1 for an unknown name, so a misspelt key in the table fails and
            // prints the key instead of being skipped.
            const int at = meta.indexOfProperty(it.key().toLatin1().constData());
            QVERIFY2(at >= 0, qPrintable(it.key()));
            QVariant value = it.value();
            // Brings the table's value to the property's own type, so that the write below does
            // not depend on the type the table happened to use.
            QVERIFY(value.convert(meta.property(at).metaType()));
            meta.property(at).writeOnGadget(&expected, value);
        }
        const message_rows::ContentPiece got = message_rows::contentPiece(piece);
        // Walks every property the piece declares, not just those in the table. A field added
        // later is compared too, and has to stay at its default in each case that does not name
        // it.
        for (int at = meta.propertyOffset(); at < meta.propertyCount(); ++at)
            QCOMPARE(meta.property(at).readOnGadget(&got), meta.property(at).readOnGadget(&expected));
    }

    // The jumped-to row wears its highlight while the flag is on; a
    // mention of the own nick wears the mention highlight.
    void highlights()
    {
        ManualTimeSource time;
        MessagesSource source;
        source.rows = { IRCMessage("ana", "#sala", "hola yo", kT0, { .messageId = QStringLiteral("m1") }),
                        IRCMessage("luis", "#sala", "hola", kT0 + 1000, { .messageId = QStringLiteral("m2") }) };
        MessageListRows rows(time);
        rows.setSource(&source, [&source](int row) { return source.at(row); });
        message_rows::RowInputs inputs = rows.inputs();
        // The rows need to know the own nick to find a mention. "yo" occurs in the older message
        // only, which is row 1.
        inputs.content.currentNick = QStringLiteral("yo");
        rows.setInputs(inputs);
        const auto highlight = [&rows](int row) { return rows.index(row).data(MessageListRows::HighlightRole).toString(); };
        QCOMPARE(highlight(1), QStringLiteral("mention"));
        QCOMPARE(highlight(0), QString());
        // The row's key is the message id, so it stays with the message when newer lines shift the
        // row numbers.
        QCOMPARE(rows.index(0).data(MessageListRows::RowKeyRole).toString(), QStringLiteral("m2"));

        QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
        rows.setDeepLink(QStringLiteral("m1"), true);
        QCOMPARE(changed.size(), 1);
        // Row 1 is also a mention, so this shows that the jump highlight takes precedence.
        QCOMPARE(highlight(1), QStringLiteral("deepLink"));
        rows.setDeepLink(QStringLiteral("m1"), false);
        QCOMPARE(changed.size(), 2);
        // With the same id kept and the flag off, the row has no highlight at all: the mention
        // highlight does not come back while the id remains set.
        QCOMPARE(highlight(1), QString());
    }

    // The thread badge takes its count from the conversation's count of
    // replies, whatever the rows hold: the root's replies outside the rows
    // count, and a reply arriving redraws the badges.
    void threadBadgeCountsTheConversationsReplies()
    {
        ManualTimeSource time;
        MessagesSource source;
        source.rows = { IRCMessage("ana", "#sala", "raíz", kT0, { .messageId = QStringLiteral("m0") }),
                        IRCMessage("luis", "#sala", "sin hilo", kT0 + 1000, { .messageId = QStringLiteral("m1") }) };
        MessageListRows rows(time);
        rows.setSource(&source, [&source](int row) { return source.at(row); });
        const auto badge = [&rows](int row) {
            return rows.index(row).data(MessageListRows::TileRole).value<message_tile::Tile>().threadText;
        };
        // Without a count to read, no badge.
        QCOMPARE(badge(1), QString());

        // Gives 3 replies to "m0" although neither line held here is a reply, so a count taken
        // from the rows would give no badge.
        QHash<QString, int> held { { QStringLiteral("m0"), 3 } };
        // A message without an id looks up the empty string, which is not in the table, and gets
        // 0. A count of 0 shows no badge, as "m1" does below.
        rows.setReplyCountLookup([&held](const IRCMessage& m) { return held.value(m.messageId().value_or(QString())); });
        QCOMPARE(badge(1), QStringLiteral("3 respuestas"));
        QCOMPARE(badge(0), QString());

        QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
        // The count is raised before the line is inserted, so that badges read again because of
        // the insertion already find 4.
        held[QStringLiteral("m0")] = 4;
        source.insert(2, IRCMessage("luis", "#sala", "otra", kT0 + 2000, { .messageId = QStringLiteral("m2"), .replyToMessageId = QStringLiteral("m0") }));
        // The insertion may send other changes as well, so the test looks for one that covers the
        // first to the last row and names the tile role, wherever it comes in the list.
        const bool badgesTold = std::any_of(changed.cbegin(), changed.cend(), [&rows](const QList<QVariant>& args) {
            return args.at(0).toModelIndex().row() == 0 && args.at(1).toModelIndex().row() == rows.rowCount() - 1
                && args.at(2).value<QList<int>>().contains(MessageListRows::TileRole);
        });
        QVERIFY(badgesTold);
        // The new line moved the root from row 1 to row 2.
        QCOMPARE(badge(2), QStringLiteral("4 respuestas"));
    }

    // A row's actions are one role, read from the lookup; a change of what
    // the controls offer tells every row once.
    void actionsAreARole()
    {
        ManualTimeSource time;
        MessagesSource source;
        source.rows = { line("ana", "1"), line("luis", "2") };
        MessageListRows rows(time);
        rows.setSource(&source, [&source](int row) { return source.at(row); });
        QCOMPARE(rows.roleNames().value(MessageListRows::ActionsRole), QByteArray("actions"));
        const auto actions = [&rows](int row) {
            return rows.index(row).data(MessageListRows::ActionsRole).value<message_rows::RowActions>();
        };
        // Until a lookup is set, the role still gives a value, marked as not valid, so a view can
        // tell missing actions from real ones.
        QCOMPARE(actions(0).valid, false);

        int reads = 0;
        rows.setActionsLookup([&reads](const IRCMessage& m) {
            ++reads;
            message_rows::RowActions read;
            read.valid = true;
            read.own = m.nick() == u"ana";
            return read;
        });
        QCOMPARE(actions(0).own, false);
        QCOMPARE(actions(1).own, true);
        // One read of the role calls the lookup once, so two rows read make two calls.
        QCOMPARE(reads, 2);

        QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
        rows.actionsChanged();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 0);
        QCOMPARE(changed.at(0).at(1).toModelIndex().row(), 1);
        // No other role is named, so a change in what the controls offer does not make a view read
        // texts or tiles again.
        QCOMPARE(changed.at(0).at(2).value<QList<int>>(), QList<int> { MessageListRows::ActionsRole });
        // A message changed in place (a reaction, a pin) is read again.
        source.replace(0, line("ana", "1"));
        // The source names only its own nick role, so the actions role must be added by the rows
        // themselves.
        QVERIFY(changed.last().at(2).value<QList<int>>().contains(MessageListRows::ActionsRole));
    }
};

// The test class is declared in a .cpp file, so the moc output has to be included after it.
// Without that include the meta-object code is missing and the program does not link.
WL_TEST_GUILESS_MAIN(TstMessageListRows)
#include "tst_message_list_rows.moc"
