#pragma once

// The two small drawings every place showing a nick shares: the nick label
// (the nick, optionally painted letter by letter in its own palette) and the
// action line (the row of a "/me" message). Plain values, built while a row
// or an entry is laid out; nothing here keeps state.

#include "app_export.h"
#include "models/app_theme.h"
#include "screens/chat/content/message_content.h"

#include <QRgb>
#include <QString>

namespace message_content {

// What a label too wide for its place does: the message rows cut it, the
// user list of the sidebar ends it with an ellipsis.
enum class LabelOverflow {
    Clip,
    Ellipsis
};

// A one-line label of a nick.
struct NickLabel {
    TextView text;
    LabelOverflow overflow = LabelOverflow::Clip;

    bool operator==(const NickLabel&) const = default;
};

// The nick in `style`. With `letterColorsOn` (the nickLetterColors setting)
// every UTF-16 unit becomes a run of its own, coloured with entry i of
// colorsPerLetter(nick); the two halves of a surrogate pair stay in one run
// (coloured by the first half's entry) so no run holds half a character.
// Otherwise one plain run. An empty nick gives a view without runs.
APP_EXPORT NickLabel nickLabel(const QString& nick, const TextStyle& style, bool letterColorsOn,
                               LabelOverflow overflow = LabelOverflow::Clip);

// The colours of action lines: darker on a light theme (background
// luminance 0.5 or more) so the text stays readable; the own action a
// little brighter than the others'.
inline constexpr QRgb kOwnActionColorLight = 0xFFB26A00;
inline constexpr QRgb kOtherActionColorLight = 0xFF8A5300;
inline constexpr QRgb kOwnActionColorDark = 0xFFFFB300;
inline constexpr QRgb kOtherActionColorDark = 0xFFFF8F00;

APP_EXPORT QRgb actionColor(bool isOwn, const AppTheme& theme);

// The row of an action message: the icon, a gap, then the text view taking
// the remaining width and wrapping. The text is one view in the action
// colour, 14 px, italic, whose runs are the nick (weight 700), one blank and
// the action text as it came: no IRC formatting read, no emoji pictures.
struct ActionLine {
    static constexpr qreal kIconPixelSize = 18;
    static constexpr qreal kSpacing = 8;
    static constexpr qreal kTextPixelSize = 14;
    static constexpr int kNickWeight = 700;

    QString icon;
    qreal iconPixelSize = kIconPixelSize;
    qreal spacing = kSpacing;
    TextView text;

    bool operator==(const ActionLine&) const = default;
};

APP_EXPORT ActionLine buildActionMessage(const QString& nick, const QString& text, bool isOwn, const AppTheme& theme);

} // namespace message_content
