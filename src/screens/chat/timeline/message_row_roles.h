#pragma once

// What one row of the message list shows, as the plain values the QML rows
// read (maps and lists of strings, numbers and colours): its header, its
// content pieces with their StyledText, its action line or its system line.
// Built without a window from a message and the inputs every row shares;
// MessageListRows caches and serves them as roles.

#include "app_export.h"
#include "models/app_theme.h"
#include "models/custom_robot.h"
#include "models/emoji_config.h"
#include "models/irc_message.h"
#include "screens/chat/content/content_chain.h"
#include "screens/chat/timeline/message_display.h"
#include "screens/chat/timeline/message_tile.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace message_rows {

// The inputs every row shares, read once from the preferences and the
// theme; a change of any of them redraws the rows.
struct RowInputs {
    // Letter colours switch, current nick, theme text colour, dark theme,
    // emoji size.
    message_content::ContentInputs content;
    AppTheme theme = AppTheme::themes().first();
    EmojiConfig emoji = EmojiConfig::defaultConfig();
    QList<CustomRobot> robots;
    // "message_collapse_join_part" and "message_group_messages".
    bool collapseJoinPart = true;
    bool groupMessages = true;
    // The layouts' settings, and the favourites' keys and local pins' keys
    // (message_tile::localPinKey) looked up per row.
    message_tile::TileSettings tile;
    QSet<QString> favourites;
    QSet<QString> localPins;

    bool operator==(const RowInputs&) const = default;
};

// The sender as the conversation knows him: his shown mode ("@", "+", ...),
// whether he counts as a robot there, his colour and his aura.
using Member = message_tile::Sender;

// The header's nick: 14 px, bold.
inline constexpr qreal kNickPixelSize = 14;
// Nick colours by role.
inline constexpr QRgb kRobotNickColor = 0xFFB8860B;
inline constexpr QRgb kOperatorNickColor = 0xFFFFD700;
inline constexpr QRgb kHalfOperatorNickColor = 0xFFFFA500;
inline constexpr QRgb kVoiceNickColor = 0xFF87CEEB;

// The message is the user's own: its sender is the current nick exactly.
APP_EXPORT bool isOwn(const IRCMessage& message, const RowInputs& inputs);

// "message", "action" or "system".
APP_EXPORT QString rowKind(const IRCMessage& message);

// "", "deepLink" or "mention".
APP_EXPORT QString highlightName(message_display::RowHighlight highlight);

// { continuation, hidden, count }.
APP_EXPORT QVariantMap recordMap(const message_display::MessageDisplayMeta& record);

// The header's nick colour: own, robot, then by mode, else the accent.
APP_EXPORT QRgb nickColor(bool own, const Member& member, const AppTheme& theme);

// { time: "HH:mm" local, icon: the role or robot emoji, nick: StyledText of
// the nick label (bold, letter colours while they are on) }.
APP_EXPORT QVariantMap headerMap(const IRCMessage& message, const Member& member, const RowInputs& inputs);

// The content plan of an ordinary message in a row: not on a bubble, the
// robot flag not passed (a row draws robot text as ordinary text). The
// user's own messages take the own nick's letter colours while they are on,
// the palette running on across every piece.
APP_EXPORT message_content::ContentPlan rowPlan(const QString& text, bool own, const RowInputs& inputs);
// The content plan of the look the row takes: the bubble draws an own
// message white on its own colour and a robot's in the robot's type; a
// compact row keeps the robot's type and its emoji at 20 px (18 px for
// everybody else); any other look is rowPlan above.
inline constexpr qreal kCompactRobotEmojiSize = 20;
inline constexpr qreal kCompactEmojiSize = 18;
APP_EXPORT message_content::ContentPlan layoutPlan(const QString& text, bool own, bool robot,
                                                   message_tile::TileKind kind, const RowInputs& inputs);

// One piece as the map the view lays out: kind, styled, rich, selectable,
// the base font (pixelSize, weight, letterSpacing, lineHeight), address,
// label, isVideo, isAudio, isGif, broken, maxWidth, maxHeight,
// decodeWidth, borderColor, linkColor, spacing; each left out at the
// view's default (no text, false, 0, no colour, the plain text's font).
APP_EXPORT QVariantMap pieceMap(const message_content::ContentPiece& piece);
APP_EXPORT QVariantList contentList(const message_content::ContentPlan& plan);

// { icon: "✨", styled, color }.
APP_EXPORT QVariantMap actionMap(const IRCMessage& message, const RowInputs& inputs);

// The system line (sender and text, formatting removed) as StyledText.
APP_EXPORT QString systemText(const IRCMessage& message);

} // namespace message_rows
