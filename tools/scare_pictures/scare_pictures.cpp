// Draws the seasonal scare pictures: the hooded figure in four frames (it
// comes closer and its eyes kindle), a spider and a cockroach seen from
// above on transparent ground, and a hand pressed against a dark, misted
// window. Plain shapes and gradients drawn with QPainter; no photographs.
// Run by hand through make_pictures.sh:
//
//   scare_pictures <assets/img folder>

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QtMath>

#include <cstdio>

namespace {

bool save(const QImage& image, const QString& path, const char* format, int quality)
{
    if (!image.save(path, format, quality)) {
        std::fprintf(stderr, "scare_pictures: could not write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// --- the hooded figure ------------------------------------------------------

// `near` from 0 (far down the corridor) to 1 (at the glass); `glow` lights
// the eyes.
QImage hooded(double near, double glow, bool mouth)
{
    const int w = 480, h = 640;
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient ground(0, 0, 0, h);
    ground.setColorAt(0, QColor(0x07, 0x07, 0x0B));
    ground.setColorAt(0.6, QColor(0x12, 0x11, 0x18));
    ground.setColorAt(1, QColor(0x05, 0x05, 0x07));
    p.fillRect(image.rect(), ground);
    // A cold haze behind the figure.
    QRadialGradient haze(QPointF(w / 2.0, h * 0.42), w * 0.7);
    haze.setColorAt(0, QColor(0x3A, 0x40, 0x52, 150));
    haze.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(image.rect(), haze);

    const double s = 0.55 + 0.45 * near;
    p.translate(w / 2.0, h * (0.62 - 0.08 * near));
    p.scale(s, s);

    // Robe and hood: one dark silhouette with a faint grey rim.
    QPainterPath robe;
    robe.moveTo(-40, -250);
    robe.cubicTo(-150, -240, -175, -90, -160, 20);
    robe.cubicTo(-230, 150, -280, 330, -300, 420);
    robe.lineTo(300, 420);
    robe.cubicTo(280, 330, 230, 150, 160, 20);
    robe.cubicTo(175, -90, 150, -240, 40, -250);
    robe.closeSubpath();
    QLinearGradient cloth(-200, 0, 200, 0);
    cloth.setColorAt(0, QColor(0x0E, 0x0E, 0x12));
    cloth.setColorAt(0.5, QColor(0x1D, 0x1C, 0x24));
    cloth.setColorAt(1, QColor(0x0B, 0x0B, 0x0F));
    p.setPen(QPen(QColor(0x4A, 0x4A, 0x58), 3));
    p.setBrush(cloth);
    p.drawPath(robe);
    // Folds of the robe.
    p.setPen(QPen(QColor(0x08, 0x08, 0x0B), 6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(-70, 120), QPointF(-120, 400));
    p.drawLine(QPointF(60, 110), QPointF(110, 400));
    p.drawLine(QPointF(0, 160), QPointF(-5, 410));

    // The opening of the hood, a deep shadow.
    QPainterPath opening;
    opening.moveTo(0, -205);
    opening.cubicTo(-95, -200, -110, -80, -85, 5);
    opening.cubicTo(-50, 60, 50, 60, 85, 5);
    opening.cubicTo(110, -80, 95, -200, 0, -205);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x03, 0x03, 0x04));
    p.drawPath(opening);

    // A pale face half lost in it.
    QRadialGradient face(QPointF(0, -80), 75);
    face.setColorAt(0, QColor(0xB8, 0xB4, 0xAC));
    face.setColorAt(0.55, QColor(0x6A, 0x66, 0x62));
    face.setColorAt(1, QColor(0x06, 0x06, 0x07, 0));
    p.setBrush(face);
    p.drawEllipse(QPointF(0, -75), 62, 88);

    // Sunken eyes and their glint.
    for (const int side : { -1, 1 }) {
        const QPointF eye(side * 24, -95);
        p.setBrush(QColor(0x02, 0x02, 0x02));
        p.drawEllipse(eye, 17, 12);
        if (glow > 0) {
            QRadialGradient spark(eye, 22);
            spark.setColorAt(0, QColor(255, 150, 60, int(255 * glow)));
            spark.setColorAt(0.35, QColor(230, 60, 20, int(180 * glow)));
            spark.setColorAt(1, QColor(0, 0, 0, 0));
            p.setBrush(spark);
            p.drawEllipse(eye, 22, 22);
        }
    }
    // The mouth: a thin line, or torn open on the last frame.
    p.setBrush(QColor(0x02, 0x02, 0x02));
    if (mouth)
        p.drawEllipse(QPointF(0, -28), 16, 26);
    else
        p.drawRoundedRect(QRectF(-14, -36, 28, 4), 2, 2);
    p.end();
    return image;
}

// --- the critters -------------------------------------------------------------

// A leg in two segments from `root` through `knee` to `foot`, with a faint
// pale rim so that it still reads over a dark window.
void leg(QPainter& p, QPointF root, QPointF knee, QPointF foot, double width)
{
    QPainterPath path(root);
    path.lineTo(knee);
    path.lineTo(foot);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x9A, 0x90, 0x86, 150), width + 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setPen(QPen(QColor(0x14, 0x10, 0x0E), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
}

// Seen from above, head down; 640 × 801 (its height is 1.2515625 × its width).
QImage spider()
{
    QImage image(640, 801, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(320, 360);
    // Four legs a side, bent outwards.
    for (const int side : { -1, 1 }) {
        for (int i = 0; i < 4; ++i) {
            const double a = (-55 + i * 35) * M_PI / 180;
            const QPointF root = centre + QPointF(side * 30, 20 + i * 18 - 30);
            const QPointF knee = root + QPointF(side * 170 * std::cos(a), 170 * std::sin(a) - 90);
            const QPointF foot = knee + QPointF(side * 120 * std::cos(a * 0.6), 210 * std::sin(a * 0.5 + 0.55));
            leg(p, root, knee, foot, 16);
        }
    }
    p.setPen(QPen(QColor(0x9A, 0x90, 0x86, 150), 3));
    // Abdomen (behind, at the top), cephalothorax, and the head end.
    QRadialGradient abdomen(QPointF(300, 210), 170);
    abdomen.setColorAt(0, QColor(0x4A, 0x3C, 0x32));
    abdomen.setColorAt(1, QColor(0x15, 0x11, 0x0F));
    p.setBrush(abdomen);
    p.drawEllipse(QPointF(320, 230), 130, 170);
    // A pale mark on its back.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xC9, 0xB8, 0x98, 170));
    p.drawEllipse(QPointF(320, 200), 18, 40);
    p.drawEllipse(QPointF(290, 250), 12, 20);
    p.drawEllipse(QPointF(350, 250), 12, 20);
    QRadialGradient thorax(QPointF(310, 400), 100);
    thorax.setColorAt(0, QColor(0x3E, 0x32, 0x2A));
    thorax.setColorAt(1, QColor(0x12, 0x0E, 0x0C));
    p.setBrush(thorax);
    p.setPen(QPen(QColor(0x9A, 0x90, 0x86, 150), 3));
    p.drawEllipse(QPointF(320, 420), 78, 92);
    p.setPen(Qt::NoPen);
    // Eyes and fangs.
    p.setBrush(QColor(0xD0, 0x30, 0x20));
    for (const int side : { -1, 1 }) {
        p.drawEllipse(QPointF(320 + side * 16, 485), 7, 7);
        p.drawEllipse(QPointF(320 + side * 34, 478), 5, 5);
    }
    leg(p, QPointF(305, 500), QPointF(298, 540), QPointF(308, 560), 12);
    leg(p, QPointF(335, 500), QPointF(342, 540), QPointF(332, 560), 12);
    p.end();
    return image;
}

// Seen from above, head to the right; 336 × 207 (height 0.6160714 × width).
QImage roach()
{
    QImage image(336, 207, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Legs: three a side, swept back.
    for (const int side : { -1, 1 }) {
        for (int i = 0; i < 3; ++i) {
            const QPointF root(150 + i * 35, 103 + side * 22);
            const QPointF knee = root + QPointF(-20 + i * 10, side * 45);
            const QPointF foot = knee + QPointF(-45 + i * 25, side * 30);
            leg(p, root, knee, foot, 6);
        }
    }
    // Antennae, long and thin, forwards.
    p.setPen(QPen(QColor(0x2A, 0x1A, 0x10), 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    for (const int side : { -1, 1 }) {
        QPainterPath antenna(QPointF(282, 103 + side * 8));
        antenna.cubicTo(QPointF(310, 103 + side * 20), QPointF(320, 103 + side * 60), QPointF(334, 103 + side * 95));
        p.drawPath(antenna);
    }
    p.setPen(Qt::NoPen);
    // Wings over the body, a split down the middle.
    QLinearGradient shell(0, 50, 0, 156);
    shell.setColorAt(0, QColor(0x5A, 0x30, 0x16));
    shell.setColorAt(0.5, QColor(0x8A, 0x4E, 0x24));
    shell.setColorAt(1, QColor(0x4A, 0x28, 0x12));
    p.setBrush(shell);
    p.drawEllipse(QRectF(28, 58, 230, 90));
    p.setPen(QPen(QColor(0x30, 0x18, 0x0A), 2));
    p.drawLine(QPointF(40, 103), QPointF(240, 103));
    p.setPen(Qt::NoPen);
    // Pronotum shield and head.
    p.setBrush(QColor(0x6A, 0x3C, 0x1C));
    p.drawEllipse(QRectF(222, 70, 56, 66));
    p.setBrush(QColor(0xB0, 0x84, 0x52, 160));
    p.drawEllipse(QRectF(236, 86, 26, 34));
    p.setBrush(QColor(0x2A, 0x18, 0x0C));
    p.drawEllipse(QRectF(268, 88, 22, 30));
    p.end();
    return image;
}

// --- the hand on the glass --------------------------------------------------------

QImage handOnGlass()
{
    const int w = 960, h = 640;
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient night(0, 0, w, h);
    night.setColorAt(0, QColor(0x0C, 0x10, 0x18));
    night.setColorAt(1, QColor(0x04, 0x05, 0x08));
    p.fillRect(image.rect(), night);

    // Mist on the glass: soft blotches and droplets, the same every run.
    QRandomGenerator random(7);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 90; ++i) {
        const QPointF c(random.bounded(w), random.bounded(h));
        const double r = 20 + random.bounded(90);
        QRadialGradient mist(c, r);
        mist.setColorAt(0, QColor(0x80, 0x90, 0xA0, 22));
        mist.setColorAt(1, QColor(0, 0, 0, 0));
        p.setBrush(mist);
        p.drawEllipse(c, r, r);
    }
    for (int i = 0; i < 260; ++i) {
        const QPointF c(random.bounded(w), random.bounded(h));
        const double r = 1 + random.bounded(3.0);
        p.setBrush(QColor(0xA8, 0xB4, 0xC0, 70 + random.bounded(80)));
        p.drawEllipse(c, r, r * 1.3);
    }

    // The hand, pressed flat: a palm and five fingers, pale where they touch.
    p.translate(w * 0.42, h * 0.58);
    p.rotate(-8);
    const QColor skin(0xC8, 0xC6, 0xC0, 215);
    QRadialGradient palm(QPointF(0, 0), 150);
    palm.setColorAt(0, skin);
    palm.setColorAt(0.75, QColor(0x9A, 0x98, 0x94, 200));
    palm.setColorAt(1, QColor(0x50, 0x50, 0x55, 0));
    p.setBrush(palm);
    p.drawEllipse(QPointF(0, 10), 118, 135);
    struct Finger {
        double x, angle, length;
    };
    const Finger fingers[] = { { -82, -22, 150 }, { -36, -6, 205 }, { 8, 0, 225 }, { 52, 7, 200 }, { 92, 16, 150 } };
    for (const Finger& f : fingers) {
        p.save();
        p.translate(f.x, -70);
        p.rotate(f.angle);
        QLinearGradient finger(0, 0, 0, -f.length);
        finger.setColorAt(0, QColor(0xB0, 0xAE, 0xA8, 200));
        finger.setColorAt(0.85, skin);
        finger.setColorAt(1, QColor(0x70, 0x70, 0x74, 120));
        p.setBrush(finger);
        p.drawRoundedRect(QRectF(-22, -f.length, 44, f.length + 30), 22, 22);
        p.restore();
    }
    // The thumb, off to the side.
    p.save();
    p.translate(-110, 40);
    p.rotate(-58);
    p.setBrush(skin);
    p.drawRoundedRect(QRectF(-24, -140, 48, 150), 24, 24);
    p.restore();
    // Streaks where it slid down the glass.
    p.setBrush(QColor(0x9A, 0x9C, 0xA0, 60));
    for (const double x : { -36.0, 8.0, 52.0 })
        p.drawRoundedRect(QRectF(x - 6, 120, 12, 160), 6, 6);
    p.end();
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: scare_pictures <assets/img folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    bool ok = true;
    const double near[] = { 0.0, 0.35, 0.7, 1.0 };
    for (int frame = 0; frame < 4; ++frame) {
        ok &= save(hooded(near[frame], frame / 3.0, frame == 3),
                   out.filePath(QStringLiteral("nun_p%1.webp").arg(frame)), "WEBP", 70);
    }
    ok &= save(spider(), out.filePath(QStringLiteral("gt_spider.png")), "PNG", -1);
    ok &= save(roach(), out.filePath(QStringLiteral("gt_roach.png")), "PNG", -1);
    ok &= save(handOnGlass(), out.filePath(QStringLiteral("gt_hand.jpg")), "JPEG", 80);
    return ok ? 0 : 1;
}
