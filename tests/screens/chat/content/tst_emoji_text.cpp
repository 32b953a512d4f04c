// A piece of message text as runs: links against emoji codes, the
// pictures' sizes and fall-back chains, robot and own-bubble looks, the
// own nick's letter colours running on across runs, pieces and clusters,
// and texts written to hurt.

#include "config/deployment_settings.h"
#include "screens/chat/content/emoji_text.h"
#include "test_main.h"

#include <QElapsedTimer>
#include <QTest>

using namespace message_content;

namespace {

// init() installs both hosts in the deployment settings, and the expected addresses are built from
// the same constants, so the tables don't depend on the hosts a deployment uses by default.
const QString kNoto = QStringLiteral("https://noto.example");
const QString kCdn = QStringLiteral("https://cdn.example");
// Opaque and distinct from each other, so a wrong palette step shows up as a different colour and
// no real colour here equals the 0 that stands for "no colour" in the lists below.
constexpr QRgb kPrimary = 0xFF202124;
constexpr QRgb kC0 = 0xFFFF0000;
constexpr QRgb kC1 = 0xFF00FF00;
constexpr QRgb kC2 = 0xFF0000FF;

// Expected address of a picture on the first host; value is the code point in lower-case hex, such
// as 1f44d.
QString notoGif(const QString& value)
{
    return kNoto + QStringLiteral("/s/e/notoemoji/latest/") + value + QStringLiteral("/512.gif");
}

// The letter colours are not switched on here, so the cursor has to come out of a build at 0,
// which runs() checks.
RenderContext plainContext(qreal preferred = 40, std::optional<qreal> override = std::nullopt)
{
    RenderContext context;
    context.preferredEmojiSize = preferred;
    context.emojiSizeOverride = override;
    context.textPrimary = kPrimary;
    return context;
}

// Three colours are enough to see the palette wrap: the fourth coloured cluster has to be kC0
// again.
RenderContext lettersContext()
{
    RenderContext context = plainContext();
    context.ownLetterColorsActive = true;
    context.ownLetterColors = { kC0, kC1, kC2 };
    return context;
}

// The text a view shows with every picture replaced by its fall-back text.
QString shownText(const TextView& view)
{
    // Runs are joined in order with nothing between them, so comparing the result with the input
    // catches text that was lost, doubled or moved.
    QString out;
    for (const TextRun& run : view.runs)
        out += run.emoji ? run.emoji->fallbackText : run.text;
    return out;
}

// One entry for each run, pictures included, so the list lines up with the texts and links of the
// same view. A run without a colour gives 0.
QList<QRgb> runColors(const TextView& view)
{
    QList<QRgb> colors;
    for (const TextRun& run : view.runs)
        colors << run.style.color.value_or(0);
    return colors;
}

// Null means no picture or more than one, so a caller that gets a pointer also knows the picture
// is the only one. The pointer leads into the view's own run, so the view has to outlive it and
// stay unchanged.
const InlineEmoji* onlyEmoji(const TextView& view)
{
    const InlineEmoji* found = nullptr;
    for (const TextRun& run : view.runs) {
        if (run.emoji) {
            if (found)
                return nullptr;
            found = &*run.emoji;
        }
    }
    return found;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data fills the table
// for the slot of the same name. Values in a row have to follow the order and exact types of the
// addColumn calls.
class TstEmojiText : public QObject {
    Q_OBJECT

private slots:
    // Runs before every row, but after the _data slot has filled its table. A table must therefore
    // not read the two hosts from the settings; it uses kNoto and kCdn instead.
    void init()
    {
        DeploymentSettings settings;
        // A failed QVERIFY leaves init() at once, so half-filled settings are never installed, and
        // Qt Test then skips the row.
        QVERIFY(settings.set(QStringLiteral("emoji/noto_host"), kNoto));
        QVERIFY(settings.set(QStringLiteral("emoji/cdn_host"), kCdn));
        DeploymentSettings::setInstance(settings);
    }
    // The instance is shared by the whole process; putting default settings back after each row
    // keeps the test hosts from reaching whatever runs next.
    void cleanup() { DeploymentSettings::setInstance(DeploymentSettings()); }

    // --- pictures: sizes, decode widths and the chain ---

    void emojiPicture_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<qreal>("preferred");
        QTest::addColumn<std::optional<qreal>>("override");
        // The rows fix how the numbers hang together: size is the override or else the preference,
        // plus 2 when animated; decodeWidth is twice the size, rounded; fallbackSize leaves the 2
        // out, and is 15 where the fall-back text is the code itself.
        QTest::addColumn<qreal>("size");
        QTest::addColumn<int>("decodeWidth");
        QTest::addColumn<bool>("animated");
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<QString>("fallbackText");
        QTest::addColumn<qreal>("fallbackSize");

        // A typed empty optional, because a row value has to be of the column's exact type and
        // std::nullopt is a type of its own. For the same reason the sizes are written 40.0 and
        // not 40.
        const std::optional<qreal> none;
        const QString thumbsUp = QString::fromUtf8("\xF0\x9F\x91\x8D");
        const QString rocket = QString::fromUtf8("\xF0\x9F\x9A\x80");
        // The order is part of the expectation: the list is compared entry by entry, and the image
        // set's PNG comes second. The first address is a GIF although these rows expect animated
        // to be false, so the flag can't be read off the file type.
        const QStringList stillChain = { notoGif(QStringLiteral("1f44d")),
                                         kCdn + QStringLiteral("/joypixels/assets/9.0/png/unicode/64/1f44d.png") };
        QTest::newRow("still, preference 40") << ":thumbsup:" << 40.0 << none << 40.0 << 80 << false << stillChain
                                              << thumbsUp << 40.0;
        // 40 + 2 = 42 for the size and 42 * 2 = 84 for the decode width, while the fall-back text
        // stays at 40.
        QTest::newRow("animated, preference 40") << ":rocket:" << 40.0 << none << 42.0 << 84 << true
                                                 << QStringList { notoGif(QStringLiteral("1f680")) } << rocket << 40.0;
        QTest::newRow("still, override 20 wins") << ":thumbsup:" << 40.0 << std::optional<qreal>(20) << 20.0 << 40 << false
                                                 << stillChain << thumbsUp << 20.0;
        // The preference of 64 plays no part once an override is given: 20 + 2 = 22, decoded at
        // 44, with the fall-back text at 20.
        QTest::newRow("animated, override 20 wins") << ":rocket:" << 64.0 << std::optional<qreal>(20) << 22.0 << 44 << true
                                                    << QStringList { notoGif(QStringLiteral("1f680")) } << rocket << 20.0;
        // 20.3 * 2 = 40.6 has to give 41; cutting off the fraction would give 40.
        QTest::newRow("decode width to the nearest pixel") << ":thumbsup:" << 20.3 << none << 20.3 << 41 << false
                                                           << stillChain << thumbsUp << 20.3;
        // The 2 is added before doubling and rounding: 22.3 * 2 = 44.6, so 45. The sizes are
        // compared as qreal, which QCOMPARE does with a small tolerance, so 20.3 + 2 need not
        // equal 22.3 to the last bit.
        QTest::newRow("animated decode width rounded") << ":rocket:" << 20.3 << none << 22.3 << 45 << true
                                                       << QStringList { notoGif(QStringLiteral("1f680")) } << rocket << 20.3;
        // The lookup ignores case, yet the picture keeps the code as it was typed; emojiPicture()
        // compares emoji->code with this very spelling.
        QTest::newRow("letter case ignored") << ":ThumbsUp:" << 40.0 << none << 40.0 << 80 << false << stillChain
                                             << thumbsUp << 40.0;
        // Only the image set's picture: no animated rendering exists.
        QTest::newRow("still without an animated rendering")
            << ":jar:" << 40.0 << none << 40.0 << 80 << false
            << QStringList { kCdn + QStringLiteral("/gh/") + deployment().emojiFallbackOwner() + QStringLiteral("/emoji/whatsapp/1fad9.png") }
            << QString::fromUtf8("\xF0\x9F\xAB\x99") << 40.0;
        // Our own GIF, then its still twin; no characters, so the code.
        QTest::newRow("own animated picture") << ":zarpi:" << 40.0 << none << 42.0 << 84 << true
                                              << QStringList { "assets/emoji_animated_noto/zarpi_1000.gif",
                                                               "assets/emoji_animated_noto/zarpi_1000.png" }
                                              << ":zarpi:" << 15.0;
        // A single PNG, but the row expects the animated sizes: 40 + 2 = 42 and 84. With no
        // characters to fall back on, the code is shown at 15.
        QTest::newRow("own still picture") << ":llorando:" << 40.0 << none << 42.0 << 84 << true
                                           << QStringList { "assets/avatars/avatar_llorando.png" } << ":llorando:" << 15.0;
    }
    void emojiPicture()
    {
        QFETCH(QString, code);
        QFETCH(qreal, preferred);
        QFETCH(std::optional<qreal>, override);
        // Not const, because the build takes the context by reference and can move its letter
        // cursor on.
        RenderContext context = plainContext(preferred, override);
        // The leading word gives the view a text run as well, and with the code at the end the
        // picture is the last run, which the colour check at the bottom relies on.
        const TextView view = buildTextWithEmojis(QStringLiteral("hola ") + code, false, false, context);
        QVERIFY(view.rich);
        const InlineEmoji* emoji = onlyEmoji(view);
        // Has to come before the first use of the pointer: QVERIFY returns from the test when it
        // is null.
        QVERIFY(emoji);
        QTEST(emoji->size, "size");
        QTEST(emoji->decodeWidth, "decodeWidth");
        QTEST(emoji->animated, "animated");
        QTEST(emoji->sources, "sources");
        QTEST(emoji->fallbackText, "fallbackText");
        QTEST(emoji->fallbackSize, "fallbackSize");
        QCOMPARE(emoji->code, code);
        QCOMPARE(view.runs.last().style.color, std::optional<QRgb>(kPrimary)); // the fall-back text's colour
    }

    // --- which runs a text gives ---

    void runs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isRobot");
        QTest::addColumn<bool>("onOwnBubble");
        // texts, links and colors run in parallel, one entry for each run, so a run that is split
        // or merged fails in all three.
        QTest::addColumn<QStringList>("texts");  // of the text runs; "[e]" for a picture
        QTest::addColumn<QStringList>("links");  // the address of each run, "" for none
        QTest::addColumn<QList<QRgb>>("colors"); // of each run
        QTest::addColumn<bool>("rich");

        QTest::newRow("a link and a code: the code stays text")
            << "mira ejemplo.com :thumbsup:" << false << false << QStringList { "mira ", "ejemplo.com", " :thumbsup:" }
            << QStringList { "", "https://ejemplo.com", "" } << QList<QRgb> { kPrimary, kLinkColor, kPrimary } << false;
        QTest::newRow("link on the own bubble")
            << "ve a https://a.org/x" << false << true << QStringList { "ve a ", "https://a.org/x" }
            << QStringList { "", "https://a.org/x" } << QList<QRgb> { kWhite, kLinkColorOnOwnBubble } << false;
        // Beside a link, ordinary text takes the primary colour even for a robot; kRobotTextColor
        // is expected only in texts without a link.
        QTest::newRow("robot link: plain colour, not the robot's")
            << "ejemplo.com ya" << true << false << QStringList { "ejemplo.com", " ya" }
            << QStringList { "https://ejemplo.com", "" } << QList<QRgb> { kLinkColor, kPrimary } << false;
        QTest::newRow("robot text") << "hola" << true << false << QStringList { "hola" } << QStringList { "" }
                                    << QList<QRgb> { kRobotTextColor } << false;
        // The own bubble wins over the robot look: white, not kRobotTextColor.
        QTest::newRow("robot text on the own bubble") << "hola" << true << true << QStringList { "hola" }
                                                      << QStringList { "" } << QList<QRgb> { kWhite } << false;
        // The unknown code still becomes a run of its own, so the text falls into three runs, but
        // without a picture rich stays false.
        QTest::newRow("unknown code stays text")
            << "a :no_existe_jamas: b" << false << false << QStringList { "a ", ":no_existe_jamas:", " b" }
            << QStringList { "", "", "" } << QList<QRgb> { kPrimary, kPrimary, kPrimary } << false;
        QTest::newRow("code between words")
            << "a :thumbsup: b" << false << false << QStringList { "a ", "[e]", " b" } << QStringList { "", "", "" }
            << QList<QRgb> { kPrimary, kPrimary, kPrimary } << true;
        // A typed character takes the same way as a written code. Nothing follows the picture, and
        // no empty text run may be added after it.
        QTest::newRow("typed emoji becomes a picture")
            << QString::fromUtf8("ok \xF0\x9F\x91\x8D") << false << false << QStringList { "ok ", "[e]" }
            << QStringList { "", "" } << QList<QRgb> { kPrimary, kPrimary } << true;
        // Empty input gives no runs at all, not one run with empty text.
        QTest::newRow("empty") << "" << false << false << QStringList {} << QStringList {} << QList<QRgb> {} << false;
        // Codes and their numbers go; tab, line feed and carriage return stay.
        QTest::newRow("colour codes with their numbers")
            << "\x03"
               "04,12rojo\x03 y \x02negrita\x02\x0f."
            << false << false << QStringList { "rojo y negrita." } << QStringList { "" } << QList<QRgb> { kPrimary } << false;
        // After the first \x03 the digits 12 go and the 3 stays. After the second one comes a
        // comma with no number before it, so ",5" is kept. The literal is split because a hex
        // escape in C++ takes in every hex digit that follows it.
        QTest::newRow("colour code takes two digits at most")
            << "\x03"
               "123 y\x03,5"
            << false << false << QStringList { "3 y,5" } << QStringList { "" } << QList<QRgb> { kPrimary } << false;
        QTest::newRow("tab, line feed and carriage return stay")
            << "a\tb\nc\rd\x7f\x01" << false << false << QStringList { "a\tb\nc\rd" } << QStringList { "" }
            << QList<QRgb> { kPrimary } << false;
        QTest::newRow("tab, line feed and carriage return alone stay")
            << "a\tb\nc\rd" << false << false << QStringList { "a\tb\nc\rd" } << QStringList { "" }
            << QList<QRgb> { kPrimary } << false;
        // Delete is 0x7F, above the space, so a check for characters below 0x20 alone would let it
        // through. The literal is split because b is a hex digit and would join the escape.
        QTest::newRow("a delete character alone goes")
            << "a\x7f"
               "b"
            << false << false << QStringList { "ab" } << QStringList { "" } << QList<QRgb> { kPrimary } << false;
        // The order matters: with the control character still in place the name would be broken in
        // the middle, and the link has to cover the whole of it.
        QTest::newRow("control characters removed before links are found")
            << "ejemplo\x01.com" << false << false << QStringList { "ejemplo.com" }
            << QStringList { "https://ejemplo.com" } << QList<QRgb> { kLinkColor } << false;
    }
    void runs()
    {
        QFETCH(QString, text);
        QFETCH(bool, isRobot);
        QFETCH(bool, onOwnBubble);
        RenderContext context = plainContext();
        const TextView view = buildTextWithEmojis(text, isRobot, onOwnBubble, context);
        QStringList texts;
        QStringList links;
        for (const TextRun& run : view.runs) {
            texts << (run.emoji ? QStringLiteral("[e]") : run.text);
            links << run.link;
        }
        QTEST(texts, "texts");
        QTEST(links, "links");
        QTEST(runColors(view), "colors");
        QTEST(view.rich, "rich");
        // source holds the text as it was passed in, control characters included, even where the
        // runs have lost them.
        QCOMPARE(view.source, text);
        QCOMPARE(context.ownLetterColorCursor, 0);
    }

    // An emoji sequence (a skin tone, a family joined by zero-width
    // joiners, a flag, a keycap) is one picture of the whole sequence,
    // never its parts side by side, alone or between words.
    void emojiSequenceIsOnePicture_data()
    {
        QTest::addColumn<QString>("sequence");
        // Thumb and skin tone are two code points; a build that looked them up one at a time would
        // give two pictures.
        QTest::newRow("thumb with skin tone") << QStringLiteral("\U0001F44D\U0001F3FD");
        QTest::newRow("family") << QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
        QTest::newRow("flag of Spain") << QStringLiteral("\U0001F1EA\U0001F1F8");
        // A plain digit, a variation selector and the enclosing keycap mark. The digit must not be
        // left behind as text.
        QTest::newRow("keycap one") << QStringLiteral("1\uFE0F\u20E3");
    }
    void emojiSequenceIsOnePicture()
    {
        QFETCH(QString, sequence);
        // The doubled text checks where one sequence ends and the next begins: two flags in a row
        // are four regional indicators and have to be paired two by two, giving two pictures.
        for (const QString& text : { sequence, QStringLiteral("hola ") + sequence + QStringLiteral(" adiós"),
                                     sequence + sequence }) {
            RenderContext context = plainContext();
            const TextView view = buildTextWithEmojis(text, false, false, context);
            QVERIFY(view.rich);
            QString pictures;
            int count = 0;
            for (const TextRun& run : view.runs) {
                if (!run.emoji)
                    continue;
                ++count;
                // The fall-back text has to be the full sequence, joiners and selectors included,
                // or the text would change whenever a picture can't be shown.
                QCOMPARE(run.emoji->fallbackText, sequence);
                QVERIFY(run.emoji->size > 0);
            }
            QCOMPARE(count, int(text.count(sequence)));
            // Nothing of the sequence is left as text beside its picture.
            QCOMPARE(shownText(view), text);
        }
        // The picture's address names the whole sequence, and asks for
        // the same picture again.
        const std::optional<InlineEmoji> emoji = inlineEmojiFor(sequence, 40);
        // Checked before the optional is read, since reading an empty one is undefined.
        QVERIFY(emoji);
        // A sequence has no :name: here, so it serves as its own code, and the code can be passed
        // to inlineEmojiFor() again. A decode width of 80 is twice the 40 asked for, without the
        // extra 2 of animated pictures.
        QCOMPARE(emoji->code, sequence);
        QCOMPARE(emoji->fallbackSize, 40.0);
        QCOMPARE(emoji->decodeWidth, 80);
    }

    // Letters with combining marks and lone emoji are no sequence.
    void noSequenceStaysAsItWas_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pictures");
        QTest::newRow("accent as a mark") << QStringLiteral("e\u0301 n\u0303") << 0;
        QTest::newRow("digit with text selector") << QStringLiteral("1\uFE0E") << 0;
        // A flag needs two indicators; a single one followed by a space stays text.
        QTest::newRow("lone regional indicator") << QStringLiteral("\U0001F1EA a") << 0;
        // The counter-check: a lone emoji that is known still gets its picture, so the zeros above
        // can't come from pictures being missing altogether.
        QTest::newRow("known lone emoji") << QStringLiteral("\U0001F44D") << 1;
    }
    void noSequenceStaysAsItWas()
    {
        QFETCH(QString, text);
        QFETCH(int, pictures);
        RenderContext context = plainContext();
        const TextView view = buildTextWithEmojis(text, false, false, context);
        int count = 0;
        for (const TextRun& run : view.runs)
            count += run.emoji ? 1 : 0;
        QCOMPARE(count, pictures);
        // Without pictures the text has to come out unit for unit as it went in, with its
        // combining marks and text selector.
        if (pictures == 0)
            QCOMPARE(shownText(view), text);
    }

    // The sizes and weights of each kind of text.
    void styles_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isRobot");
        // Index of the run whose style is checked; base is the style of the view as a whole and
        // may differ from it.
        QTest::addColumn<int>("run");
        QTest::addColumn<TextStyle>("style");
        QTest::addColumn<TextStyle>("base");

        // An argument given as {} leaves the field unset, which is not the same as 0: plain text
        // expects a letter spacing of 0, a link expects none. The styles are compared as a whole,
        // so a field that is set by mistake fails too.
        const auto make = [](std::optional<QRgb> color, qreal size, std::optional<int> weight, std::optional<qreal> spacing,
                             std::optional<qreal> lineHeight, bool underline = false) {
            TextStyle s;
            s.color = color;
            s.pixelSize = size;
            s.weight = weight;
            s.letterSpacing = spacing;
            s.lineHeight = lineHeight;
            s.underline = underline;
            return s;
        };
        QTest::newRow("plain text") << "hola" << false << 0 << make(kPrimary, 15, 400, 0, 1.6) << make(kPrimary, 15, 400, 0, 1.6);
        QTest::newRow("robot text") << "hola" << true << 0 << make(kRobotTextColor, 16, 500, 0.3, 1.6)
                                    << make(kRobotTextColor, 16, 500, 0.3, 1.6);
        // Where there is a link, run and base carry only colour and size; weight, spacing and line
        // height stay unset. The underline belongs to the link's run, not to the base.
        QTest::newRow("link") << "a.com" << false << 0 << make(kLinkColor, 15, {}, {}, {}, true)
                              << make(kPrimary, 15, {}, {}, {});
        QTest::newRow("robot link at 16") << "a.com" << true << 0 << make(kLinkColor, 16, {}, {}, {}, true)
                                          << make(kPrimary, 16, {}, {}, {});
        // Run and base differ here: the code is drawn at 15 without a weight, while the base keeps
        // the robot's 16, 500 and 0.3.
        QTest::newRow("unknown code at 15, robot or not")
            << ":no_existe_jamas:" << true << 0 << make(kRobotTextColor, 15, {}, {}, {})
            << make(kRobotTextColor, 16, 500, 0.3, 1.6);
        // With a picture the view's base has no colour.
        QTest::newRow("text beside a picture") << "hola :thumbsup:" << true << 0 << make(kRobotTextColor, 16, 500, 0.3, 1.6)
                                               << make({}, 16, 500, 0.3, 1.6);
    }
    void styles()
    {
        QFETCH(QString, text);
        QFETCH(bool, isRobot);
        QFETCH(int, run);
        RenderContext context = plainContext();
        const TextView view = buildTextWithEmojis(text, isRobot, false, context);
        // Guards the at() below, which must not be called with an index outside the list.
        QVERIFY(run < view.runs.size());
        QTEST(view.runs.at(run).style, "style");
        QTEST(view.base, "base");
    }

    // --- the own nick's letter colours ---

    void letterColors_data()
    {
        QTest::addColumn<QStringList>("pieces"); // built one after another in one content build
        QTest::addColumn<QStringList>("clusters");
        // One entry for each cluster, with 0 for a picture, as letterColors() builds it.
        QTest::addColumn<QList<QRgb>>("colors");

        // The accent stays with its letter.
        QTest::newRow("combining accent") << QStringList { QString::fromUtf8("ae\xCC\x81iou") }
                                          << QStringList { "a", QString::fromUtf8("e\xCC\x81"), "i", "o", "u" }
                                          << QList<QRgb> { kC0, kC1, kC2, kC0, kC1 };
        // Two regional indicators are one flag, one picture: no colour,
        // and the palette does not move on.
        QTest::newRow("flag") << QStringList { QString::fromUtf8("a\xF0\x9F\x87\xAA\xF0\x9F\x87\xB8z") }
                              << QStringList { "a", "[e]", "z" } << QList<QRgb> { kC0, 0, kC1 };
        // The second piece goes on where the first stopped.
        QTest::newRow("two pieces") << QStringList { "ab", "cd" } << QStringList { "a", "b", "c", "d" }
                                    << QList<QRgb> { kC0, kC1, kC2, kC0 };
        // Links are recoloured too, and the palette runs on across them.
        QTest::newRow("across a link") << QStringList { "x a.co y" } << QStringList { "x", " ", "a", ".", "c", "o", " ", "y" }
                                       << QList<QRgb> { kC0, kC1, kC2, kC0, kC1, kC2, kC0, kC1 };
        // A picture takes no colour and does not move the palette on.
        QTest::newRow("around a picture") << QStringList { "ab :thumbsup: c" } << QStringList { "a", "b", " ", "[e]", " ", "c" }
                                          << QList<QRgb> { kC0, kC1, kC2, 0, kC0, kC1 };
        // The picture leaves the cursor at 0, so "a" gets kC0, and "b" in the next piece goes on
        // with kC1. A piece with a picture has to hand the cursor on just like one without.
        QTest::newRow("piece with a picture, then one without")
            << QStringList { ":thumbsup:a", "b" } << QStringList { "[e]", "a", "b" } << QList<QRgb> { 0, kC0, kC1 };
    }
    void letterColors()
    {
        QFETCH(QStringList, pieces);
        // One context for all pieces, made outside the loop: the cursor in it is what carries the
        // palette from one piece to the next. A new context for each piece would start again at
        // kC0.
        RenderContext context = lettersContext();
        QStringList clusters;
        QList<QRgb> colors;
        for (const QString& piece : pieces) {
            // Built for the own bubble, so the palette also has to replace the white and the link
            // colour used there.
            const TextView view = buildTextWithEmojis(piece, false, true, context);
            for (const TextRun& run : view.runs) {
                clusters << (run.emoji ? QStringLiteral("[e]") : run.text);
                colors << (run.emoji ? 0 : run.style.color.value_or(0));
            }
        }
        QTEST(clusters, "clusters");
        QTEST(colors, "colors");
    }

    // Only the colour changes: a link keeps its address, size and underline.
    void letterColorsKeepTheRest()
    {
        RenderContext context = lettersContext();
        // Already past the end of the palette: 4 % 3 = 1 gives kC1 for "a" and 5 % 3 = 2 gives kC2
        // for "b".
        context.ownLetterColorCursor = 4; // mid-message
        TextRun link;
        link.text = QStringLiteral("ab");
        link.link = QStringLiteral("https://ab.com");
        link.style.color = kLinkColor;
        link.style.pixelSize = 16;
        link.style.underline = true;
        link.style.background = 0xFF000000;
        // Called directly, not through a build, so the run can carry a style chosen here, with a
        // background among its fields.
        const QList<TextRun> out = colorizeSpan(link, context);
        QCOMPARE(out.size(), 2);
        for (int i = 0; i < 2; ++i) {
            // Starting from a copy of the input and changing only text and colour makes the
            // comparison cover every other field that TextRun compares.
            TextRun expected = link;
            expected.text = link.text.mid(i, 1);
            expected.style.color = i == 0 ? kC1 : kC2;
            QCOMPARE(out.at(i), expected);
        }
        // The cursor counts clusters and is not wrapped: 4 + 2 = 6, not 0. The palette index is
        // worked out from it at each use.
        QCOMPARE(context.ownLetterColorCursor, 6);
    }

    void letterColorsOffOrEmpty_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<QList<QRgb>>("palette");
        QTest::newRow("off") << false << QList<QRgb> { kC0 };
        // Cannot happen while the own nick is set; must not divide by zero.
        QTest::newRow("on with an empty palette") << true << QList<QRgb> {};
    }
    void letterColorsOffOrEmpty()
    {
        QFETCH(bool, active);
        QFETCH(QList<QRgb>, palette);
        RenderContext context = plainContext();
        context.ownLetterColorsActive = active;
        context.ownLetterColors = palette;
        const TextRun run { QStringLiteral("hola"), {}, {}, {} };
        // The run comes back whole, not cut into letters, and the cursor does not move. With an
        // empty palette, taking the cursor modulo the palette's size would divide by zero.
        QCOMPARE(colorizeSpan(run, context), QList<TextRun> { run });
        QCOMPARE(context.ownLetterColorCursor, 0);
    }

    // --- texts written to hurt: everything kept, bounded, no crash ---

    void hostileText_data()
    {
        QTest::addColumn<QString>("text");
        // What has to be readable once each picture is replaced by its fall-back text; it differs
        // from the input where codes turn into characters or control codes are removed.
        QTest::addColumn<QString>("shown");

        QString big;
        // Sizes count UTF-16 units. "palabra " has 8, so the loop stops at exactly 65536 after
        // 8192 words.
        while (big.size() < 64 * 1024)
            big += QStringLiteral("palabra ");
        QTest::newRow("64 KB of words") << big << big;
        // Typed emoji are rewritten as codes over the whole text.
        QString bigEmoji;
        // The emoji takes two units, so each round again adds 8 and there are 8192 pictures. The
        // fall-back text is the typed character, which is why input and expected text are the
        // same.
        while (bigEmoji.size() < 64 * 1024)
            bigEmoji += QString::fromUtf8("hola \xF0\x9F\x91\x8D ");
        QTest::newRow("64 KB with typed emoji") << bigEmoji << bigEmoji;
        QString codes;
        QString codesShown;
        // Codes that touch, with no space between them: the closing colon of one stands right
        // before the opening colon of the next, and each has to be matched with its own.
        for (int i = 0; i < 4000; ++i) {
            codes += QStringLiteral(":thumbsup:");
            codesShown += QString::fromUtf8("\xF0\x9F\x91\x8D");
        }
        QTest::newRow("thousands of codes") << codes << codesShown;
        QString storm;
        // Each round leaves only its x, since the numbers have at most two digits and the x ends
        // them. That makes 8000 of them, with foreground and background numbers of one and two
        // digits mixed.
        for (int i = 0; i < 8000; ++i)
            storm += QStringLiteral("\x03%1,%2x\x02").arg(i % 16).arg((i + 3) % 16);
        QTest::newRow("colour-code storm") << storm << QString(8000, QLatin1Char('x'));
        // Halves of surrogate pairs without their partner, next to a link. They have to be kept as
        // they are, neither dropped nor replaced, and must not upset the search for the link.
        const QString lone = QString(QChar(0xD800)) + QStringLiteral("ab") + QChar(0xDC00) + QStringLiteral(" a.com");
        QTest::newRow("lone surrogates") << lone << lone;
        // These direction marks are format characters outside the control range that is stripped,
        // so they stay in the text.
        const QString bidi = QString(QChar(0x202E)) + QStringLiteral("hola") + QChar(0x2066) + QStringLiteral("x")
            + QChar(0x2069) + QChar(0x200F);
        QTest::newRow("bidirectional controls") << bidi << bidi;
        // Each colon could open or close a code and none does, which makes a scan start over as
        // often as possible.
        QString colons(20000, QLatin1Char(':'));
        QTest::newRow("colons") << colons << colons;
    }
    void hostileText()
    {
        QFETCH(QString, text);
        // Both ways, because letter colours cut the text into one run for each cluster; that must
        // neither change the text nor split it wrongly at the odd characters. Each pass gets a
        // fresh context.
        for (const bool letters : { false, true }) {
            RenderContext context = letters ? lettersContext() : plainContext();
            const TextView view = buildTextWithEmojis(text, false, false, context);
            QTEST(shownText(view), "shown");
            if (letters) {
                // With letter colours on, a text run without a colour would mean that a cluster
                // was passed over.
                for (const TextRun& run : view.runs)
                    QVERIFY(run.emoji || run.style.color);
            }
        }
    }
};

// The moc output is included below because the class is declared in this source file; without it
// the meta-object that Q_OBJECT asks for would not be defined and the test would not link.
WL_TEST_GUILESS_MAIN(TstEmojiText)
#include "tst_emoji_text.moc"
