// The gate of effects other users set off: muted senders, one per sender
// per ten seconds, at most three on screen, one full-screen clip a minute,
// and reduced motion.

#include "manual_time_source.h"
#include "services/remote_effect_gate.h"
#include "test_main.h"

#include <QSet>
#include <QTest>

namespace {

struct Gate {
    ManualTimeSource clock;
    QSet<QString> muted;
    bool reduce = false;
    RemoteEffectGate gate { clock,
                            { [this](const QString& nick) { return muted.contains(nick.toLower()); },
                              [this] { return reduce; } } };
};

} // namespace

class TstRemoteEffectGate : public QObject {
    Q_OBJECT
private slots:
    // A run of effects: "sender@ms" admitted or not, "-" one leaves the
    // screen at that moment.
    void admissions_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("admitted");
        QTest::newRow("one sender twice within 10 s") << QStringList { "bea@0", "bea@9999" } << "10";
        QTest::newRow("one sender after 10 s") << QStringList { "bea@0", "-@1", "bea@10000" } << "11";
        QTest::newRow("letter case is one sender") << QStringList { "bea@0", "BEA@100" } << "10";
        QTest::newRow("three senders, a fourth waits") << QStringList { "a@0", "b@0", "c@0", "d@0" } << "1110";
        QTest::newRow("room again once one leaves") << QStringList { "a@0", "b@0", "c@0", "-@100", "d@100" } << "1111";
        QTest::newRow("muted") << QStringList { "mal@0", "bea@0" } << "01";
        QTest::newRow("a refused card does not restart the spacing")
            << QStringList { "bea@0", "bea@5000", "-@6000", "bea@10000" } << "101";
    }
    void admissions()
    {
        QFETCH(QStringList, steps);
        Gate g;
        g.muted << "mal";
        QString admitted;
        qint64 now = 0;
        for (const QString& step : steps) {
            const QStringList parts = step.split(u'@');
            const qint64 at = parts.at(1).toLongLong();
            g.clock.advance(at - now);
            now = at;
            if (parts.at(0) == "-")
                g.gate.release();
            else
                admitted += g.gate.admit(parts.at(0)) ? u'1' : u'0';
        }
        QTEST(admitted, "admitted");
    }

    // Twenty gifts from twenty people within two seconds: three on screen.
    void flood()
    {
        Gate g;
        int shown = 0;
        for (int i = 0; i < 20; ++i) {
            if (g.gate.admit(QStringLiteral("nick%1").arg(i)))
                ++shown;
            g.clock.advance(100);
        }
        QCOMPARE(shown, RemoteEffectGate::kMaxOnScreen);
        QCOMPARE(g.gate.onScreen(), RemoteEffectGate::kMaxOnScreen);
        // Releasing more than was admitted never goes below zero.
        for (int i = 0; i < 5; ++i)
            g.gate.release();
        QCOMPARE(g.gate.onScreen(), 0);
    }

    // Full-screen clips from others: the first at once, then one a minute
    // whoever sends them.
    void fullScreenClips_data()
    {
        QTest::addColumn<QList<int>>("atMs");
        QTest::addColumn<QList<bool>>("admitted");
        QTest::newRow("one") << QList<int> { 0 } << QList<bool> { true };
        QTest::newRow("within a minute") << QList<int> { 0, 59'999 } << QList<bool> { true, false };
        QTest::newRow("a minute apart") << QList<int> { 0, 60'000 } << QList<bool> { true, true };
        QTest::newRow("refused ones do not push the next back")
            << QList<int> { 0, 30'000, 60'000 } << QList<bool> { true, false, true };
    }
    void fullScreenClips()
    {
        QFETCH(QList<int>, atMs);
        Gate g;
        QList<bool> admitted;
        qint64 now = 0;
        for (int at : atMs) {
            g.clock.advance(at - now);
            now = at;
            admitted << g.gate.admitFullScreenClip();
        }
        QTEST(admitted, "admitted");
    }

    void reducedMotion()
    {
        Gate g;
        QVERIFY(g.gate.animate());
        g.reduce = true;
        QVERIFY(!g.gate.animate());
    }
};

WL_TEST_GUILESS_MAIN(TstRemoteEffectGate)
#include "tst_remote_effect_gate.moc"
