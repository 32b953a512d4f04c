// The decoration painters drawn into pictures and read back pixel by pixel:
// the clock face's arc, hand and empty boxes; the ripple's rings, their
// radii and strengths, and the ease-out curve they grow by; the ASCII
// banner's place, size, colours and 32 % layer; and which input changes
// ask for a new frame.

#include "test_main.h"
#include "views/decoration_painters.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr qreal kPi = std::numbers::pi;
constexpr qreal kNaN = std::numeric_limits<qreal>::quiet_NaN();

QImage blank(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

bool isEmpty(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

qreal alphaAt(const QImage& image, QPointF p)
{
    return image.pixelColor(int(std::floor(p.x())), int(std::floor(p.y()))).alphaF();
}

// The bounding box of every pixel that is not fully transparent.
QRect inkBounds(const QImage& image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// A stroke crossed by a ray: where it lies and how strong it is at most.
struct Crossing {
    qreal distance;
    qreal alpha;
    QColor colour; // at its strongest pixel
};

// The strokes met walking right from `from`, one pixel at a time.
QList<Crossing> crossingsToTheRight(const QImage& image, QPoint from)
{
    QList<Crossing> found;
    int start = -1;
    int strongest = 0;
    for (int x = from.x(); x <= image.width(); ++x) {
        const int a = x < image.width() ? qAlpha(image.pixel(x, from.y())) : 0;
        if (a > 0 && start < 0) {
            start = x;
            strongest = x;
        } else if (a > 0 && a > qAlpha(image.pixel(strongest, from.y()))) {
            strongest = x;
        }
        if (a == 0 && start >= 0) {
            const QColor colour = image.pixelColor(strongest, from.y());
            found.append({ (start + x) / 2.0 - from.x(), colour.alphaF(), colour });
            start = -1;
        }
    }
    return found;
}

} // namespace

class TestDecorationPainters : public QObject {
    Q_OBJECT

private slots:
    // --- clock face ------------------------------------------------------------

    // Sampled at the arc's radius all round, and halfway along the hand in
    // the four directions. Angles in degrees, clockwise from 3 o'clock.
    void clockFace_data()
    {
        QTest::addColumn<qreal>("progress");
        QTest::addColumn<QList<int>>("arcAt");
        QTest::addColumn<QList<int>>("noArcAt");
        QTest::addColumn<int>("hand");
        const QList<int> all { -90, -45, 0, 45, 90, 135, 180, 225 };
        QTest::newRow("0: full circle, hand up") << 0.0 << all << QList<int>() << -90;
        QTest::newRow("1: no arc, hand up") << 1.0 << QList<int>() << all << -90;
        // Clockwise from the top, a quarter gone: the upper-left quarter is
        // empty and the hand points left, at the arc's end.
        QTest::newRow("0.25: clockwise to the left") << 0.25 << QList<int> { -45, 0, 45, 90, 135 }
                                                     << QList<int> { 200, 225, 250 } << 180;
        QTest::newRow("0.75: a quarter, top to right") << 0.75 << QList<int> { -80, -45, -10 }
                                                       << QList<int> { 45, 90, 180, 225 } << 0;
    }
    void clockFace()
    {
        QFETCH(qreal, progress);
        QFETCH(QList<int>, arcAt);
        QFETCH(QList<int>, noArcAt);
        QFETCH(int, hand);
        const QSize size(800, 600);
        const QColor ink(0x1B, 0x1B, 0x1B);
        QImage image = blank(size);
        {
            QPainter p(&image);
            ClockFacePainter::draw(p, size, progress, ink);
        }
        const QPointF c(400, 300);
        const qreal r = ClockFacePainter::radius(size);
        QCOMPARE(r, 0.42 * 300);
        const auto at = [&c](int degrees, qreal length) {
            const qreal a = qDegreesToRadians(qreal(degrees));
            return c + QPointF(std::cos(a), std::sin(a)) * length;
        };
        for (int angle : arcAt) {
            const QColor colour = image.pixelColor(at(angle, 0.76 * r).toPoint());
            QVERIFY2(qAbs(colour.alphaF() - 0.55) < 0.03, qPrintable(QStringLiteral("arc at %1°: %2").arg(angle).arg(colour.alphaF())));
            QCOMPARE(colour.rgb(), ink.rgb());
        }
        for (int angle : noArcAt)
            QVERIFY2(alphaAt(image, at(angle, 0.76 * r)) == 0, qPrintable(QStringLiteral("arc at %1°").arg(angle)));
        for (int direction : { -90, 0, 90, 180 }) {
            const qreal alpha = alphaAt(image, at(direction, 0.4 * r));
            if (direction == hand)
                QVERIFY2(qAbs(alpha - 0.5) < 0.03, qPrintable(QString::number(alpha)));
            else
                QVERIFY2(alpha == 0, qPrintable(QStringLiteral("hand at %1°").arg(direction)));
        }
        // The dial between two ticks, and the centre's dot just below the
        // hand's foot.
        QVERIFY(qAbs(alphaAt(image, at(3, r)) - 0.3) < 0.03);
        QVERIFY(qAbs(alphaAt(image, c + QPointF(0.5, 2.5)) - 0.5) < 0.03);
        // An hour tick is longer and stronger than a minute tick.
        QVERIFY(qAbs(alphaAt(image, at(-90, 0.9 * r)) - 0.38) < 0.03);
        QCOMPARE(alphaAt(image, at(-84, 0.9 * r)), 0.0);
        QVERIFY(alphaAt(image, at(-84, 0.95 * r)) > 0);
    }

    void clockFaceInAnEmptyBox_data()
    {
        QTest::addColumn<QSizeF>("box");
        QTest::newRow("0 x 100") << QSizeF(0, 100);
        QTest::newRow("100 x 0") << QSizeF(100, 0);
        QTest::newRow("negative width") << QSizeF(-40, 100);
    }
    void clockFaceInAnEmptyBox()
    {
        QFETCH(QSizeF, box);
        QImage image = blank(QSize(100, 100));
        {
            QPainter p(&image);
            ClockFacePainter::draw(p, box, 0.3, Qt::white);
        }
        QVERIFY(isEmpty(image));
    }

    // A progress that is no number leaves the hand and the arc out, and
    // still draws the dial.
    void clockFaceWithoutANumber()
    {
        const QSize size(400, 400);
        QImage image = blank(size);
        {
            QPainter p(&image);
            ClockFacePainter::draw(p, size, kNaN, Qt::white);
        }
        const qreal r = ClockFacePainter::radius(size);
        QVERIFY(alphaAt(image, QPointF(200 + r, 200)) > 0);
        QCOMPARE(alphaAt(image, QPointF(200, 200 - 0.4 * r)), 0.0);
        QCOMPARE(alphaAt(image, QPointF(200 + 0.76 * r, 200)), 0.0);
    }

    // --- ripple ----------------------------------------------------------------

    // Values of the curve read off a dense sampling of it, not from the
    // code under test.
    void easeOut_data()
    {
        QTest::addColumn<qreal>("x");
        QTest::addColumn<qreal>("y");
        QTest::newRow("start") << 0.0 << 0.0;
        QTest::newRow("0.1") << 0.1 << 0.160572;
        QTest::newRow("0.25") << 0.25 << 0.378138;
        QTest::newRow("0.5") << 0.5 << 0.684643;
        QTest::newRow("0.7") << 0.7 << 0.870423;
        QTest::newRow("0.85") << 0.85 << 0.963423;
        QTest::newRow("0.95") << 0.95 << 0.995525;
        QTest::newRow("end") << 1.0 << 1.0;
        QTest::newRow("below: limited") << -0.5 << 0.0;
        QTest::newRow("above: limited") << 1.5 << 1.0;
    }
    void easeOut()
    {
        QFETCH(qreal, x);
        QFETCH(qreal, y);
        QVERIFY2(qAbs(RipplePainter::easeOut(x) - y) < 1e-5, qPrintable(QString::number(RipplePainter::easeOut(x), 'g', 10)));
    }

    // The rings crossed walking right from the centre of a 200 x 100 box
    // (the longer side is 200) drawn in the middle of a larger picture.
    void ripple_data()
    {
        QTest::addColumn<qreal>("progress");
        QTest::addColumn<QList<qreal>>("ringTs"); // the visible rings' own progress, inside out
        QTest::newRow("0: nothing") << 0.0 << QList<qreal>();
        QTest::newRow("not a number: nothing") << kNaN << QList<qreal>();
        QTest::newRow("0.1: the first ring only") << 0.1 << QList<qreal> { 0.1 };
        QTest::newRow("0.5: three rings") << 0.5 << QList<qreal> { 0.2, 0.35, 0.5 };
        // The first ring reached its full size and faded out.
        QTest::newRow("1: two rings") << 1.0 << QList<qreal> { 0.7, 0.85 };
    }
    void ripple()
    {
        QFETCH(qreal, progress);
        QFETCH(QList<qreal>, ringTs);
        QImage image = blank(QSize(800, 800));
        {
            QPainter p(&image);
            p.translate(300, 350);
            RipplePainter::draw(p, QSizeF(200, 100), progress);
        }
        const QList<Crossing> crossings = crossingsToTheRight(image, QPoint(400, 400));
        QCOMPARE(crossings.size(), ringTs.size());
        for (int i = 0; i < ringTs.size(); ++i) {
            const qreal t = ringTs[i];
            const qreal radius = 200 * 0.8 * RipplePainter::easeOut(t);
            QVERIFY2(qAbs(crossings[i].distance - radius) <= 1.0,
                     qPrintable(QStringLiteral("ring %1 at %2, not %3").arg(i).arg(crossings[i].distance).arg(radius)));
            QVERIFY2(qAbs(crossings[i].alpha - (1 - t) * 0.6) < 0.02,
                     qPrintable(QStringLiteral("ring %1 alpha %2").arg(i).arg(crossings[i].alpha)));
            if (crossings[i].alpha > 0.3) {
                const QColor teal = QColor::fromRgba(RipplePainter::kTeal);
                QVERIFY(qAbs(crossings[i].colour.red() - teal.red()) <= 2);
                QVERIFY(qAbs(crossings[i].colour.green() - teal.green()) <= 2);
                QVERIFY(qAbs(crossings[i].colour.blue() - teal.blue()) <= 2);
            }
        }
        // Straight above the centre, the same rings at the same radii: the
        // rings are circles around the box's centre.
        if (!ringTs.isEmpty()) {
            const qreal radius = 200 * 0.8 * RipplePainter::easeOut(ringTs.first());
            QVERIFY(alphaAt(image, QPointF(400.5, 400.5 - radius)) > 0);
        }
    }

    // --- ASCII background ------------------------------------------------------

    void bannerText()
    {
        const QStringList& lines = AsciiBackgroundPainter::lines();
        QCOMPARE(lines.size(), 9);
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(lines[i].size(), lines[0].size());
            QVERIFY(!lines[i].trimmed().isEmpty());
        }
        QCOMPARE(lines[6], QString());
        QCOMPARE(lines[7], QString(10, u' ') + QStringLiteral("IRC Network · Desde 1999-2026") + QString(16, u' '));
        QCOMPARE(lines[8], QStringLiteral("  "));
        // A face the banner asked for by name, not fontconfig's pick for
        // "monospace", which need not be fixed-pitch: the bootstrap installs
        // DejaVu Sans Mono, so this holds on any machine that ran it.
        const QFontInfo font(AsciiBackgroundPainter::font(22));
        QVERIFY2(QStringList({ "Courier New", "DejaVu Sans Mono" }).contains(font.family()), qPrintable(font.family()));
        QVERIFY2(font.fixedPitch(), qPrintable(font.family()));
        QCOMPARE(font.weight(), int(QFont::Bold));
    }

    void bannerInAnEmptyBox_data()
    {
        QTest::addColumn<QSizeF>("box");
        QTest::newRow("0 x 100") << QSizeF(0, 100);
        QTest::newRow("100 x 0") << QSizeF(100, 0);
    }
    void bannerInAnEmptyBox()
    {
        QFETCH(QSizeF, box);
        QImage image = blank(QSize(100, 100));
        {
            QPainter p(&image);
            AsciiBackgroundPainter::draw(p, box);
        }
        QVERIFY(isEmpty(image));
        QVERIFY(AsciiBackgroundPainter::textRect(box).isEmpty());
    }

    // Centred, its font 2.2 % of the box's width, no wider than 85 % of the
    // box, no pixel stronger than the 32 % layer lets through, and coloured
    // by a gradient over the whole box.
    void banner_data()
    {
        QTest::addColumn<QSize>("box");
        QTest::newRow("chat area") << QSize(1000, 700);
        QTest::newRow("narrow and tall") << QSize(480, 900);
        QTest::newRow("wide and low") << QSize(1600, 400);
    }
    void banner()
    {
        QFETCH(QSize, box);
        QImage image = blank(box);
        {
            QPainter p(&image);
            AsciiBackgroundPainter::draw(p, box);
        }
        const QRectF text = AsciiBackgroundPainter::textRect(box);
        QVERIFY(!text.isEmpty());
        QVERIFY(qAbs(text.center().x() - box.width() / 2.0) < 0.01);
        QVERIFY(qAbs(text.center().y() - box.height() / 2.0) < 0.01);
        QVERIFY(text.width() <= AsciiBackgroundPainter::kMaxWidthShare * box.width());
        // Nine lines of one font size each; the longest line at that size.
        const qreal fontSize = 0.022 * box.width();
        QVERIFY(qAbs(text.height() - 9 * fontSize) < 0.01);
        const QFont font = AsciiBackgroundPainter::font(100);
        const qreal advance = QFontMetricsF(font).horizontalAdvance(AsciiBackgroundPainter::lines().first()) / 100;
        QVERIFY(qAbs(text.width() - advance * fontSize) < 0.01);

        // The ink lies inside that box and fills most of it: the letters
        // from the first line to the caption.
        const QRect ink = inkBounds(image);
        QVERIFY(text.adjusted(-1, -1, 1, 1).contains(ink));
        QVERIFY2(ink.width() > 0.9 * text.width(), qPrintable(QString::number(ink.width())));
        QVERIFY(ink.height() > 6.5 * fontSize);

        // Colours follow the diagonal gradient of the box; strength never
        // goes past the layer's 32 %, and whole glyph pixels reach it.
        const QRgb stops[] = { 0xFFFFD700, 0xFFFFF44F, 0xFFFFD700, 0xFF4169E1, 0xFFE31E24, 0xFFFFD700, 0xFFFFF44F };
        const auto gradientAt = [&](QPoint p) {
            const qreal w = box.width(), h = box.height();
            const qreal t = std::clamp(((p.x() + 0.5) * w + (p.y() + 0.5) * h) / (w * w + h * h), 0.0, 1.0) * 6;
            const int i = std::min(int(t), 5);
            const QColor a = QColor::fromRgba(stops[i]), b = QColor::fromRgba(stops[i + 1]);
            const qreal f = t - i;
            return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * f, a.greenF() + (b.greenF() - a.greenF()) * f,
                                    a.blueF() + (b.blueF() - a.blueF()) * f);
        };
        int whole = 0;
        for (int y = ink.top(); y <= ink.bottom(); ++y) {
            for (int x = ink.left(); x <= ink.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                QVERIFY2(c.alphaF() <= AsciiBackgroundPainter::kOpacity + 0.5 / 255,
                         qPrintable(QStringLiteral("%1 at %2,%3").arg(c.alphaF()).arg(x).arg(y)));
                // Qt keeps opacity in 8 bits: 0.32 lands a level or two lower.
                if (c.alphaF() < AsciiBackgroundPainter::kOpacity - 3.0 / 255)
                    continue;
                ++whole;
                const QColor want = gradientAt(QPoint(x, y));
                QVERIFY2(qAbs(c.red() - want.red()) <= 12 && qAbs(c.green() - want.green()) <= 12
                             && qAbs(c.blue() - want.blue()) <= 12,
                         qPrintable(QStringLiteral("%1 at %2,%3, not %4").arg(c.name(), QString::number(x), QString::number(y), want.name())));
            }
        }
        QVERIFY(whole > 200);
    }

    // --- repaint rules ---------------------------------------------------------

    void progressChanges_data()
    {
        QTest::addColumn<qreal>("before");
        QTest::addColumn<qreal>("after");
        QTest::addColumn<bool>("differs");
        QTest::newRow("same") << 0.4 << 0.4 << false;
        QTest::newRow("other") << 0.4 << 0.41 << true;
        QTest::newRow("to no number") << 0.4 << kNaN << true;
        QTest::newRow("from no number") << kNaN << 0.4 << true;
        QTest::newRow("no number twice") << kNaN << kNaN << true;
    }
    // A new frame is asked for only when the progress differs; the item
    // announces the change on the same condition.
    void progressChanges()
    {
        QFETCH(qreal, before);
        QFETCH(qreal, after);
        QFETCH(bool, differs);
        QCOMPARE(decoration_painters::progressDiffers(before, after), differs);

        ClockFacePainter clock;
        RipplePainter ripple;
        clock.setProgress(before);
        ripple.setProgress(before);
        QSignalSpy clockChanged(&clock, &ClockFacePainter::progressChanged);
        QSignalSpy rippleChanged(&ripple, &RipplePainter::progressChanged);
        clock.setProgress(after);
        ripple.setProgress(after);
        QCOMPARE(clockChanged.size(), differs ? 1 : 0);
        QCOMPARE(rippleChanged.size(), differs ? 1 : 0);
    }

    void clockColourChanges()
    {
        ClockFacePainter clock;
        QSignalSpy changed(&clock, &ClockFacePainter::colorChanged);
        clock.setColor(Qt::white);
        QCOMPARE(changed.size(), 0);
        clock.setColor(QColor(0x1B, 0x1B, 0x1B));
        QCOMPARE(changed.size(), 1);
        clock.setColor(QColor(0x1B, 0x1B, 0x1B));
        QCOMPARE(changed.size(), 1);
    }
};

WL_TEST_MAIN(TestDecorationPainters)
#include "tst_decoration_painters.moc"
