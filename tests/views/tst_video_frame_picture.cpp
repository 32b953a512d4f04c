/*
 * Checks the conversion of YCbCr 4:2:0 video frames to an RGB image by VideoFrameItem::picture().
 * Frames are built in memory by frameOf() from a function that gives the YCbCr of a pixel, then
 * converted, and the resulting pixels are compared with the wanted colours through near(). One
 * test converts frames of a single colour across pixel formats, colour spaces and ranges. The
 * other puts one coloured block in a white frame to check positions. Both take their pixel formats
 * from the same table, so an entry added there reaches both, but frameOf() must know its plane
 * layout.
 */
#include "test_main.h"
#include "views/video_frame_item.h"

#include <QTest>
#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <functional>

namespace {

// Components are int for easy use in test tables, but frameOf() narrows them to uchar, so values
// must stay within 0 to 255 or they wrap.
struct YCbCr {
    int y;
    int cb;
    int cr;
};

using Pixels = std::function<YCbCr(int x, int y)>;

// A frame of `format` whose pixel (x, y) has the Y of pixels(x, y) and the
// Cb and Cr of the top-left pixel of its 2x2 block, as a decoder lays it out.
QVideoFrame frameOf(QVideoFrameFormat::PixelFormat pixelFormat, const QSize& size, const Pixels& pixels,
                    QVideoFrameFormat::ColorSpace space = QVideoFrameFormat::ColorSpace_BT601,
                    QVideoFrameFormat::ColorRange range = QVideoFrameFormat::ColorRange_Video)
{
    QVideoFrameFormat format(size, pixelFormat);
    format.setColorSpace(space);
    format.setColorRange(range);
    QVideoFrame frame(format);
    // The planes can only be written while the frame is mapped. On failure an invalid frame is
    // returned, which colours() detects with isValid().
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    const bool planar = pixelFormat == QVideoFrameFormat::Format_YUV420P
        || pixelFormat == QVideoFrameFormat::Format_YV12;
    // True where Cr is stored ahead of Cb: as plane 1 in YV12, or as the first byte of each pair
    // in NV21.
    const bool crFirst = pixelFormat == QVideoFrameFormat::Format_YV12 || pixelFormat == QVideoFrameFormat::Format_NV21;
    // Rows are addressed through bytesPerLine() because a row may be padded beyond the picture's
    // width.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            frame.bits(0)[y * frame.bytesPerLine(0) + x] = uchar(pixels(x, y).y);
    // Chroma has one sample per 2x2 block, rounded up. A 6x4 frame has 3x2 samples, and sample (2,
    // 1) is taken from pixel (4, 2).
    for (int y = 0; y < (size.height() + 1) / 2; ++y) {
        for (int x = 0; x < (size.width() + 1) / 2; ++x) {
            const YCbCr p = pixels(2 * x, 2 * y);
            if (planar) {
                frame.bits(crFirst ? 2 : 1)[y * frame.bytesPerLine(crFirst ? 2 : 1) + x] = uchar(p.cb);
                frame.bits(crFirst ? 1 : 2)[y * frame.bytesPerLine(crFirst ? 1 : 2) + x] = uchar(p.cr);
            } else {
                // Cb and Cr share plane 1 as byte pairs, so block x starts at byte 2 * x of its
                // row.
                uchar* pair = frame.bits(1) + y * frame.bytesPerLine(1) + 2 * x;
                pair[crFirst ? 1 : 0] = uchar(p.cb);
                pair[crFirst ? 0 : 1] = uchar(p.cr);
            }
        }
    }
    // The write mapping has to end before the frame can be mapped again for reading.
    frame.unmap();
    return frame;
}

// Compares each channel separately and ignores alpha. The tolerance absorbs 8-bit rounding: Y 81,
// Cb 90, Cr 240 in BT.601 video range gives a red of about 254.4, not 255.
bool near(QRgb got, QColor want, int tolerance = 2)
{
    return qAbs(qRed(got) - want.red()) <= tolerance && qAbs(qGreen(got) - want.green()) <= tolerance
        && qAbs(qBlue(got) - want.blue()) <= tolerance;
}

const QList<std::pair<const char*, QVideoFrameFormat::PixelFormat>> kFormats = {
    { "I420", QVideoFrameFormat::Format_YUV420P },
    { "YV12", QVideoFrameFormat::Format_YV12 },
    { "NV12", QVideoFrameFormat::Format_NV12 },
    { "NV21", QVideoFrameFormat::Format_NV21 },
};

} // namespace

Q_DECLARE_METATYPE(QVideoFrameFormat::PixelFormat)
Q_DECLARE_METATYPE(QVideoFrameFormat::ColorSpace)
Q_DECLARE_METATYPE(QVideoFrameFormat::ColorRange)

// A scare clip's frames are converted on the CPU: a swapped Cb and Cr, a
// wrong plane or a wrong range shows as wrong colours, an off-by-one in the
// 2x2 blocks as colour bleeding into the next block.
class TestVideoFramePicture : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before colours() and calls that once per row. Values must be streamed in
    // the order and with the types of the columns.
    void colours_data()
    {
        QTest::addColumn<QVideoFrameFormat::PixelFormat>("format");
        QTest::addColumn<QVideoFrameFormat::ColorSpace>("space");
        QTest::addColumn<QVideoFrameFormat::ColorRange>("range");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("cb");
        QTest::addColumn<int>("cr");
        QTest::addColumn<QColor>("want");

        constexpr auto bt601 = QVideoFrameFormat::ColorSpace_BT601;
        constexpr auto bt709 = QVideoFrameFormat::ColorSpace_BT709;
        constexpr auto video = QVideoFrameFormat::ColorRange_Video;
        constexpr auto full = QVideoFrameFormat::ColorRange_Full;
        for (const auto& entry : kFormats) {
            const auto format = entry.second;
            const auto row = [&](const char* colour) -> QTestData& { return QTest::addRow("%s, %s", entry.first, colour); };
            row("white, video range") << format << bt601 << video << 235 << 128 << 128 << QColor(255, 255, 255);
            row("black, video range") << format << bt601 << video << 16 << 128 << 128 << QColor(0, 0, 0);
            row("red, BT.601") << format << bt601 << video << 81 << 90 << 240 << QColor(255, 0, 0);
            row("blue, BT.601") << format << bt601 << video << 41 << 240 << 110 << QColor(0, 0, 255);
            // Decoded with BT.601 factors, these values would give a red of about 233, well
            // outside the tolerance, so the row shows whether the colour space is honoured.
            row("red, BT.709") << format << bt709 << video << 63 << 102 << 240 << QColor(255, 0, 0);
            row("grey, full range") << format << bt601 << full << 128 << 128 << 128 << QColor(128, 128, 128);
            row("blue, BT.709 full range") << format << bt709 << full << 18 << 255 << 116 << QColor(0, 0, 255);
        }
    }

    void colours()
    {
        QFETCH(QVideoFrameFormat::PixelFormat, format);
        QFETCH(QVideoFrameFormat::ColorSpace, space);
        QFETCH(QVideoFrameFormat::ColorRange, range);
        QFETCH(int, y);
        QFETCH(int, cb);
        QFETCH(int, cr);
        QFETCH(QColor, want);

        const QVideoFrame frame = frameOf(
            format, QSize(4, 4), [&](int, int) { return YCbCr { y, cb, cr }; }, space,
            range);
        QVERIFY(frame.isValid());
        const QImage picture = VideoFrameItem::picture(frame);
        QCOMPARE(picture.size(), QSize(4, 4));
        // Opposite corners cover the first and the last chroma block. The frame has one colour, so
        // misplaced samples are left to blocks() to find.
        for (const QPoint at : { QPoint(0, 0), QPoint(3, 3) })
            QVERIFY2(near(picture.pixel(at), want), qPrintable(QColor(picture.pixel(at)).name()));
    }

    // Each 2x2 block keeps its own colour, the last column's included. (A
    // frame Qt allocates itself leaves no room for the chroma of an odd
    // width or height, so the sizes here are even.)
    void blocks_data()
    {
        QTest::addColumn<QVideoFrameFormat::PixelFormat>("format");
        for (const auto& [name, format] : kFormats)
            QTest::newRow(name) << format;
    }

    void blocks()
    {
        QFETCH(QVideoFrameFormat::PixelFormat, format);
        // Red in the block holding (4, 2), white everywhere else.
        const auto pixels = [](int x, int y) {
            // Matches x 4 to 5 and y 2 to 3, the bottom right block. The values are red and white
            // only in BT.601 video range, the defaults of frameOf().
            return x / 2 == 2 && y / 2 == 1 ? YCbCr { 81, 90, 240 } : YCbCr { 235, 128, 128 };
        };
        const QImage picture = VideoFrameItem::picture(frameOf(format, QSize(6, 4), pixels));
        QCOMPARE(picture.size(), QSize(6, 4));
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 6; ++x) {
                // Must use the same condition as the lambda above. Checking every pixel also
                // catches red spilling into column 3 or row 1.
                const QColor want = x / 2 == 2 && y / 2 == 1 ? QColor(255, 0, 0) : QColor(255, 255, 255);
                QVERIFY2(near(picture.pixel(x, y), want),
                         qPrintable(QStringLiteral("(%1, %2): %3").arg(x).arg(y).arg(QColor(picture.pixel(x, y)).name())));
            }
        }
    }
};

// The class has Q_OBJECT in a .cpp file, so its moc output is included here, after the full class
// definition.
WL_TEST_MAIN(TestVideoFramePicture)
#include "tst_video_frame_picture.moc"
