// The rows of the message list: newest first, following their source
// change by change, with the send countdowns of pending own messages on
// one shared timer.

#include "manual_time_source.h"
#include "models/irc_message.h"
#include "screens/chat/message_list_rows.h"

#include <QAbstractListModel>
#include <QSignalSpy>
#include <QTest>

namespace {

// Feeds MessageListRows from a small in-memory model whose edits emit the usual Qt row signals. A
// test fills the source, hands it over with a lookup from source row to message, then edits it and
// reads back order, labels and signals. Time comes from a ManualTimeSource, so a countdown moves
// only when a test calls advance. The first test needs no model: it runs the countdown arithmetic
// over a table of delays and elapsed times.
constexpr qint64 kT0 = ManualTimeSource::kDefaultStartMs;

// A source of visible messages, oldest first, changed row by row.
class MessagesSource : public QAbstractListModel {
public:
    enum {
        NickRole = Qt::UserRole + 1
    };
    QList<IRCMessage> rows;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        return role == NickRole ? QVariant(rows.at(index.row()).nick()) : QVariant();
    }
    QHash<int, QByteArray> roleNames() const override { return { { NickRole, "nick" } }; }
    void insert(int at, const IRCMessage& m)
    {
        // Qt requires the list to change between the begin and end calls, so that listeners see
        // the old count before and the new one after. An index equal to the current size appends.
        beginInsertRows({}, at, at);
        rows.insert(at, m);
        endInsertRows();
    }
    void replace(int at, const IRCMessage& m)
    {
        rows[at] = m;
        // The whole message may differ, yet the signal names NickRole alone. The countdown test
        // depends on this: a row that stops being pending must lose its label although no role
        // says so.
        emit dataChanged(index(at), index(at), { NickRole });
    }
    void remove(int at)
    {
        beginRemoveRows({}, at, at);
        rows.removeAt(at);
        endRemoveRows();
    }
    // The pointer goes into the list itself, so it holds only until the next change of rows;
    // outside the range the answer is null.
    const IRCMessage* at(int row) const { return row >= 0 && row < rows.size() ? &rows.at(row) : nullptr; }
};

IRCMessage line(const QString& nick, const QString& text, qint64 t = kT0) { return IRCMessage(nick, "#sala", text, t); }
// A delay of nullopt gives a message with no delay of its own, which then counts from the default
// set with setDefaultDelay.
IRCMessage pending(const QString& text, qint64 t, std::optional<int> delay, const QString& id = "p")
{
    return IRCMessage("ana", "#sala", text, t, { .isPending = true, .pendingId = id, .delaySeconds = delay });
}

QStringList nicks(const MessageListRows& rows)
{
    QStringList out;
    for (int r = 0; r < rows.rowCount(); ++r)
        out << rows.index(r).data(MessagesSource::NickRole).toString();
    return out;
}

QString label(const MessageListRows& rows, int row)
{
    return rows.index(row).data(MessageListRows::PendingLabelRole).toString();
}

} // namespace

class TstMessageListRows : public QObject {
    Q_OBJECT

private slots:
    void countdown_data()
    {
        QTest::addColumn<int>("delay");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<int>("remaining");
        QTest::addColumn<QString>("label");
        // Whole elapsed seconds are taken off the delay: 2400 ms counts as 2, so 5 - 2 leaves 3,
        // while 999 ms counts as 0 and leaves 5.
        QTest::newRow("delay 5 at 2.4 s") << 5 << qint64(2400) << 3 << "Enviando en 3s...";
        QTest::newRow("delay 5 at 0.999 s") << 5 << qint64(999) << 5 << "Enviando en 5s...";
        QTest::newRow("delay 5 at 5 s") << 5 << qint64(5000) << 0 << "Enviando...";
        // A negative elapsed time must not lengthen the wait: 60 s backwards gives 5, not 65.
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
        QCOMPARE(MessageListRows::pendingLabel(delay, MessageListRows::remainingSeconds(delay, elapsedMs)), label);
    }

    // Newest first; each change of the source is the same one change here.
    void rowsFollowTheSourceNewestFirst()
    {
        ManualTimeSource clock;
        MessagesSource source;
        source.rows = { line("a", "1"), line("b", "2") };
        // Declared after the clock and the source, so it is destroyed before them.
        MessageListRows rows(clock);
        rows.setSource(&source, [&](int r) { return source.at(r); });
        QCOMPARE(nicks(rows), QStringList({ "b", "a" }));
        QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&rows, &QAbstractItemModel::modelReset);

        source.insert(2, line("c", "3")); // a new line: the bottom row
        // The first argument of rowsInserted is the parent index; mid(1) keeps the first and last
        // row. takeFirst also empties the spy, so the next check sees only its own signal.
        QCOMPARE(inserted.takeFirst().mid(1), QVariantList({ 0, 0 }));
        source.insert(0, line("z", "0")); // an older page: the top row
        QCOMPARE(inserted.takeFirst().mid(1), QVariantList({ 3, 3 }));
        QCOMPARE(nicks(rows), QStringList({ "c", "b", "a", "z" }));
        source.replace(1, line("A", "1"));
        // With four lines, source row 1 is shown at 4 - 1 - 1 = 2.
        QCOMPARE(changed.takeFirst().at(0).toModelIndex().row(), 2);
        source.remove(3);
        QCOMPARE(removed.takeFirst().mid(1), QVariantList({ 0, 0 }));
        QCOMPARE(nicks(rows), QStringList({ "b", "A", "z" }));
        QCOMPARE(reset.count(), 0);
        QCOMPARE(rows.messageAtRow(0)->nick(), "b");
        QCOMPARE(rows.messageAtRow(3), nullptr);
    }

    // The rows' own role names win over a source role of the same name.
    void ownRoleNamesWin()
    {
        ManualTimeSource clock;
        class WithPendingId final : public MessagesSource {
        public:
            QHash<int, QByteArray> roleNames() const override { return { { NickRole, "nick" }, { NickRole + 1, "pendingId" } }; }
        } source;
        MessageListRows rows(clock);
        rows.setSource(&source, [&](int r) { return source.at(r); });
        const QHash<int, QByteArray> names = rows.roleNames();
        // keys() lists every role carrying the name, so a single entry shows that the source's own
        // role lost it.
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
        // A callback, not a number: the value changes below before the last insert, and that
        // message must count from 5.
        rows.setDefaultDelay([&] { return defaultDelay; });
        rows.setSource(&source, [&](int r) { return source.at(r); });
        QCOMPARE(label(rows, 0), "Enviando...");
        QCOMPARE(label(rows, 1), "");
        QVERIFY(!rows.countdownRunning());
        QCOMPARE(clock.pendingCount(), 0);

        clock.advance(400);
        source.insert(2, pending("hola", clock.nowMs(), 3, "p1"));
        defaultDelay = 5;
        source.insert(3, pending("sin retraso propio", clock.nowMs(), std::nullopt, "p2"));
        QVERIFY(rows.countdownRunning());
        QCOMPARE(clock.pendingCount(), 1);
        QCOMPARE(label(rows, 0), "Enviando en 5s...");
        QCOMPARE(label(rows, 1), "Enviando en 3s...");
        QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
        clock.advance(1000);
        // One signal for each counting row; the row with delay 0 and the plain line stay silent.
        QCOMPARE(changed.count(), 2);
        for (const QList<QVariant>& args : changed)
            QCOMPARE(args.at(2).value<QList<int>>(), QList<int> { MessageListRows::PendingLabelRole });
        QCOMPARE(label(rows, 1), "Enviando en 2s...");
        clock.advance(2000);
        QCOMPARE(label(rows, 1), "Enviando...");
        // The one that reached 0 is no longer touched.
        changed.clear();
        clock.advance(1000);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(label(rows, 0), "Enviando en 1s...");
        // Sent (no longer pending): it stops counting, and so does the timer.
        source.replace(3, source.rows.at(3).copyWith({ .isPending = false }));
        QCOMPARE(label(rows, 0), "");
        // The timer is only required to be gone after one more second, not at the moment of the
        // replacement.
        clock.advance(1000);
        QVERIFY(!rows.countdownRunning());
        QCOMPARE(clock.pendingCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TstMessageListRows)
#include "tst_message_list_rows.moc"
