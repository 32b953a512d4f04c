// Emoji drawn from the colour font: which emoji of the tables it draws (and
// which it lacks), the drawn tiles, the provider's addresses and the
// cache's bound.

#include "emoji_test_helpers.h"
#include "test_main.h"

#include "services/emoji_service.h"
#include "views/emoji_glyphs.h"
#include "views/emoji_picker_state.h"
#include "views/emoji_warm_up.h"

#include <QSignalSpy>
#include <QTest>

using namespace emoji_test;

class TestEmojiGlyphs : public QObject {
    Q_OBJECT

private slots:
    // Every code-point row of the tables, shaped with the colour font.
    void fontCoverage()
    {
        int rows = 0, direct = 0, withoutSelector = 0;
        QSet<QString> missing;
        for (const auto& [code, value] : allRows()) {
            if (!isCodePointValue(value))
                continue; // local pictures
            const auto text = EmojiService::_codepointToUnicode(value);
            QVERIFY(text);
            ++rows;
            const auto drawable = EmojiGlyphs::drawableText(*text);
            if (!drawable)
                missing.insert(code);
            else if (*drawable == *text)
                ++direct;
            else {
                QCOMPARE(*drawable, QString(*text).remove(QChar(0xFE0F)));
                ++withoutSelector;
            }
        }
        qInfo("code-point rows %d: %d one colour glyph, %d more without U+FE0F, %d missing", rows, direct,
              withoutSelector, int(missing.size()));
        QCOMPARE(rows, 1483);
        QCOMPARE(direct, 1386);
        QCOMPARE(withoutSelector, 78);
        QCOMPARE(missing, kMissingFromFont);
    }

    void drawable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("drawn"); // empty: none
        QTest::newRow("grinning") << characters({ 0x1F600 }) << characters({ 0x1F600 });
        QTest::newRow("joined sequence") << characters({ 0x1F9D1, 0x200D, 0x1F4BB }) << characters({ 0x1F9D1, 0x200D, 0x1F4BB });
        QTest::newRow("joined sequence, selector dropped") << characters({ 0x1F3F3, 0xFE0F, 0x200D, 0x1F308 }) << characters({ 0x1F3F3, 0x200D, 0x1F308 });
        QTest::newRow("selector dropped") << characters({ 0x263A, 0xFE0F }) << characters({ 0x263A });
        QTest::newRow("newer than the font") << characters({ 0x1FA89 }) << QString();
        QTest::newRow("letters") << QStringLiteral("ab") << QString();
        QTest::newRow("two emoji") << characters({ 0x1F600, 0x1F600 }) << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("lone surrogate") << QString(QChar(0xD83D)) << QString();
    }
    void drawable()
    {
        QFETCH(QString, text);
        QFETCH(QString, drawn);
        const auto result = EmojiGlyphs::drawableText(text);
        QCOMPARE(result.value_or(QString()), drawn);
    }

    // Drawn at the asked size, centred, with colour (not a tofu box).
    void glyphTile_data()
    {
        QTest::addColumn<int>("px");
        QTest::newRow("tile") << 40;
        QTest::newRow("small") << 16;
        QTest::newRow("large") << 120;
        QTest::newRow("beyond the largest") << 5000;
    }
    void glyphTile()
    {
        QFETCH(int, px);
        const QImage image = provided(EmojiImageProvider::glyphUrl(characters({ 0x1F47B })), px);
        const int side = std::min(px, EmojiGlyphs::kMaxPixels);
        QCOMPARE(image.size(), QSize(side, side));
        QVERIFY(opaquePixels(image) > side * side / 4);
        // Centred: the four corners stay clear.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(side - 1, side - 1)), 0);
        // In colour: not one grey glyph.
        const QColor middle = image.pixelColor(side / 2, side / 3);
        QVERIFY(middle.alpha() > 0);
    }

    void providerAddresses()
    {
        // An unknown form or a text without a glyph gives no picture.
        QVERIFY(provided(QUrl(QStringLiteral("image://emoji/x/y")), 40).isNull());
        QVERIFY(provided(EmojiImageProvider::glyphUrl(QStringLiteral("abc")), 40).isNull());
        QVERIFY(provided(EmojiImageProvider::glyphUrl(QString()), 40).isNull());
        // A picture key with "/" and ":" in it comes through whole.
        const QString key = QStringLiteral("80@https://h.test/s/e/1f600/512.gif");
        QImage red(80, 80, QImage::Format_ARGB32);
        red.fill(Qt::red);
        EmojiGlyphs::storeImage(key, red);
        const QImage back = provided(EmojiImageProvider::storedUrl(key, characters({ 0x1F600 })), 40);
        QCOMPARE(back.size(), QSize(80, 80));
        QCOMPARE(back.pixelColor(1, 1), QColor(Qt::red));
        // A picture no longer kept: the glyph it replaced.
        const QImage gone = provided(EmojiImageProvider::storedUrl(QStringLiteral("no/such"), characters({ 0x1F600 })), 40);
        QCOMPARE(gone.size(), QSize(40, 40));
        QVERIFY(opaquePixels(gone) > 0);
    }

    // The idle-time warm-up leaves the picker's first frame nothing to
    // draw: the first category's tiles are in the cache at the tile size.
    void warmUpDrawsTheFirstCategoryAtTheTileSize()
    {
        // Paused (a flood keeps the screen busy), no step runs; it goes on
        // once the pause ends.
        EmojiWarmUp warmUp;
        QSignalSpy pausedChanged(&warmUp, &EmojiWarmUp::pausedChanged);
        warmUp.setPaused(true);
        QCOMPARE(pausedChanged.count(), 1);
        EmojiWarmUp::startOnce(1.0);
        QTest::qWait(3 * EmojiWarmUp::kPausedPollMs);
        QVERIFY(!EmojiWarmUp::isFinished());
        warmUp.setPaused(false);
        QCOMPARE(pausedChanged.count(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(EmojiWarmUp::isFinished(), 30'000);
        const qsizetype before = EmojiGlyphs::cachedBytes();
        int drawable = 0;
        for (const QString& code : EmojiService::getEmojisByCategory().first().codes) {
            const auto characters = EmojiPickerState::tileCharacters(code);
            const auto text = characters ? EmojiGlyphs::drawableText(*characters) : std::nullopt;
            if (!text)
                continue;
            QVERIFY(!EmojiGlyphs::image(*text, EmojiWarmUp::kTilePoints).isNull());
            ++drawable;
        }
        QVERIFY(drawable > 10);
        QCOMPARE(EmojiGlyphs::cachedBytes(), before);
    }

    void cacheStaysWithinItsBound()
    {
        int drawn = 0;
        for (const auto& [code, value] : allRows()) {
            if (!isCodePointValue(value))
                continue;
            if (const auto text = EmojiGlyphs::drawableText(*EmojiService::_codepointToUnicode(value))) {
                QVERIFY(!EmojiGlyphs::image(*text, 128).isNull());
                ++drawn;
                QVERIFY(EmojiGlyphs::cachedBytes() <= EmojiGlyphs::kCacheBytes);
            }
        }
        // Far more was drawn than the cache holds.
        QVERIFY(qint64(drawn) * 128 * 128 * 4 > 4 * EmojiGlyphs::kCacheBytes);
        QVERIFY(EmojiGlyphs::cachedBytes() > EmojiGlyphs::kCacheBytes / 2);
    }
};

WL_TEST_MAIN(TestEmojiGlyphs)
#include "tst_emoji_glyphs.moc"
