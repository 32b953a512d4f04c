/*
 * Builds the text runs for a nick label and for an action line. Both builders make their runs
 * through plainRun and return plain values; the action line gets its colour from actionColor,
 * while the label takes its base style from the caller.
 */
#include "screens/chat/content/nick_label.h"

#include "utils/nick_colors.h"

namespace message_content {

namespace {

TextRun plainRun(QString text, TextStyle style = {})
{
    TextRun run;
    run.text = std::move(text);
    run.style = std::move(style);
    return run;
}

} // namespace

NickLabel nickLabel(const QString& nick, const TextStyle& style, bool letterColorsOn, LabelOverflow overflow)
{
    NickLabel label;
    label.overflow = overflow;
    label.text.base = style;
    label.text.source = nick;
    if (nick.isEmpty())
        return label;
    if (!letterColorsOn) {
        label.text.runs.append(plainRun(nick));
        return label;
    }
    const QList<QColor> colours = colorsPerLetter(nick);
    label.text.runs.reserve(nick.size());
    for (qsizetype i = 0; i < nick.size();) {
        // Both neighbours are checked, so an unpaired surrogate becomes a run of one unit. For
        // "a😀b" the runs start at 0, 1 and 3, so "b" takes colour entry 3 and entry 2 goes unused.
        const qsizetype length = nick.at(i).isHighSurrogate() && i + 1 < nick.size() && nick.at(i + 1).isLowSurrogate()
            ? 2
            : 1;
        TextRun run = plainRun(nick.mid(i, length));
        // With no colours the runs keep the base style, and the modulo never divides by zero.
        if (!colours.isEmpty())
            run.style.color = colours.at(i % colours.size()).rgba();
        label.text.runs.append(std::move(run));
        i += length;
    }
    return label;
}

QRgb actionColor(bool isOwn, const AppTheme& theme)
{
    const bool light = AppTheme::relativeLuminance(theme.background()) >= 0.5;
    if (light)
        return isOwn ? kOwnActionColorLight : kOtherActionColorLight;
    return isOwn ? kOwnActionColorDark : kOtherActionColorDark;
}

ActionLine buildActionMessage(const QString& nick, const QString& text, bool isOwn, const AppTheme& theme)
{
    const QRgb colour = actionColor(isOwn, theme);
    ActionLine line;
    line.icon = QStringLiteral("✨");
    line.text.base.color = colour;
    line.text.base.pixelSize = ActionLine::kTextPixelSize;
    line.text.base.italic = true;
    // The source holds the action text alone, while the runs below also spell out the nick and the
    // blank.
    line.text.source = text;
    TextStyle nickStyle;
    nickStyle.color = colour;
    nickStyle.weight = ActionLine::kNickWeight;
    line.text.runs = { plainRun(nick, nickStyle), plainRun(QStringLiteral(" ")), plainRun(text) };
    return line;
}

} // namespace message_content
