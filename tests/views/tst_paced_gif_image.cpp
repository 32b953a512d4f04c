// Animated GIFs paced on the shared picture tick: frames held at least
// 100 ms, bad data refused before it is decoded, stale frames dropped after
// a change of source, one decoder for views of the same picture, and the
// program's own local pictures.

#include "manual_time_source.h"
#include "services/emoji_service.h"
#include "services/shared_ticker.h"
#include "test_gif.h"
#include "test_main.h"
#include "views/paced_gif_image.h"

#include <QFile>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

using test_gif::Frame;

namespace {

const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kBlue(0, 0, 255);

QColor centreOf(const QImage& image)
{
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

// A clock, the picture tick on it, and views on that tick.
struct Stage {
    ManualTimeSource clock;
    SharedTicker ticker { SharedTicker::kGifsPeriodMs, clock };

    std::unique_ptr<PacedGifImage> view(const QByteArray& bytes, qreal size = 4)
    {
        auto v = std::make_unique<PacedGifImage>();
        v->setTicker(&ticker);
        v->setEdgeSize(size);
        v->setBytes(bytes);
        return v;
    }
};

// 32 px wide: wider than three times the sizes the tests show it at.
QByteArray threeColours(int durationMs)
{
    return test_gif::make({ { kRed, durationMs }, { kGreen, durationMs }, { kBlue, durationMs } }, 32, 32);
}

} // namespace

class TstPacedGifImage : public QObject {
    Q_OBJECT

private slots:
    void looksLikeGif_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("gif");
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("6-byte GIF89a") << QByteArray("GIF89a") << false;
        QTest::newRow("7 bytes") << QByteArray("GIF89a;") << true;
        QTest::newRow("GIF87a") << QByteArray("GIF87a\x01\x00", 8) << true;
        QTest::newRow("PNG") << QByteArray("\x89PNG\r\n\x1a\n", 8) << false;
        QTest::newRow("GIF9") << QByteArray("GIF9xa;;") << false;
        QTest::newRow("lower case") << QByteArray("gif89a;") << false;
    }
    void looksLikeGif()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, gif);
        QCOMPARE(PacedGifImage::looksLikeGif(bytes), gif);
    }

    // Each frame stays at least 100 ms, zero and short durations included,
    // and is replaced on the first tick at or after its due time.
    void framesHeldAtLeast100ms_data()
    {
        QTest::addColumn<int>("durationMs");
        QTest::addColumn<int>("replacedAfterMs");
        QTest::newRow("zero") << 0 << 100;
        QTest::newRow("20 ms") << 20 << 100;
        QTest::newRow("100 ms") << 100 << 100;
        QTest::newRow("250 ms") << 250 << 300;
    }
    void framesHeldAtLeast100ms()
    {
        QFETCH(int, durationMs);
        QFETCH(int, replacedAfterMs);
        Stage stage;
        auto view = stage.view(threeColours(durationMs));
        QVERIFY(view->frame().isNull());
        stage.clock.fireDue();
        QVERIFY(!view->failed());
        QVERIFY(view->_listening());
        QCOMPARE(centreOf(view->frame()), kRed);
        // Decoded at three times the size.
        QCOMPARE(view->frame().size(), QSize(12, 12));
        stage.clock.advance(replacedAfterMs - 1);
        QCOMPARE(centreOf(view->frame()), kRed);
        stage.clock.advance(1);
        QCOMPARE(centreOf(view->frame()), kGreen);
        stage.clock.advance(replacedAfterMs);
        QCOMPARE(centreOf(view->frame()), kBlue);
        // After the last frame, the first again.
        stage.clock.advance(replacedAfterMs);
        QCOMPARE(centreOf(view->frame()), kRed);
    }

    // Bad data is refused before any frame is decoded: the view is failed
    // at once, and nothing was even scheduled.
    void refusedBeforeDecoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qreal>("size");
        const QByteArray small = threeColours(100);
        QTest::newRow("6-byte GIF89a") << QByteArray("GIF89a") << qreal(4);
        QTest::newRow("not a GIF") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\0", 12) << qreal(4);
        QTest::newRow("over 8 MiB") << small + QByteArray(PacedGifImage::kMaxBytes + 1 - small.size(), '\0')
                                    << qreal(4);
        QTest::newRow("wider than 2048 px") << test_gif::make({ { kRed } }, 4, 4, 2049, 4) << qreal(4);
        QTest::newRow("taller than 2048 px") << test_gif::make({ { kRed } }, 4, 4, 4, 4096) << qreal(4);
        QTest::newRow("header cut short") << small.left(9) << qreal(4);
        QTest::newRow("infinite size") << small << qreal(qInf());
        QTest::newRow("size not a number") << small << qreal(qQNaN());
    }
    void refusedBeforeDecoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qreal, size);
        Stage stage;
        auto view = stage.view(bytes, size);
        QVERIFY(view->failed());
        QCOMPARE(stage.clock.pendingCount(), 0);
        stage.clock.advance(1000);
        QVERIFY(view->frame().isNull());
        QVERIFY(!view->_listening());
        QVERIFY(!stage.ticker.isRunning());
    }

    // The limits themselves are allowed.
    void largestAccepted_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray small = threeColours(100);
        QTest::newRow("8 MiB") << small + QByteArray(PacedGifImage::kMaxBytes - small.size(), '\0');
        QTest::newRow("2048 px square") << test_gif::make({ { kRed }, { kGreen } }, 4, 4, 2048, 2048);
    }
    void largestAccepted()
    {
        QFETCH(QByteArray, bytes);
        Stage stage;
        auto view = stage.view(bytes);
        stage.clock.fireDue();
        QVERIFY(!view->failed());
        QVERIFY(!view->frame().isNull());
    }

    // Data that passes the header test but gives no first frame fails; a
    // GIF that breaks off after good frames keeps its last good frame and
    // stops animating.
    void brokenData_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("failed");
        const QByteArray gif = threeColours(100);
        QByteArray garbage = gif;
        for (int i = 13; i < garbage.size(); ++i)
            garbage[i] = char(0xA5 ^ i);
        const qsizetype firstFrameEnd = gif.indexOf(QByteArray("\x21\xF9", 2), 40);
        const qsizetype secondFrameEnd = gif.indexOf(QByteArray("\x21\xF9", 2), firstFrameEnd + 2);
        QTest::newRow("corrupt after the header") << garbage << true;
        QTest::newRow("cut after the header") << gif.left(13) << true;
        QTest::newRow("cut inside the first frame") << gif.left(firstFrameEnd - 6) << true;
        QTest::newRow("cut inside the third frame") << gif.left(secondFrameEnd + 20) << false;
    }
    void brokenData()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, failed);
        Stage stage;
        auto view = stage.view(bytes);
        stage.clock.advance(1000);
        QCOMPARE(view->failed(), failed);
        if (failed) {
            QVERIFY(view->frame().isNull());
        } else {
            QVERIFY(!view->frame().isNull());
        }
        QVERIFY(!view->_listening());
        QVERIFY(!stage.ticker.isRunning());
    }

    // A change of source while a frame request is under way: the frame
    // that arrives late belongs to the old picture and is dropped, and the
    // request mark belongs to the new load.
    void sourceChangeDuringAdvance_data()
    {
        QTest::addColumn<QByteArray>("next");
        QTest::addColumn<QColor>("shown");
        QTest::addColumn<bool>("failed");
        QTest::newRow("another GIF") << test_gif::make({ { kBlue }, { kBlue } }) << kBlue << false;
        QTest::newRow("no GIF") << QByteArray("nothing") << QColor() << true;
    }
    void sourceChangeDuringAdvance()
    {
        QFETCH(QByteArray, next);
        QFETCH(QColor, shown);
        QFETCH(bool, failed);
        Stage stage;
        auto view = stage.view(test_gif::make({ { kRed, 0 }, { kGreen, 0 } }));
        stage.clock.fireDue();
        QCOMPARE(centreOf(view->frame()), kRed);
        // Off the tick, so that the request below is the only one.
        view->_unlisten();
        stage.clock.advance(100);
        view->_advance();
        QVERIFY(view->_advancing());
        const quint64 before = view->_generation();

        QList<QColor> seen;
        connect(view.get(), &PacedGifImage::frameShown, this, [&] { seen << centreOf(view->frame()); });
        view->setBytes(next);
        QVERIFY(view->_generation() > before);
        QVERIFY(!view->_advancing());
        stage.clock.advance(1000);
        QVERIFY(!seen.contains(kGreen));
        QCOMPARE(centreOf(view->frame()), shown);
        QCOMPARE(view->failed(), failed);
        QVERIFY(!view->_advancing());
    }

    // A view that goes away while its frame is on the way.
    void viewGoneDuringAdvance()
    {
        Stage stage;
        auto view = stage.view(threeColours(0));
        stage.clock.fireDue();
        stage.clock.advance(99);
        view->_advance();
        view.reset();
        QVERIFY(!stage.ticker.isRunning());
        stage.clock.advance(1000);
    }

    // Views of the same bytes at the same width share one decoder and one
    // frame and move in step; a view joining later starts on the frame
    // already shown; another width is another decoder.
    void sameBytesShareOneDecoder()
    {
        Stage stage;
        const QByteArray gif = threeColours(0);
        auto one = stage.view(gif);
        auto two = stage.view(gif);
        auto larger = stage.view(gif, 8);
        stage.clock.fireDue();
        QVERIFY(one->sharesDecoderWith(*two));
        QVERIFY(!one->sharesDecoderWith(*larger));
        QCOMPARE(one->frame().cacheKey(), two->frame().cacheKey());
        QCOMPARE(stage.clock.pendingCount(), 1); // one tick for all of them
        stage.clock.advance(100);
        QCOMPARE(centreOf(one->frame()), kGreen);
        QCOMPARE(one->frame().cacheKey(), two->frame().cacheKey());
        QCOMPARE(centreOf(larger->frame()), kGreen);

        auto late = stage.view(gif);
        stage.clock.fireDue();
        QVERIFY(late->sharesDecoderWith(*one));
        QCOMPARE(centreOf(late->frame()), kGreen);
        stage.clock.advance(100);
        QCOMPARE(centreOf(one->frame()), kBlue);
        QCOMPARE(centreOf(late->frame()), kBlue);

        // The others go on when one leaves; the tick stops with the last.
        one.reset();
        stage.clock.advance(100);
        QCOMPARE(centreOf(two->frame()), kRed);
        two.reset();
        late.reset();
        larger.reset();
        QVERIFY(!stage.ticker.isRunning());
    }

    // Decoded at three times the size, never wider than the picture; a
    // size of 0 takes the picture's own width.
    void decodedWidth_data()
    {
        QTest::addColumn<qreal>("size");
        QTest::addColumn<int>("width");
        QTest::newRow("three times") << qreal(4) << 12;
        QTest::newRow("rounded") << qreal(3.5) << 11;
        QTest::newRow("as wide as the picture") << qreal(10) << 30;
        QTest::newRow("never wider") << qreal(11) << 30;
        QTest::newRow("own width") << qreal(0) << 30;
    }
    void decodedWidth()
    {
        QFETCH(qreal, size);
        QFETCH(int, width);
        Stage stage;
        auto view = stage.view(test_gif::make({ { kRed }, { kGreen } }, 30, 15), size);
        stage.clock.fireDue();
        QCOMPARE(view->frame().width(), width);
        QCOMPARE(view->frame().height(), qRound(width / 2.0));
    }

    // Decoding for the drawn box: the picture covers the box at the
    // screen's density, and no more.
    void boxDecodeWidth_data()
    {
        QTest::addColumn<QSizeF>("box");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<qreal>("dpr");
        QTest::addColumn<int>("width"); // -1: none
        QTest::newRow("square picture, wide cell") << QSizeF(110, 92) << QSize(200, 200) << 1.0 << 110;
        QTest::newRow("on a double-density screen") << QSizeF(110, 92) << QSize(200, 200) << 2.0 << 220;
        QTest::newRow("at 1.5") << QSizeF(110, 92) << QSize(200, 200) << 1.5 << 165;
        QTest::newRow("a wide picture fills the height") << QSizeF(110, 92) << QSize(356, 200) << 1.0 << 164;
        QTest::newRow("a tall picture fills the width") << QSizeF(110, 92) << QSize(200, 356) << 1.0 << 110;
        QTest::newRow("fractional cell rounds up") << QSizeF(110.4, 92) << QSize(200, 200) << 1.0 << 111;
        QTest::newRow("unknown picture takes the box") << QSizeF(110, 92) << QSize() << 2.0 << 220;
        QTest::newRow("empty box") << QSizeF(0, 92) << QSize(200, 200) << 1.0 << -1;
        QTest::newRow("no ratio") << QSizeF(110, 92) << QSize(200, 200) << 0.0 << -1;
    }
    void boxDecodeWidth()
    {
        QFETCH(QSizeF, box);
        QFETCH(QSize, picture);
        QFETCH(qreal, dpr);
        QFETCH(int, width);
        QCOMPARE(PacedGifImage::boxDecodeWidth(box, picture, dpr).value_or(-1), width);
    }

    // A view decoding for its box follows the box, not three times the
    // size; it never decodes wider than the picture.
    void decodesForItsBox_data()
    {
        QTest::addColumn<QSizeF>("box");
        QTest::addColumn<int>("width");
        QTest::newRow("the box's width") << QSizeF(20, 10) << 20;
        QTest::newRow("a taller box") << QSizeF(10, 10) << 20;
        QTest::newRow("wider than the picture") << QSizeF(50, 10) << 30;
    }
    void decodesForItsBox()
    {
        QFETCH(QSizeF, box);
        QFETCH(int, width);
        Stage stage;
        // 30 × 15: twice as wide as tall.
        auto view = stage.view(test_gif::make({ { kRed }, { kGreen } }, 30, 15), 8);
        view->setDecodeForBox(true);
        view->setSize(box);
        stage.clock.fireDue();
        QCOMPARE(view->frame().width(), width);
        // Another box asks for another width: decoded again.
        view->setSize(QSizeF(6, 3));
        stage.clock.fireDue();
        QCOMPARE(view->frame().width(), 6);
    }

    // A small picture keeps the frames of its first pass and plays on from
    // them; a larger one is decoded frame by frame. Either way the loop
    // shows the same frames in the same order for the same time, pass
    // after pass.
    void theLoopPlaysTheSameFromMemory_data()
    {
        QTest::addColumn<qreal>("size");
        QTest::newRow("kept (12 px)") << qreal(4);
        QTest::newRow("decoded (own 32 px)") << qreal(0);
    }
    void theLoopPlaysTheSameFromMemory()
    {
        QFETCH(qreal, size);
        Stage stage;
        auto view = stage.view(test_gif::make({ { kRed, 100 }, { kGreen, 300 }, { kBlue, 200 } }, 32, 32), size);
        stage.clock.fireDue();
        QList<QColor> shown { centreOf(view->frame()) };
        for (int step = 0; step < 18; ++step) {
            stage.clock.advance(100);
            shown << centreOf(view->frame());
        }
        // 100 ms red, 300 ms green, 200 ms blue: six ticks a pass.
        const QList<QColor> pass { kRed, kGreen, kGreen, kGreen, kBlue, kBlue };
        QCOMPARE(shown, pass + pass + pass + QList<QColor> { kRed });
        QVERIFY(!view->failed());
    }

    // A GIF of one frame does not animate and does not hold the tick.
    void stillPictureLeavesTheTick()
    {
        Stage stage;
        auto view = stage.view(test_gif::make({ { kGreen } }));
        stage.clock.fireDue();
        QCOMPARE(centreOf(view->frame()), kGreen);
        QVERIFY(!view->_listening());
        QVERIFY(!stage.ticker.isRunning());
    }

    // Drawn in a window: the frame covers the square; with a radius the
    // corners show what lies below, the edges stay covered.
    void drawsTheFrame_data()
    {
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<bool>("cornerCut");
        QTest::newRow("square") << 0.0 << false;
        QTest::newRow("rounded") << 10.0 << true;
    }
    void drawsTheFrame()
    {
        QFETCH(qreal, radius);
        QFETCH(bool, cornerCut);
        Stage stage;
        QQuickWindow window;
        window.setColor(kRed);
        window.resize(40, 40);
        auto view = stage.view(test_gif::make({ { kBlue }, { kBlue } }, 8, 4), 40);
        view->setRadius(radius);
        QSignalSpy shown(view.get(), &PacedGifImage::hasFrameChanged);
        view->setParentItem(window.contentItem());
        view->setSize(QSizeF(40, 40));
        stage.clock.fireDue();
        QCOMPARE(shown.count(), 1);
        QVERIFY(view->hasFrame());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage grabbed = window.grabWindow();
        const int w = grabbed.width();
        const int h = grabbed.height();
        QCOMPARE(grabbed.pixelColor(0, 0), cornerCut ? kRed : kBlue);
        QCOMPARE(grabbed.pixelColor(w - 1, h - 1), cornerCut ? kRed : kBlue);
        QCOMPARE(grabbed.pixelColor(w / 2, 0), kBlue);
        QCOMPARE(grabbed.pixelColor(w / 2, h / 2), kBlue);
    }

    // Views showing the same frame in one window draw it from one texture
    // (the next frame too, and a rounded frame alike); the texture goes
    // with the last view drawing it, and with the window.
    void viewsShareTheFrameTexture_data()
    {
        QTest::addColumn<qreal>("radius");
        QTest::newRow("square") << 0.0;
        QTest::newRow("rounded") << 10.0;
    }
    void viewsShareTheFrameTexture()
    {
        QFETCH(qreal, radius);
        Stage stage;
        const qsizetype before = PacedGifImage::_sharedTextureCount();
        {
            QQuickWindow window;
            window.setColor(Qt::black);
            window.resize(120, 40);
            const QByteArray gif = threeColours(0);
            std::vector<std::unique_ptr<PacedGifImage>> views;
            for (int i = 0; i < 3; ++i) {
                auto view = stage.view(gif, 40);
                view->setRadius(radius);
                view->setParentItem(window.contentItem());
                view->setPosition(QPointF(40 * i, 0));
                view->setSize(QSizeF(40, 40));
                views.push_back(std::move(view));
            }
            stage.clock.fireDue();
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QImage grabbed = window.grabWindow();
            QCOMPARE(PacedGifImage::_sharedTextureCount() - before, 1);
            QCOMPARE(grabbed.pixelColor(20, 20), kRed);
            QCOMPARE(grabbed.pixelColor(100, 20), kRed);

            stage.clock.advance(100);
            grabbed = window.grabWindow();
            QCOMPARE(PacedGifImage::_sharedTextureCount() - before, 1);
            QCOMPARE(grabbed.pixelColor(20, 20), kGreen);
            QCOMPARE(grabbed.pixelColor(100, 20), kGreen);

            // Another picture in the same window has its own texture.
            auto other = stage.view(test_gif::make({ { kBlue }, { kBlue } }, 8, 8), 40);
            other->setRadius(radius);
            other->setParentItem(window.contentItem());
            other->setSize(QSizeF(40, 40));
            stage.clock.fireDue();
            grabbed = window.grabWindow();
            QCOMPARE(PacedGifImage::_sharedTextureCount() - before, 2);
            QCOMPARE(grabbed.pixelColor(20, 20), kBlue);
            QCOMPARE(grabbed.pixelColor(100, 20), kGreen);

            views.clear();
            grabbed = window.grabWindow();
            QCOMPARE(PacedGifImage::_sharedTextureCount() - before, 1);
        }
        QCOMPARE(PacedGifImage::_sharedTextureCount(), before);
    }

    // A new picture takes the old frame off the screen until its own shows.
    void newBytesDropTheFrame()
    {
        Stage stage;
        auto view = stage.view(threeColours(100));
        stage.clock.fireDue();
        QVERIFY(view->hasFrame());
        QSignalSpy changed(view.get(), &PacedGifImage::hasFrameChanged);
        view->setBytes(test_gif::make({ { kGreen } }));
        QVERIFY(!view->hasFrame());
        stage.clock.fireDue();
        QVERIFY(view->hasFrame());
        QCOMPARE(centreOf(view->frame()), kGreen);
        QCOMPARE(changed.count(), 2);
    }

    // --- the program's own pictures ------------------------------------------

    // Every local picture id of the emoji tables has its GIF and its ".png"
    // twin among the program's resources, at the path the tables give
    // under ":/"; the GIFs play through the paced view; the special
    // picture is there too.
    void localPictures()
    {
        const QRegularExpression codePoints(QStringLiteral("^[0-9a-f]+([_-][0-9a-f]+)*$"));
        QSet<QString> paths;
        for (const QString& value : EmojiService::animatedEmojiMap()) {
            if (!codePoints.match(value.toLower()).hasMatch())
                paths.insert(QStringLiteral("assets/emoji_animated_noto/") + value + QStringLiteral(".gif"));
        }
        QCOMPARE(paths.size(), 34);
        for (const QString& path : EmojiService::specialEmojiMap())
            paths.insert(path);
        QVERIFY(paths.contains(QStringLiteral("assets/avatars/avatar_llorando.png")));

        Stage stage;
        for (const QString& path : std::as_const(paths)) {
            QFile file(QStringLiteral(":/") + path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            const QByteArray bytes = file.readAll();
            QVERIFY2(bytes.size() < 64 * 1024, qPrintable(path));
            if (path.endsWith(QLatin1String(".gif"))) {
                auto view = stage.view(bytes, 32);
                stage.clock.fireDue();
                QVERIFY2(!view->failed(), qPrintable(path));
                // Three times 32, but never wider than the picture.
                QCOMPARE(view->frame().width(), qMin(96, QImage::fromData(bytes).width()));
                QVERIFY2(view->_listening(), qPrintable(path)); // more than one frame
                const QString twin = *EmojiService::getAlternativeAssetUrl(path);
                QVERIFY2(!QImage(QStringLiteral(":/") + twin).isNull(), qPrintable(twin));
            } else {
                QVERIFY2(!QImage::fromData(bytes).isNull(), qPrintable(path));
            }
        }
    }
};

WL_TEST_MAIN(TstPacedGifImage)
#include "tst_paced_gif_image.moc"
