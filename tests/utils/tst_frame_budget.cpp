// The share of a frame the work on received lines may take: spent within a
// period, renewed by the next frame or, with no frame drawn, by the clock.

#include "test_main.h"
#include "utils/frame_budget.h"

#include <QSignalSpy>
#include <QTest>

class TstFrameBudget : public QObject {
    Q_OBJECT

    qint64 _now = 0;

private slots:
    void init() { _now = 0; }

    // Each step: advance the clock by ms, charge ms of work, or begin a
    // frame; then whether work may run.
    void periods_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<bool>>("mayRun");

        const QString budgetMs = QString::number(FrameBudget::kBudgetNs / 1'000'000);
        const QString periodMs = QString::number(FrameBudget::kPeriodNs / 1'000'000);
        QTest::newRow("fresh period") << QStringList { "t0" } << QList<bool> { true };
        QTest::newRow("work under the budget") << QStringList { "c1", "t1", "c2" } << QList<bool> { true, true, true };
        QTest::newRow("budget spent") << QStringList { "c" + budgetMs } << QList<bool> { false };
        QTest::newRow("a frame renews it") << QStringList { "c" + budgetMs, "f" } << QList<bool> { false, true };
        QTest::newRow("time alone renews it after a period")
            << QStringList { "c" + budgetMs, "t1", "t" + periodMs } << QList<bool> { false, false, true };
        QTest::newRow("a frame restarts the period's clock")
            << QStringList { "t10", "f", "c" + budgetMs, "t10" } << QList<bool> { true, true, false, false };
    }
    void periods()
    {
        QFETCH(QStringList, steps);
        QFETCH(QList<bool>, mayRun);

        FrameBudget budget([this] { return _now; });
        budget.setLimited(true);
        for (int i = 0; i < steps.size(); ++i) {
            const QString step = steps.at(i);
            const qint64 ms = step.mid(1).toLongLong();
            if (step.startsWith('t'))
                _now += ms * 1'000'000;
            else if (step.startsWith('c'))
                budget.charge(ms * 1'000'000);
            else
                budget.beginPeriod();
            QVERIFY2(budget.hasTime() == mayRun.at(i), qPrintable(step));
        }
    }

    // Without a window (or limit) work always runs; a window limits it, and
    // taking the window away lets what waited go on at once.
    void unlimitedWithoutAWindow()
    {
        FrameBudget budget([this] { return _now; });
        budget.charge(FrameBudget::kBudgetNs * 10);
        QVERIFY(budget.hasTime());
        budget.setLimited(true);
        budget.charge(FrameBudget::kBudgetNs);
        QVERIFY(!budget.hasTime());
        QSignalSpy begun(&budget, &FrameBudget::periodBegun);
        budget.setLimited(false);
        QCOMPARE(begun.count(), 1);
        QVERIFY(budget.hasTime());
    }

    // Work that waits is resumed even when no frame comes (a hidden window).
    void waitingWorkResumesWithoutFrames()
    {
        FrameBudget budget;
        budget.setLimited(true);
        budget.charge(FrameBudget::kBudgetNs);
        QSignalSpy begun(&budget, &FrameBudget::periodBegun);
        budget.wantMore();
        budget.wantMore(); // one period, however many ask
        QVERIFY(begun.wait(5000));
        QCOMPARE(begun.count(), 1);
        QVERIFY(budget.hasTime());
    }

    // A charge measures the work it wraps, and only while limited.
    void chargeMeasuresItsScope()
    {
        FrameBudget budget([this] { return _now; });
        {
            FrameBudgetCharge charge(&budget);
            _now += 3'000'000;
        }
        QCOMPARE(budget.spentNs(), 0);
        budget.setLimited(true);
        {
            FrameBudgetCharge charge(&budget);
            _now += 3'000'000;
        }
        QCOMPARE(budget.spentNs(), 3'000'000);
    }
};

WL_TEST_MAIN(TstFrameBudget)
#include "tst_frame_budget.moc"
