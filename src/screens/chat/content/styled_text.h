#pragma once

// A text view as the markup a Qt Quick Text item draws: StyledText (Qt's
// small, fast subset) for nearly every view, RichText only when a run has a
// background colour, which StyledText cannot draw.
//
// Every character of the view's text is escaped, so nothing a message
// holds is ever read as a tag or an entity. Addresses go into attributes
// in the form each parser reads them back unchanged: StyledText takes an
// attribute's characters literally up to the next quote (it decodes no
// entities there), RichText decodes entities.
//
// What the markup cannot say is left to the item drawing it: the base
// style's pixel size, weight, letter spacing and line height (see
// StyledText below). StyledText's own sizes are steps of the base font
// (70 % to 240 %), too coarse for a 15 px run beside a 16 px one, so runs
// keep the item's size; a run heavier than its base is drawn bold.

#include "app_export.h"
#include "screens/chat/content/message_content.h"

#include <QString>
#include <QStringView>

namespace message_content {

struct StyledText {
    QString markup;
    // The markup is RichText (a run has a background); else StyledText.
    bool rich = false;

    bool operator==(const StyledText&) const = default;
};

// Weights from this on are drawn bold when the base is lighter.
inline constexpr int kBoldWeight = 600;

// The view as markup: its base colour, italics and decorations wrap the
// whole text; each run adds what differs from the base; link runs are
// anchors whose href is the address to open; inline emoji are pictures of
// image://emojichain/ at their size, aligned to the middle of the line.
APP_EXPORT StyledText toStyledText(const TextView& view);

// Plain text as StyledText (also valid RichText): "<", ">", "&" and '"'
// as entities, line breaks as <br>, blanks after the first of a run (and
// at a line start) as no-break spaces so the text shows as typed, control
// characters (a NUL would end StyledText's parse) left out.
APP_EXPORT QString escapeStyledText(QStringView text);

// An address as an attribute value between double quotes, read back
// unchanged by StyledText (`rich` false) or RichText (`rich` true).
// Quotes, angle brackets, blanks and control characters are
// percent-encoded (the address opened is the same); RichText's entities
// are escaped.
APP_EXPORT QString attributeAddress(const QString& address, bool rich);

// A colour as the markup reads it: "#rrggbb", or "#aarrggbb" when it is not
// opaque.
APP_EXPORT QString markupColor(QRgb color);

} // namespace message_content
