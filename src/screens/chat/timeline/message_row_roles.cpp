/*
 * Turns one message, plus the inputs shared by the rows, into the values a list row displays:
 * header, content pieces, action line or system line. For ordinary text, layoutPlan or rowPlan
 * builds a content plan against the fill the row is drawn on, recolours the user's own letters
 * where the builder has not done so, and contentPieces then flattens the plan into plain values
 * for QML. Colours pass through a readability step that needs the background, so the background is
 * settled before any label is coloured. The functions keep no state between calls; the same
 * arguments can be evaluated again for a cached row.
 */
#include "screens/chat/timeline/message_row_roles.h"

#include "screens/chat/content/emoji_text.h"
#include "screens/chat/content/nick_label.h"
#include "screens/chat/content/nick_presentation.h"
#include "screens/chat/content/styled_text.h"
#include "screens/chat/timeline/visible_messages_model.h"
#include "utils/irc_color_parser.h"
#include "utils/nick_colors.h"

#include <QColor>
#include <QDateTime>

#include <optional>

namespace message_rows {

using namespace message_content;

namespace {

// The switch has no default, so a compiler can warn when a new PieceKind lacks a name. The return
// after it covers a value outside the enum and matches the default kind of ContentPiece.
QString kindName(PieceKind kind)
{
    switch (kind) {
    case PieceKind::Text: return QStringLiteral("text");
    case PieceKind::Markdown: return QStringLiteral("markdown");
    case PieceKind::MediaPreview: return QStringLiteral("mediaPreview");
    case PieceKind::LinkPreview: return QStringLiteral("linkPreview");
    case PieceKind::ConferenceButton: return QStringLiteral("conferenceButton");
    case PieceKind::ConferenceLink: return QStringLiteral("conferenceLink");
    case PieceKind::DataImageBox: return QStringLiteral("dataImage");
    case PieceKind::VideoBox: return QStringLiteral("videoBox");
    case PieceKind::ImageBox: return QStringLiteral("imageBox");
    case PieceKind::Spacer: return QStringLiteral("spacer");
    }
    return QStringLiteral("text");
}

// An address drawn as its own link (media previews show as text until
// their view exists).
TextView addressView(const QString& address, QRgb color)
{
    TextView view;
    // The address serves as source, visible text and link target alike. Only the colour is set on
    // the base style, so contentPiece fills in whatever other font values are unset.
    view.source = address;
    view.base.color = color;
    TextRun run;
    run.text = address;
    run.link = address;
    run.style.underline = true;
    view.runs.append(run);
    return view;
}

// What a piece's text view puts in its map.
struct ViewValues {
    QString styled;
    bool rich = false;
    bool selectable = false;
    // The base font; none for a piece without text.
    std::optional<TextStyle> font;
};

ViewValues viewValues(const TextView& view)
{
    StyledText styled = toStyledText(view);
    // Passing the base style fills the optional font, even when that style sets nothing. That is
    // how contentPiece tells a piece with text from a box without any.
    return { std::move(styled.markup), styled.rich, view.selectable, view.base };
}

// Recolours every text run of the plan with the own nick's palette, one
// entry per grapheme cluster, the cursor running on across the pieces (as
// the chain does on the own bubble).
void applyOwnLetterColors(ContentPlan& plan, const ContentInputs& inputs)
{
    // One context serves the whole plan because it carries the palette cursor. Creating it inside
    // the loop would restart the colours at each piece.
    RenderContext context = renderContextFor(inputs, true, std::nullopt);
    if (!context.ownLetterColorsActive)
        return;
    for (message_content::ContentPiece& piece : plan.pieces) {
        // Other kinds are skipped and do not advance the cursor, so text after a preview takes up
        // the palette where the text before it stopped.
        if (piece.kind != PieceKind::Text)
            continue;
        piece.text.runs = colorizeRuns(piece.text.runs, context);
    }
}

} // namespace

bool isOwn(const IRCMessage& message, const RowInputs& inputs)
{
    // Without the empty check, a message with no nick would count as the user's own while no
    // current nick is set. The comparison is case-sensitive.
    return !inputs.content.currentNick.isEmpty() && message.nick() == inputs.content.currentNick;
}

QString rowKind(const IRCMessage& message)
{
    // System is tested before action, so a message that reports both is a system row.
    if (message.isSystem())
        return QStringLiteral("system");
    if (message.isAction())
        return QStringLiteral("action");
    return QStringLiteral("message");
}

QString highlightName(message_display::RowHighlight highlight)
{
    switch (highlight) {
    case message_display::RowHighlight::DeepLink: return QStringLiteral("deepLink");
    case message_display::RowHighlight::Mention: return QStringLiteral("mention");
    case message_display::RowHighlight::None: break;
    }
    return {};
}

RowRecord rowRecord(const message_display::MessageDisplayMeta& record)
{
    RowRecord row;
    row.continuation = record.isContinuation;
    row.hidden = record.isHidden;
    row.count = record.count;
    return row;
}

QRgb nickColor(bool own, const Member& member, const AppTheme& theme)
{
    // The order is the precedence: an own nick stays in the primary colour even with mode "@", and
    // a robot with "@" keeps the robot colour. Modes are compared as whole strings, so "@+"
    // matches none of them and gets the accent, as does a missing mode.
    if (own)
        return theme.primary();
    if (member.robot)
        return kRobotNickColor;
    const QString mode = member.mode.value_or(QString());
    if (mode == u"@" || mode == u"&")
        return kOperatorNickColor;
    if (mode == u"%")
        return kHalfOperatorNickColor;
    if (mode == u"+")
        return kVoiceNickColor;
    return theme.accent();
}

RowHeader rowHeader(const IRCMessage& message, const Member& member, const RowInputs& inputs)
{
    const QString& nick = message.nick();
    // Rows without a look are drawn on the bare background.
    const readable_color::Background behind = readable_color::Background::flat(inputs.theme.background() | 0xFF000000u);
    TextStyle style;
    // The nick colour is adjusted against the theme background, whose alpha was forced to opaque
    // above, so that contrast is measured against a solid colour.
    style.color = readable_color::readableOn(nickColor(isOwn(message, inputs), member, inputs.theme), behind);
    style.pixelSize = kNickPixelSize;
    NickLabel label = nickLabel(nick, style, inputs.content.nickLetterColors);
    // Letter colours come from the label builder and have not yet been compared with the
    // background, so each run that has a colour is adjusted here. Runs without one are left to
    // inherit.
    for (TextRun& run : label.text.runs)
        if (run.style.color)
            run.style.color = readable_color::readableOn(*run.style.color, behind);
    // A label without runs gives an empty string instead of an empty bold tag pair, so the view
    // can still test the nick for emptiness.
    const QString styled = label.text.runs.isEmpty() ? QString()
                                                     : QLatin1String("<b>") + toStyledText(label.text).markup + QLatin1String("</b>");
    RowHeader header;
    header.time = QDateTime::fromMSecsSinceEpoch(message.time()).toString(QStringLiteral("HH:mm"));
    header.icon = nick_presentation::getUserIcon(member.mode, member.robot, nick, inputs.emoji, inputs.robots);
    header.nick = styled;
    return header;
}

namespace {

// The shared inputs with the fill this row's text is drawn on.
ContentInputs onRow(const RowInputs& inputs, message_tile::Layout layout, bool own, bool robot)
{
    // A copy is changed, since the background differs by row while the inputs are shared by all of
    // them.
    ContentInputs content = inputs.content;
    content.background = message_tile::rowBackground(layout, own, robot, inputs.theme);
    return content;
}

} // namespace

ContentPlan rowPlan(const QString& text, bool own, const RowInputs& inputs)
{
    // The compact background depends on neither own nor robot, so these rows are coloured for the
    // bare theme background. The same content object goes to the builder and to the recolouring,
    // which keeps both on one background.
    const ContentInputs content = onRow(inputs, message_tile::Layout::Compact, own, false);
    ContentPlan plan = buildMessageContent(text, false, false, false, content);
    if (own)
        applyOwnLetterColors(plan, content);
    return plan;
}

ContentPlan layoutPlan(const QString& text, bool own, bool robot, message_tile::TileKind kind, const RowInputs& inputs)
{
    switch (kind) {
    case message_tile::TileKind::Bubble:
        // Only the bubble passes the own flag to the builder, which then handles the own colours
        // itself. A call to applyOwnLetterColors here would colour the letters a second time.
        return buildMessageContent(text, own, robot, false, onRow(inputs, message_tile::Layout::Bubble, own, robot));
    case message_tile::TileKind::Compact: {
        const ContentInputs content = onRow(inputs, message_tile::Layout::Compact, own, robot);
        // Own is passed as false because the builder would otherwise style the text for the own
        // bubble. The letter colours are added afterwards instead. The robot flag is kept, and it
        // also picks the emoji size: 20 for a robot, 18 for others.
        ContentPlan plan = buildMessageContent(text, false, robot, false, content,
                                               robot ? kCompactRobotEmojiSize : kCompactEmojiSize);
        if (own)
            applyOwnLetterColors(plan, content);
        return plan;
    }
    case message_tile::TileKind::Plain: {
        const ContentInputs content = onRow(inputs, message_tile::Layout::Plain, own, robot);
        // This differs from rowPlan in the background alone: a plain row lies on a half-opaque
        // surface colour, not on the bare ground. The robot flag affects neither the text nor that
        // fill.
        ContentPlan plan = buildMessageContent(text, false, false, false, content);
        if (own)
            applyOwnLetterColors(plan, content);
        return plan;
    }
    // Hidden, Card and Pill have no text layout of their own and take the general plan.
    default: break;
    }
    return rowPlan(text, own, inputs);
}

ContentPiece contentPiece(const message_content::ContentPiece& piece)
{
    // Kinds not handled in the switch leave this empty: no markup and no font, so the defaults
    // declared in ContentPiece stay in place.
    ViewValues view;
    switch (piece.kind) {
    case PieceKind::Text: view = viewValues(piece.text); break;
    case PieceKind::Markdown: {
        TextView markdown;
        markdown.source = piece.markdown;
        markdown.base = piece.markdownStyle;
        // The raw source becomes a single unstyled run, so the markdown signs stay visible in the
        // plain version.
        markdown.runs.append(TextRun { piece.markdown, {}, {}, {} });
        view = viewValues(markdown);
        break;
    }
    case PieceKind::MediaPreview: view = viewValues(addressView(piece.address, kLinkColor)); break;
    // A conference link brings its own colour in the piece, while a media preview above uses the
    // fixed link colour.
    case PieceKind::ConferenceLink: view = viewValues(addressView(piece.address, piece.linkColor)); break;
    default: break;
    }
    ContentPiece values;
    values.kind = kindName(piece.kind);
    values.styled = std::move(view.styled);
    values.rich = view.rich;
    values.selectable = view.selectable;
    if (view.font) {
        // Each font value falls back separately. A base style that sets only a pixel size of 20
        // gives 20, kPlainWeight, spacing 0 and line height 1.
        values.pixelSize = view.font->pixelSize.value_or(kPlainTextSize);
        values.weight = view.font->weight.value_or(kPlainWeight);
        values.letterSpacing = view.font->letterSpacing.value_or(0);
        values.lineHeight = view.font->lineHeight.value_or(1);
    }
    values.address = piece.address;
    values.label = piece.label;
    values.isVideo = piece.isVideo;
    values.isAudio = piece.isAudio;
    values.isGif = piece.isGif;
    values.broken = piece.broken;
    // An unset Qt size is -1 by -1 and counts as invalid. Skipping it keeps both limits at 0, the
    // header's value for unused, instead of handing -1 to the view.
    if (piece.maxSize.isValid()) {
        values.maxWidth = piece.maxSize.width();
        values.maxHeight = piece.maxSize.height();
    }
    values.decodeWidth = piece.decodeWidth;
    // Zero stands for no colour, and the transparent default then tells the view to use its own.
    // The conversion goes through fromRgba because constructing a QColor directly from a QRgb
    // would drop the alpha.
    if (piece.borderColor != 0)
        values.borderColor = QColor::fromRgba(piece.borderColor);
    if (piece.linkColor != 0)
        values.linkColor = QColor::fromRgba(piece.linkColor);
    values.spacing = piece.spacing;
    // Markdown pieces: the view's inputs, `styled` staying the text for
    // anything drawing it plain.
    if (piece.kind == PieceKind::Markdown) {
        values.markdown = piece.markdown;
        // A markdown style without a colour falls back to opaque black.
        values.baseColor = QColor::fromRgba(piece.markdownStyle.color.value_or(0xFF000000));
        values.dark = piece.dark;
    }
    return values;
}

// Gives one entry per piece in plan order, with nothing merged or dropped, so an index in this
// list is also the index in the plan.
QList<ContentPiece> contentPieces(const ContentPlan& plan)
{
    QList<ContentPiece> list;
    list.reserve(plan.pieces.size());
    for (const message_content::ContentPiece& piece : plan.pieces)
        list.append(contentPiece(piece));
    return list;
}

RowAction rowAction(const IRCMessage& message, const RowInputs& inputs)
{
    const ActionLine line = buildActionMessage(message.nick(), message.message(), isOwn(message, inputs), inputs.theme);
    RowAction action;
    action.icon = line.icon;
    action.styled = toStyledText(line.text).markup;
    // When the built line has no base colour, the action colour for somebody else's message is
    // used, whoever sent this one.
    action.color = QColor::fromRgba(line.text.base.color.value_or(actionColor(false, inputs.theme)));
    return action;
}

QString systemText(const IRCMessage& message)
{
    // The order matters: the sender and text are joined first, then the IRC formatting codes are
    // removed, and escaping comes last so that a "<" typed in a message shows as a character and
    // does not start a tag.
    return escapeStyledText(IRCColorParser::stripIRCFormatting(VisibleMessagesModel::displayText(message)));
}

} // namespace message_rows
