/*
 * Checks IRC formatting codes read in three ways: as spans with real colours, as spans with bare
 * colour numbers, and as plain text with the codes stripped. For the first, describe flattens a
 * span into seven fields and the rows of parse_data spell out the same form, so a change to a
 * field's order or wording must be made in the rows too. A colour the message does not set comes
 * from kDefault, which colorName prints as def. Parsing and stripping do not treat the same input
 * alike: a comma without a number, CR and 0x7F come out differently.
 */
#include "test_main.h"
#include "utils/irc_color_parser.h"
#include "views/irc_span_colors.h"

#include <QTest>

namespace {

// Differs from the five colours the rows name, so an inherited default cannot pass for one of
// them.
const QColor kDefault = QColor::fromRgba(0xFF123456);

QString colorName(const QColor& c)
{
    // HexArgb names come in lower case; upper case makes them match the rows, as in #FFFC0000.
    return c == kDefault ? QStringLiteral("def") : c.name(QColor::HexArgb).toUpper();
}

// One span as "text|colour|background|weight|i|decoration|family", with the
// decoration colour checked to be the text colour.
QString describe(const IRCColoredSpan& s)
{
    // Indexed by the enumerator's number, so the order must follow the decoration enum: value 3
    // prints as both. A new enumerator needs an entry here, or the lookup reads past the array.
    static const char* const decorations[] = { "none", "under", "through", "both" };
    QString d = s.text + QLatin1Char('|') + colorName(s.color) + QLatin1Char('|')
        + (s.backgroundColor ? colorName(*s.backgroundColor) : QStringLiteral("-")) + QLatin1Char('|')
        + QString::number(s.fontWeight) + QLatin1Char('|') + (s.italic ? QLatin1Char('i') : QLatin1Char('n'))
        + QLatin1Char('|') + QLatin1String(decorations[int(s.decoration)]) + QLatin1Char('|') + s.fontFamily;
    // No row expects this extra field, so a wrong decoration colour fails whichever row meets it.
    if (s.decorationColor != s.color)
        d += QStringLiteral("|decoration colour differs");
    return d;
}

QStringList describeAll(const QList<IRCColoredSpan>& spans)
{
    QStringList out;
    for (const auto& s : spans)
        out << describe(s);
    return out;
}

// Takes a C string, so a zero character would end the text. Callers split the literal where a hex
// digit follows an escape, because a hex escape takes in all the hex digits after it: "\x034"
// would be the single character 0x34, the digit 4, with no colour code left.
QString ctl(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

class TestIrcColorParser : public QObject {
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("spans");
        const QString red = QStringLiteral("#FFFC0000");
        const QString black = QStringLiteral("#FF000000");
        const QString white = QStringLiteral("#FFFFFFFF");
        const QString navy = QStringLiteral("#FF00007F");
        const QString maroon = QStringLiteral("#FF7F0000");

        QTest::newRow("bold toggles") << ctl("\x02Hola\x02mundo")
                                      << QStringList { "Hola|def|-|700|n|none|", "mundo|def|-|400|n|none|" };
        QTest::newRow("foreground 4") << ctl("\x03"
                                             "4Hola")
                                      << QStringList { "Hola|" + red + "|-|400|n|none|" };
        QTest::newRow("foreground and background")
            << ctl("\x03"
                   "4,1Hola")
            << QStringList { "Hola|" + red + "|" + black + "|400|n|none|" };
        // A colour number takes at most two digits: 04 is the red foreground and 5 is text.
        QTest::newRow("third digit is text") << ctl("\x03"
                                                    "045")
                                             << QStringList { "5|" + red + "|-|400|n|none|" };
        // 16 names no palette colour, yet its digits are used up as part of the code and do not
        // show in the text.
        QTest::newRow("16 is no colour") << ctl("\x03"
                                                "16Hola")
                                         << QStringList { "Hola|def|-|400|n|none|" };
        QTest::newRow("99 is no colour") << ctl("\x03"
                                                "99,99Hola")
                                         << QStringList { "Hola|def|-|400|n|none|" };
        QTest::newRow("foreground only clears background")
            << ctl("\x03"
                   "4,2A\x03"
                   "5B")
            << QStringList { "A|" + red + "|" + navy + "|400|n|none|", "B|" + maroon + "|-|400|n|none|" };
        // The comma makes the difference to the row before: 5 turns the foreground maroon, the
        // navy background stays, and the comma itself is dropped from the text.
        QTest::newRow("comma and letter keep background")
            << ctl("\x03"
                   "4,2A\x03"
                   "5,xB")
            << QStringList { "A|" + red + "|" + navy + "|400|n|none|", "xB|" + maroon + "|" + navy + "|400|n|none|" };
        QTest::newRow("bare code resets colours")
            << ctl("\x03"
                   "4,2A\x03"
                   "B")
            << QStringList { "A|" + red + "|" + navy + "|400|n|none|", "B|def|-|400|n|none|" };
        QTest::newRow("reverse without colours")
            << ctl("\x16Hola") << QStringList { "Hola|" + black + "|" + white + "|400|n|none|" };
        QTest::newRow("reverse swaps colours")
            << ctl("\x03"
                   "4,2\x16Hola")
            << QStringList { "Hola|" + navy + "|" + red + "|400|n|none|" };
        // Underline and strike are separate switches shown as one decoration value, so ending the
        // underline leaves the strike on.
        QTest::newRow("underline and strike together")
            << ctl("\x1F\x1EHola\x1F"
                   "a")
            << QStringList { "Hola|def|-|400|n|both|", "a|def|-|400|n|through|" };
        QTest::newRow("italic and monospace")
            << ctl("\x1Dit\x11mono")
            << QStringList { "it|def|-|400|i|none|", "mono|def|-|400|i|none|monospace" };
        QTest::newRow("reset ends everything")
            << ctl("\x02\x1F\x03"
                   "4,1Hola\x0Fmundo")
            << QStringList { "Hola|" + red + "|" + black + "|700|n|under|", "mundo|def|-|400|n|none|" };
        QTest::newRow("controls dropped, tab and newline kept")
            << ctl("a\rb\x07"
                   "c\x7F"
                   "d\te\nf")
            << QStringList { "abcd\te\nf|def|-|400|n|none|" };
        // Empty text still gives one span in the default style, not an empty list.
        QTest::newRow("empty text") << QString() << QStringList { "|def|-|400|n|none|" };
        // With codes but no text, the single span carries the raw input, codes included, in the
        // default style.
        QTest::newRow("codes only keep the input")
            << ctl("\x02\x03"
                   "4\x0F")
            << QStringList { ctl("\x02\x03"
                                 "4\x0F")
                             + "|def|-|400|n|none|" };
        // A code with no text after it opens no further span; in the next row the 4 and its comma
        // vanish with it.
        QTest::newRow("colour code at the end") << ctl("Hola\x03") << QStringList { "Hola|def|-|400|n|none|" };
        QTest::newRow("comma at the end") << ctl("Hola\x03"
                                                 "4,")
                                          << QStringList { "Hola|def|-|400|n|none|" };
        QTest::newRow("toggle at the end") << ctl("Hola\x02") << QStringList { "Hola|def|-|400|n|none|" };
        // The Arabic-Indic four, U+0664, is a digit to QChar::isDigit, so a parser relying on that
        // would swallow it. Only 0 to 9 may count; here the code is a bare one and the digit stays
        // in the text.
        QTest::newRow("non-ascii digits are text")
            << QString(QChar(0x03)) + QStringLiteral("٤Hola") << QStringList { "٤Hola|def|-|400|n|none|" };
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, spans);
        QCOMPARE(describeAll(IRCSpanColors::parseIRCMessage(text, kDefault)), spans);
    }

    void palette()
    {
        // Values are packed as 0xAARRGGBB: 0xFF009393 is opaque, with no red and 0x93 each of
        // green and blue. Numbers outside 0 to 15, such as 16 and -1, give no value.
        QCOMPARE(IRCColorParser::rgbaForIndex(0), std::optional<quint32>(0xFFFFFFFFu));
        QCOMPARE(IRCColorParser::rgbaForIndex(10), std::optional<quint32>(0xFF009393u));
        QCOMPARE(IRCColorParser::rgbaForIndex(15), std::optional<quint32>(0xFFD2D2D2u));
        QCOMPARE(IRCColorParser::rgbaForIndex(16), std::nullopt);
        QCOMPARE(IRCColorParser::rgbaForIndex(-1), std::nullopt);
        QCOMPARE(IRCSpanColors::colorForIndex(10).rgba(), 0xFF009393u);
        QVERIFY(!IRCSpanColors::colorForIndex(16).isValid());
    }

    // The parser itself deals in colour numbers only; a span without one
    // takes whatever colour the view gives as its default.
    void colourNumbers()
    {
        const QList<IRCStyledSpan> plain = IRCColorParser::parseIRCMessage(ctl("\x03"
                                                                               "4,12A\x0F"
                                                                               "B"));
        // A failed QCOMPARE leaves the function, so the indexing below is reached only when both
        // spans exist.
        QCOMPARE(plain.size(), 2);
        QCOMPARE(plain[0].colorIndex, std::optional(4));
        QCOMPARE(plain[0].backgroundIndex, std::optional(12));
        QCOMPARE(plain[1].colorIndex, std::nullopt);
        QCOMPARE(plain[1].backgroundIndex, std::nullopt);
        // Reverse with no colours set gives two fixed numbers instead of empty ones, so the view's
        // default colour plays no part in such a span.
        const QList<IRCStyledSpan> reversed = IRCColorParser::parseIRCMessage(ctl("\x16R"));
        QCOMPARE(reversed.size(), 1);
        QCOMPARE(reversed[0].colorIndex, std::optional(IRCColorParser::kReverseTextIndex));
        QCOMPARE(reversed[0].backgroundIndex, std::optional(IRCColorParser::kReverseBackgroundIndex));
    }

    void strip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("aggressive");
        QTest::addColumn<QString>("expected");
        QTest::newRow("colour pair") << ctl("\x03"
                                            "4,12Hola")
                                     << false << "Hola";
        // The comma stays in the text here, whereas the span parser drops it.
        QTest::newRow("comma without number stays") << ctl("\x03"
                                                           "4,Hola")
                                                    << false << ",Hola";
        QTest::newRow("at most two digits") << ctl("\x03"
                                                   "123")
                                            << false << "3";
        QTest::newRow("background at most two digits") << ctl("\x03"
                                                              "1,234")
                                                       << false << "4";
        QTest::newRow("toggles") << ctl("\x02Ho\x1Fla\x1D\x1E\x16\x11\x0F") << false << "Hola";
        QTest::newRow("bare colour code") << ctl("\x03Hola\x03") << false << "Hola";
        QTest::newRow("only codes") << ctl("\x03\x02\x0F") << false << "";
        // Stripping removes 0x01, 0x0B, 0x0C and 0x1C but leaves 0x1B and 0x7F in place; the span
        // parser drops 0x7F.
        QTest::newRow("controls") << ctl("a\x01"
                                         "b\x1B"
                                         "c\x7F"
                                         "d\x0B\x0C\x1C")
                                  << false << ctl("ab\x1B"
                                                  "c\x7F"
                                                  "d");
        QTest::newRow("tab newline cr kept") << ctl("a\tb\nc\rd") << false << ctl("a\tb\nc\rd");
        QTest::newRow("aggressive collapses blanks") << ctl("a\tb\n\nc\r d") << true << "a b c d";
        // Both modes trim the ends; collapsing the blanks inside the text is left to the
        // aggressive one.
        QTest::newRow("inner blanks kept") << "  hola   mundo  " << false << "hola   mundo";
        QTest::newRow("aggressive trims and collapses") << "  hola   mundo  " << true << "hola mundo";
        QTest::newRow("equivalence sign") << QStringLiteral("≡ Hola ≡≡") << false << "Hola";
        QTest::newRow("equivalence sign aggressive") << QStringLiteral("≡Hola≡") << true << "Hola";
        QTest::newRow("glued digit kept") << "4Hola" << false << "4Hola";
        // 04 goes as the colour code, which leaves 4Hola, and aggressive mode then drops the digit
        // stuck to the word. The rows below set the limits: two digits stay, a digit inside a word
        // stays, and the letter after it matters, since ñandú and Éxito lose theirs while ü keeps
        // it.
        QTest::newRow("glued digit dropped") << ctl("\x03"
                                                    "04"
                                                    "4Hola")
                                             << true << "Hola";
        QTest::newRow("digit inside word") << "a4b" << true << "a4b";
        QTest::newRow("two digits stay") << "44Hola" << true << "44Hola";
        QTest::newRow("after punctuation") << "Ana: 3Hola y 5ñandú" << true << "Ana: Hola y ñandú";
        QTest::newRow("accented capital") << QStringLiteral("7Éxito") << true << QStringLiteral("Éxito");
        QTest::newRow("digit before other letter") << QStringLiteral("7ü") << true << QStringLiteral("7ü");
        QTest::newRow("empty") << "" << true << "";
    }

    void strip()
    {
        QFETCH(QString, text);
        QFETCH(bool, aggressive);
        QFETCH(QString, expected);
        QCOMPARE(IRCColorParser::stripIRCFormatting(text, { .aggressive = aggressive }), expected);
    }
};

WL_TEST_GUILESS_MAIN(TestIrcColorParser)
#include "tst_irc_color_parser.moc"
