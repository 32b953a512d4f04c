#pragma once

// What one message's content is drawn as, decided without a window: the
// content chain picks one way to show the text (Markdown, media, a
// conference block, a link preview, image or video boxes, IRC-formatted or
// emoji text) and the text builders cut text into styled runs and inline
// emoji. QML only lays these plans out (escaped StyledText, images over
// their places), so every decision here is tested as data.

#include "app_export.h"
#include "utils/readable_color.h"
#include "views/inline_emoji.h"

#include <QList>
#include <QRgb>
#include <QString>
#include <QStringList>

#include <optional>

namespace message_content {

// The look of one run; an unset value is inherited from the text view.
struct TextStyle {
    std::optional<QRgb> color;
    std::optional<QRgb> background;
    std::optional<qreal> pixelSize;
    std::optional<int> weight;
    std::optional<qreal> letterSpacing;
    std::optional<qreal> lineHeight;
    bool italic = false;
    bool underline = false; // drawn in the run's colour
    bool strikeOut = false;
    QString fontFamily; // "" for the surrounding font

    bool operator==(const TextStyle&) const = default;
};

// An emoji drawn as a picture inside the text (views/inline_emoji.h).
using ::InlineEmoji;

// One run of a text view: text in a style, a tappable link, or an inline
// emoji. Runs are flat: letter colouring splits a run into one run per
// grapheme cluster rather than nesting.
struct TextRun {
    QString text;
    TextStyle style;
    QString link; // the address a tap opens; "" for none
    std::optional<InlineEmoji> emoji;

    bool operator==(const TextRun&) const = default;
};

// One text view: its runs over a base style. `rich` when a run is an inline
// picture (the view then lays pictures over the text).
struct TextView {
    QList<TextRun> runs;
    TextStyle base;
    bool rich = false;
    bool selectable = false;
    // The text the builder was given, before any cleaning (for tests and
    // for the plan cache's key).
    QString source;

    bool operator==(const TextView&) const = default;
};

// The render inputs of one content build. The chain fills it at the start
// of every build; the text builders read it and advance the cursor, so the
// palette runs on across every piece of one message and starts again at 0
// for the next.
struct RenderContext {
    std::optional<qreal> emojiSizeOverride; // none: the preference applies
    qreal preferredEmojiSize = 40;          // "message_emoji_size"
    bool ownLetterColorsActive = false;
    QList<QRgb> ownLetterColors;
    int ownLetterColorCursor = 0;
    QRgb textPrimary = 0xFF000000; // the theme's
    bool darkTheme = false;        // background luminance below 0.5
    // The fill behind the text: IRC colours and letter colours are moved
    // to a readable lightness on it (unknown: drawn as they come).
    readable_color::Background background;

    qreal emojiSize() const { return emojiSizeOverride.value_or(preferredEmojiSize); }
};

} // namespace message_content
