// The nick label (plain, or one colour per letter from the nick's palette)
// and the action line's look on light and dark themes.

#include "models/app_theme.h"
#include "screens/chat/content/nick_label.h"
#include "test_main.h"
#include "utils/nick_colors.h"

#include <QTest>

using message_content::ActionLine;
using message_content::LabelOverflow;
using message_content::NickLabel;
using message_content::TextRun;
using message_content::TextStyle;

namespace {

TextRun run(const QString& text, const TextStyle& style = {})
{
    TextRun r;
    r.text = text;
    r.style = style;
    return r;
}

AppTheme themeWithBackground(QRgb background)
{
    return AppTheme(QStringLiteral("prueba"), 0xFF1976D2, 0xFF42A5F5, 0xFFFF9800, background, background, 0xFF000000,
                    0xFF616161, 0xFFF44336);
}

} // namespace

class TstNickLabel : public QObject {
    Q_OBJECT

private slots:
    // Each run's text, and which entry of colorsPerLetter(nick) colours it
    // (-1: no colour of its own).
    void nickLabel_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<bool>("letters");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<int>>("colourEntries");

        QTest::newRow("three letters coloured") << "ana" << true << QStringList { "a", "n", "a" } << QList<int> { 0, 1, 2 };
        QTest::newRow("letters off") << "ana" << false << QStringList { "ana" } << QList<int> { -1 };
        QTest::newRow("empty, letters on") << "" << true << QStringList {} << QList<int> {};
        QTest::newRow("empty, letters off") << "" << false << QStringList {} << QList<int> {};
        QTest::newRow("accented letters") << "Íñigo" << true << QStringList { "Í", "ñ", "i", "g", "o" }
                                          << QList<int> { 0, 1, 2, 3, 4 };
        // A character outside the basic plane is two units: it keeps both in
        // one run, and the letter after it still takes its own position's
        // colour.
        QTest::newRow("surrogate pair kept whole")
            << QStringLiteral("a😀b") << true << QStringList { "a", QStringLiteral("😀"), "b" } << QList<int> { 0, 1, 3 };
        QTest::newRow("lone high surrogate at the end")
            << (QStringLiteral("ab") + QChar(0xD83D)) << true << QStringList { "a", "b", QString(QChar(0xD83D)) }
            << QList<int> { 0, 1, 2 };
        const QString longNick(45, u'x');
        QStringList longTexts;
        QList<int> longEntries;
        for (int i = 0; i < 45; ++i) {
            longTexts << "x";
            longEntries << i;
        }
        QTest::newRow("longer than the palette") << longNick << true << longTexts << longEntries;
    }
    void nickLabel()
    {
        QFETCH(QString, nick);
        QFETCH(bool, letters);
        QFETCH(QStringList, texts);
        QFETCH(QList<int>, colourEntries);

        TextStyle style;
        style.color = 0xFF123456;
        style.pixelSize = 13;
        style.weight = 600;
        const NickLabel label = message_content::nickLabel(nick, style, letters);
        QCOMPARE(label.text.base, style);
        QCOMPARE(label.overflow, LabelOverflow::Clip);
        QVERIFY(!label.text.rich);

        const QList<QColor> palette = colorsPerLetter(nick);
        QStringList gotTexts;
        for (const TextRun& run : label.text.runs)
            gotTexts << run.text;
        QCOMPARE(gotTexts, texts);
        for (qsizetype i = 0; i < label.text.runs.size(); ++i) {
            const TextRun& run = label.text.runs.at(i);
            const int entry = colourEntries.at(i);
            TextStyle expected;
            if (entry >= 0)
                expected.color = palette.at(entry).rgba();
            QCOMPARE(run.style, expected);
            QVERIFY(run.link.isEmpty());
            QVERIFY(!run.emoji);
        }
    }

    void nickLabelKeepsOverflow()
    {
        QCOMPARE(message_content::nickLabel("ana", {}, true, LabelOverflow::Ellipsis).overflow, LabelOverflow::Ellipsis);
        QCOMPARE(message_content::nickLabel("ana", {}, false, LabelOverflow::Ellipsis).overflow,
                 LabelOverflow::Ellipsis);
    }

    void actionLine_data()
    {
        QTest::addColumn<QRgb>("background");
        QTest::addColumn<bool>("own");
        QTest::addColumn<QRgb>("colour");

        QTest::newRow("own, dark theme") << QRgb(0xFF121212) << true << QRgb(0xFFFFB300);
        QTest::newRow("other, dark theme") << QRgb(0xFF121212) << false << QRgb(0xFFFF8F00);
        QTest::newRow("own, light theme") << QRgb(0xFFFFFFFF) << true << QRgb(0xFFB26A00);
        QTest::newRow("other, light theme") << QRgb(0xFFFFFFFF) << false << QRgb(0xFF8A5300);
        // Luminance 0.503 counts as light, 0.497 as dark.
        QTest::newRow("just light") << QRgb(0xFFBCBCBC) << true << QRgb(0xFFB26A00);
        QTest::newRow("just dark") << QRgb(0xFFBBBBBB) << true << QRgb(0xFFFFB300);
    }
    void actionLine()
    {
        QFETCH(QRgb, background);
        QFETCH(bool, own);
        QFETCH(QRgb, colour);

        // The text keeps its IRC codes and emoji codes as they came.
        const QString text = QStringLiteral("baila \x02fuerte\x02 :fire:");
        const ActionLine line = message_content::buildActionMessage("Ana", text, own, themeWithBackground(background));

        QCOMPARE(line.icon, QStringLiteral("✨"));
        QCOMPARE(line.iconPixelSize, 18.0);
        QCOMPARE(line.spacing, 8.0);
        TextStyle base;
        base.color = colour;
        base.pixelSize = 14;
        base.italic = true;
        QCOMPARE(line.text.base, base);
        QVERIFY(!line.text.rich);

        TextStyle nickStyle;
        nickStyle.color = colour;
        nickStyle.weight = 700;
        const QList<TextRun> runs { run("Ana", nickStyle), run(" "), run(text) };
        QCOMPARE(line.text.runs, runs);
    }

    void actionLineOnTheNamedThemes()
    {
        const auto theme = [](const QString& name) { return AppTheme::themes().at(*AppTheme::indexOf(name)); };
        QCOMPARE(message_content::actionColor(true, theme("Oscuro")), QRgb(0xFFFFB300));
        QCOMPARE(message_content::actionColor(false, theme("Claro")), QRgb(0xFF8A5300));
    }
};

WL_TEST_GUILESS_MAIN(TstNickLabel)
#include "tst_nick_label.moc"
