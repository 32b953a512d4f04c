// Draws the program's own local pictures: the animated emoji of the local
// picture ids (a GIF and its still ".png" twin each), the crying avatar and
// the robot of the robot avatars.
// Simple shapes drawn with QPainter; the frames are written as PNG files
// and encoded into GIFs by ffmpeg. Run by hand through make_pictures.sh,
// which builds this program and commits nothing: the output goes to the
// folder given and is checked in from there.
//
//   emoji_pictures <assets folder> <ffmpeg>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QTemporaryDir>
#include <QtMath>

#include <cstdio>
#include <functional>

namespace {

// The drawing code uses fixed coordinates on a 64 by 64 square, with y growing downwards. frameOf
// divides by this constant and main passes it as the image size, so the scale is 1. Raising it to
// 128 would leave the scale at 1 and the shapes in the top left quarter.
constexpr int kSide = 64;
// main turns frame i into t = i / 8, so t runs 0, 0.125 up to 0.875 and never reaches 1. A motion
// loops smoothly when its value at t = 1 would look the same as at t = 0.
constexpr int kFrames = 8;
// writeGif turns this into a frame rate by integer division: 100 gives 10 frames a second, so
// eight frames last 0.8 s. A value that does not divide 1000 is rounded (30 gives 33), and one
// above 1000 gives a rate of 0.
constexpr int kFrameMs = 100;

using Draw = std::function<void(QPainter&, double t)>; // t in [0, 1)

// One sine cycle per loop: 0 at t = 0, 1 at 0.25, -1 at 0.75 and back to 0 at 1. The pictures
// build on this: abs(wave(t)) rises twice per loop, while abs(wave(t / 2)) rises once, with its
// peak at t = 0.5. A whole multiplier inside the call keeps the loop closed.
double wave(double t)
{
    return std::sin(t * 2 * M_PI);
}

// --- Zarpi, the program's little round mascot ------------------------------

enum class Eyes {
    Open,
    Closed,
    // The one asymmetric kind: drawZarpi turns it into an arc for the left eye and an Open right
    // eye.
    Wink,
    Wide,
    Happy
};
enum class Mouth {
    Smile,
    Grin,
    Sad,
    Angry,
    O,
    Kiss,
    Flat,
    Chew
};

// The pose handed to drawZarpi; the defaults give an upright orange figure with open eyes and a
// smile, so a picture sets just what differs. The offset is in canvas units and the angle in
// degrees, clockwise when positive. A positive squash widens and flattens: 0.08 scales the width
// by 1.08 and the height by 0.92.
struct Zarpi {
    QColor body = QColor(0xF2, 0x8C, 0x28);
    Eyes eyes = Eyes::Open;
    Mouth mouth = Mouth::Smile;
    QPointF offset;
    double angle = 0;
    double squash = 0;
};

// Draws in coordinates whose origin is the middle of the body. The save and restore pair gives the
// caller back its transform, pen and brush, so props drawn afterwards are in plain canvas
// coordinates and do not follow the figure's offset or tilt.
void drawZarpi(QPainter& p, const Zarpi& z)
{
    p.save();
    // QPainter applies the latest transform to the points first: the squash acts along the body's
    // own axes, then comes the rotation, then the move. In another order the offset would turn
    // with the body or the squash would skew it.
    p.translate(QPointF(32, 36) + z.offset);
    p.rotate(z.angle);
    p.scale(1 + z.squash, 1 - z.squash);
    const QPen outline(QColor(0x5A, 0x2E, 0x0C), 2);
    p.setPen(outline);
    p.setBrush(z.body);
    // Ears.
    for (int side : { -1, 1 }) {
        // The factor of -1 or 1 mirrors one set of corner points about x = 0, so both ears come
        // from the same numbers.
        QPainterPath ear;
        ear.moveTo(side * 8, -16);
        ear.lineTo(side * 19, -27);
        ear.lineTo(side * 20, -10);
        ear.closeSubpath();
        p.drawPath(ear);
    }
    // The body goes over the ears, so its fill and outline hide their inner corners at (8, -16)
    // and (-8, -16).
    p.drawEllipse(QPointF(0, 0), 20, 18);
    // Cheeks.
    p.setPen(Qt::NoPen);
    // Partly transparent, so the cheeks take on some of the body colour chosen by the picture.
    p.setBrush(QColor(0xFF, 0x9E, 0x9E, 160));
    p.drawEllipse(QPointF(-12, 5), 4, 2.5);
    p.drawEllipse(QPointF(12, 5), 4, 2.5);
    // Eyes.
    p.setPen(QPen(Qt::black, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::black);
    // Draws one eye centred on x. It counts on the black pen and brush set just before, so a case
    // that changes the brush has to put black back.
    const auto eye = [&](double x, Eyes kind) {
        switch (kind) {
        case Eyes::Open:
            p.drawEllipse(QPointF(x, -4), 2.5, 3);
            break;
        case Eyes::Wide:
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(x, -4), 4.5, 5);
            p.setBrush(Qt::black);
            p.drawEllipse(QPointF(x, -4), 1.8, 1.8);
            break;
        case Eyes::Closed:
            p.drawLine(QPointF(x - 4, -3), QPointF(x + 4, -3));
            break;
        case Eyes::Happy:
            // Qt arcs are measured in sixteenths of a degree, counter-clockwise from three
            // o'clock. Starting at 0 and spanning 180 degrees draws the upper half, a closed eye
            // curved upwards.
            p.drawArc(QRectF(x - 4, -7, 8, 8), 0, 180 * 16);
            break;
        // Draws nothing here; the arc for the left eye is added after both calls.
        case Eyes::Wink:
            break;
        }
    };
    eye(-7, z.eyes);
    // The right eye stays open during a wink. For other kinds both eyes get the same shape.
    eye(7, z.eyes == Eyes::Wink ? Eyes::Open : z.eyes);
    if (z.eyes == Eyes::Wink)
        p.drawArc(QRectF(-11, -7, 8, 8), 0, 180 * 16);
    // Mouth.
    p.setBrush(Qt::NoBrush);
    // The brush is empty at this point, so the line and arc mouths are bare strokes; the two open
    // mouths set their own dark red fill.
    switch (z.mouth) {
    case Mouth::Smile:
        // Runs from 200 to 340 degrees, the lower part of the ellipse. The sad mouth uses 20 to
        // 160 degrees, the upper part, which turns the curve over.
        p.drawArc(QRectF(-6, 0, 12, 9), 200 * 16, 140 * 16);
        break;
    case Mouth::Grin:
        p.setBrush(QColor(0x8B, 0x1A, 0x1A));
        // A chord closes the lower half of the ellipse with a straight line, so the grin is flat
        // at y = 6 and its lowest point is at y = 13.
        p.drawChord(QRectF(-8, -1, 16, 14), 180 * 16, 180 * 16);
        break;
    case Mouth::Sad:
        p.drawArc(QRectF(-6, 7, 12, 9), 20 * 16, 140 * 16);
        break;
    case Mouth::Angry:
        p.drawLine(QPointF(-6, 10), QPointF(6, 8));
        // This mouth also brings slanted brows, above the eyes and lower towards the middle, so it
        // changes the upper face whichever eyes are set.
        p.drawLine(QPointF(-10, -11), QPointF(-3, -8));
        p.drawLine(QPointF(10, -11), QPointF(3, -8));
        break;
    case Mouth::O:
        p.setBrush(QColor(0x8B, 0x1A, 0x1A));
        p.drawEllipse(QPointF(0, 8), 3.5, 4.5);
        break;
    case Mouth::Kiss:
        // Two right-hand half arcs, one above the other, form puckered lips shaped like a 3.
        p.drawArc(QRectF(-3, 4, 6, 5), 270 * 16, 180 * 16);
        p.drawArc(QRectF(-3, 8, 6, 5), 270 * 16, 180 * 16);
        break;
    case Mouth::Flat:
        p.drawLine(QPointF(-5, 8), QPointF(5, 8));
        break;
    case Mouth::Chew:
        p.drawLine(QPointF(-5, 8), QPointF(5, 8));
        p.drawLine(QPointF(-3, 10), QPointF(3, 10));
        break;
    }
    p.restore();
}

// The point given lies between the notch and the tip: with size 10 the notch is 3 above it and the
// tip 9 below. The curves do not reach their control points, so the heart is about 0.7 times the
// size wide on each side. The pen and brush stay changed afterwards.
void heart(QPainter& p, QPointF at, double size, const QColor& color)
{
    QPainterPath path;
    path.moveTo(at + QPointF(0, size * 0.9));
    path.cubicTo(at + QPointF(-size * 1.2, 0), at + QPointF(-size * 0.6, -size * 0.9), at + QPointF(0, -size * 0.3));
    path.cubicTo(at + QPointF(size * 0.6, -size * 0.9), at + QPointF(size * 1.2, 0), at + QPointF(0, size * 0.9));
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(path);
}

// Ten corners, 36 degrees apart, alternate between the full radius and 0.45 of it. The quarter
// turn taken off puts the first tip straight up when turn is 0. With radius 8 the first corner is
// (0, -8) and the second about (2.1, -2.9) from the centre. The turn is in radians, unlike the
// degrees used by hand.
void star(QPainter& p, QPointF at, double radius, double turn, const QColor& color)
{
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? radius * 0.45 : radius;
        const double a = turn + i * M_PI / 5 - M_PI / 2;
        const QPointF pt = at + QPointF(r * std::cos(a), r * std::sin(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    p.setPen(QPen(QColor(0x8A, 0x6A, 0x00), 1.2));
    p.setBrush(color);
    p.drawPath(path);
}

// Centres the text on the point by way of a 40 by 40 box around it. The size is in pixels rather
// than points, so it does not depend on the screen resolution. If the named font is not installed
// Qt picks another, and the glyphs will look different.
void label(QPainter& p, QPointF at, const QString& text, int pixelSize, const QColor& color)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(true);
    p.setFont(font);
    p.setPen(color);
    p.drawText(QRectF(at.x() - 20, at.y() - 20, 40, 40), Qt::AlignCenter, text);
}

// The point is the middle of the palm; the fingers point up at angle 0 and a positive angle turns
// them clockwise. They start inside the palm and end 8 units from its centre, 2.5 beyond its edge.
void hand(QPainter& p, QPointF at, double angle)
{
    p.save();
    p.translate(at);
    p.rotate(angle);
    p.setPen(QPen(QColor(0x5A, 0x2E, 0x0C), 1.6));
    p.setBrush(QColor(0xF2, 0x8C, 0x28));
    p.drawEllipse(QPointF(0, 0), 5.5, 5.5);
    for (int i = -1; i <= 1; ++i)
        p.drawLine(QPointF(i * 2.5, -4), QPointF(i * 3.2, -8));
    p.restore();
}

// The id becomes the base name of both output files, so it must be unique and fit for a file name.
// The draw function runs once per frame and once more at t = 0 for the still, so it should depend
// on t alone.
struct Picture {
    QString id;
    Draw draw;
};

// Builds the mascot pictures in the order they are rendered. Each entry normally draws the figure
// first and the props after it, so the props lie on top; a prop sets its own pen and brush because
// drawZarpi restores the earlier ones.
QList<Picture> zarpiPictures()
{
    QList<Picture> list;
    const auto add = [&list](const QString& id, Draw draw) { list.push_back({ id, std::move(draw) }); };
    add(QStringLiteral("zarpi_1000"), [](QPainter& p, double t) {
        Zarpi z;
        z.offset = QPointF(0, -2 * std::abs(wave(t)));
        drawZarpi(p, z);
    });
    add(QStringLiteral("zarpi_hola_1001"), [](QPainter& p, double t) {
        Zarpi z;
        drawZarpi(p, z);
        hand(p, QPointF(54, 26), 25 * wave(t));
    });
    add(QStringLiteral("zarpi_risa_1002"), [](QPainter& p, double t) {
        Zarpi z;
        z.eyes = Eyes::Happy;
        z.mouth = Mouth::Grin;
        // At the eight frame times this alternates between 0 and 3 units up, so the figure bobs on
        // every second frame.
        z.offset = QPointF(0, -3 * std::abs(wave(t * 2)));
        drawZarpi(p, z);
    });
    add(QStringLiteral("zarpi_llora_1003"), [](QPainter& p, double t) {
        Zarpi z;
        z.eyes = Eyes::Closed;
        z.mouth = Mouth::Sad;
        drawZarpi(p, z);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x4F, 0xA8, 0xFF));
        // Both drops start at y = 36 and fall 2.75 units a frame to 55.25 in the last one, then
        // start again at the top.
        for (int side : { -1, 1 })
            p.drawEllipse(QPointF(32 + side * 9, 36 + t * 22), 2.2, 3.2);
    });
    add(QStringLiteral("zarpi_baile_1004"), [](QPainter& p, double t) {
        Zarpi z;
        z.eyes = Eyes::Happy;
        z.angle = 14 * wave(t);
        z.offset = QPointF(5 * wave(t), 0);
        drawZarpi(p, z);
        label(p, QPointF(10, 12), QStringLiteral("♪"), 14, QColor(0x6A, 0x3D, 0xE8));
    });
    add(QStringLiteral("zarpi_amor_1005"), [](QPainter& p, double t) {
        Zarpi z;
        z.eyes = Eyes::Happy;
        drawZarpi(p, z);
        heart(p, QPointF(52, 14 - 6 * t), 6 + 2 * std::abs(wave(t)), QColor(0xE8, 0x2A, 0x4A));
        heart(p, QPointF(12, 18 - 6 * t), 4, QColor(0xFF, 0x6F, 0x91));
    });
    add(QStringLiteral("zarpi_enfado_1006"), [](QPainter& p, double t) {
        Zarpi z;
        z.body = QColor(0xE0, 0x4A, 0x2A);
        z.mouth = Mouth::Angry;
        // Three whole shakes per loop, so the position at the end meets the one at the start.
        z.offset = QPointF(1.5 * wave(t * 3), 0);
        drawZarpi(p, z);
        p.setPen(QPen(QColor(0x99, 0x99, 0x99), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(52, 10 - 4 * t), 3 + 2 * t, 3 + 2 * t);
    });
    add(QStringLiteral("zarpi_sueno_1007"), [](QPainter& p, double t) {
        Zarpi z;
        z.eyes = Eyes::Closed;
        z.mouth = Mouth::Flat;
        z.squash = 0.03 * wave(t);
        drawZarpi(p, z);
        // A pixel size is a whole number, so the growth is cut down to steps: 10 in the first
        // frame, 10 + int(5.25) = 15 in the last.
        label(p, QPointF(50, 14 - 6 * t), QStringLiteral("z"), 10 + int(6 * t), QColor(0x3D, 0x5A, 0xE8));
    });
    add(QStringLiteral("zarpi_ok_1008"), [](QPainter& p, double t) {
        Zarpi z;
        z.eyes = Eyes::Wink;
        drawZarpi(p, z);
        hand(p, QPointF(54, 40 - 4 * std::abs(wave(t))), 0);
        p.setPen(QPen(QColor(0x5A, 0x2E, 0x0C), 3, Qt::SolidLine, Qt::RoundCap));
        // The thumb uses the same bob as the hand, which keeps the two joined; change both
        // together.
        p.drawLine(QPointF(54, 34 - 4 * std::abs(wave(t))), QPointF(54, 26 - 4 * std::abs(wave(t))));
    });
    add(QStringLiteral("zarpi_fiesta_1009"), [](QPainter& p, double t) {
        Zarpi z;
        z.eyes = Eyes::Happy;
        z.mouth = Mouth::Grin;
        drawZarpi(p, z);
        const QColor colors[] = { QColor(0xE8, 0x2A, 0x4A), QColor(0x2A, 0xB0, 0xE8), QColor(0xF5, 0xC5, 0x1A),
                                  QColor(0x3C, 0xC8, 0x5A) };
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 8; ++i) {
            p.setBrush(colors[i % 4]);
            // Each square falls 64 units per loop, exactly the canvas height, and the remainder
            // wraps it to the top, so no jump shows at the loop point. For i = 7 at t = 0.875 the
            // sum is 63 + 56 = 119, which gives y = 55.
            const double y = std::fmod(i * 9 + t * 64, 64);
            p.drawRect(QRectF(4 + i * 7.5, y, 3, 3));
        }
    });
    add(QStringLiteral("zarpi_susto_1010"), [](QPainter& p, double t) {
        Zarpi z;
        z.eyes = Eyes::Wide;
        z.mouth = Mouth::O;
        z.offset = QPointF(2 * wave(t * 4), 0);
        drawZarpi(p, z);
    });
    add(QStringLiteral("zarpi_beso_1011"), [](QPainter& p, double t) {
        Zarpi z;
        z.eyes = Eyes::Closed;
        z.mouth = Mouth::Kiss;
        drawZarpi(p, z);
        heart(p, QPointF(46 + 10 * t, 38 - 14 * t), 3 + 3 * t, QColor(0xE8, 0x2A, 0x4A));
    });
    add(QStringLiteral("zarpi_gracias_1012"), [](QPainter& p, double t) {
        Zarpi z;
        z.eyes = Eyes::Happy;
        z.angle = 0;
        // The half-rate wave makes a single bow per loop: 5 units down and flattened most at t =
        // 0.5, upright again at the end.
        z.offset = QPointF(0, 5 * std::abs(wave(t / 2)));
        z.squash = 0.08 * std::abs(wave(t / 2));
        drawZarpi(p, z);
    });
    add(QStringLiteral("zarpi_salta_1013"), [](QPainter& p, double t) {
        Zarpi z;
        z.eyes = Eyes::Happy;
        z.mouth = Mouth::Grin;
        const double h = std::abs(wave(t / 2));
        z.offset = QPointF(0, -10 * h + 2);
        // Only the first frame is near the ground, with h = 0; at t = 0.125 h is already about
        // 0.38. So the figure is flattened for that one frame and slightly stretched during the
        // rest of the jump.
        z.squash = h < 0.2 ? 0.08 : -0.04;
        drawZarpi(p, z);
    });
    add(QStringLiteral("zarpi_corre_1014"), [](QPainter& p, double t) {
        Zarpi z;
        z.angle = 10;
        z.offset = QPointF(4, -2 * std::abs(wave(t * 2)));
        drawZarpi(p, z);
        p.setPen(QPen(QColor(0x99, 0x99, 0x99), 2, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 3; ++i) {
            // The lines are 4 units apart in a cycle of 12 and move 12 per loop, so the pattern
            // closes. At t = 0.5 their left ends are at 10, 14 and 6.
            const double x = 4 + std::fmod(t * 12 + i * 4, 12);
            p.drawLine(QPointF(x, 26 + i * 8), QPointF(x + 6, 26 + i * 8));
        }
    });
    add(QStringLiteral("zarpi_come_1015"), [](QPainter& p, double t) {
        Zarpi z;
        z.eyes = Eyes::Happy;
        // Changes on each frame: the open mouth on even frames and the chewing one on odd frames.
        // This matches eight frames, so a different frame count needs a new factor.
        z.mouth = int(t * 8) % 2 ? Mouth::Chew : Mouth::O;
        drawZarpi(p, z);
        p.setPen(QPen(QColor(0x8A, 0x5A, 0x2A), 1.5));
        p.setBrush(QColor(0xF5, 0xC5, 0x6A));
        p.drawEllipse(QPointF(50, 50), 7, 5);
    });
    add(QStringLiteral("zarpi_piensa_1016"), [](QPainter& p, double t) {
        Zarpi z;
        z.mouth = Mouth::Flat;
        drawZarpi(p, z);
        p.setPen(QPen(QColor(0x77, 0x77, 0x77), 1.4));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(50, 20), 2, 2);
        p.drawEllipse(QPointF(54, 12), 3, 3);
        // The big bubble appears from t = 0.5, in the last four frames. The still picture is drawn
        // at t = 0 and therefore shows just the two small ones.
        if (t > 0.4)
            p.drawEllipse(QPointF(52, 5), 8, 4.5);
    });
    add(QStringLiteral("zarpi_guino_1017"), [](QPainter& p, double t) {
        Zarpi z;
        z.eyes = t < 0.5 ? Eyes::Open : Eyes::Wink;
        drawZarpi(p, z);
    });
    add(QStringLiteral("zarpi_aplaude_1018"), [](QPainter& p, double t) {
        Zarpi z;
        z.eyes = Eyes::Happy;
        z.mouth = Mouth::Grin;
        drawZarpi(p, z);
        // At the frame times the gap alternates between 4 and 9. With palms 5.5 in radius the
        // hands overlap at 4 and stand apart at 9, one clap every two frames.
        const double gap = 4 + 5 * std::abs(wave(t * 2));
        hand(p, QPointF(32 - gap, 58), 20);
        hand(p, QPointF(32 + gap, 58), -20);
    });
    add(QStringLiteral("zarpi_adios_1019"), [](QPainter& p, double t) {
        Zarpi z;
        z.eyes = Eyes::Closed;
        drawZarpi(p, z);
        hand(p, QPointF(10, 26), -25 * wave(t));
    });
    add(QStringLiteral("zarpi_sorpresa_1020"), [](QPainter& p, double t) {
        Zarpi z;
        z.eyes = Eyes::Wide;
        z.mouth = Mouth::O;
        z.squash = -0.05 * std::abs(wave(t));
        drawZarpi(p, z);
        label(p, QPointF(52, 12), QStringLiteral("!"), 16, QColor(0xE8, 0x2A, 0x4A));
    });
    add(QStringLiteral("zarpi_duda_1021"), [](QPainter& p, double t) {
        Zarpi z;
        z.mouth = Mouth::Flat;
        z.angle = -8 * std::abs(wave(t / 2));
        drawZarpi(p, z);
        label(p, QPointF(52, 12), QStringLiteral("?"), 16, QColor(0x3D, 0x5A, 0xE8));
    });
    add(QStringLiteral("zarpi_cafe_1022"), [](QPainter& p, double t) {
        Zarpi z;
        z.eyes = Eyes::Happy;
        drawZarpi(p, z);
        p.setPen(QPen(QColor(0x5A, 0x3A, 0x2A), 1.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(44, 44, 12, 12));
        // The right half of a circle, from six o'clock up to twelve, forms the handle against the
        // cup's right edge at x = 56.
        p.drawArc(QRectF(53, 46, 7, 7), -90 * 16, 180 * 16);
        p.setPen(QPen(QColor(0xAA, 0xAA, 0xAA), 1.4));
        p.drawLine(QPointF(48 + 2 * wave(t), 40), QPointF(48 - 2 * wave(t), 34));
        p.drawLine(QPointF(52 - 2 * wave(t), 40), QPointF(52 + 2 * wave(t), 34));
    });
    add(QStringLiteral("zarpi_musica_1023"), [](QPainter& p, double t) {
        Zarpi z;
        z.eyes = Eyes::Closed;
        z.angle = 6 * wave(t);
        drawZarpi(p, z);
        label(p, QPointF(52, 14 - 6 * t), QStringLiteral("♪"), 14, QColor(0x6A, 0x3D, 0xE8));
        // Half a loop behind the other note: it starts halfway up its climb and wraps at t = 0.5,
        // so the two never jump back in the same frame.
        label(p, QPointF(12, 12 - 6 * std::fmod(t + 0.5, 1)), QStringLiteral("♫"), 12, QColor(0x2A, 0xB0, 0xE8));
    });
    add(QStringLiteral("zarpi_juega_1024"), [](QPainter& p, double t) {
        Zarpi z;
        z.eyes = Eyes::Happy;
        z.mouth = Mouth::Grin;
        drawZarpi(p, z);
        p.setPen(QPen(QColor(0x22, 0x22, 0x22), 1.2));
        p.setBrush(QColor(0x2A, 0xB0, 0xE8));
        p.drawEllipse(QPointF(52, 54 - 20 * std::abs(wave(t / 2))), 5, 5);
    });
    add(QStringLiteral("zarpi_gira_1025"), [](QPainter& p, double t) {
        Zarpi z;
        z.eyes = Eyes::Happy;
        // Steps of 45 degrees, ending at 315; the return to 0 is one more equal step, so the spin
        // does not pause.
        z.angle = 360 * t;
        drawZarpi(p, z);
    });
    add(QStringLiteral("zarpi_estrella_1026"), [](QPainter& p, double t) {
        Zarpi z;
        z.eyes = Eyes::Happy;
        drawZarpi(p, z);
        // The turn over one loop is 2 pi / 5, or 72 degrees. A five-pointed star looks the same
        // after that, so a fifth of a turn is enough to close the loop.
        star(p, QPointF(52, 12), 8 + std::abs(wave(t)), t * M_PI / 2.5, QColor(0xF5, 0xC5, 0x1A));
    });
    add(QStringLiteral("zarpi_corazon_1027"), [](QPainter& p, double t) {
        Zarpi z;
        z.eyes = Eyes::Closed;
        drawZarpi(p, z);
        heart(p, QPointF(32, 54), 6 + 2 * std::abs(wave(t)), QColor(0xE8, 0x2A, 0x4A));
    });
    add(QStringLiteral("zarpi_fuego_1028"), [](QPainter& p, double t) {
        Zarpi z;
        z.eyes = Eyes::Wide;
        z.mouth = Mouth::Grin;
        drawZarpi(p, z);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 3; ++i) {
            // Each flame runs a third of a cycle from the next, so they flicker out of step. The
            // height runs from 12 to 17, which puts the tip between y = 51 and y = 46. The 3.0
            // keeps the division from being a whole-number one.
            const double h = 12 + 5 * std::abs(wave(t + i / 3.0));
            QPainterPath flame;
            const double x = 16 + i * 16;
            flame.moveTo(x - 6, 63);
            flame.cubicTo(x - 7, 56, x - 2, 56 - h / 2, x, 63 - h);
            flame.cubicTo(x + 2, 56 - h / 2, x + 7, 56, x + 6, 63);
            flame.closeSubpath();
            p.setBrush(QColor(0xF5, 0x6A, 0x1A));
            p.drawPath(flame);
        }
    });
    return list;
}

// --- the other local pictures -------------------------------------------------

void drawBacterium(QPainter& p, double t, const QColor& body, const QColor& spots)
{
    // The outline is an ellipse with a ripple of five bulges on its radius. Adding a full turn of
    // t to the phase makes the bulges travel round the body and return to their places as the loop
    // ends.
    QPainterPath blob;
    const int points = 48;
    // The last index is included on purpose: it repeats the first point and so closes the outlined
    // edge.
    for (int i = 0; i <= points; ++i) {
        const double a = 2 * M_PI * i / points;
        const double r = 19 + 2.2 * std::sin(5 * a + t * 2 * M_PI);
        const QPointF pt(32 + 1.25 * r * std::cos(a), 32 + 0.85 * r * std::sin(a));
        if (i == 0)
            blob.moveTo(pt);
        else
            blob.lineTo(pt);
    }
    // Little hairs all round.
    p.setPen(QPen(body.darker(160), 1.3, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 16; ++i) {
        const double a = 2 * M_PI * i / 16;
        // Moves only the tip of the hair, by at most 0.08 radians, while the root stays still.
        // Using i as the phase makes neighbouring hairs sway at different moments.
        const double s = 0.4 * std::sin(t * 2 * M_PI + i);
        const QPointF from(32 + 24 * std::cos(a), 32 + 16.5 * std::sin(a));
        const QPointF to(32 + 29 * std::cos(a + s * 0.2), 32 + 20 * std::sin(a + s * 0.2));
        p.drawLine(from, to);
    }
    p.setPen(QPen(body.darker(160), 2));
    p.setBrush(body);
    // Painted after the hairs, so it covers their roots wherever a bulge reaches past them.
    p.drawPath(blob);
    p.setPen(Qt::NoPen);
    p.setBrush(spots);
    p.drawEllipse(QPointF(22, 28), 4, 3);
    p.drawEllipse(QPointF(40, 38), 3, 2.5);
    p.drawEllipse(QPointF(44, 26), 2.5, 2);
    // A face.
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(27, 31), 1.8, 2.4);
    p.drawEllipse(QPointF(36, 31), 1.8, 2.4);
    p.setPen(QPen(Qt::black, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(27, 31, 9, 6), 200 * 16, 140 * 16);
}

void drawImp(QPainter& p, double t)
{
    // A little imp with wild red hair, grinning and bobbing.
    p.save();
    p.translate(0, 2 * wave(t));
    p.setPen(QPen(QColor(0xB0, 0x30, 0x10), 1.5));
    p.setBrush(QColor(0xE8, 0x44, 0x14));
    QPainterPath hair;
    hair.moveTo(12, 30);
    for (int i = 0; i <= 8; ++i) {
        const double x = 12 + i * 5;
        // Even points are the hair tips, around y = 4 and waving by 2 units; odd ones are the
        // fixed notches at y = 18. The shift of i / 8 lets the movement run along the hair.
        const double tip = (i % 2 ? 18 : 4) + (i % 2 ? 0 : 2 * wave(t + i / 8.0));
        hair.lineTo(x, tip);
    }
    hair.lineTo(52, 30);
    hair.closeSubpath();
    p.drawPath(hair);
    p.setPen(QPen(QColor(0x8A, 0x5A, 0x3A), 1.5));
    p.setBrush(QColor(0xF8, 0xD0, 0xA8));
    // Drawn over the hair, so the face hides most of its straight lower edge.
    p.drawEllipse(QPointF(32, 36), 17, 17);
    // Pointed ears.
    for (int side : { -1, 1 }) {
        QPainterPath ear;
        ear.moveTo(32 + side * 15, 32);
        ear.lineTo(32 + side * 25, 28);
        ear.lineTo(32 + side * 15, 42);
        ear.closeSubpath();
        p.drawPath(ear);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(26, 33), 2, 2.6);
    // One eye is closed to a thin bar in the last two frames, t = 0.75 and 0.875; the still
    // picture has both open.
    if (t < 0.75)
        p.drawEllipse(QPointF(38, 33), 2, 2.6);
    else
        p.fillRect(QRectF(36, 33, 5, 1.5), Qt::black);
    p.setPen(QPen(Qt::black, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(24, 36, 16, 10), 200 * 16, 140 * 16);
    p.restore();
}

void drawDuck(QPainter& p, double t)
{
    p.save();
    // Set before anything is drawn, so the water rises and falls together with the duck.
    p.translate(0, 2.5 * wave(t));
    // Water.
    p.setPen(QPen(QColor(0x2A, 0x8A, 0xE8), 2, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i) {
        // The ripples are 22 units apart and move 22 per loop, so each ends where the next one
        // began. At t = 0.5 they start at x = 9, 31 and 53.
        const double x = std::fmod(i * 22 + t * 22, 66) - 2;
        p.drawArc(QRectF(x, 52, 10, 6), 0, 180 * 16);
    }
    p.setPen(QPen(QColor(0xB0, 0x8A, 0x00), 1.5));
    p.setBrush(QColor(0xF8, 0xD2, 0x1A));
    p.drawEllipse(QRectF(14, 32, 38, 22));  // body
    p.drawEllipse(QPointF(22, 24), 11, 11); // head
    p.setBrush(QColor(0xF5, 0x8A, 0x1A));
    QPainterPath beak;
    beak.moveTo(12, 22);
    beak.lineTo(2, 26);
    beak.lineTo(12, 29);
    beak.closeSubpath();
    p.drawPath(beak);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(19, 21), 1.8, 1.8);
    // Wing.
    p.setPen(QPen(QColor(0xB0, 0x8A, 0x00), 1.5));
    p.setBrush(QColor(0xF0, 0xC0, 0x10));
    // The wing lifts by up to 2 units on top of the movement of the whole duck.
    p.drawEllipse(QRectF(30, 36 - 2 * std::abs(wave(t)), 16, 10));
    p.restore();
}

void drawFlag(QPainter& p, double t)
{
    p.setPen(QPen(QColor(0x66, 0x55, 0x44), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 6), QPointF(8, 60));
    const QColor red(0xC6, 0x0B, 0x1E);
    const QColor yellow(0xFF, 0xC4, 0x00);
    const int columns = 24;
    const double w = 48.0 / columns;
    p.setPen(Qt::NoPen);
    // The cloth is made of 24 upright strips, each 2 units wide and shifted up or down by its own
    // amount, which gives the wave without bending any shape.
    for (int i = 0; i < columns; ++i) {
        const double x = 9 + i * w;
        // The last factor grows from 0 at the pole to almost 1 at the free edge, so the cloth
        // stays fixed at the pole and swings nearly 3 units at the far end. Subtracting the
        // strip's phase sends the wave away from the pole.
        const double lift = 3 * std::sin(t * 2 * M_PI - i * 0.35) * (i / double(columns));
        const double top = 10 + lift;
        const double h = 32;
        // The extra 0.6 of width makes each strip overlap the next, so no see-through seam shows
        // between them. The bands are 8, 16 and 8 units high.
        p.fillRect(QRectF(x, top, w + 0.6, h / 4), red);
        p.fillRect(QRectF(x, top + h / 4, w + 0.6, h / 2), yellow);
        p.fillRect(QRectF(x, top + 3 * h / 4, w + 0.6, h / 4), red);
    }
}

// The order here is the order of rendering and of the ids printed by main. A new picture needs
// just an entry with an id and a function taking the painter and t.
QList<Picture> allPictures()
{
    QList<Picture> list = zarpiPictures();
    list.push_back({ QStringLiteral("bacteria_14871"), [](QPainter& p, double t) {
                        drawBacterium(p, t, QColor(0x6A, 0xC8, 0x4A), QColor(0x3E, 0x8A, 0x2A));
                    } });
    list.push_back({ QStringLiteral("bacteria_52843"), [](QPainter& p, double t) {
                        drawBacterium(p, t, QColor(0xB0, 0x6A, 0xE0), QColor(0x7A, 0x3A, 0xA8));
                    } });
    list.push_back({ QStringLiteral("pumuckl_5661"), drawImp });
    list.push_back({ QStringLiteral("pato_antipatos"), drawDuck });
    list.push_back({ QStringLiteral("spain_37163"), drawFlag });
    return list;
}

// Renders one moment of a picture on its own image. The scale maps the 64-unit square onto the
// requested side, so a drawing function need not know the pixel size: a side of 128 would double
// each coordinate.
QImage frameOf(const Draw& draw, double t, int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before shapes are blended onto
    // it.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(side / double(kSide), side / double(kSide));
    draw(p, t);
    return image;
}

// A still picture at twice the usual size: the scale of 2 lets it reuse drawZarpi and the 64-unit
// coordinates on 128 pixels. The disc has radius 31, which leaves one unit free at the edges.
QImage cryingAvatar()
{
    const int side = 128;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x9A, 0xC8, 0xF0));
    p.drawEllipse(QPointF(32, 32), 31, 31);
    Zarpi z;
    z.eyes = Eyes::Closed;
    z.mouth = Mouth::Sad;
    z.offset = QPointF(0, 2);
    drawZarpi(p, z);
    // Sets only the brush: drawZarpi has restored the empty pen chosen for the disc, so the tears
    // have no outline.
    p.setBrush(QColor(0x2F, 0x88, 0xE8));
    for (int side2 : { -1, 1 }) {
        QPainterPath tear;
        const QPointF top(32 + side2 * 9, 37);
        tear.moveTo(top);
        // The two curves meet at the bottom with a level tangent and run together at the top,
        // giving a drop 14 units long that is round below and pointed above.
        tear.cubicTo(top + QPointF(-4, 9), top + QPointF(-3, 14), top + QPointF(0, 14));
        tear.cubicTo(top + QPointF(3, 14), top + QPointF(4, 9), top);
        p.drawPath(tear);
    }
    return image;
}

// The robot that stands for the network's robots in avatars: a friendly
// head with an antenna, drawn on a transparent square so it sits on the
// avatar's own gradient circle. 256 px, the largest avatar shown.
QImage robotPicture()
{
    const int side = 256;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // 256 / 64 = 4 pixels per unit, so the head below is laid out on the same square as the other
    // pictures.
    p.scale(side / 64.0, side / 64.0);
    const QColor outline(0x26, 0x32, 0x38);
    const QColor shell(0xEC, 0xEF, 0xF1);
    const QColor shade(0xB0, 0xBE, 0xC5);
    const QColor glow(0x40, 0xE0, 0xF0);
    // Antenna.
    p.setPen(QPen(outline, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(32, 13), QPointF(32, 7));
    p.setPen(QPen(outline, 1.6));
    p.setBrush(QColor(0xFF, 0x52, 0x52));
    p.drawEllipse(QPointF(32, 6), 3.4, 3.4);
    // Ears.
    p.setBrush(shade);
    p.drawRoundedRect(QRectF(6, 27, 7, 14), 2.5, 2.5);
    p.drawRoundedRect(QRectF(51, 27, 7, 14), 2.5, 2.5);
    // Head.
    QLinearGradient head(QPointF(32, 13), QPointF(32, 55));
    // The gradient's ends, y = 13 and y = 55, are the top and bottom of the head, so the shading
    // spans it exactly; move them if the head is resized.
    head.setColorAt(0, shell);
    head.setColorAt(1, shade);
    p.setPen(QPen(outline, 2));
    p.setBrush(head);
    // Drawn after the antenna and the ears so that it covers where they join; each ear reaches 2
    // units under the head.
    p.drawRoundedRect(QRectF(11, 13, 42, 42), 11, 11);
    // Visor.
    p.setBrush(QColor(0x1C, 0x25, 0x2B));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(16, 21, 32, 18), 8, 8);
    // Eyes and smile, glowing.
    p.setBrush(glow);
    p.drawEllipse(QPointF(25, 29), 3.6, 4.2);
    p.drawEllipse(QPointF(39, 29), 3.6, 4.2);
    // The highlights are shifted the same way in both eyes, up and to the right, as if lit from
    // one side.
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(26.2, 27.6), 1.1, 1.1);
    p.drawEllipse(QPointF(40.2, 27.6), 1.1, 1.1);
    p.setPen(QPen(glow, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(27, 31, 10, 6), 200 * 16, 140 * 16);
    // Cheeks and a grille.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0x8A, 0x80, 170));
    p.drawEllipse(QPointF(17.5, 45), 3, 2);
    p.drawEllipse(QPointF(46.5, 45), 3, 2);
    p.setPen(QPen(outline, 1.4, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 4; ++i)
        p.drawLine(QPointF(26 + i * 4, 44), QPointF(26 + i * 4, 49));
    return image;
}

// Encodes the numbered frames into one GIF and blocks until ffmpeg ends. It returns true only for
// a normal exit with code 0 within 60 seconds; a program that cannot be started also gives false.
bool writeGif(const QString& ffmpeg, const QString& framesDir, const QString& out)
{
    QProcess process;
    // Lets ffmpeg's messages through to this program's own output, so the cause of a failure can
    // be seen.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    // The arguments go as a list without a shell, so paths with spaces need no quoting. The -y
    // option replaces an existing GIF without asking. The stream is split because one copy builds
    // the palette and the other is drawn with it. GIF pixels are either opaque or clear, so the
    // alpha threshold of 128 decides the soft edges. A loop value of 0 repeats for ever.
    process.start(ffmpeg,
                  { QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-framerate"),
                    QString::number(1000 / kFrameMs), QStringLiteral("-i"), framesDir + QStringLiteral("/f%02d.png"),
                    QStringLiteral("-filter_complex"),
                    QStringLiteral("[0:v]split[a][b];[a]palettegen=max_colors=48:reserve_transparent=1:stats_mode=full[p];"
                                   "[b][p]paletteuse=dither=none:alpha_threshold=128"),
                    QStringLiteral("-loop"), QStringLiteral("0"), out });
    // The wait must come first: the exit status and code mean something only once the process has
    // finished.
    return process.waitForFinished(60'000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

} // namespace

// Returns 2 for wrong arguments, 1 as soon as one GIF fails and 0 at the end. After a failure the
// files already written stay in place, and the remaining pictures and the crying avatar are not
// made.
int main(int argc, char** argv)
{
    // Has to precede the QGuiApplication, which picks its platform plugin when constructed. The
    // offscreen one needs no display, yet still provides the fonts that label uses.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked after the application object exists because Qt removes the options it recognises
    // from argc and argv.
    if (argc != 3) {
        std::fprintf(stderr, "usage: emoji_pictures <assets folder> <ffmpeg>\n");
        return 2;
    }
    const QDir assets(QString::fromLocal8Bit(argv[1]));
    const QString ffmpeg = QString::fromLocal8Bit(argv[2]);
    const QString animated = assets.filePath(QStringLiteral("emoji_animated_noto"));
    const QString avatars = assets.filePath(QStringLiteral("avatars"));
    // Creates missing parent folders as well, and an existing folder is no error.
    QDir().mkpath(animated);
    QDir().mkpath(avatars);
    const QString branding = assets.filePath(QStringLiteral("branding"));
    QDir().mkpath(branding);
    // For PNG the quality value controls only compression: 0 asks for the smallest file, and the
    // pixels are kept exactly.
    robotPicture().save(branding + QStringLiteral("/robot_orbelnet.png"), "PNG", 0);
    std::printf("robot_orbelnet\n");

    for (const Picture& picture : allPictures()) {
        // A new folder for each picture, deleted with its frames when the pass ends or the
        // function returns early, so frames of two pictures cannot mix.
        QTemporaryDir frames;
        for (int i = 0; i < kFrames; ++i) {
            // The conversion to double matters: i / kFrames in whole numbers would be 0 for each
            // frame and the GIF would stand still.
            const QImage frame = frameOf(picture.draw, double(i) / kFrames, kSide);
            // Two digits padded with zeros, f00.png to f07.png, to match the f%02d.png pattern in
            // writeGif; change the two together.
            frame.save(frames.filePath(QStringLiteral("f%1.png").arg(i, 2, 10, QLatin1Char('0'))));
        }
        const QString gif = animated + QLatin1Char('/') + picture.id + QStringLiteral(".gif");
        if (!writeGif(ffmpeg, frames.path(), gif)) {
            std::fprintf(stderr, "ffmpeg failed for %s\n", qPrintable(picture.id));
            return 1;
        }
        // The still twin: the first frame.
        frameOf(picture.draw, 0, kSide).save(animated + QLatin1Char('/') + picture.id + QStringLiteral(".png"), "PNG", 0);
        std::printf("%s\n", qPrintable(picture.id));
    }
    // Reached only when writeGif has succeeded for each picture in the list.
    cryingAvatar().save(avatars + QStringLiteral("/avatar_llorando.png"), "PNG", 0);
    std::printf("avatar_llorando\n");
    return 0;
}
