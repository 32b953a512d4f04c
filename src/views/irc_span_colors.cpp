/*
 * Turns the colour numbers of parsed IRC text into colours a view can draw. Each span yields
 * exactly one span in the same order, and a whole message is parsed first, then takes the same
 * route.
 */
#include "views/irc_span_colors.h"

QColor IRCSpanColors::colorForIndex(int index)
{
    const std::optional<quint32> rgba = IRCColorParser::rgbaForIndex(index);
    return rgba ? QColor::fromRgba(*rgba) : QColor();
}

QList<IRCColoredSpan> IRCSpanColors::resolve(const QList<IRCStyledSpan>& spans, const QColor& defaultColor)
{
    QList<IRCColoredSpan> out;
    out.reserve(spans.size());
    for (const IRCStyledSpan& s : spans) {
        IRCColoredSpan c;
        c.text = s.text;
        c.color = s.colorIndex ? colorForIndex(*s.colorIndex) : defaultColor;
        // An unknown background number still sets the optional, holding an invalid colour; only a
        // missing number leaves it empty.
        if (s.backgroundIndex)
            c.backgroundColor = colorForIndex(*s.backgroundIndex);
        c.fontWeight = s.fontWeight;
        c.italic = s.italic;
        c.decoration = s.decoration;
        c.decorationColor = c.color;
        c.fontFamily = s.fontFamily;
        out.append(std::move(c));
    }
    return out;
}

QList<IRCColoredSpan> IRCSpanColors::parseIRCMessage(const QString& text, const QColor& defaultColor)
{
    return resolve(IRCColorParser::parseIRCMessage(text), defaultColor);
}
