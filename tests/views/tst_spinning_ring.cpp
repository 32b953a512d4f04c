// The avatar ring: its paint (the sweep's colours, the way it runs on
// screen, the shared cache of paints) drawn into pictures, and its turning
// on the shared interface tick (only while it turns, never with reduce
// motion, and gone with the ring).

#include "../providers/scope_fixture.h"
#include "controls/spinning_ring_painter.h"
#include "controls/spinning_ring_state.h"
#include "providers/composer_preference_providers.h"
#include "services/shared_ticker.h"
#include "test_main.h"

#include <QConicalGradient>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QtMath>

#include <memory>

namespace {

// The ring's colour at `degrees` clockwise from the right-hand side, on a
// 101 px picture with a thick stroke.
QColor ringAt(const QImage& image, qreal degrees, qreal radius)
{
    const qreal a = qDegreesToRadians(degrees);
    const QPointF c(image.width() / 2.0, image.height() / 2.0);
    return image.pixelColor((c + QPointF(std::cos(a), std::sin(a)) * radius).toPoint());
}

} // namespace

class TstSpinningRing : public QObject {
    Q_OBJECT

private slots:
    void init() { SpinningRingPainter::_paintCache().clear(); }

    // The tints: lightness moved by 0.35 and limited to 0..1.
    void tints_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QColor>("lighter");
        QTest::addColumn<QColor>("darker");
        QTest::newRow("white: lighter is white") << QColor(Qt::white) << QColor(Qt::white)
                                                 << QColor::fromHslF(0, 0, 0.65);
        QTest::newRow("black: darker is black") << QColor(Qt::black) << QColor::fromHslF(0, 0, 0.35)
                                                << QColor(Qt::black);
        QTest::newRow("gold") << QColor(0xFF, 0xD7, 0x00) << QColor::fromHslF(51 / 360.0, 1, 0.85)
                              << QColor::fromHslF(51 / 360.0, 1, 0.15);
    }
    void tints()
    {
        QFETCH(QColor, color);
        QFETCH(QColor, lighter);
        QFETCH(QColor, darker);
        const auto near = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2
                && std::abs(a.blue() - b.blue()) <= 2 && a.alpha() == b.alpha();
        };
        QVERIFY2(near(SpinningRingPainter::_shifted(color, 0.35), lighter),
                 qPrintable(SpinningRingPainter::_shifted(color, 0.35).name()));
        QVERIFY2(near(SpinningRingPainter::_shifted(color, -0.35), darker),
                 qPrintable(SpinningRingPainter::_shifted(color, -0.35).name()));
        // The paint carries them: colour, lighter, colour, darker, colour.
        const QPen pen = SpinningRingPainter::_paintFor(color, QSizeF(45, 45), 2.5);
        const QGradientStops stops = pen.brush().gradient()->stops();
        QCOMPARE(stops.size(), 5);
        QVERIFY(near(stops[3].second, lighter));
        QVERIFY(near(stops[1].second, darker));
        QCOMPARE(pen.widthF(), 2.5);
    }

    // On screen the sweep runs clockwise from the right: a quarter turn
    // down is the lighter tint, three quarters (straight up) the darker.
    void sweepRunsClockwise()
    {
        QImage image(101, 101, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        const QColor blue(0x21, 0x96, 0xF3);
        SpinningRingPainter::paintRing(painter, image.size(), blue, 12);
        painter.end();
        const qreal r = 50.5 - 6;
        const QColor right = ringAt(image, 0, r);
        const QColor down = ringAt(image, 90, r);
        const QColor left = ringAt(image, 180, r);
        const QColor up = ringAt(image, 270, r);
        QVERIFY2(down.lightnessF() > right.lightnessF() + 0.2, qPrintable(down.name() + " " + right.name()));
        QVERIFY2(up.lightnessF() < right.lightnessF() - 0.2, qPrintable(up.name() + " " + right.name()));
        QVERIFY(std::abs(left.lightnessF() - blue.lightnessF()) < 0.08);
        // Nothing inside the ring.
        QCOMPARE(image.pixelColor(50, 50).alpha(), 0);
    }

    // Paints are shared per colour, size and stroke; the cache empties when
    // a new look comes while it holds more than 64.
    void cacheEmptiesAtTheSixtySixthLook()
    {
        auto& cache = SpinningRingPainter::_paintCache();
        for (int i = 0; i < 65; ++i)
            SpinningRingPainter::_paintFor(QColor(i, 0, 0), QSizeF(45, 45), 2.5);
        QCOMPARE(cache.size(), 65);
        SpinningRingPainter::_paintFor(QColor(3, 0, 0), QSizeF(45, 45), 2.5);
        QCOMPARE(cache.size(), 65);
        SpinningRingPainter::_paintFor(QColor(3, 0, 0), QSizeF(50, 50), 2.5);
        QCOMPARE(cache.size(), 1);
    }

    // A turning ring holds one subscription to the tick and advances a
    // fiftieth-odd of a turn per tick; it leaves when it stops, when reduce
    // motion comes on, and when it is destroyed, keeping its angle.
    void turnsOnlyWhileSpinning()
    {
        ScopeFixture fx;
        SharedTicker ticker(SharedTicker::kUiPeriodMs, fx.clock);
        auto ring = std::make_unique<SpinningRingState>(*fx.scope, ticker);
        QVERIFY(!ring->animating());
        QCOMPARE(ticker.callbackCount(), 0);

        ring->setSpinning(true);
        QVERIFY(ring->animating());
        QVERIFY(ticker.contains(ring.get(), &SpinningRingState::_onTick));
        fx.clock.advance(SharedTicker::kUiPeriodMs * 3);
        QCOMPARE(ring->angle(), 3 * 66 / 3000.0);

        fx.scope->read(reduceMotionProvider).setReduceMotion(true);
        QVERIFY(!ring->animating());
        QCOMPARE(ticker.callbackCount(), 0);
        fx.clock.advance(SharedTicker::kUiPeriodMs * 3);
        QCOMPARE(ring->angle(), 3 * 66 / 3000.0);

        fx.scope->read(reduceMotionProvider).setReduceMotion(false);
        QVERIFY(ring->animating());
        ring->setSpinning(false);
        QCOMPARE(ticker.callbackCount(), 0);

        ring->setSpinning(true);
        QVERIFY(ticker.isRunning());
        ring.reset();
        QCOMPARE(ticker.callbackCount(), 0);
        QVERIFY(!ticker.isRunning());
    }

    void reduceMotionFromTheStart()
    {
        ScopeFixture fx;
        fx.scope->read(reduceMotionProvider).setReduceMotion(true);
        SharedTicker ticker(SharedTicker::kUiPeriodMs, fx.clock);
        SpinningRingState ring(*fx.scope, ticker);
        ring.setSpinning(true);
        QVERIFY(!ring.animating());
        QCOMPARE(ticker.callbackCount(), 0);
        QCOMPARE(SpinningRingState::outerDiameter(40), 45.0);
    }
};

WL_TEST_MAIN(TstSpinningRing)
#include "tst_spinning_ring.moc"
