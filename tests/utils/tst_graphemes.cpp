// Cutting texts into visible characters: emoji sequences stay whole, marks
// stay with their letter, and the pieces always join back into the input.

#include "test_main.h"
#include "utils/graphemes.h"

#include <QTest>

namespace {

// Builds a text from code points so the table shows exactly what is in it.
QString cps(std::initializer_list<char32_t> points)
{
    // Going one code point at a time through fromUcs4 turns values above 0xFFFF into surrogate
    // pairs: 0x1F44D becomes the two units D83D DC4D. Rows that need half a pair add it as a QChar
    // instead.
    QString out;
    for (char32_t cp : points)
        out += QString::fromUcs4(&cp, 1);
    return out;
}

const char32_t kMan = 0x1F468;
const char32_t kWoman = 0x1F469;
const char32_t kGirl = 0x1F467;
const char32_t kBoy = 0x1F466;
const char32_t kZwj = 0x200D;
const char32_t kThumbsUp = 0x1F44D;
const char32_t kMediumSkin = 0x1F3FD;
const char32_t kEmojiStyle = 0xFE0F;
// Regional indicators start at 0x1F1E6 for A, so the offset gives the letter: E is +4 and S is
// +18. The pairs used below are the flags ES and FR.
const char32_t kIndicatorE = 0x1F1EA;
const char32_t kIndicatorS = 0x1F1F8;
const char32_t kIndicatorF = 0x1F1EB;
const char32_t kIndicatorR = 0x1F1F7;

} // namespace

// Qt Test runs split once for each row that split_data adds, and pairs emojiSequence with its
// table in the same way, by the _data suffix. A column's name and type must match the QFETCH or
// QTEST that reads it, or the test fails at run time.
class TstGraphemes : public QObject {
    Q_OBJECT

private slots:
    void split_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("ascii") << QStringLiteral("abc") << QStringList { "a", "b", "c" };
        QTest::newRow("precomposed accent") << cps({ 'h', 0xE9 }) << QStringList { "h", cps({ 0xE9 }) };
        QTest::newRow("e + combining acute")
            << cps({ 'e', 0x0301, 'x' }) << QStringList { cps({ 'e', 0x0301 }), "x" };
        // One mark from each of five Unicode blocks of combining marks: a splitter that knows only
        // the block around 0x0301 cuts this text too early.
        QTest::newRow("stacked marks from every range")
            << cps({ 'a', 0x0301, 0x1AB0, 0x1DC0, 0x20D0, 0xFE20, 'b' })
            << QStringList { cps({ 'a', 0x0301, 0x1AB0, 0x1DC0, 0x20D0, 0xFE20 }), "b" };
        QTest::newRow("keycap")
            << cps({ '1', kEmojiStyle, 0x20E3, '2' }) << QStringList { cps({ '1', kEmojiStyle, 0x20E3 }), "2" };
        QTest::newRow("text presentation selector")
            << cps({ 0x2764, 0xFE0E, 'a' }) << QStringList { cps({ 0x2764, 0xFE0E }), "a" };
        QTest::newRow("family of four")
            << cps({ kMan, kZwj, kWoman, kZwj, kGirl, kZwj, kBoy })
            << QStringList { cps({ kMan, kZwj, kWoman, kZwj, kGirl, kZwj, kBoy }) };
        QTest::newRow("family between letters")
            << cps({ 'a', kMan, kZwj, kWoman, kZwj, kGirl, 'b' })
            << QStringList { "a", cps({ kMan, kZwj, kWoman, kZwj, kGirl }), "b" };
        QTest::newRow("thumbs up, skin tone, emoji style")
            << cps({ kThumbsUp, kMediumSkin, kEmojiStyle })
            << QStringList { cps({ kThumbsUp, kMediumSkin, kEmojiStyle }) };
        QTest::newRow("skin-toned person joined to another")
            << cps({ kWoman, kMediumSkin, kZwj, kMan, kMediumSkin })
            << QStringList { cps({ kWoman, kMediumSkin, kZwj, kMan, kMediumSkin }) };
        QTest::newRow("flag") << cps({ kIndicatorE, kIndicatorS }) << QStringList { cps({ kIndicatorE, kIndicatorS }) };
        QTest::newRow("two flags")
            << cps({ kIndicatorE, kIndicatorS, kIndicatorF, kIndicatorR })
            << QStringList { cps({ kIndicatorE, kIndicatorS }), cps({ kIndicatorF, kIndicatorR }) };
        // Indicators pair up from the left: E and S make a flag, and the F left over stands alone
        // instead of joining it.
        QTest::newRow("three indicators")
            << cps({ kIndicatorE, kIndicatorS, kIndicatorF })
            << QStringList { cps({ kIndicatorE, kIndicatorS }), cps({ kIndicatorF }) };
        QTest::newRow("lone indicator before a letter")
            << cps({ kIndicatorE, 'a' }) << QStringList { cps({ kIndicatorE }), "a" };
        // CR and LF are not glued together: each is a visible position of its own.
        QTest::newRow("CRLF") << QStringLiteral("a\r\nb") << QStringList { "a", "\r", "\n", "b" };
        // Unicode's default rules cut after a control character and keep CR LF together, so a
        // splitter built on them would fail both this row and the one above.
        QTest::newRow("mark after newline stays on it")
            << cps({ '\n', 0x0301 }) << QStringList { cps({ '\n', 0x0301 }) };
        // A joiner takes whatever follows it, and a trailing one stays put.
        QTest::newRow("joiner glues letters") << cps({ 'a', kZwj, 'b', 'c' }) << QStringList { cps({ 'a', kZwj, 'b' }), "c" };
        // A character pulled in by a joiner can still take marks of its own: the acute lands on b
        // inside the same piece, and c starts the next.
        QTest::newRow("joiner then mark")
            << cps({ 'a', kZwj, 'b', 0x0301, 'c' }) << QStringList { cps({ 'a', kZwj, 'b', 0x0301 }), "c" };
        QTest::newRow("trailing joiner") << cps({ 'a', kZwj }) << QStringList { cps({ 'a', kZwj }) };
        QTest::newRow("leading mark") << cps({ 0x0301, 'a' }) << QStringList { cps({ 0x0301 }), "a" };
        // A joiner that opens the text joins nothing: it only glues what follows it.
        QTest::newRow("leading joiner") << cps({ kZwj, 'a', 'b' }) << QStringList { cps({ kZwj }), "a", "b" };
        // Broken UTF-16 is never dropped: a lone surrogate is one position.
        QTest::newRow("lone high surrogate")
            << (QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b"))
            << QStringList { "a", QString(QChar(0xD83D)), "b" };
        // 0xDC4D is the low half of the thumbs up pair D83D DC4D. With no high half before it, it
        // counts as a base of its own and keeps the mark that follows.
        QTest::newRow("lone low surrogate then mark")
            << (QString(QChar(0xDC4D)) + cps({ 0x0301 }))
            << QStringList { QString(QChar(0xDC4D)) + cps({ 0x0301 }) };
        QTest::newRow("joiner before a lone surrogate")
            << (cps({ 'a', kZwj }) + QChar(0xD83D) + QStringLiteral("b"))
            << QStringList { cps({ 'a', kZwj }) + QChar(0xD83D), "b" };
    }

    void split()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        const QStringList clusters = splitGraphemes(text);
        QCOMPARE(clusters, expected);
        // Joining with nothing in between must give the input back, so a lost, doubled or
        // reordered character shows even if the row's expected list is wrong. An empty piece would
        // not change the joined text, hence the separate loop.
        QCOMPARE(clusters.join(QString()), text);
        for (const QString& cluster : clusters)
            QVERIFY(!cluster.isEmpty());
    }

    void emojiSequence_data()
    {
        QTest::addColumn<QString>("cluster");
        QTest::addColumn<bool>("sequence");
        QTest::newRow("skin tone") << cps({ 0x1F44D, 0x1F3FD }) << true;
        QTest::newRow("family") << cps({ 0x1F468, kZwj, 0x1F469, kZwj, 0x1F467 }) << true;
        QTest::newRow("flag") << cps({ 0x1F1EA, 0x1F1F8 }) << true;
        QTest::newRow("keycap") << cps({ '1', 0xFE0F, 0x20E3 }) << true;
        QTest::newRow("keycap without selector") << cps({ '#', 0x20E3 }) << true;
        QTest::newRow("emoji presentation") << cps({ 0x2764, 0xFE0F }) << true;
        QTest::newRow("copyright as emoji") << cps({ 0xA9, 0xFE0F }) << true;
        // A single code point is not a sequence, even when it is an emoji by itself.
        QTest::newRow("lone emoji") << cps({ 0x1F44D }) << false;
        QTest::newRow("lone regional indicator") << cps({ 0x1F1EA }) << false;
        QTest::newRow("letter and mark") << cps({ 'e', 0x0301 }) << false;
        // The selector 0xFE0F makes a sequence after 0x2764 or 0xA9, but not after a letter, nor
        // after a digit unless 0x20E3 follows.
        QTest::newRow("letter with emoji selector") << cps({ 'a', 0xFE0F }) << false;
        QTest::newRow("digit with selector, no keycap") << cps({ '1', 0xFE0F }) << false;
        QTest::newRow("text presentation") << cps({ 0x2764, 0xFE0E }) << false;
        QTest::newRow("letters joined") << cps({ 'a', kZwj, 'b' }) << false;
        QTest::newRow("empty") << QString() << false;
    }
    void emojiSequence()
    {
        QFETCH(QString, cluster);
        QTEST(isEmojiSequence(cluster), "sequence");
    }
};

// The .moc include has to come after the class, because the generated code needs the full
// definition of a Q_OBJECT class that lives in a .cpp.
WL_TEST_APPLESS_MAIN(TstGraphemes)
#include "tst_graphemes.moc"
