/*
 * Turns the text of one message into a ContentPlan, an ordered list of pieces to draw. The entry
 * points prepare a render context and a Builder, whose run() tries the kinds of content in a fixed
 * order; the first that fits decides the whole plan, and formatted or plain text is the fallback.
 * One scan of the text beforehand tells which patterns could match at all. The text pieces of a
 * message share one mutable context, and the compiled patterns are shared between messages until
 * the deployment's hosts change. At the end, the action behind a conference link prefers a call
 * inside the app to opening the address.
 */
#include "screens/chat/content/content_chain.h"

#include "config/deployment_settings.h"
#include "models/app_theme.h"
#include "platform/url_launcher.h"
#include "screens/chat/common/chat_event_decisions.h"
#include "screens/chat/content/emoji_text.h"
#include "screens/chat/content/message_links.h"
#include "shell/requests/shell_requests.h"
#include "shell/requests/shell_router.h"
#include "utils/irc_color_parser.h"
#include "utils/nick_colors.h"

#include <QImage>
#include <QUrl>

#include <cmath>

namespace message_content {

namespace {

// A QRgb is laid out as 0xAARRGGBB, so these are all fully opaque; borderColour() applies
// kBoxBorderOpacity separately.
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kGrey = 0xFF9E9E9E;
constexpr QRgb kLinkOnOwnBubble = 0xFF40C4FF;
constexpr QRgb kLink = 0xFF2196F3;
constexpr qreal kBoxBorderOpacity = 0.3;
constexpr qreal kPieceSpacing = 8;
constexpr qreal kLineHeight = 1.6;
constexpr qreal kMarkdownSize = 15;
constexpr QSize kVideoBox { 400, 300 };
constexpr QSize kImageBox { 300, 300 };
constexpr int kImageDecodeWidth = 1200;

const QString kCodeFence = QStringLiteral("```");
const QString kDataImage = QStringLiteral("data:image/");
const QString kImageTag = QStringLiteral("[Imagen]");
const QString kConferenceLabel = QStringLiteral("Abrir Videoconferencia");
const QString kVideoLabel = QStringLiteral("🎥 Video - Toca para reproducir");

// JavaScript-like classes: \s is any Unicode white space, digits are ASCII.
constexpr auto kUnicode = QRegularExpression::UseUnicodePropertiesOption;
constexpr auto kMultiline = QRegularExpression::MultilineOption;
constexpr auto kCaseless = QRegularExpression::CaseInsensitiveOption;

// Adds the Unicode option to every pattern, so \s also matches a no-break space. The same option
// would widen \d to all Unicode digits, which is why the ordered-list pattern spells out [0-9].
// optimize() compiles at once instead of during the first matches.
QRegularExpression compiled(const QString& pattern, QRegularExpression::PatternOptions options = {})
{
    QRegularExpression re(pattern, options | kUnicode);
    re.optimize();
    return re;
}

// "host[:port]" of an address setting, lower case; "" when it has no host.
QString authorityOf(const QString& address)
{
    // An address without a scheme parses as a path, has no host, and gives "". port(-1) returns -1
    // when no port is written, so a scheme's default port is not added; an explicit one is kept,
    // as in "host:8443".
    const QUrl url(address);
    if (url.host().isEmpty())
        return {};
    QString authority = url.host().toLower();
    if (url.port(-1) >= 0)
        authority += QLatin1Char(':') + QString::number(url.port());
    return authority;
}

// The base for IRC-formatted text. No colour is set here; the caller has to add it.
TextStyle senderStyle(bool isRobot)
{
    TextStyle style;
    style.pixelSize = isRobot ? 16 : 15;
    style.weight = isRobot ? 500 : 400;
    style.letterSpacing = isRobot ? 0.3 : 0;
    style.lineHeight = kLineHeight;
    return style;
}

QRgb textColour(bool onOwnBubble, const RenderContext& context)
{
    return onOwnBubble ? kWhite : context.textPrimary;
}

QRgb borderColour(bool onOwnBubble)
{
    return AppTheme::withOpacity(onOwnBubble ? kWhite : kGrey, kBoxBorderOpacity);
}

ContentPiece textPiece(TextView view)
{
    ContentPiece piece;
    piece.kind = PieceKind::Text;
    piece.text = std::move(view);
    return piece;
}

ContentPiece spacer()
{
    ContentPiece piece;
    piece.kind = PieceKind::Spacer;
    piece.spacing = kPieceSpacing;
    return piece;
}

// The spans the formatter found, or none when it made nothing of the text:
// it then hands the input back unchanged, codes and all, which must not
// reach the screen.
std::optional<QList<IRCStyledSpan>> formattedSpans(const QString& text)
{
    QList<IRCStyledSpan> spans = IRCColorParser::parseIRCMessage(text);
    // One span equal to the input means that no code was consumed. A single span whose text
    // differs, because codes were taken out of it, is a real result and is kept.
    if (spans.size() == 1 && spans.first().text == text)
        return std::nullopt;
    return spans;
}

TextRun runOf(const IRCStyledSpan& span, const RenderContext& context)
{
    TextRun run;
    run.text = span.text;
    // The background has to be settled before the colour, because the contrast correction below
    // applies only to runs that have no background.
    if (span.backgroundIndex)
        run.style.background = IRCColorParser::rgbaForIndex(*span.backgroundIndex);
    if (span.colorIndex) {
        run.style.color = IRCColorParser::rgbaForIndex(*span.colorIndex);
        // A colour on the row is kept readable there; one on a background
        // of its own is left as the sender paired them (a text hidden on
        // its own colour is a spoiler, meant to be selected to be read).
        if (run.style.color && !run.style.background)
            run.style.color = readable_color::readableOn(*run.style.color, context.background,
                                                         readable_color::kTextContrast);
    }
    // The normal weight stays unset, leaving the run to its base style; setting 400 here would
    // override a heavier base.
    if (span.fontWeight != 400)
        run.style.weight = span.fontWeight;
    run.style.italic = span.italic;
    using D = IRCStyledSpan::Decoration;
    // The combined decoration has to switch on both flags, since a span carries a single
    // decoration value.
    run.style.underline = span.decoration == D::Underline || span.decoration == D::UnderlineAndLineThrough;
    run.style.strikeOut = span.decoration == D::LineThrough || span.decoration == D::UnderlineAndLineThrough;
    run.style.fontFamily = span.fontFamily;
    return run;
}

// Text drawn from the IRC formatter's spans, each recoloured by the own
// letter palette when that is on.
TextView formattedText(const QString& text, const std::optional<QList<IRCStyledSpan>>& spans, const TextStyle& base,
                       bool selectable, RenderContext& context)
{
    TextView view;
    view.source = text;
    view.base = base;
    view.selectable = selectable;
    // Without spans the view keeps its source but gets no runs, so raw codes do not turn into
    // drawable text.
    if (spans) {
        for (const IRCStyledSpan& span : *spans)
            colorizeInto(view.runs, runOf(span, context), context);
    }
    return view;
}

// What the chain's patterns need before they can find anything, from one
// look at the text, so that a pattern with nothing to find is not run.
// Each mark is a necessary condition only: when it is set the pattern
// still decides.
struct TextMarks {
    bool backquote = false;   // code fences and inline code
    bool headingMark = false; // "#" then a blank
    bool doubleStar = false;  // bold
    bool listMark = false;    // "-", "*" or "+" then a blank
    bool numberMark = false;  // a digit, "." or ")", then a blank
    bool quoteMark = false;   // ">" then a blank
    bool twoBlanks = false;   // indented code: two spaces or tabs in a row
    bool scheme = false;      // "://": media, conference, video and image addresses
    bool formatting = false;  // an IRC formatting code

    // Walks the text once, looking at most a few characters ahead. A mark may be set too often,
    // which costs one wasted match, but must not be missed, since the pattern behind it would then
    // be skipped. Loosening a pattern therefore means loosening its mark too.
    static TextMarks of(QStringView text)
    {
        TextMarks marks;
        const qsizetype size = text.size();
        // False past the end, which agrees with the patterns: a "#" or "-" as the last character
        // has no white space after it and cannot match.
        const auto blankAt = [&](qsizetype i) { return i < size && mayBeBlank(text[i]); };
        for (qsizetype i = 0; i < size; ++i) {
            const char16_t c = text[i].unicode();
            const char16_t next = i + 1 < size ? text[i + 1].unicode() : 0;
            switch (c) {
            case u'`': marks.backquote = true; break;
            // "# Title" sets the mark, "#canal" does not. Once set, a mark stays set for the rest
            // of the scan.
            case u'#': marks.headingMark = marks.headingMark || blankAt(i + 1); break;
            case u'*':
                // One star can serve two patterns: "**" hints at bold, "* " at a list item.
                marks.doubleStar = marks.doubleStar || next == u'*';
                marks.listMark = marks.listMark || blankAt(i + 1);
                break;
            case u'-':
            case u'+': marks.listMark = marks.listMark || blankAt(i + 1); break;
            case u'>': marks.quoteMark = marks.quoteMark || blankAt(i + 1); break;
            case u' ':
            case u'\t': marks.twoBlanks = marks.twoBlanks || next == u' ' || next == u'\t'; break;
            case u':': marks.scheme = marks.scheme || text.mid(i).startsWith(u"://"); break;
            case 0x03:
            case 0x02:
            case 0x1F:
            case 0x1D:
            case 0x1E:
            case 0x16:
            // This list must cover each code the formatter is to handle. A text whose only code is
            // absent here takes the plain path in formattedOrPlain() and keeps that code.
            case 0x0F: marks.formatting = true; break;
            default:
                // Tested at the digit right before the punctuation, so longer numbers work: in
                // "12. x" the "1" fails, then the "2" sees "." and a blank two places on.
                if (c >= u'0' && c <= u'9' && (next == u'.' || next == u')'))
                    marks.numberMark = marks.numberMark || blankAt(i + 2);
                break;
            }
        }
        return marks;
    }

private:
    // Whether a pattern's \s could match the character: any control
    // character, the ASCII blank, or anything beyond ASCII.
    static bool mayBeBlank(QChar c) { return c.unicode() <= 0x20 || c.unicode() >= 0x7F; }
};

// Builds the plan for one message and is then discarded. It holds the text and the patterns by
// reference, so both must outlive it; the context is its own copy, which the text helpers may
// change as they go.
struct Builder {
    const QString& text;
    bool onOwnBubble;
    bool isRobot;
    const ContentPatterns& patterns;
    RenderContext context;
    // Members are initialised in declaration order, so text is already bound when the scan runs;
    // moving this member above it would read an unbound reference.
    TextMarks marks = TextMarks::of(text);
    std::optional<QList<message_links::LinkMatch>> foundLinks {};

    // The text's links, searched for once.
    const QList<message_links::LinkMatch>& textLinks()
    {
        // Both the preview decision and the final text may need the links; an empty result is
        // remembered too, because the optional is then set.
        if (!foundLinks)
            foundLinks = message_links::realUrlMatches(text);
        return *foundLinks;
    }

    TextView emojiText(const QString& piece) { return buildTextWithEmojis(piece, isRobot, onOwnBubble, context); }
    // Hands over links found in the whole text, so it suits the whole text only. Cut pieces go
    // through emojiText() without them.
    TextView wholeEmojiText() { return buildTextWithEmojis(text, isRobot, onOwnBubble, context, textLinks()); }

    // A piece of text between video or image boxes.
    TextView boxText(const QString& piece)
    {
        // Robot text loses its formatting before drawing, whereas other senders' pieces keep
        // colour and bold through the formatter. Pieces formatted here are not selectable, unlike
        // those from formattedOrPlain().
        if (isRobot)
            return emojiText(IRCColorParser::stripIRCFormatting(piece, { .aggressive = true }));
        if (piece.contains(QChar(0x03)) || piece.contains(QChar(0x02))) {
            TextStyle base;
            base.color = textColour(onOwnBubble, context);
            base.pixelSize = 15;
            base.weight = 400;
            base.letterSpacing = 0;
            base.lineHeight = kLineHeight;
            return formattedText(piece, formattedSpans(piece), base, false, context);
        }
        return emojiText(piece);
    }

    // The source is passed separately because the indented-code step hands over a fenced copy
    // instead of the message text.
    ContentPlan markdown(ContentStep step, const QString& source) const
    {
        ContentPiece piece;
        piece.kind = PieceKind::Markdown;
        // The Markdown piece carries plain text, so IRC codes are taken out first or they would
        // travel along as stray control characters.
        piece.markdown = IRCColorParser::stripIRCFormatting(source);
        piece.dark = context.darkTheme;
        piece.markdownStyle.color = textColour(onOwnBubble, context);
        piece.markdownStyle.pixelSize = kMarkdownSize;
        return { step, { piece } };
    }

    bool looksLikeMarkdown() const
    {
        // Each cheap mark stands before its pattern, so ordinary text without any of these
        // characters runs no regular expression here. The backquote mark covers both fences and
        // inline code.
        return (marks.backquote && (text.contains(kCodeFence) || text.contains(patterns.inlineCodeRe)))
            || (marks.headingMark && text.contains(patterns.headingRe))
            || (marks.doubleStar && text.contains(patterns.boldRe)) || (marks.listMark && text.contains(patterns.ulRe))
            || (marks.numberMark && text.contains(patterns.olRe)) || (marks.quoteMark && text.contains(patterns.quoteRe));
    }

    ContentPlan media()
    {
        ContentPlan plan { ContentStep::Media, {} };
        // Where the previous match ended. Text between two matches becomes its own piece: "a URL
        // b" gives "a ", spacer, preview, spacer, " b". No text piece is made when a match starts
        // at 0 or ends the text.
        qsizetype end = 0;
        auto it = patterns.mediaUrlRe.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            if (match.capturedStart() > end)
                plan.pieces << textPiece(emojiText(text.mid(end, match.capturedStart() - end)));
            ContentPiece preview;
            preview.kind = PieceKind::MediaPreview;
            preview.address = match.captured();
            const QString lower = preview.address.toLower();
            // Audio is decided first and rules out video, so a voice clip stored as .webm is not
            // shown as a video. When neither flag is set, the preview stands for an image.
            preview.isAudio = lower.contains(patterns.voiceClipLocation);
            preview.isVideo = !preview.isAudio
                && (lower.contains(QLatin1String(".mp4")) || lower.contains(QLatin1String(".webm"))
                    || lower.contains(QLatin1String(".mov")) || lower.contains(QLatin1String(".avi")));
            plan.pieces << spacer() << preview << spacer();
            end = match.capturedEnd();
        }
        if (end < text.size())
            plan.pieces << textPiece(emojiText(text.mid(end)));
        return plan;
    }

    ContentPlan conference(const QRegularExpressionMatch& match)
    {
        ContentPlan plan { ContentStep::Conference, {} };
        const QString url = match.captured();
        // Only the first conference link gets a button; a later one stays inside the text after
        // it. Both sides are trimmed, and a side with only white space adds no piece.
        const QString before = text.left(match.capturedStart()).trimmed();
        const QString after = text.mid(match.capturedEnd()).trimmed();
        if (!before.isEmpty())
            plan.pieces << textPiece(emojiText(before));
        ContentPiece button;
        button.kind = PieceKind::ConferenceButton;
        button.address = url;
        button.label = kConferenceLabel;
        ContentPiece link;
        link.kind = PieceKind::ConferenceLink;
        link.address = url;
        link.linkColor = onOwnBubble ? kLinkOnOwnBubble : kLink;
        plan.pieces << spacer() << button << spacer() << link;
        if (!after.isEmpty())
            plan.pieces << spacer() << textPiece(emojiText(after));
        return plan;
    }

    // A link to media or to a conference has its own step.
    bool isMediaOrConference(const QString& lower) const
    {
        // Expects an address already in lower case. The empty check is essential: every string
        // contains the empty string, so without a configured host each link would count as a
        // conference and no preview would appear.
        if (!patterns.conferenceAuthority.isEmpty() && lower.contains(patterns.conferenceAuthority))
            return true;
        // The media endings all start with ".": they are looked for at
        // each "." of the address.
        static const QLatin1String endings[] { QLatin1String(".jpg"), QLatin1String(".jpeg"), QLatin1String(".png"),
                                               QLatin1String(".gif"), QLatin1String(".webp"), QLatin1String(".mp4"),
                                               QLatin1String(".webm"), QLatin1String(".mov"), QLatin1String(".avi") };
        const QStringView view(lower);
        // In "a.b.png" the first dot leads to ".b.png", which fits nothing, and the second to
        // ".png", which does. Only the start of the rest is compared, so ".png?x=1" counts as
        // well.
        for (qsizetype dot = view.indexOf(u'.'); dot >= 0; dot = view.indexOf(u'.', dot + 1)) {
            const QStringView rest = view.mid(dot);
            for (const QLatin1String ending : endings)
                if (rest.startsWith(ending))
                    return true;
        }
        return lower.contains(QLatin1String("#/video?room="));
    }

    // Real links that are not media or conference links.
    QList<message_links::LinkMatch> previewLinks()
    {
        QList<message_links::LinkMatch> kept;
        // Filtering works on a lower-case copy; the links kept retain their original spelling,
        // since paths can be case-sensitive.
        for (const message_links::LinkMatch& link : textLinks()) {
            if (!isMediaOrConference(link.text.toLower()))
                kept << link;
        }
        return kept;
    }

    ContentPlan dataImage()
    {
        ContentPlan plan { ContentStep::DataImage, {} };
        // Cannot be -1, because run() calls this only after finding the prefix in the text.
        const qsizetype first = text.indexOf(kDataImage);
        const qsizetype afterFirst = first + kDataImage.size();
        const qsizetype second = text.indexOf(kDataImage, afterFirst);
        // The part after the first prefix runs up to a second prefix, or to the end when there is
        // none, since mid() takes -1 as "the rest". Then the first space ends the address:
        // "png;base64,AAAA hola" gives an address ending in "AAAA" and the rest "hola".
        const QString part = text.mid(afterFirst, second < 0 ? -1 : second - afterFirst);
        const qsizetype space = part.indexOf(QLatin1Char(' '));
        const QString address = kDataImage + (space < 0 ? part : part.left(space));
        const QString rest = space < 0 ? QString() : part.mid(space + 1);
        if (text.startsWith(kImageTag)) {
            ContentPiece box;
            box.kind = PieceKind::DataImageBox;
            box.address = address;
            box.isGif = address.startsWith(QLatin1String("data:image/gif"));
            // Checked while planning, so the view learns from the piece itself that the picture
            // cannot be decoded.
            box.broken = !isDecodableDataImage(address);
            box.maxSize = kDataImageBox;
            box.borderColor = borderColour(onOwnBubble);
            plan.pieces << box;
        } else {
            // Without the tag no picture is drawn; what was written before
            // the address is still shown rather than silently lost.
            const QString before = text.left(first).trimmed();
            if (!before.isEmpty())
                plan.pieces << textPiece(emojiText(before));
        }
        if (!rest.isEmpty())
            plan.pieces << textPiece(emojiText(rest));
        return plan;
    }

    // The step and the pattern must belong together: the pattern decides what is cut out of the
    // text, the step which kind of box replaces it.
    ContentPlan boxes(ContentStep step, const QRegularExpression& re)
    {
        ContentPlan plan { step, {} };
        qsizetype end = 0;
        auto it = re.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            // Text around the boxes goes through boxText(), not emojiText(), so its colour and
            // bold codes are still interpreted.
            if (match.capturedStart() > end)
                plan.pieces << textPiece(boxText(text.mid(end, match.capturedStart() - end)));
            ContentPiece box;
            box.address = match.captured();
            box.borderColor = borderColour(onOwnBubble);
            if (step == ContentStep::VideoLinks) {
                box.kind = PieceKind::VideoBox;
                box.maxSize = kVideoBox;
                box.label = kVideoLabel;
            } else {
                box.kind = PieceKind::ImageBox;
                box.maxSize = kImageBox;
                box.decodeWidth = kImageDecodeWidth;
            }
            plan.pieces << box;
            end = match.capturedEnd();
        }
        if (end < text.size())
            plan.pieces << textPiece(boxText(text.mid(end)));
        return plan;
    }

    ContentPlan formattedOrPlain()
    {
        if (isRobot) {
            // A robot message made only of codes strips to nothing and falls through to the steps
            // below instead of yielding an empty piece here.
            const QString stripped = IRCColorParser::stripIRCFormatting(text, { .aggressive = true });
            if (!stripped.isEmpty())
                return { ContentStep::RobotText, { textPiece(emojiText(stripped)) } };
        }
        // Without a code there is nothing to parse, so the text is drawn as it is and the links
        // already searched for are reused.
        if (!marks.formatting)
            return { ContentStep::PlainText, { textPiece(wholeEmojiText()) } };
        const QRgb colour = textColour(onOwnBubble, context);
        const std::optional<QList<IRCStyledSpan>> spans = formattedSpans(text);
        // If stripping leaves nothing either, control falls to the end and the plan holds a text
        // piece without runs.
        if (!spans) {
            const QString stripped = IRCColorParser::stripIRCFormatting(text);
            if (!stripped.isEmpty())
                return { ContentStep::StrippedText, { textPiece(emojiText(stripped)) } };
        }
        TextStyle base = senderStyle(isRobot);
        base.color = colour;
        return { ContentStep::IrcText, { textPiece(formattedText(text, spans, base, true, context)) } };
    }

    // The order is part of the behaviour: Markdown wins over links, media and conference links
    // over the general preview, and previews over data images and boxes. Moving a step changes how
    // mixed messages look.
    ContentPlan run()
    {
        // Wrapping the text in fences turns indented lines into a code block for the Markdown
        // piece. Text that already has a fence is left to the next step, as a second pair would
        // break the first. Robot messages skip both Markdown steps.
        if (!isRobot && marks.twoBlanks && !text.contains(kCodeFence) && text.contains(patterns.indentedCodeRe))
            return markdown(ContentStep::IndentedCode, kCodeFence + QLatin1Char('\n') + text + QLatin1Char('\n') + kCodeFence);
        if (!isRobot && looksLikeMarkdown())
            return markdown(ContentStep::Markdown, text);
        if (marks.scheme && text.contains(patterns.mediaUrlRe))
            return media();
        if (marks.scheme) {
            // The match is kept and handed on, so the conference step need not search again.
            if (const QRegularExpressionMatch match = patterns.videoConferenceUrlRe.match(text); match.hasMatch())
                return conference(match);
        }
        if (const QList<message_links::LinkMatch> links = previewLinks(); !links.isEmpty()) {
            // The text keeps all its links, but only the first one that is neither media nor
            // conference gets a preview.
            ContentPiece preview;
            preview.kind = PieceKind::LinkPreview;
            preview.address = message_links::addressToOpen(links.first().text);
            return { ContentStep::LinkPreview, { textPiece(wholeEmojiText()), preview } };
        }
        // The scheme mark cannot guard this step: "data:image/" has a colon but no "://".
        if (text.contains(kDataImage))
            return dataImage();
        // Addresses with the listed file endings were already taken by the media step, so this and
        // the image step serve the delivery-host alternatives. Video goes first because a delivery
        // path such as "/video/1" fits both patterns.
        if (marks.scheme && text.contains(patterns.videoUrlRe))
            return boxes(ContentStep::VideoLinks, patterns.videoUrlRe);
        if (marks.scheme && text.contains(patterns.imageUrlRe))
            return boxes(ContentStep::ImageLinks, patterns.imageUrlRe);
        return formattedOrPlain();
    }
};

} // namespace

ContentHosts ContentHosts::fromDeployment()
{
    const DeploymentSettings& settings = deployment();
    return { settings.conferenceHost(), settings.mediaDeliveryHost(), settings.voiceClipLocation() };
}

// Compiles the patterns once per set of hosts. The multiline option lets ^ match after each line
// break, so a list or quote on the second line counts too. White space is required after the
// marker, which keeps "#canal" from being a heading and "-5" from being a list item.
ContentPatterns::ContentPatterns(const ContentHosts& hostValues)
    : hosts(hostValues)
    , conferenceAuthority(authorityOf(hostValues.conferenceHost))
    , voiceClipLocation(hostValues.voiceClipLocation.toLower())
    , inlineCodeRe(compiled(QStringLiteral("`[^`\\n]+`")))
    , headingRe(compiled(QStringLiteral("^\\s{0,3}#{1,6}\\s"), kMultiline))
    , boldRe(compiled(QStringLiteral("\\*\\*[^*\\n]+\\*\\*")))
    , ulRe(compiled(QStringLiteral("^\\s*[-*+]\\s"), kMultiline))
    , olRe(compiled(QStringLiteral("^\\s*[0-9]+[.)]\\s"), kMultiline))
    , quoteRe(compiled(QStringLiteral("^\\s*>\\s"), kMultiline))
    , mediaUrlRe(compiled(QStringLiteral("(https?://[^\\s]+\\.(jpg|jpeg|png|gif|webp|mp4|webm|mov|avi))"), kCaseless))
    , indentedCodeRe(compiled(QStringLiteral("(^|\\n)[ \\t]{2,}\\S"), kMultiline))
{
    // Recognises a room link by its "#/video?room=" form on any host. With a conference host
    // configured, any non-empty path on that host is accepted as well, and that alternative is
    // tried first.
    const QString roomLink = QStringLiteral("https?://[^\\s#]+#/video\\?room=[^\\s]+");
    videoConferenceUrlRe = compiled(conferenceAuthority.isEmpty()
                                        ? roomLink
                                        : QStringLiteral("https?://") + QRegularExpression::escape(conferenceAuthority)
                                            + QStringLiteral("/[^\\s]+|") + roomLink);
    const QString delivery = authorityOf(hostValues.mediaDeliveryHost);
    // Begins with "|" because it is inserted as a second alternative inside the group after
    // "https?://", so the host must follow the scheme directly. Escaping makes its dots literal.
    // Without a delivery host, only the file endings remain.
    const QString onDelivery = delivery.isEmpty() ? QString()
                                                  : QStringLiteral("|") + QRegularExpression::escape(delivery);
    videoUrlRe = compiled(QStringLiteral("https?://(?:[^\\s]+\\.(?:mp4|webm|mov)")
                              + (delivery.isEmpty() ? QString() : onDelivery + QStringLiteral("/[^\\s]*video[^\\s]*"))
                              + QStringLiteral(")"),
                          kCaseless);
    imageUrlRe = compiled(QStringLiteral("https?://(?:[^\\s]+\\.(?:jpg|jpeg|png|gif|webp)")
                              + (delivery.isEmpty() ? QString() : onDelivery + QStringLiteral("/[^\\s]*(?<!video)[^\\s]*"))
                              + QStringLiteral(")"),
                          kCaseless);
}

// Returns a reference into a static that a later call may rebuild in place, so it should not be
// kept across changes of settings. Nothing here locks, so calls must not overlap between threads.
const ContentPatterns& contentPatterns()
{
    static std::optional<ContentPatterns> patterns;
    // The hosts are read again only when the process settings were replaced.
    static std::optional<quint64> readAt;
    // Taken before the hosts are read: if the settings were replaced in between, the stored number
    // would be the older one and the next call would read again.
    const quint64 revision = DeploymentSettings::instanceRevision();
    if (patterns && readAt == revision)
        return *patterns;
    const ContentHosts hosts = ContentHosts::fromDeployment();
    readAt = revision;
    // New settings with the same hosts keep the compiled patterns; the stored revision has moved
    // on, so the comparison is not repeated on each call.
    if (!patterns || patterns->hosts != hosts)
        patterns.emplace(hosts);
    return *patterns;
}

RenderContext renderContextFor(const ContentInputs& inputs, bool onOwnBubble, std::optional<qreal> emojiSizeOverride)
{
    RenderContext context;
    context.emojiSizeOverride = emojiSizeOverride;
    context.preferredEmojiSize = inputs.preferredEmojiSize;
    // The letter palette applies only to the user's own bubble, with the option on and a nick to
    // derive colours from. An empty nick has no letters and would give an empty palette.
    context.ownLetterColorsActive = onOwnBubble && inputs.nickLetterColors && !inputs.currentNick.isEmpty();
    if (context.ownLetterColorsActive) {
        for (const QColor& colour : colorsPerLetter(inputs.currentNick))
            context.ownLetterColors << colour.rgba();
    }
    // Each message starts at the first palette colour, because a new context is made for every
    // build.
    context.ownLetterColorCursor = 0;
    context.textPrimary = inputs.textPrimary;
    context.darkTheme = inputs.darkTheme;
    context.background = inputs.background;
    return context;
}

// The same flags as buildMessageContentRaw() but in another order; several are plain bools, so a
// mix-up would compile unnoticed.
ContentPlan buildMessageContent(const QString& text, bool onOwnBubble, bool isRobot, bool selectable,
                                const ContentInputs& inputs, std::optional<qreal> emojiSizeOverride)
{
    return buildMessageContentRaw(text, onOwnBubble, emojiSizeOverride, isRobot, selectable, inputs);
}

ContentPlan buildMessageContentRaw(const QString& text, bool onOwnBubble, std::optional<qreal> emojiSizeOverride,
                                   bool isRobot, bool selectable, const ContentInputs& inputs)
{
    Q_UNUSED(selectable);
    return buildMessageContentRaw(text, onOwnBubble, emojiSizeOverride, isRobot, inputs, contentPatterns());
}

// Works with the patterns it is given and does not touch the shared ones, so a caller can build
// content for other hosts.
ContentPlan buildMessageContentRaw(const QString& text, bool onOwnBubble, std::optional<qreal> emojiSizeOverride,
                                   bool isRobot, const ContentInputs& inputs, const ContentPatterns& patterns)
{
    Builder builder { text, onOwnBubble, isRobot, patterns, renderContextFor(inputs, onOwnBubble, emojiSizeOverride) };
    return builder.run();
}

void runConferenceAction(const QString& url, const QString& conferenceHost, const std::optional<QString>& profileNick,
                         shell::Router& calls, UrlLauncher& launcher)
{
    // An in-app call needs both a room read from the address and a profile nick; offer() is not
    // reached without them. If either is missing or the offer is not taken, the address is opened
    // through the launcher, so the button still does something.
    const std::optional<QString> room = chat_events::roomFromVideoUrl(url, conferenceHost);
    if (room && profileNick && calls.offer(shell::StartCall { *room, *profileNick, false, false, false }))
        return;
    openAddressWith(launcher, url);
}

} // namespace message_content
