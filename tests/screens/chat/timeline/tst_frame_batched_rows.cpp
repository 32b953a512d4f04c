// The message rows as the list view sees them: lines arriving at the top
// wait for the next frame, input or a late timer; every other change tells
// them first and then passes through, so the view never reads a row that
// is not the source's.

#include "screens/chat/timeline/frame_batched_rows.h"
#include "test_main.h"

#include <QAbstractItemModelTester>
#include <QAbstractListModel>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// Newest first, one text per row, changed the way a list model is.
class Lines : public QAbstractListModel {
    Q_OBJECT
public:
    QStringList rows;
    QList<QPair<int, QObject*>> translationAsks;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rows.size() || role != Qt::DisplayRole)
            return {};
        return rows.at(index.row());
    }
    QHash<int, QByteArray> roleNames() const override { return { { Qt::DisplayRole, "text" } }; }

    Q_INVOKABLE void requestTranslationLine(int row, QObject* requester) { translationAsks << qMakePair(row, requester); }

    void insert(int at, const QStringList& texts)
    {
        beginInsertRows({}, at, at + int(texts.size()) - 1);
        for (int i = 0; i < texts.size(); ++i)
            rows.insert(at + i, texts.at(i));
        endInsertRows();
    }
    void remove(int first, int count)
    {
        beginRemoveRows({}, first, first + count - 1);
        rows.remove(first, count);
        endRemoveRows();
    }
    // `to` as beginMoveRows takes it: the row the block goes before.
    void move(int first, int count, int to)
    {
        QVERIFY(beginMoveRows({}, first, first + count - 1, {}, to));
        const QStringList block = rows.mid(first, count);
        rows.remove(first, count);
        const int at = to > first ? to - count : to;
        for (int i = 0; i < count; ++i)
            rows.insert(at + i, block.at(i));
        endMoveRows();
    }
    void set(int row, const QString& text)
    {
        rows[row] = text;
        emit dataChanged(index(row), index(row), { Qt::DisplayRole });
    }
    void reset(const QStringList& texts)
    {
        beginResetModel();
        rows = texts;
        endResetModel();
    }
    // Sorted in place: a layout change that carries the indexes held on rows.
    void sortRows()
    {
        emit layoutAboutToBeChanged();
        const QModelIndexList held = persistentIndexList();
        QStringList before;
        for (const QModelIndex& i : held)
            before << rows.at(i.row());
        std::sort(rows.begin(), rows.end());
        QModelIndexList to;
        for (const QString& text : std::as_const(before))
            to << index(int(rows.indexOf(text)));
        changePersistentIndexList(held, to);
        emit layoutChanged();
    }
};

QStringList texts(const QAbstractItemModel& m)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.index(r, 0).data().toString();
    return out;
}

// Runs one step of a script on the source:
//   "+2 a b"  insert a and b at row 2
//   "-1 2"    remove two rows from row 1
//   "m0 1 3"  move one row from row 0 to before row 3
//   "=1 x"    row 1 now reads x
//   "R a b"   reset to a, b
//   "S"       sort (a layout change)
//   "F"       flush the proxy
void step(const QString& op, Lines& source, FrameBatchedRows& proxy)
{
    const QStringList w = op.split(' ', Qt::SkipEmptyParts);
    const QChar kind = w.at(0).at(0);
    const int at = w.at(0).size() > 1 ? w.at(0).mid(1).toInt() : 0;
    if (kind == '+')
        source.insert(at, w.mid(1));
    else if (kind == '-')
        source.remove(at, w.at(1).toInt());
    else if (kind == 'm')
        source.move(at, w.at(1).toInt(), w.at(2).toInt());
    else if (kind == '=')
        source.set(at, w.at(1));
    else if (kind == 'R')
        source.reset(w.mid(1));
    else if (kind == 'S')
        source.sortRows();
    else if (kind == 'F')
        proxy.flush();
    else
        QFAIL(qPrintable("unknown step " + op));
}

// Row r of the proxy is row r + pending of the source, and nothing else.
void verifyAligned(const Lines& source, const FrameBatchedRows& proxy)
{
    QCOMPARE(proxy.rowCount() + proxy.pending(), source.rowCount());
    QCOMPARE(texts(proxy), source.rows.mid(proxy.pending()));
}

// Records the proxy's structural signals in the order they come.
struct SignalLog {
    QStringList entries;
    explicit SignalLog(FrameBatchedRows& m)
    {
        QObject::connect(&m, &QAbstractItemModel::rowsInserted, &m,
                         [this](const QModelIndex&, int a, int b) { entries << QStringLiteral("insert %1-%2").arg(a).arg(b); });
        QObject::connect(&m, &QAbstractItemModel::rowsRemoved, &m,
                         [this](const QModelIndex&, int a, int b) { entries << QStringLiteral("remove %1-%2").arg(a).arg(b); });
        QObject::connect(&m, &QAbstractItemModel::rowsMoved, &m, [this](const QModelIndex&, int a, int b, const QModelIndex&, int to) {
            entries << QStringLiteral("move %1-%2>%3").arg(a).arg(b).arg(to);
        });
        QObject::connect(&m, &QAbstractItemModel::modelReset, &m, [this] { entries << QStringLiteral("reset"); });
        QObject::connect(&m, &QAbstractItemModel::layoutChanged, &m, [this] { entries << QStringLiteral("layout"); });
    }
};

// An item covering the window that notes how many rows the list had when
// a person's press or key reached it.
class Witness : public QQuickItem {
public:
    FrameBatchedRows* rows = nullptr;
    QList<int> seen;

    Witness()
    {
        setAcceptedMouseButtons(Qt::LeftButton);
        setFlag(ItemIsFocusScope);
        setActiveFocusOnTab(true);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        seen << rows->rowCount();
        e->accept();
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        seen << rows->rowCount();
        e->accept();
    }
    void wheelEvent(QWheelEvent* e) override
    {
        seen << rows->rowCount();
        e->accept();
    }
};

// A source holding `told` rows, the proxy on it, and `held` lines inserted at
// the top since.
struct Fixture {
    Lines source;
    FrameBatchedRows proxy;
    std::unique_ptr<QAbstractItemModelTester> tester;

    Fixture(const QStringList& told, const QStringList& held = {})
    {
        source.rows = told;
        proxy.setSource(&source);
        tester = std::make_unique<QAbstractItemModelTester>(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        if (!held.isEmpty())
            source.insert(0, held);
    }
};

} // namespace

class TstFrameBatchedRows : public QObject {
    Q_OBJECT

private slots:
    // Whatever the source does, after a flush the proxy is the source row for
    // row, and at every step in between it is the source minus the newest
    // lines not told yet.
    void followsTheSource_data()
    {
        QTest::addColumn<QStringList>("start");
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QList<int>>("pendingAfterEachStep");

        const QStringList abc { "c", "b", "a" };
        QTest::newRow("top inserts wait") << abc << QStringList { "+0 d", "+0 f e" } << QList<int> { 1, 3 };
        QTest::newRow("flush tells them") << abc << QStringList { "+0 d", "+0 e", "F", "+0 f" } << QList<int> { 1, 2, 0, 1 };
        QTest::newRow("first lines into an empty list") << QStringList {} << QStringList { "+0 a", "+0 b" } << QList<int> { 1, 2 };
        QTest::newRow("insert in the middle") << abc << QStringList { "+0 d", "+2 x y" } << QList<int> { 1, 0 };
        QTest::newRow("insert at the end (older lines)") << abc << QStringList { "+0 d", "+4 z" } << QList<int> { 1, 0 };
        QTest::newRow("insert between held lines") << abc << QStringList { "+0 e d", "+1 x" } << QList<int> { 2, 0 };
        QTest::newRow("remove a told row") << abc << QStringList { "+0 d", "-2 1" } << QList<int> { 1, 1 };
        QTest::newRow("remove a held row") << abc << QStringList { "+0 e d", "-0 1" } << QList<int> { 2, 0 };
        QTest::newRow("remove held and told rows") << abc << QStringList { "+0 e d", "-1 3" } << QList<int> { 2, 0 };
        QTest::newRow("remove everything") << abc << QStringList { "+0 d", "-0 4", "+0 e" } << QList<int> { 1, 0, 1 };
        QTest::newRow("move a told row up") << abc << QStringList { "+0 d", "m3 1 1" } << QList<int> { 1, 0 };
        QTest::newRow("move a held row down") << abc << QStringList { "+0 d", "m0 1 3" } << QList<int> { 1, 0 };
        QTest::newRow("change a held row") << abc << QStringList { "+0 d", "=0 D" } << QList<int> { 1, 1 };
        QTest::newRow("change a told row") << abc << QStringList { "+0 d", "=2 B" } << QList<int> { 1, 1 };
        QTest::newRow("reset") << abc << QStringList { "+0 d", "R x y" } << QList<int> { 1, 0 };
        QTest::newRow("reset to empty, then new lines") << abc << QStringList { "+0 d", "R", "+0 e" } << QList<int> { 1, 0, 1 };
        QTest::newRow("layout change") << abc << QStringList { "+0 d", "S" } << QList<int> { 1, 0 };
        QTest::newRow("a long mix")
            << abc << QStringList { "+0 d", "+0 e", "=1 D", "+5 z", "+0 f", "-1 2", "F", "+0 g", "m0 1 3", "+0 h", "S", "+0 i" }
            << QList<int> { 1, 2, 2, 0, 1, 1, 0, 1, 0, 1, 0, 1 };
    }
    void followsTheSource()
    {
        QFETCH(QStringList, start);
        QFETCH(QStringList, script);
        QFETCH(QList<int>, pendingAfterEachStep);

        Fixture f(start);
        for (int i = 0; i < script.size(); ++i) {
            step(script.at(i), f.source, f.proxy);
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(f.proxy.pending(), pendingAfterEachStep.at(i));
            verifyAligned(f.source, f.proxy);
        }
        f.proxy.flush();
        QCOMPARE(f.proxy.pending(), 0);
        QCOMPARE(texts(f.proxy), f.source.rows);
    }

    // Held lines change nothing the view can read: the count and every row's
    // text are those it already had.
    void heldLinesLeaveTheViewAlone()
    {
        Fixture f({ "c", "b", "a" });
        QSignalSpy count(&f.proxy, &FrameBatchedRows::countChanged);
        QSignalSpy inserted(&f.proxy, &QAbstractItemModel::rowsInserted);
        f.source.insert(0, { "e", "d" });
        f.source.insert(0, { "f" });
        QCOMPARE(f.proxy.rowCount(), 3);
        QCOMPARE(f.proxy.property("count").toInt(), 3);
        QCOMPARE(texts(f.proxy), (QStringList { "c", "b", "a" }));
        QCOMPARE(f.proxy.sourceRow(0), 3);
        QCOMPARE(count.size(), 0);
        QCOMPARE(inserted.size(), 0);

        f.proxy.flush();
        QCOMPARE(inserted.size(), 1); // all of them at once
        QCOMPARE(inserted.at(0).at(1).toInt(), 0);
        QCOMPARE(inserted.at(0).at(2).toInt(), 2);
        QCOMPARE(count.size(), 1);
        QCOMPARE(f.proxy.property("count").toInt(), 6);
        QCOMPARE(texts(f.proxy), (QStringList { "f", "e", "d", "c", "b", "a" }));
        f.proxy.flush(); // nothing waiting: nothing told
        QCOMPARE(inserted.size(), 1);
    }

    // Any other change first tells the waiting lines at the top, then itself
    // in the proxy's rows, which are the source's rows by then.
    void otherChangesTellHeldLinesFirst_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("insert in the middle") << "+3 x" << QStringList { "insert 0-1", "insert 3-3" };
        QTest::newRow("insert at the end") << "+5 x" << QStringList { "insert 0-1", "insert 5-5" };
        QTest::newRow("removal of held and told rows") << "-1 2" << QStringList { "insert 0-1", "remove 1-2" };
        QTest::newRow("removal of a held line") << "-0 1" << QStringList { "insert 0-1", "remove 0-0" };
        QTest::newRow("move") << "m4 1 0" << QStringList { "insert 0-1", "move 4-4>0" };
        QTest::newRow("layout change") << "S" << QStringList { "insert 0-1", "layout" };
        // A reset renews every row: there is nothing to tell before it.
        QTest::newRow("reset") << "R x y" << QStringList { "reset" };
    }
    void otherChangesTellHeldLinesFirst()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, expected);

        Fixture f({ "c", "b", "a" }, { "e", "d" });
        QCOMPARE(f.proxy.pending(), 2);
        SignalLog log(f.proxy);
        step(change, f.source, f.proxy);
        QCOMPARE(log.entries, expected);
        QCOMPARE(f.proxy.pending(), 0);
        QCOMPARE(texts(f.proxy), f.source.rows);
    }

    // The oldest rows leaving (the list trimmed while a flood goes on) go
    // at once, at the rows the view holds them at; the held lines keep
    // waiting for the frame.
    void oldestRowsLeaveWithoutTheHeldLines_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("expected");

        // Two held rows (e, d) above three told ones (c, b, a).
        QTest::newRow("the oldest row") << "-4 1" << QStringList { "remove 2-2" };
        QTest::newRow("every told row") << "-2 3" << QStringList { "remove 0-2" };
        QTest::newRow("a told row in the middle") << "-3 1" << QStringList { "remove 1-1" };
    }
    void oldestRowsLeaveWithoutTheHeldLines()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, expected);

        Fixture f({ "c", "b", "a" }, { "e", "d" });
        SignalLog log(f.proxy);
        step(change, f.source, f.proxy);
        QCOMPARE(log.entries, expected);
        QCOMPARE(f.proxy.pending(), 2);
        verifyAligned(f.source, f.proxy);
        f.proxy.flush();
        QCOMPARE(texts(f.proxy), f.source.rows);
    }

    // A frame begins the budget's period before it tells the waiting
    // lines, so the work that waited for it comes first, and the telling
    // is charged to the period. The list lends the budget its window for
    // as long as it has one.
    void aFrameBeginsTheBudgetsPeriod()
    {
        QQuickWindow window;
        qint64 now = 0;
        FrameBudget budget([&now] { return now; });
        Fixture f({ "b", "a" });
        f.proxy.setBudget(&budget);
        QVERIFY(!budget.limited());
        f.proxy.setWindow(&window);
        QVERIFY(budget.limited());
        QCOMPARE(budget.window(), &window);

        budget.charge(FrameBudget::kBudgetNs);
        QVERIFY(!budget.hasTime());
        QStringList order;
        connect(&budget, &FrameBudget::periodBegun, &f.proxy, [&] { order << QStringLiteral("period"); });
        // Telling the view costs time: the clock moves while it hears of them.
        connect(&f.proxy, &QAbstractItemModel::rowsInserted, &f.proxy, [&] {
            order << QStringLiteral("told");
            now += 2'000'000;
        });
        f.source.insert(0, { "c" });
        emit window.afterAnimating();
        QCOMPARE(order, (QStringList { "period", "told" }));
        QCOMPARE(f.proxy.pending(), 0);
        QCOMPARE(budget.spentNs(), 2'000'000);

        f.proxy.setWindow(nullptr);
        QVERIFY(!budget.limited());
    }

    // A changed row reaches the view at its own row; a row the view has not
    // been told of yet is read fresh when it is.
    void dataChangesAreMapped_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("toldFirst");
        QTest::addColumn<int>("toldLast");

        // Two held rows (0, 1) above three told ones (2..4 here, 0..2 there).
        QTest::newRow("held row only") << 0 << 1 << -1 << -1;
        QTest::newRow("first told row") << 2 << 2 << 0 << 0;
        QTest::newRow("last told row") << 4 << 4 << 2 << 2;
        QTest::newRow("held and told rows") << 1 << 3 << 0 << 1;
        QTest::newRow("all rows") << 0 << 4 << 0 << 2;
    }
    void dataChangesAreMapped()
    {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, toldFirst);
        QFETCH(int, toldLast);

        Fixture f({ "c", "b", "a" }, { "e", "d" });
        QSignalSpy changed(&f.proxy, &QAbstractItemModel::dataChanged);
        for (int r = first; r <= last; ++r)
            f.source.rows[r] = f.source.rows.at(r).toUpper();
        emit f.source.dataChanged(f.source.index(first), f.source.index(last), { Qt::DisplayRole });
        if (toldFirst < 0) {
            QCOMPARE(changed.size(), 0);
        } else {
            QCOMPARE(changed.size(), 1);
            QCOMPARE(changed.at(0).at(0).toModelIndex().row(), toldFirst);
            QCOMPARE(changed.at(0).at(1).toModelIndex().row(), toldLast);
            QCOMPARE(changed.at(0).at(2).value<QList<int>>(), QList<int> { Qt::DisplayRole });
        }
        verifyAligned(f.source, f.proxy);
        f.proxy.flush();
        QCOMPARE(texts(f.proxy), f.source.rows);
    }

    // A person acts on the rows as drawn: by the time a press, a key or the
    // wheel reaches the window's items, the waiting lines are in the list.
    void inputTellsHeldLinesFirst_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("mouse press") << "mouse";
        QTest::newRow("key press") << "key";
        QTest::newRow("wheel") << "wheel";
    }
    void inputTellsHeldLinesFirst()
    {
        QFETCH(QString, input);

        QQuickWindow window;
        window.resize(200, 200);
        Witness witness;
        witness.setParentItem(window.contentItem());
        witness.setSize({ 200, 200 });
        Fixture f({ "c", "b", "a" });
        witness.rows = &f.proxy;
        f.proxy.setWindow(&window);
        QCOMPARE(f.proxy.window(), &window);
        witness.forceActiveFocus();
        QVERIFY(witness.hasActiveFocus());

        f.source.insert(0, { "e", "d" });
        QCOMPARE(f.proxy.pending(), 2);
        const QPointF at(50, 50);
        if (input == "mouse") {
            QMouseEvent press(QEvent::MouseButtonPress, at, window.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&window, &press);
        } else if (input == "key") {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
            QCoreApplication::sendEvent(&window, &key);
        } else {
            QWheelEvent wheel(at, window.mapToGlobal(at), {}, { 0, 120 }, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(&window, &wheel);
        }
        QCOMPARE(witness.seen, QList<int> { 5 });
        QCOMPARE(f.proxy.pending(), 0);
    }

    // A shown window asks for a frame, and the frame tells the lines before
    // its items are laid out.
    void theNextFrameTellsHeldLines()
    {
        QQuickWindow window;
        window.resize(100, 100);
        QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY_WITH_TIMEOUT(!swapped.isEmpty(), 5000);
        QTest::qWait(100); // the frames of showing the window are over

        Fixture f({ "b", "a" });
        // Heard before the proxy and after it.
        QList<int> pendingBefore;
        QList<int> pendingAfter;
        QElapsedTimer sinceInsert;
        qint64 firstFrameMs = -1;
        connect(&window, &QQuickWindow::afterAnimating, this, [&] {
            pendingBefore << f.proxy.pending();
            if (firstFrameMs < 0)
                firstFrameMs = sinceInsert.elapsed();
        });
        f.proxy.setWindow(&window);
        connect(&window, &QQuickWindow::afterAnimating, this, [&] { pendingAfter << f.proxy.pending(); });

        sinceInsert.start();
        f.source.insert(0, { "c" });
        QCOMPARE(f.proxy.pending(), 1);
        // Nothing else in the window changed: only the proxy asked for it.
        QTRY_VERIFY_WITH_TIMEOUT(!pendingAfter.isEmpty(), 5000);
        QCOMPARE(pendingAfter.first(), 0);
        // Unless the machine was too slow to draw before the late timer.
        if (firstFrameMs < FrameBatchedRows::kLatestFlushMs / 2)
            QCOMPARE(pendingBefore.first(), 1);
        QCOMPARE(texts(f.proxy), (QStringList { "c", "b", "a" }));
    }

    // Without a window drawing frames the lines still come, after
    // kLatestFlushMs, counted from the first of them.
    void aLateTimerTellsHeldLinesWithoutAWindow()
    {
        Fixture f({ "a" });
        QElapsedTimer since;
        since.start();
        f.source.insert(0, { "b" });
        // A stand-in for the proxy's timer, armed just after it for a little
        // longer than the proxy's: timers due together fire in the order
        // they fall due, so however late a loaded machine runs them, this
        // one fires after the proxy's unless the second line put that off.
        QTimer reference;
        reference.setSingleShot(true);
        reference.setTimerType(Qt::PreciseTimer);
        int pendingAtReference = -1;
        connect(&reference, &QTimer::timeout, this, [&] { pendingAtReference = f.proxy.pending(); });
        reference.start(FrameBatchedRows::kLatestFlushMs + FrameBatchedRows::kLatestFlushMs / 10);
        // Time passes with the event loop held, so no timer can fire yet.
        QThread::msleep(FrameBatchedRows::kLatestFlushMs / 4);
        f.source.insert(0, { "c" }); // does not put the first one off
        QCOMPARE(f.proxy.pending(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(f.proxy.pending(), 0, 10'000);
        // Timers may fire a little early; they may not fire at once.
        QVERIFY2(since.elapsed() >= FrameBatchedRows::kLatestFlushMs * 9 / 10, qPrintable(QString::number(since.elapsed())));
        QTRY_VERIFY_WITH_TIMEOUT(pendingAtReference >= 0, 10'000);
        QCOMPARE(pendingAtReference, 0);
        QCOMPARE(texts(f.proxy), (QStringList { "c", "b", "a" }));
    }

    // A frame that brings kFloodRows lines or more starts a flood; it ends
    // kFloodQuietMs after the last such frame.
    void floodingFollowsBigFrames_data()
    {
        QTest::addColumn<QList<int>>("framesOfLines");
        QTest::addColumn<bool>("flooding");

        QTest::newRow("one line") << QList<int> { 1 } << false;
        QTest::newRow("just under") << QList<int> { FrameBatchedRows::kFloodRows - 1 } << false;
        QTest::newRow("just enough") << QList<int> { FrameBatchedRows::kFloodRows } << true;
        QTest::newRow("many small frames") << QList<int> { 10, 10, 10, 10 } << false;
        QTest::newRow("a big frame among small ones") << QList<int> { 5, 40, 5 } << true;
    }
    void floodingFollowsBigFrames()
    {
        QFETCH(QList<int>, framesOfLines);
        QFETCH(bool, flooding);

        Fixture f({ "a" });
        QSignalSpy changed(&f.proxy, &FrameBatchedRows::floodingChanged);
        int n = 0;
        for (int lines : framesOfLines) {
            for (int i = 0; i < lines; ++i)
                f.source.insert(0, { QString::number(n++) });
            f.proxy.flush();
        }
        QCOMPARE(f.proxy.flooding(), flooding);
        QCOMPARE(f.proxy.property("flooding").toBool(), flooding);
        QCOMPARE(changed.size(), flooding ? 1 : 0);
        if (!flooding)
            return;
        QTRY_VERIFY_WITH_TIMEOUT(!f.proxy.flooding(), FrameBatchedRows::kFloodQuietMs + 5000);
        QCOMPARE(changed.size(), 2);
    }

    // Every big frame puts the end of the flood off again.
    void aFloodLastsWhileBigFramesCome()
    {
        Fixture f({ "a" });
        QSignalSpy changed(&f.proxy, &FrameBatchedRows::floodingChanged);
        const auto bigFrame = [&] {
            for (int i = 0; i < FrameBatchedRows::kFloodRows; ++i)
                f.source.insert(0, { "x" });
            f.proxy.flush();
        };
        bigFrame();
        QVERIFY(f.proxy.flooding());
        QElapsedTimer sinceLast;
        // Time passes with the event loop held, so the quiet timer cannot end
        // the flood between big frames however slow the machine is; one that
        // was not put off ends it at once after the last of them.
        for (int i = 0; i < 3; ++i) {
            QThread::msleep(FrameBatchedRows::kFloodQuietMs / 2);
            bigFrame();
            sinceLast.start();
        }
        QVERIFY(f.proxy.flooding());
        QCOMPARE(changed.size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!f.proxy.flooding(), FrameBatchedRows::kFloodQuietMs + 10'000);
        QVERIFY2(sinceLast.elapsed() >= FrameBatchedRows::kFloodQuietMs * 9 / 10, qPrintable(QString::number(sinceLast.elapsed())));
        QCOMPARE(changed.size(), 2);
    }

    // A row's translation line asks the source at the source's own row,
    // which is further down by the lines not told yet.
    void translationAskReachesTheSourceRow_data()
    {
        QTest::addColumn<int>("held");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("sourceRow");

        QTest::newRow("nothing held") << 0 << 1 << 1;
        QTest::newRow("two held") << 2 << 1 << 3;
        QTest::newRow("two held, last row") << 2 << 2 << 4;
        QTest::newRow("past the end") << 2 << 3 << -1;
        QTest::newRow("negative") << 0 << -1 << -1;
    }
    void translationAskReachesTheSourceRow()
    {
        QFETCH(int, held);
        QFETCH(int, row);
        QFETCH(int, sourceRow);

        Fixture f({ "c", "b", "a" });
        for (int i = 0; i < held; ++i)
            f.source.insert(0, { QString("n%1").arg(i) });
        QObject requester;
        QVERIFY(QMetaObject::invokeMethod(&f.proxy, "requestTranslationLine", Q_ARG(int, row), Q_ARG(QObject*, &requester)));
        if (sourceRow < 0) {
            QVERIFY(f.source.translationAsks.isEmpty());
            return;
        }
        QCOMPARE(f.source.translationAsks.size(), 1);
        QCOMPARE(f.source.translationAsks.at(0).first, sourceRow);
        QCOMPARE(f.source.translationAsks.at(0).second, &requester);
        QCOMPARE(f.source.data(f.source.index(sourceRow), Qt::DisplayRole), f.proxy.data(f.proxy.index(row)));
    }

    // The source going away leaves an empty list, not rows read from a
    // dead model; a new source is taken whole.
    void sourceReplacedOrDestroyed()
    {
        auto first = std::make_unique<Lines>();
        first->rows = { "b", "a" };
        FrameBatchedRows proxy;
        QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        proxy.setSource(first.get());
        first->insert(0, { "c" });
        QCOMPARE(proxy.pending(), 1);

        Lines second;
        second.rows = { "y", "x" };
        proxy.setSource(&second);
        QCOMPARE(proxy.pending(), 0);
        QCOMPARE(texts(proxy), second.rows);
        first->insert(0, { "d" }); // the old source no longer counts
        QCOMPARE(proxy.pending(), 0);
        QCOMPARE(proxy.roleNames(), second.roleNames());

        proxy.setSource(first.get());
        QCOMPARE(texts(proxy), first->rows);
        first->insert(0, { "e" });
        first.reset();
        QCOMPARE(proxy.rowCount(), 0);
        QCOMPARE(proxy.pending(), 0);
        QVERIFY(!proxy.data(proxy.index(0)).isValid());
    }
};

WL_TEST_MAIN(TstFrameBatchedRows)
#include "tst_frame_batched_rows.moc"
