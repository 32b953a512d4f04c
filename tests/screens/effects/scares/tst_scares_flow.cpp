// The scares that come by themselves, on the chat screen of the real window
// against a private InspIRCd: nothing comes while their clock stands still,
// the first comes 8 to 21 s after the screen is up and is drawn over the
// chat, and the next follows 14 to 40 s later; under reduced motion none
// comes at all.

#include "providers/composer_preference_providers.h"
#include "providers/provider_scope.h"
#include "test_env.h"
#include "test_main.h"
#include "window_fixture.h"

#include <QQuickItem>
#include <QtTest/QtTest>

#include <memory>

namespace {

const QString kNick = QStringLiteral("Sombra");
const QString kChannel = QStringLiteral("#orbelnet");

// What each kind of small scare puts on screen.
const QStringList kScareBodies {
    QStringLiteral("scareClipOverlay"),
    QStringLiteral("nunSlamBody"),
    QStringLiteral("stareBody"),
    QStringLiteral("critterBody"),
    QStringLiteral("handGlassBody"),
    QStringLiteral("blackoutBody"),
};

} // namespace

class TstScaresFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> _w;

    QStringList shownScares() const
    {
        QStringList out;
        for (const QString& name : kScareBodies)
            if (_w->isShown(name))
                out << name;
        return out;
    }

private slots:
    void initTestCase()
    {
        _w = std::make_unique<WindowFixture>();
        WL_REQUIRE_SERVICE(_w->startServer(), qPrintable(_w->errorString()));
        QVERIFY2(_w->open(), qPrintable(_w->errorString()));
        QVERIFY2(_w->logInAsGuest(kNick, kChannel), qPrintable(_w->errorString()));
        QVERIFY(_w->find(QStringLiteral("gloamtideEffects")));
    }

    void cleanupTestCase() { _w.reset(); }

    void comeByThemselves()
    {
        QTest::qWait(WindowFixture::kTransitionSettleMs);
        QCOMPARE(shownScares(), QStringList {});
        // Not before 8 s.
        _w->scareClock().advance(7'900);
        QTest::qWait(WindowFixture::kTransitionSettleMs);
        QCOMPARE(shownScares(), QStringList {});
        // By 21 s, one of them.
        _w->scareClock().advance(13'200);
        QVERIFY(WindowFixture::waitFor([&] { return shownScares().size() == 1; }));
        const QString first = shownScares().constFirst();
        _w->screenshot(QStringLiteral("scares"), QStringLiteral("first"));
        // It goes by itself; the next, of another kind, within 40 s more.
        QVERIFY2(WindowFixture::waitFor([&] { return shownScares().isEmpty(); }, 20'000), qPrintable(first));
        _w->scareClock().advance(40'000);
        QVERIFY(WindowFixture::waitFor([&] { return !shownScares().isEmpty(); }));
        QVERIFY2(WindowFixture::waitFor([&] { return shownScares().isEmpty(); }, 20'000),
                 qPrintable(shownScares().join(u' ')));
    }

    // Reduced motion, turned on while the next one is armed: its time
    // comes, nothing shows, and nothing comes after it either.
    void noneUnderReducedMotion()
    {
        WindowFixture::scope().read(reduceMotionProvider).setReduceMotion(true);
        _w->scareClock().advance(45'000);
        QTest::qWait(WindowFixture::kTransitionSettleMs);
        QCOMPARE(shownScares(), QStringList {});
        WindowFixture::scope().read(reduceMotionProvider).setReduceMotion(false);
        _w->scareClock().advance(45'000);
        QTest::qWait(WindowFixture::kTransitionSettleMs);
        QCOMPARE(shownScares(), QStringList {});
    }
};

WL_TEST_MAIN(TstScaresFlow)
#include "tst_scares_flow.moc"
