#pragma once

#include "app_export.h"

#include <QList>
#include <QString>

#include <optional>

// One run of text with a single style. Colours are IRC colour numbers
// (0..15, see IRCColorParser::rgbaForIndex); the views turn them into
// colours of their own (IRCSpanColors), so this side needs no GUI types.
struct APP_EXPORT IRCStyledSpan {
    enum class Decoration {
        None,
        Underline,
        LineThrough,
        UnderlineAndLineThrough
    };

    QString text;
    std::optional<int> colorIndex;      // none: the surrounding text colour
    std::optional<int> backgroundIndex; // none: no background
    int fontWeight = 400;               // 700 when bold
    bool italic = false;
    Decoration decoration = Decoration::None; // drawn in the text colour
    QString fontFamily;                       // "monospace", or empty for the surrounding font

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
    static constexpr int kPaletteSize = 16;
    // Reverse video without colours: black text on white.
    static constexpr int kReverseTextIndex = 1;
    static constexpr int kReverseBackgroundIndex = 0;

    // The ARGB value of IRC colour `index` (0..15); none for any other number.
    static std::optional<quint32> rgbaForIndex(int index);

    // Styled spans of `text`; a span without a colour number takes the
    // surrounding text colour. A text that yields no span at all (empty, or
    // only codes) gives one span holding the input unchanged, uncoloured.
    static QList<IRCStyledSpan> parseIRCMessage(const QString& text);

    // `text` without formatting codes, other control characters (tab, line
    // feed, carriage return and ESC stay) and "≡", trimmed.
    static QString stripIRCFormatting(const QString& text, IRCStripOptions options = {});
};
