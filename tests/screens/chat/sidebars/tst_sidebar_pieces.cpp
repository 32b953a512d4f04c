// The small pieces under the side panels: the unread badge's text and
// pulse, how a nick is drawn, and how a list model brings its rows over to
// a new list.

#include "manual_time_source.h"
#include "models/app_theme.h"
#include "screens/chat/common/unread_badge.h"
#include "screens/chat/content/nick_presentation.h"
#include "screens/chat/sidebars/row_sync_list_model.h"
#include "services/shared_ticker.h"
#include "test_main.h"
#include "utils/nick_colors.h"

#include <QAbstractItemModelTester>
#include <QEasingCurve>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Checks the sidebar helpers without a window. The table tests pair a _data slot that lists inputs
// and expected results with a slot that runs once per row, covering badge text, pulse phase, nick
// icon and own nick colour. Badge animation runs against a hand-driven clock, so ticks happen only
// when the test advances time. List syncing is exercised through a small model over id and value
// pairs: helpers turn a string such as "abc" into rows and back, signal spies count what the model
// announces, and a seeded random run compares its rows and change signals with an independent
// count.
struct Item {
    QString id;
    int value = 0;
    bool operator==(const Item&) const = default;
};

// A list model over Items whose rows are brought over by syncRows.
class ItemModel : public RowSyncListModel {
public:
    // The new list is taken by value, so a caller that passes a named vector keeps its own copy to
    // compare with afterwards.
    void set(std::vector<Item> items) { syncRows(_items, std::move(items)); }
    const std::vector<Item>& items() const { return _items; }
    // The list is flat: a valid parent is one of the rows, and a row has no children, so its count
    // is 0.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(_items.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || role != Qt::DisplayRole)
            return {};
        const Item& item = _items[std::size_t(index.row())];
        // Id and value both go into the text, for example "a=0", so a change of either shows in
        // the display role.
        return item.id + QLatin1Char('=') + QString::number(item.value);
    }

private:
    std::vector<Item> _items;
};

// One item per character, all with value 0. Two lists built here can therefore differ only in
// which rows exist and in their order, never in the content of a row they share.
std::vector<Item> itemsOf(const QString& ids)
{
    std::vector<Item> items;
    for (const QChar c : ids)
        items.push_back({ QString(c), 0 });
    return items;
}

// Reads the ids back through index() and data() as a view would, not from the vector. It keeps the
// first character of text such as "a=0", so it works only for ids of one character.
QString idsOf(const ItemModel& model)
{
    QString ids;
    for (int i = 0; i < model.rowCount(); ++i)
        ids += model.index(i).data().toString().left(1);
    return ids;
}

} // namespace

class TstSidebarPieces : public QObject {
    Q_OBJECT

private slots:
    // --- unread badge -------------------------------------------------------

    void badgeText_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("7") << 7 << "7";
        // 99 is the last count shown as a number and 100 the first one capped.
        QTest::newRow("99") << 99 << "99";
        QTest::newRow("100") << 100 << "99+";
        QTest::newRow("250") << 250 << "99+";
    }
    void badgeText()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(UnreadBadge::textFor(count), text);
    }

    void badgePulse_data()
    {
        QTest::addColumn<int>("ticks");
        QTest::addColumn<int>("phase");
        QTest::newRow("start") << 0 << 0;
        QTest::newRow("16 ticks") << 16 << 1056;
        // 31 ticks of 66 ms make 2046 ms. The phase wraps at 2000 and keeps the remainder, 46,
        // instead of starting again from 0.
        QTest::newRow("31 ticks, past one period") << 31 << 46;
    }
    void badgePulse()
    {
        QFETCH(int, ticks);
        QFETCH(int, phase);
        int at = 0;
        for (int i = 0; i < ticks; ++i)
            at = UnreadBadge::advance(at, 66);
        QCOMPARE(at, phase);
        // The standard ease-in-out curve over the triangle of the period.
        QEasingCurve curve(QEasingCurve::BezierSpline);
        curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
        // t is the share of the 2000 ms period that has passed, and u folds it into a rise and a
        // fall. Phase 1056 gives t = 0.528 and u = 2 * 0.472 = 0.944, just past the peak; phase 46
        // gives u = 0.046, just after the start.
        const double t = phase / 2000.0;
        const double u = t < 0.5 ? 2 * t : 2 * (1 - t);
        // Opacity runs from 0.5 to 1.0 along the curve. The tolerance leaves room for a different
        // numerical solution of the same curve.
        QVERIFY(qAbs(UnreadBadge::opacityFor(phase, false) - (0.5 + 0.5 * curve.valueForProgress(u))) < 1e-3);
        // With animations disabled the phase has no influence: the opacity is the midpoint, 0.75.
        QCOMPARE(UnreadBadge::opacityFor(phase, true), 0.75);
    }

    void badgeOpacityBounds()
    {
        QCOMPARE(UnreadBadge::opacityFor(0, false), 0.5);
        // A quarter of the period is halfway up the rise, where the symmetric curve gives 0.5,
        // hence 0.5 + 0.5 * 0.5 = 0.75.
        QVERIFY(qAbs(UnreadBadge::opacityFor(500, false) - 0.75) < 1e-9);
        QCOMPARE(UnreadBadge::opacityFor(1000, false), 1.0);
    }

    // Two badges on screen share one tick; the tick stops when the last
    // one leaves the screen; a badge with animations turned down is steady
    // and off the tick until they are allowed again.
    void badgesShareTheTick()
    {
        // The clock and the ticker are declared before the badges, so they are destroyed after
        // them and the raw ticker pointer each badge was given stays valid.
        ManualTimeSource clock;
        SharedTicker ticker(SharedTicker::kUiPeriodMs, clock);
        auto one = std::make_unique<UnreadBadge>();
        auto two = std::make_unique<UnreadBadge>();
        one->setTicker(&ticker);
        two->setTicker(&ticker);
        // Having a ticker is not enough to start it; a badge listens only once it is shown.
        QVERIFY(!ticker.isRunning());
        one->setShown(true);
        two->setShown(true);
        QCOMPARE(ticker.callbackCount(), 2);
        // Two callbacks but a single pending timer: the badges share one wake-up.
        QCOMPARE(clock.pendingCount(), 1);
        QSignalSpy pulse(one.get(), &UnreadBadge::phaseChanged);
        clock.advance(66 * 16);
        QCOMPARE(one->phaseMs(), 1056);
        QCOMPARE(pulse.count(), 16);

        one->setAnimationsDisabled(true);
        QVERIFY(!one->listening());
        QCOMPARE(one->backgroundOpacity(), 0.75);
        clock.advance(66);
        // The phase freezes where it was, not at 0, while the ticker goes on for the other badge.
        QCOMPARE(one->phaseMs(), 1056);
        one->setAnimationsDisabled(false);
        QVERIFY(one->listening());

        // Destroying a shown badge must take its callback off the ticker, or the next tick would
        // call into a deleted object.
        two.reset();
        QCOMPARE(ticker.callbackCount(), 1);
        one->setShown(false);
        QVERIFY(!ticker.isRunning());
        QCOMPARE(clock.pendingCount(), 0);
    }

    // --- nicks ------------------------------------------------------------

    void userIcon_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("robot");
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("icon");
        // The robot flag wins over the "@" prefix, and the upper-case nick still matches the robot
        // listed as "helper".
        QTest::newRow("robot with its own icon") << "@" << true << "HELPER"
                                                 << "🦾";
        QTest::newRow("robot without one") << "" << true << "plain"
                                           << "🤖";
        QTest::newRow("robot of no list") << "" << true << "otherbot"
                                          << "🤖";
        QTest::newRow("operator") << "@" << false << "ana"
                                  << "⚡";
        QTest::newRow("owner") << "&" << false << "ana"
                               << "👑";
        QTest::newRow("half-operator") << "%" << false << "ana"
                                       << "🎵";
        QTest::newRow("voice") << "+" << false << "ana"
                               << "⭐";
        QTest::newRow("founder prefix") << "~" << false << "ana"
                                        << "👑";
        QTest::newRow("unknown prefix") << "!" << false << "ana"
                                        << "👤";
        // The prefix is matched as a whole, so "~@" gets the plain user icon and not that of its
        // first character.
        QTest::newRow("two prefixes") << "~@" << false << "ana"
                                      << "👤";
        QTest::newRow("no prefix") << "" << false << "ana"
                                   << "👤";
    }
    void userIcon()
    {
        QFETCH(QString, prefix);
        QFETCH(bool, robot);
        QFETCH(QString, nick);
        QFETCH(QString, icon);
        const QList<CustomRobot> robots { CustomRobot("helper", "🦾"), CustomRobot("plain", "") };
        // The table writes "no prefix" as an empty string; the function is given nullopt for it.
        const std::optional<QString> p = prefix.isEmpty() ? std::nullopt : std::optional<QString>(prefix);
        QCOMPARE(nick_presentation::getUserIcon(p, robot, nick, EmojiConfig::defaultConfig(), robots), icon);
    }

    void ownNickColour_data()
    {
        QTest::addColumn<qint64>("choice");
        QTest::addColumn<QRgb>("colour");
        const AppTheme& theme = AppTheme::themes().first();
        // Test data must have exactly the column's type, so the plain numbers are cast to qint64.
        QTest::newRow("first palette entry") << qint64(0) << kNickColors[0];
        QTest::newRow("last palette entry") << qint64(39) << kNickColors[39];
        QTest::newRow("beyond the palette") << qint64(40) << theme.primary();
        QTest::newRow("negative") << qint64(-1) << theme.primary();
        // A choice is only an index from 0 to 39. A number that would make a valid ARGB colour is
        // still out of range and falls back to the theme's primary colour.
        QTest::newRow("a full colour value") << qint64(0xFF123456) << theme.primary();
    }
    void ownNickColour()
    {
        QFETCH(qint64, choice);
        QFETCH(QRgb, colour);
        const AppTheme& theme = AppTheme::themes().first();
        QCOMPARE(nick_presentation::ownNickDisplayColor(choice, theme).rgba(), colour);
        QCOMPARE(nick_presentation::ownNickDisplayColor(std::nullopt, theme).rgba(), theme.primary());
    }

    void letterColours()
    {
        QCOMPARE(nick_presentation::nickLetterColors("ana", false), QList<QColor> {});
        QCOMPARE(nick_presentation::nickLetterColors("ana", true), colorsPerLetter("ana"));
        QCOMPARE(nick_presentation::nickLetterColors("ana", true).size(), 3);
    }

    // --- rows brought over ------------------------------------------------

    // The fewest row signals for the common changes.
    void rowSyncSignals_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("moves");
        QTest::addColumn<int>("inserts");
        QTest::addColumn<int>("removes");
        QTest::newRow("one row to the top") << "abcdefgh"
                                            << "habcdefg" << 1 << 0 << 0;
        QTest::newRow("one row to the bottom") << "abcdefgh"
                                               << "bcdefgha" << 1 << 0 << 0;
        // Swapping neighbours e and f takes one move, since moving either past the other is
        // enough.
        QTest::newRow("two rows swap") << "abcdefgh"
                                       << "abcdfegh" << 1 << 0 << 0;
        QTest::newRow("a run arrives") << "abgh"
                                       << "abcdefgh" << 0 << 1 << 0;
        QTest::newRow("a run leaves") << "abcdefgh"
                                      << "abgh" << 0 << 0 << 1;
        // No id is shared, so the old rows leave as one block and the new ones arrive as another,
        // without a model reset.
        QTest::newRow("everything new") << "abc"
                                        << "xyz" << 0 << 1 << 1;
        QTest::newRow("from nothing") << ""
                                      << "abc" << 0 << 1 << 0;
        QTest::newRow("to nothing") << "abc"
                                    << "" << 0 << 0 << 1;
        QTest::newRow("nothing changes") << "abc"
                                         << "abc" << 0 << 0 << 0;
    }
    void rowSyncSignals()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, moves);
        QFETCH(int, inserts);
        QFETCH(int, removes);
        ItemModel model;
        // The tester follows the model's signals and fails the test if they break the item model
        // contract, for example when rows change without being announced.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.set(itemsOf(before));
        // The spies are attached after the first set(), so filling the model is not counted.
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.set(itemsOf(after));
        QCOMPARE(idsOf(model), after);
        QCOMPARE(moved.count(), moves);
        QCOMPARE(inserted.count(), inserts);
        QCOMPARE(removed.count(), removes);
        QCOMPARE(reset.count(), 0);
    }

    // Whatever the change, the view ends with exactly the new rows, and
    // only rows whose content differs are told changed.
    void rowSyncReachesAnyList()
    {
        ItemModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The fixed seed gives the same 300 lists on every run, so a failure can be repeated.
        QRandomGenerator random(21);
        const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
        for (int round = 0; round < 300; ++round) {
            QString ids = alphabet;
            // A Fisher-Yates shuffle; bounded() excludes its limit, so i + 1 lets a character stay
            // in place. Shuffling and cutting a string of distinct characters keeps ids unique,
            // which the count by id below relies on. The length ranges from 0 to 36.
            for (int i = ids.size() - 1; i > 0; --i)
                std::swap(ids[i], ids[int(random.bounded(i + 1))]);
            ids.truncate(int(random.bounded(ids.size() + 1)));
            std::vector<Item> items = itemsOf(ids);
            for (Item& item : items)
                item.value = int(random.bounded(2));
            const std::vector<Item> expected = items;
            QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
            // This has to be a copy: items() returns a reference to the vector that set() is about
            // to change. The model is kept between rounds, so each round starts from the previous
            // round's list.
            const std::vector<Item> previous = model.items();
            model.set(items);
            QVERIFY(model.items() == expected);
            int changedRows = 0;
            // One signal can cover a range: first row 4 and last row 6 count as 6 - 4 + 1 = 3
            // rows.
            for (const QList<QVariant>& signal : changed)
                changedRows += signal.at(1).toModelIndex().row() - signal.at(0).toModelIndex().row() + 1;
            int differing = 0;
            for (const Item& now : expected)
                for (const Item& was : previous)
                    if (was.id == now.id && was.value != now.value)
                        ++differing;
            QCOMPARE(changedRows, differing);
        }
    }
};

WL_TEST_GUILESS_MAIN(TstSidebarPieces)
#include "tst_sidebar_pieces.moc"
