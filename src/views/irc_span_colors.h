#pragma once

// The message views' side of IRC formatting: the parser (utils/) gives
// colour numbers; here they become the colours a view draws.

#include "app_export.h"
#include "utils/irc_color_parser.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

// One run of text with a single style, with its colours resolved.
struct APP_EXPORT IRCColoredSpan {
    QString text;
    QColor color;
    std::optional<QColor> backgroundColor; // none: no background
    int fontWeight = 400;                  // 700 when bold
    bool italic = false;
    IRCStyledSpan::Decoration decoration = IRCStyledSpan::Decoration::None;
    QColor decorationColor; // always the text colour
    QString fontFamily;     // "monospace", or empty for the surrounding font

    bool operator==(const IRCColoredSpan&) const = default;
};

class APP_EXPORT IRCSpanColors {
public:
    // The 16 IRC colours; an invalid colour for any other number.
    static QColor colorForIndex(int index);

    // `spans` with their colour numbers resolved; `defaultColor` is the text
    // colour of a span without one.
    static QList<IRCColoredSpan> resolve(const QList<IRCStyledSpan>& spans, const QColor& defaultColor);

    // parseIRCMessage and resolve in one step.
    static QList<IRCColoredSpan> parseIRCMessage(const QString& text, const QColor& defaultColor);
};
