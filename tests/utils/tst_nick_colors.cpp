// Nick colours from the stable hash, published colour values, per-letter
// colours and the mention test.

#include "test_main.h"
#include "utils/nick_colors.h"

#include <QTest>

#include <optional>

Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<QRgb>)

class TstNickColors : public QObject {
    Q_OBJECT

private slots:
    // For the named nicks the palette index is the hash modulo 40: 0xE40C292C % 40 is 20 and
    // 0x86C6A0D4 % 40 is 4. The three spellings of Bob share one hash because case is folded
    // first. The empty nick keeps the hash's starting value and expects the colour that index 0
    // has in publishedColourValue_data.
    void hashPicksPaletteColour_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<quint32>("hash");
        QTest::addColumn<QRgb>("colour");
        QTest::newRow("empty") << QString() << 0x811C9DC5u << QRgb(0xFF6BCB77);
        QTest::newRow("a") << "a" << 0xE40C292Cu << QRgb(0xFFFF80AB);     // index 20
        QTest::newRow("Bob") << "Bob" << 0x86C6A0D4u << QRgb(0xFF9575CD); // index 4
        QTest::newRow("bob") << "bob" << 0x86C6A0D4u << QRgb(0xFF9575CD);
        QTest::newRow("BOB") << "BOB" << 0x86C6A0D4u << QRgb(0xFF9575CD);
    }
    void hashPicksPaletteColour()
    {
        QFETCH(QString, nick);
        QFETCH(quint32, hash);
        QFETCH(QRgb, colour);
        QCOMPARE(stableStringHash(nick), hash);
        QCOMPARE(colorForNick(nick).rgba(), colour);
    }

    // A nick is hashed as given, without trimming, so a leading blank yields another hash.
    void surroundingBlanksChangeTheColourAndNonAsciiUnitsCount()
    {
        QVERIFY(stableStringHash(QStringLiteral(" bob")) != stableStringHash(QStringLiteral("bob")));
        // The whole 16-bit unit enters the hash, and case folding covers
        // non-ASCII letters too.
        QCOMPARE(stableStringHash(QStringLiteral("ÑANDÚ")), stableStringHash(QStringLiteral("ñandú")));
        // Recomputes FNV-1a by hand: xor the unit into the start value, multiply by the prime and
        // let quint32 wrap modulo 2^32. The letter is one UTF-16 unit, 0x00F1, so there is a
        // single round; hashing its two UTF-8 bytes would take two.
        quint32 h = 0x811C9DC5u;
        for (const char16_t u : { u'ñ' }) {
            h ^= u;
            h *= 16777619u;
        }
        QCOMPARE(stableStringHash(QStringLiteral("ñ")), h);
    }

    // Values 0 to 39 are palette indexes, and values from the opaque range, with FF as the top of
    // four bytes, are read as ARGB: 4278190335 is 0xFF0000FF. The rest give no colour: 16777215 is
    // 0x00FFFFFF, without alpha, and 0xFEFFFFFF falls just short. The column is qint64 so that -1
    // stays distinct from 0xFFFFFFFF, which has the same 32 bits.
    void publishedColourValue_data()
    {
        QTest::addColumn<std::optional<qint64>>("value");
        QTest::addColumn<std::optional<QRgb>>("colour");
        QTest::newRow("none") << std::optional<qint64>() << std::optional<QRgb>();
        QTest::newRow("index 0") << std::optional<qint64>(0) << std::optional<QRgb>(0xFF6BCB77);
        QTest::newRow("index 7") << std::optional<qint64>(7) << std::optional<QRgb>(0xFF4DB6AC);
        QTest::newRow("index 39") << std::optional<qint64>(39) << std::optional<QRgb>(0xFFC51162);
        QTest::newRow("opaque blue") << std::optional<qint64>(4278190335LL) << std::optional<QRgb>(0xFF0000FF);
        QTest::newRow("opaque white") << std::optional<qint64>(0xFFFFFFFFLL) << std::optional<QRgb>(0xFFFFFFFF);
        QTest::newRow("40") << std::optional<qint64>(40) << std::optional<QRgb>();
        QTest::newRow("rgb without alpha") << std::optional<qint64>(16777215) << std::optional<QRgb>();
        QTest::newRow("just below opaque") << std::optional<qint64>(0xFEFFFFFFLL) << std::optional<QRgb>();
        QTest::newRow("negative") << std::optional<qint64>(-1) << std::optional<QRgb>();
    }
    void publishedColourValue()
    {
        QFETCH(std::optional<qint64>, value);
        QFETCH(std::optional<QRgb>, colour);
        const std::optional<QColor> got = colorFromNickStyleValue(value);
        // A mismatch ends the test here, so past this line colour holds a value whenever got does
        // and can be dereferenced.
        QCOMPARE(got.has_value(), colour.has_value());
        if (got)
            QCOMPARE(got->rgba(), *colour);
    }

    void letterColours()
    {
        // The letter palette leaves out white and the near-black.
        QCOMPARE(kNickLetterColors.size(), std::size_t(38));
        for (const QRgb c : kNickLetterColors)
            QVERIFY(c != 0xFFFFFFFF && c != 0xFF263238);
        // These pairs pin where the two omitted entries sit. The shift between the palettes is 0
        // at index 15, 1 at 16 and 2 at 18, and it stays 2 up to the last entry, 37 against 39.
        QCOMPARE(kNickLetterColors[15], kNickColors[15]);
        QCOMPARE(kNickLetterColors[16], kNickColors[17]);
        QCOMPARE(kNickLetterColors[18], kNickColors[20]);
        QCOMPARE(kNickLetterColors[37], kNickColors[39]);

        QVERIFY(colorsPerLetter(QString()).isEmpty());

        // Bob starts at letter colour 8 and takes consecutive entries.
        const QList<QColor> bob = colorsPerLetter(QStringLiteral("Bob"));
        // The start comes from the hash of the whole nick, not of each letter: 0x86C6A0D4 % 38 is
        // 8, so the three letters take entries 8, 9 and 10.
        QCOMPARE(bob.size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(bob[i].rgba(), kNickLetterColors[8 + i]);

        // A nick longer than 38 units wraps to the first entry and repeats
        // the sequence.
        const QString longNick = QStringLiteral("a").repeated(40);
        const QList<QColor> letters = colorsPerLetter(longNick);
        QCOMPARE(letters.size(), 40);
        const std::size_t start = stableStringHash(longNick) % 38;
        QCOMPARE(letters[0].rgba(), kNickLetterColors[start]);
        QCOMPARE(letters[38].rgba(), letters[0].rgba());
        // Position at which the sequence wraps to entry 0: a start of 8 would give 30, since 8 +
        // 30 is 38. For a start of 0 the outer remainder gives position 0.
        QCOMPARE(letters[(38 - int(start)) % 38].rgba(), kNickLetterColors[0]);
    }

    // A hit counts when neither neighbour can belong to a nick. Letters, accented ones included,
    // underscores and square brackets rule it out; blanks, commas, colons and parentheses do not.
    void mention_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QString>>("nick");
        QTest::addColumn<bool>("found");
        const std::optional<QString> ana = QStringLiteral("ana");
        QTest::newRow("inside a line") << "hola ana!" << ana << true;
        QTest::newRow("upper case at start") << "ANA: mira" << ana << true;
        QTest::newRow("alone") << "ana" << ana << true;
        QTest::newRow("at the end") << "hola ana" << ana << true;
        QTest::newRow("comma after") << "ana, ven" << ana << true;
        QTest::newRow("parentheses") << "(ana)" << ana << true;
        QTest::newRow("inside a word") << "banana" << ana << false;
        QTest::newRow("underscore after") << "ana_bel" << ana << false;
        QTest::newRow("brackets are nick characters") << "[ana]" << ana << false;
        QTest::newRow("latin-1 letter after") << "anaé" << ana << false;
        // The hits within banana are rejected, yet the search has to go on to the free-standing
        // word.
        QTest::newRow("second occurrence counts") << "banana y ana" << ana << true;
        QTest::newRow("upper case in a text beyond ASCII") << "¡ANA!" << ana << true;
        QTest::newRow("mixed case in an ASCII text") << "oye aNa" << ana << true;
        // U+212A and, in the next row, U+017F lie outside ASCII but case-fold to k and s, so
        // folding ASCII letters alone would miss them.
        QTest::newRow("kelvin sign for k") << QStringLiteral("\u212Aira ven") << std::optional<QString>(QStringLiteral("kira"))
                                           << true;
        QTest::newRow("long s for s") << QStringLiteral("\u017Fara ven") << std::optional<QString>(QStringLiteral("sara"))
                                      << true;
        QTest::newRow("text beyond ASCII without the nick") << "qué tal, señora" << ana << false;
        QTest::newRow("text beyond ASCII, nick after an accent") << "qué tal ana" << ana << true;
        QTest::newRow("no nick") << "hola ana" << std::optional<QString>() << false;
        // A plain search finds an empty string in every text, so an empty nick has to be ruled out
        // like a missing one.
        QTest::newRow("empty nick") << "hola" << std::optional<QString>(QString()) << false;
        // The nick is literal text: taken as a regular expression, a.b would match axb.
        QTest::newRow("dot is literal") << "axb" << std::optional<QString>(QStringLiteral("a.b")) << false;
        QTest::newRow("dot matches a dot") << "hola a.b" << std::optional<QString>(QStringLiteral("a.b")) << true;
        QTest::newRow("pattern characters") << "hey [x]|y* ok" << std::optional<QString>(QStringLiteral("[x]|y*"))
                                            << true;
        QTest::newRow("accented nick ignoring case") << "hola JOSÉ" << std::optional<QString>(QStringLiteral("josé"))
                                                     << true;
    }
    void mention()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QString>, nick);
        QFETCH(bool, found);
        QCOMPARE(containsMention(text, nick), found);
    }
};

WL_TEST_GUILESS_MAIN(TstNickColors)
#include "tst_nick_colors.moc"
