#pragma once

#include "app_export.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

// One run of text with a single style, as the message views draw it.
struct APP_EXPORT IRCStyledSpan {
    enum class Decoration { None, Underline, LineThrough, UnderlineAndLineThrough };

    QString text;
    QColor color;
    std::optional<QColor> backgroundColor; // none: no background
    int fontWeight = 400;                  // 700 when bold
    bool italic = false;
    Decoration decoration = Decoration::None;
    QColor decorationColor;                // always the text colour
    QString fontFamily;                    // "monospace", or empty for the surrounding font

    bool operator==(const IRCStyledSpan&) const = default;
};

struct IRCStripOptions {
    // Also drop a digit glued to the start of a word and collapse every run
    // of white space to one blank (for robot lines).
    bool aggressive = false;
};

// IRC formatting codes: colours (0x03 with one or two numbers), bold (0x02),
// italic (0x1D), underline (0x1F), strike-through (0x1E), reverse (0x16),
// monospace (0x11) and reset (0x0F). Pure functions; they never fail.
class APP_EXPORT IRCColorParser {
public:
    // The 16 IRC colours, ARGB.
    static QColor colorForIndex(int index);

    // Styled spans of `text`; `defaultColor` is the text colour where no
    // foreground is set. A text that yields no span at all (empty, or only
    // codes) gives one span holding the input unchanged in the default colour.
    static QList<IRCStyledSpan> parseIRCMessage(const QString& text, const QColor& defaultColor);

    // `text` without formatting codes, other control characters (tab, line
    // feed, carriage return and ESC stay) and "≡", trimmed.
    static QString stripIRCFormatting(const QString& text, IRCStripOptions options = {});
};
