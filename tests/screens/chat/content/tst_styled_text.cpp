// Text views as the markup Qt Quick's Text draws: message text always
// literal (never a tag, an entity or a picture of its own), addresses read
// back unchanged from anchors, the base style and the runs' differences,
// inline emoji pictures, and RichText only for backgrounds. The hostile
// cases are checked against Qt's own parsers, not against strings.

#include "screens/chat/content/emoji_text.h"
#include "screens/chat/content/styled_text.h"
#include "test_main.h"

#include "qml_test_engine.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <memory>

using namespace message_content;

namespace {

TextRun run(const QString& text, TextStyle style = {}, const QString& link = {})
{
    TextRun r;
    r.text = text;
    r.style = std::move(style);
    r.link = link;
    return r;
}

TextView view(QList<TextRun> runs, TextStyle base = {})
{
    TextView v;
    v.runs = std::move(runs);
    v.base = std::move(base);
    return v;
}

TextStyle colour(QRgb c)
{
    TextStyle s;
    s.color = c;
    return s;
}

} // namespace

class TstStyledText : public QObject {
    Q_OBJECT

    QQmlEngine _engine;

    // A Text item of the given format showing `text`.
    std::unique_ptr<QQuickItem> textItem(const QString& format, const QString& text)
    {
        prepareQmlEngine(_engine);
        QQmlComponent component(&_engine);
        component.setData(QStringLiteral("import QtQuick\nText { font.pixelSize: 20; textFormat: Text.%1 }").arg(format).toUtf8(),
                          QUrl());
        std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem*>(component.create()));
        if (!item)
            qFatal("%s", qPrintable(component.errorString()));
        item->setProperty("text", text);
        return item;
    }

private slots:
    // Message text reaches the screen as written, whatever it holds.
    void hostileTextStaysLiteral_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("a picture tag") << "<img src=x>";
        QTest::newRow("an entity") << "&amp; &lt;b&gt;";
        QTest::newRow("a bold tag") << "<b>no</b> bold";
        QTest::newRow("quotes") << "\"dicho\" y 'hecho'";
        QTest::newRow("an unfinished tag") << "a < b and c <d";
        QTest::newRow("an anchor") << "<a href=\"http://x\">pulsa</a>";
        QTest::newRow("an unfinished entity") << "&nbsp &quot x";
    }
    void hostileTextStaysLiteral()
    {
        QFETCH(QString, text);
        const StyledText styled = toStyledText(view({ run(text) }));
        QVERIFY(!styled.rich);
        QVERIFY(!styled.markup.contains(QLatin1Char('<')));
        // Drawn the same width as the plain text: nothing was read as markup.
        const auto asStyled = textItem("StyledText", styled.markup);
        const auto asPlain = textItem("PlainText", text);
        QCOMPARE(asStyled->property("contentWidth").toReal(), asPlain->property("contentWidth").toReal());
        // RichText reads the same escaping back as the text.
        QTextDocument document;
        document.setHtml(styled.markup);
        QCOMPARE(document.toPlainText(), text);
    }

    void blanksBreaksAndControls_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("markup");
        QTest::newRow("a run of blanks keeps every blank") << "a   b"
                                                           << "a &nbsp;&nbsp;b";
        QTest::newRow("a leading blank") << " a"
                                         << "&nbsp;a";
        QTest::newRow("line breaks") << "a\nb"
                                     << "a<br>b";
        QTest::newRow("a NUL would end the parse") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << "ab";
        QTest::newRow("other controls") << QStringLiteral("a\x01\x1b\x7f") + QStringLiteral("b") << "ab";
        QTest::newRow("a lone surrogate stays") << QStringLiteral("a") + QChar(0xD800) << QStringLiteral("a") + QChar(0xD800);
    }
    void blanksBreaksAndControls()
    {
        QFETCH(QString, text);
        QFETCH(QString, markup);
        QCOMPARE(toStyledText(view({ run(text) })).markup, markup);
        QCOMPARE(escapeStyledText(text), markup);
    }

    // Blanks split over two runs are still a run of blanks.
    void blanksAcrossRuns()
    {
        const TextView v = view({ run("a "), run(" b", colour(0xFFFF0000)) });
        QCOMPARE(toStyledText(v).markup, QStringLiteral("a <font color=\"#ff0000\">&nbsp;b</font>"));
    }

    // The address a tap hands over is the address of the link, however
    // hostile; both parsers read it back unchanged (or percent-encoded,
    // which opens the same address).
    void linkAddressesReadBack_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a query") << "https://x.example/?a=1&b=2"
                                 << "https://x.example/?a=1&b=2";
        QTest::newRow("an entity in the address") << "https://x.example/?q=&amp;"
                                                  << "https://x.example/?q=&amp;";
        QTest::newRow("a double quote") << "https://x.example/a\"onclick=b"
                                        << "https://x.example/a%22onclick=b";
        QTest::newRow("a single quote") << "https://x.example/it's"
                                        << "https://x.example/it%27s";
        QTest::newRow("angle brackets") << "https://x.example/<img>"
                                        << "https://x.example/%3Cimg%3E";
        QTest::newRow("a blank") << "https://x.example/a b"
                                 << "https://x.example/a%20b";
    }
    void linkAddressesReadBack()
    {
        QFETCH(QString, address);
        QFETCH(QString, expected);
        const TextView v = view({ run("pulsa aquí pulsa aquí", colour(kLinkColor), address) });
        const StyledText styled = toStyledText(v);
        QVERIFY(!styled.rich);
        const auto item = textItem("StyledText", styled.markup);
        QString link;
        QMetaObject::invokeMethod(item.get(), "linkAt", Q_RETURN_ARG(QString, link), Q_ARG(qreal, 5),
                                  Q_ARG(qreal, item->property("contentHeight").toReal() / 2));
        QCOMPARE(link, expected);

        // The same run with a background is RichText, which decodes entities.
        TextView withBackground = v;
        withBackground.runs[0].style.background = 0xFF000000;
        const StyledText rich = toStyledText(withBackground);
        QVERIFY(rich.rich);
        QTextDocument document;
        document.setHtml(rich.markup);
        QCOMPARE(document.toPlainText(), QStringLiteral("pulsa aquí pulsa aquí"));
        const QTextCharFormat format = document.begin().begin().fragment().charFormat();
        QVERIFY(format.isAnchor());
        QCOMPARE(format.anchorHref(), expected);
    }

    // Letter colouring cuts a link into one run per character: they share
    // one anchor, each in its colour.
    void linkRunsShareOneAnchor()
    {
        const QString address = QStringLiteral("https://x.example/");
        TextView v = view({ run("a", colour(0xFFFF0000), address), run("b", colour(0xFF00FF00), address),
                            run(" c") });
        QCOMPARE(toStyledText(v).markup,
                 QStringLiteral("<a href=\"https://x.example/\"><font color=\"#ff0000\">a</font>"
                                "<font color=\"#00ff00\">b</font></a> c"));
    }

    void baseAndRunStyles_data()
    {
        QTest::addColumn<TextView>("view");
        QTest::addColumn<QString>("markup");
        TextStyle base = colour(0xFF112233);
        base.italic = true;
        base.weight = 400;
        TextStyle bold;
        bold.weight = 700;
        TextStyle medium;
        medium.weight = 500;
        TextStyle decorated;
        decorated.underline = true;
        decorated.strikeOut = true;
        TextStyle translucent = colour(0x80FF0000);
        QTest::newRow("base colour and italics wrap the text")
            << view({ run("x") }, base) << "<font color=\"#112233\"><i>x</i></font>";
        QTest::newRow("a run of the base colour adds nothing")
            << view({ run("x", colour(0xFF112233)) }, base) << "<font color=\"#112233\"><i>x</i></font>";
        QTest::newRow("a heavy run is bold") << view({ run("x", bold) }, base) << "<font color=\"#112233\"><i><b>x</b></i></font>";
        QTest::newRow("a medium run keeps the base weight") << view({ run("x", medium) }) << "x";
        QTest::newRow("bold on a bold base adds nothing") << view({ run("x", bold) }, bold) << "x";
        QTest::newRow("underline and strike-out") << view({ run("x", decorated) }) << "<u><s>x</s></u>";
        QTest::newRow("a translucent colour") << view({ run("x", translucent) }) << "<font color=\"#80ff0000\">x</font>";
        QTest::newRow("empty runs draw nothing") << view({ run(""), run("x") }) << "x";
        QTest::newRow("no runs") << view({}) << "";
    }
    void baseAndRunStyles()
    {
        QFETCH(TextView, view);
        QFETCH(QString, markup);
        const StyledText styled = toStyledText(view);
        QVERIFY(!styled.rich);
        QCOMPARE(styled.markup, markup);
    }

    // A background makes the view RichText, with every difference in one
    // span's style.
    void backgroundMakesRichText()
    {
        TextStyle painted = colour(0xFFFFFFFF);
        painted.background = 0xFF000080;
        painted.weight = 700;
        painted.fontFamily = QStringLiteral("mono\"space;x:'y'");
        const TextView v = view({ run("<b>", painted), run(" & más") }, colour(0xFF112233));
        const StyledText styled = toStyledText(v);
        QVERIFY(styled.rich);
        QCOMPARE(styled.markup,
                 QStringLiteral("<span style=\"color:#112233\"><span style=\"color:#ffffff;background-color:#000080;"
                                "font-weight:700;font-family:'monospacexy'\">&lt;b&gt;</span> &amp; más</span>"));
        QTextDocument document;
        document.setHtml(styled.markup);
        QCOMPARE(document.toPlainText(), QStringLiteral("<b> & más"));
        QCOMPARE(document.begin().begin().fragment().charFormat().background().color(), QColor(0xFF000080));
    }

    // Each difference of a run on a RichText view is one declaration of its
    // span, in a fixed order.
    void richRunDeclarations_data()
    {
        QTest::addColumn<TextStyle>("style");
        QTest::addColumn<QString>("span");
        TextStyle translucent;
        translucent.background = 0x80FF8000;
        translucent.color = 0x33000000;
        TextStyle sized;
        sized.background = 0xFF000000;
        sized.pixelSize = 17.5;
        sized.letterSpacing = 0.3;
        sized.weight = 500;
        TextStyle decorated;
        decorated.background = 0xFF000000;
        decorated.italic = true;
        decorated.underline = true;
        decorated.strikeOut = true;
        TextStyle struck;
        struck.background = 0xFF000000;
        struck.strikeOut = true;
        QTest::newRow("translucent colours")
            << translucent << "color:rgba(0,0,0,0.2);background-color:rgba(255,128,0,0.502)";
        QTest::newRow("size, spacing and weight")
            << sized << "background-color:#000000;font-size:17.5px;font-weight:500;letter-spacing:0.3px";
        QTest::newRow("italics and both decorations")
            << decorated << "background-color:#000000;font-style:italic;text-decoration:underline line-through";
        QTest::newRow("strike-out alone") << struck << "background-color:#000000;text-decoration:line-through";
    }
    void richRunDeclarations()
    {
        QFETCH(TextStyle, style);
        QFETCH(QString, span);
        const StyledText styled = toStyledText(view({ run("x", style) }));
        QVERIFY(styled.rich);
        QCOMPARE(styled.markup, QStringLiteral("<span style=\"") + span + QStringLiteral("\">x</span>"));
    }

    // Inline emoji are pictures of the chain provider at the emoji size;
    // an animated one is drawn larger but asked at the same emoji size.
    void inlineEmojiPictures_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<qreal>("size");
        QTest::addColumn<QString>("markup");
        QTest::newRow("still") << ":thumbsup:" << 40.0
                               << "<img src=\"image://emojichain/40/%3Athumbsup%3A\" width=\"40\" height=\"40\" "
                                  "align=\"middle\">";
        QTest::newRow("animated") << ":rocket:" << 40.0
                                  << "<img src=\"image://emojichain/40/%3Arocket%3A\" width=\"42\" height=\"42\" "
                                     "align=\"middle\">";
    }
    void inlineEmojiPictures()
    {
        QFETCH(QString, code);
        QFETCH(qreal, size);
        QFETCH(QString, markup);
        TextRun picture;
        picture.emoji = inlineEmojiFor(code, size);
        QVERIFY(picture.emoji);
        QCOMPARE(toStyledText(view({ run("a "), picture, run(" b") })).markup,
                 QStringLiteral("a ") + markup + QStringLiteral(" b"));
    }

    // A code that is not a known emoji cannot smuggle anything into the
    // picture's address.
    void emojiCodeIsEncoded()
    {
        TextRun picture;
        InlineEmoji emoji;
        emoji.code = QStringLiteral(":a\"b' c>:");
        emoji.size = 20;
        picture.emoji = emoji;
        const QString markup = toStyledText(view({ picture })).markup;
        QCOMPARE(markup, QStringLiteral("<img src=\"image://emojichain/20/%3Aa%22b%27%20c%3E%3A\" width=\"20\" "
                                        "height=\"20\" align=\"middle\">"));
    }
};

WL_TEST_MAIN(TstStyledText)
#include "tst_styled_text.moc"
