/*
 * Turns chat messages into the QVariantMap, QVariantList and string values that a row's view can
 * read. A message is classed as system, action or ordinary. For ordinary ones, rowPlan builds the
 * content plan, recolours it when the message is the user's own, and contentList then flattens it
 * into one map per piece; action and system lines have shorter conversions of their own. Nothing
 * is kept between calls: all input arrives through the message, the member and RowInputs.
 */
#include "screens/chat/message_row_roles.h"

#include "screens/chat/emoji_text.h"
#include "screens/chat/nick_label.h"
#include "screens/chat/nick_presentation.h"
#include "screens/chat/styled_text.h"
#include "screens/chat/visible_messages_model.h"
#include "utils/irc_color_parser.h"
#include "utils/nick_colors.h"

#include <QColor>
#include <QDateTime>

namespace message_rows {

using namespace message_content;

namespace {

// The switch has no default label, so a compiler that checks enum switches can point out a
// PieceKind added without a name. A value that matches no case ends up as "text".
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

// An address drawn as its own link (the pieces Rendering II draws as
// previews and boxes show as text until then).
TextView addressView(const QString& address, QRgb color)
{
    // The address is both the visible text and the link target of a single run. The colour goes on
    // the base style, the underline on the run.
    TextView view;
    view.source = address;
    view.base.color = color;
    TextRun run;
    run.text = address;
    run.link = address;
    run.style.underline = true;
    view.runs.append(run);
    return view;
}

void putView(QVariantMap& map, const TextView& view)
{
    // Styles left unset in the view get a fallback here, so all the keys below hold a value:
    // without a letterSpacing the map says 0, without a lineHeight it says 1.
    const StyledText styled = toStyledText(view);
    map.insert(QStringLiteral("styled"), styled.markup);
    map.insert(QStringLiteral("rich"), styled.rich);
    map.insert(QStringLiteral("selectable"), view.selectable);
    map.insert(QStringLiteral("pixelSize"), view.base.pixelSize.value_or(kPlainTextSize));
    map.insert(QStringLiteral("weight"), view.base.weight.value_or(kPlainWeight));
    map.insert(QStringLiteral("letterSpacing"), view.base.letterSpacing.value_or(0));
    map.insert(QStringLiteral("lineHeight"), view.base.lineHeight.value_or(1));
}

// Recolours every text run of the plan with the own nick's palette, one
// entry per grapheme cluster, the cursor running on across the pieces (as
// the chain does on the own bubble).
void applyOwnLetterColors(ContentPlan& plan, const ContentInputs& inputs)
{
    // One context serves the whole plan because it carries the palette position; creating it
    // inside the loop would start the palette again at each piece.
    RenderContext context = renderContextFor(inputs, true, std::nullopt);
    if (!context.ownLetterColorsActive)
        return;
    for (ContentPiece& piece : plan.pieces) {
        if (piece.kind != PieceKind::Text)
            continue;
        // One run can turn into several, so they are collected in a new list and moved in
        // afterwards instead of changing the list being iterated.
        QList<TextRun> runs;
        runs.reserve(piece.text.runs.size());
        for (const TextRun& run : std::as_const(piece.text.runs))
            runs << colorizeSpan(run, context);
        piece.text.runs = std::move(runs);
    }
}

} // namespace

// The empty check matters while no current nick is known: an empty nick on a message would
// otherwise equal it and count as own. The comparison is case-sensitive.
bool isOwn(const IRCMessage& message, const RowInputs& inputs)
{
    return !inputs.content.currentNick.isEmpty() && message.nick() == inputs.content.currentNick;
}

// System is tested first, so a message that is flagged both ways becomes "system".
QString rowKind(const IRCMessage& message)
{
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

QVariantMap recordMap(const message_display::MessageDisplayMeta& record)
{
    return { { QStringLiteral("continuation"), record.isContinuation },
             { QStringLiteral("hidden"), record.isHidden },
             { QStringLiteral("count"), record.count } };
}

// The order of the tests is the precedence: own nick, then robot, then channel mode. A robot with
// mode "@" gets the robot colour, and the own nick gets the primary colour whatever its mode.
// Modes are compared as whole strings, so a missing mode or one such as "@+" falls through to the
// accent colour.
QRgb nickColor(bool own, const Member& member, const AppTheme& theme)
{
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

QVariantMap headerMap(const IRCMessage& message, const Member& member, const RowInputs& inputs)
{
    const QString& nick = message.nick();
    TextStyle style;
    style.color = nickColor(isOwn(message, inputs), member, inputs.theme);
    style.pixelSize = kNickPixelSize;
    const NickLabel label = nickLabel(nick, style, inputs.content.nickLetterColors);
    // A label without runs gives an empty string rather than an empty pair of bold tags, so the
    // view can test it for emptiness.
    const QString styled = label.text.runs.isEmpty() ? QString()
                                                     : QLatin1String("<b>") + toStyledText(label.text).markup + QLatin1String("</b>");
    // The time is milliseconds since the epoch, shown in the local time zone on the 24-hour clock,
    // such as 21:05.
    return { { QStringLiteral("time"), QDateTime::fromMSecsSinceEpoch(message.time()).toString(QStringLiteral("HH:mm")) },
             { QStringLiteral("icon"),
               nick_presentation::getUserIcon(member.mode, member.robot, nick, inputs.emoji, inputs.robots) },
             { QStringLiteral("nick"), styled } };
}

ContentPlan rowPlan(const QString& text, bool own, const RowInputs& inputs)
{
    // Recolouring has to follow the build, since it rewrites the finished text runs.
    ContentPlan plan = buildMessageContent(text, false, false, false, inputs.content);
    if (own)
        applyOwnLetterColors(plan, inputs.content);
    return plan;
}

// The switch writes the keys that depend on the kind, and the lines after it write those common to
// all kinds. pixelSize, weight, letterSpacing and lineHeight exist only for kinds that go through
// putView; kinds in the default branch lack them.
QVariantMap pieceMap(const ContentPiece& piece)
{
    QVariantMap map;
    map.insert(QStringLiteral("kind"), kindName(piece.kind));
    switch (piece.kind) {
    case PieceKind::Text:
        putView(map, piece.text);
        break;
    case PieceKind::Markdown: {
        // No markdown is parsed here: the raw source goes into one run without a style of its own,
        // and the look comes from markdownStyle.
        TextView view;
        view.source = piece.markdown;
        view.base = piece.markdownStyle;
        view.runs.append(TextRun { piece.markdown, {}, {}, {} });
        putView(map, view);
        break;
    }
    case PieceKind::MediaPreview:
    case PieceKind::LinkPreview:
    case PieceKind::ImageBox:
        putView(map, addressView(piece.address, kLinkColor));
        break;
    case PieceKind::ConferenceLink:
        putView(map, addressView(piece.address, piece.linkColor));
        break;
    default:
        map.insert(QStringLiteral("styled"), QString());
        map.insert(QStringLiteral("rich"), false);
        map.insert(QStringLiteral("selectable"), false);
        break;
    }
    map.insert(QStringLiteral("address"), piece.address);
    map.insert(QStringLiteral("label"), piece.label);
    map.insert(QStringLiteral("isVideo"), piece.isVideo);
    map.insert(QStringLiteral("isAudio"), piece.isAudio);
    map.insert(QStringLiteral("isGif"), piece.isGif);
    map.insert(QStringLiteral("broken"), piece.broken);
    // A default-constructed Qt size is -1 by -1 and not valid; it is passed on as 0 so that the
    // view never sees a negative limit.
    map.insert(QStringLiteral("maxWidth"), piece.maxSize.isValid() ? piece.maxSize.width() : 0);
    map.insert(QStringLiteral("maxHeight"), piece.maxSize.isValid() ? piece.maxSize.height() : 0);
    map.insert(QStringLiteral("decodeWidth"), piece.decodeWidth);
    // fromRgba keeps the alpha channel, which the QColor constructor taking a QRgb would ignore.
    map.insert(QStringLiteral("borderColor"), QColor::fromRgba(piece.borderColor));
    map.insert(QStringLiteral("linkColor"), QColor::fromRgba(piece.linkColor));
    map.insert(QStringLiteral("spacing"), piece.spacing);
    return map;
}

QVariantList contentList(const ContentPlan& plan)
{
    QVariantList list;
    list.reserve(plan.pieces.size());
    for (const ContentPiece& piece : plan.pieces)
        list.append(pieceMap(piece));
    return list;
}

QVariantMap actionMap(const IRCMessage& message, const RowInputs& inputs)
{
    const ActionLine line = buildActionMessage(message.nick(), message.message(), isOwn(message, inputs), inputs.theme);
    return { { QStringLiteral("icon"), line.icon },
             { QStringLiteral("styled"), toStyledText(line.text).markup },
             { QStringLiteral("color"), QColor::fromRgba(line.text.base.color.value_or(actionColor(false, inputs.theme))) } };
}

QString systemText(const IRCMessage& message)
{
    // Escaping comes last, so that no other step works on text whose markup characters are already
    // replaced.
    return escapeStyledText(IRCColorParser::stripIRCFormatting(VisibleMessagesModel::displayText(message)));
}

} // namespace message_rows
