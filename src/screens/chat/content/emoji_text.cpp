#include "screens/chat/content/emoji_text.h"

#include "screens/chat/content/message_links.h"
#include "services/emoji_service.h"
#include "utils/graphemes.h"

#include <algorithm>
#include <cmath>

namespace message_content {

namespace {

bool isEmojiToken(const QString& token)
{
    return token.startsWith(QLatin1Char(':')) && token.endsWith(QLatin1Char(':'));
}

TextStyle colored(QRgb color, qreal size)
{
    TextStyle style;
    style.color = color;
    style.pixelSize = size;
    return style;
}

// The look of the text between pictures: larger and medium-weight for a
// robot.
TextStyle betweenPicturesStyle(bool isRobot)
{
    TextStyle style;
    style.pixelSize = isRobot ? kRobotTextSize : kPlainTextSize;
    style.weight = isRobot ? kRobotWeight : kPlainWeight;
    style.letterSpacing = isRobot ? kRobotLetterSpacing : 0;
    style.lineHeight = kEmojiTextLineHeight;
    return style;
}

TextRun linkRun(const message_links::LinkMatch& link, bool onOwnBubble, qreal size)
{
    TextRun run;
    run.text = link.text;
    run.style = colored(onOwnBubble ? kLinkColorOnOwnBubble : kLinkColor, size);
    run.style.underline = true;
    run.link = message_links::addressToOpen(link.text);
    return run;
}

// `text` cut at its links: the gaps between them as plain runs (empty ones
// left out) and the links as link runs.
void appendLinked(QList<TextRun>& runs, const QString& text, const QList<message_links::LinkMatch>& links,
                  const TextStyle& plain, bool onOwnBubble)
{
    qsizetype previousEnd = 0;
    for (const message_links::LinkMatch& link : links) {
        if (link.start > previousEnd)
            runs.append(TextRun { text.mid(previousEnd, link.start - previousEnd), plain, {}, {} });
        runs.append(linkRun(link, onOwnBubble, plain.pixelSize.value_or(kPlainTextSize)));
        previousEnd = link.end;
    }
    if (previousEnd < text.size())
        runs.append(TextRun { text.mid(previousEnd), plain, {}, {} });
}

void colorizeAll(QList<TextRun>& runs, RenderContext& context)
{
    if (!context.ownLetterColorsActive)
        return;
    runs = colorizeRuns(runs, context);
}

} // namespace

const QRegularExpression& controlStripRe()
{
    static const QRegularExpression re(QStringLiteral("[\\x00-\\x08\\x0B\\x0C\\x0E-\\x1F\\x7F]"));
    return re;
}

const QRegularExpression& colorCodeRe()
{
    static const QRegularExpression re(QStringLiteral("\\x03(?:[0-9]{1,2}(?:,[0-9]{1,2})?)?"));
    return re;
}

namespace {

// Whether `text` may hold an emoji sequence: every one holds a character
// from U+203C on (a keycap its U+20E3, © and ® their U+FE0F).
bool mayHoldSequence(QStringView text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x203C; });
}

// `text` as runs in `style`, each emoji sequence in it (a flag, a keycap,
// an emoji with a skin tone or joined to others) cut out as one inline
// picture of the whole sequence.
void appendWithSequences(TextView& view, const QString& text, const TextStyle& style, QRgb baseColor, qreal emojiSize)
{
    qsizetype plainFrom = 0;
    if (mayHoldSequence(text)) {
        for (qsizetype pos = 0; pos < text.size();) {
            const qsizetype length = graphemeLengthAt(text, pos);
            const QStringView cluster = QStringView(text).mid(pos, length);
            if (length > 1 && isEmojiSequence(cluster)) {
                if (std::optional<InlineEmoji> emoji = inlineEmojiFor(cluster.toString(), emojiSize)) {
                    if (pos > plainFrom)
                        view.runs.append(TextRun { text.mid(plainFrom, pos - plainFrom), style, {}, {} });
                    TextRun run;
                    run.style.color = baseColor; // of the fallback text
                    run.emoji = std::move(emoji);
                    view.rich = true;
                    view.runs.append(std::move(run));
                    plainFrom = pos + length;
                }
            }
            pos += length;
        }
    }
    if (plainFrom == 0)
        view.runs.append(TextRun { text, style, {}, {} });
    else if (plainFrom < text.size())
        view.runs.append(TextRun { text.mid(plainFrom), style, {}, {} });
}

TextView textWithEmojis(const QString& text, bool isRobot, bool onOwnBubble, RenderContext& context,
                        const QList<message_links::LinkMatch>* textLinks)
{
    TextView view;
    view.source = text;
    QString clean = text;
    // Both patterns start at a character controlStripRe removes.
    const bool hasControl = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0x7F;
    });
    if (hasControl) {
        clean.remove(colorCodeRe());
        clean.remove(controlStripRe());
    }

    // Without control characters the clean text is the text, whose links
    // the caller may have found already.
    const QList<message_links::LinkMatch> links
        = textLinks && !hasControl ? *textLinks : message_links::realUrlMatches(clean);
    if (!links.isEmpty()) {
        // Links win: codes stay as written and no picture is drawn.
        const QRgb plainColor = onOwnBubble ? kWhite : context.textPrimary;
        const TextStyle plain = colored(plainColor, isRobot ? kRobotTextSize : kPlainTextSize);
        appendLinked(view.runs, clean, links, plain, onOwnBubble);
        colorizeAll(view.runs, context);
        view.base = plain;
        return view;
    }

    const QRgb baseColor = onOwnBubble ? kWhite : (isRobot ? kRobotTextColor : context.textPrimary);
    const qreal emojiSize = context.emojiSize();
    const TextStyle sender = betweenPicturesStyle(isRobot);
    for (const QString& token : EmojiService::parseEmojiCodes(clean)) {
        if (isEmojiToken(token)) {
            if (std::optional<InlineEmoji> emoji = inlineEmojiFor(token, emojiSize)) {
                TextRun run;
                run.style.color = baseColor; // of the fallback text
                run.emoji = std::move(emoji);
                view.rich = true;
                view.runs.append(std::move(run));
            } else {
                appendWithSequences(view, token, colored(baseColor, kPlainTextSize), baseColor, emojiSize);
            }
            continue;
        }
        // A robot's text is never cut at links.
        const QList<message_links::LinkMatch> runLinks = isRobot ? QList<message_links::LinkMatch>() : message_links::realUrlMatches(token);
        if (!runLinks.isEmpty()) {
            appendLinked(view.runs, token, runLinks, colored(baseColor, kPlainTextSize), onOwnBubble);
            continue;
        }
        TextStyle style = sender;
        style.color = baseColor;
        appendWithSequences(view, token, style, baseColor, emojiSize);
    }
    colorizeAll(view.runs, context);
    view.base = sender;
    if (!view.rich)
        view.base.color = baseColor;
    return view;
}

} // namespace

TextView buildTextWithEmojis(const QString& text, bool isRobot, bool onOwnBubble, RenderContext& context)
{
    return textWithEmojis(text, isRobot, onOwnBubble, context, nullptr);
}

TextView buildTextWithEmojis(const QString& text, bool isRobot, bool onOwnBubble, RenderContext& context,
                             const QList<message_links::LinkMatch>& textLinks)
{
    return textWithEmojis(text, isRobot, onOwnBubble, context, &textLinks);
}

QList<TextRun> colorizeSpan(const TextRun& run, RenderContext& context)
{
    QList<TextRun> out;
    colorizeInto(out, run, context);
    return out;
}

QList<TextRun> colorizeRuns(const QList<TextRun>& runs, RenderContext& context)
{
    // A run per UTF-16 unit at most: the list is sized once.
    qsizetype most = 0;
    for (const TextRun& run : runs)
        most += run.emoji ? 1 : std::max<qsizetype>(run.text.size(), 1);
    QList<TextRun> out;
    out.reserve(most);
    for (const TextRun& run : runs)
        colorizeInto(out, run, context);
    return out;
}

void colorizeInto(QList<TextRun>& out, const TextRun& run, RenderContext& context)
{
    // An empty palette would leave nothing to take a colour from.
    if (!context.ownLetterColorsActive || context.ownLetterColors.isEmpty() || run.emoji || run.text.isEmpty()) {
        out.append(run);
        return;
    }
    // Room for a run per UTF-16 unit at most, growing geometrically when
    // several runs are coloured into one list.
    const qsizetype needed = out.size() + run.text.size();
    if (out.capacity() < needed)
        out.reserve(std::max(needed, 2 * out.capacity()));
    const qsizetype paletteSize = context.ownLetterColors.size();
    for (qsizetype pos = 0; pos < run.text.size();) {
        const qsizetype length = graphemeLengthAt(run.text, pos);
        // Built in its place in the list: a run of every letter makes this
        // the loop of the letter-coloured text.
        TextRun& piece = out.emplaceBack();
        piece.text = run.text.mid(pos, length);
        piece.style = run.style;
        piece.link = run.link;
        const qsizetype index = qsizetype(context.ownLetterColorCursor) % paletteSize;
        piece.style.color
            = readable_color::readableOn(context.ownLetterColors.at(index), context.background, readable_color::kTextContrast);
        ++context.ownLetterColorCursor;
        pos += length;
    }
}

} // namespace message_content
