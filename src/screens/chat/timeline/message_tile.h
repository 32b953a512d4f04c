#pragma once

// How one message becomes its row: which look it takes (nothing, a card a
// feature registered, a compact or plain row, a bubble, a join or quit
// pill) and every value the look draws with (time, sides, colours,
// avatars, badges and their texts). Plain values, worked out without a
// window; MessageListRows serves them as the `tile` role and
// MessageRow.qml lays them out.

#include "app_export.h"
#include "models/app_theme.h"
#include "models/custom_robot.h"
#include "models/emoji_config.h"
#include "models/irc_message.h"
#include "models/message_format_preferences.h"
#include "models/notification_settings.h"
#include "screens/chat/timeline/message_display.h"
#include "utils/channel_names.h"
#include "utils/readable_color.h"
#include "views/timeline_cards.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace message_tile {

// The looks a row can take, in the order they are tried.
enum class TileKind {
    Hidden,
    // One of the cards features register (views/timeline_cards.h).
    Card,
    Compact,
    Plain,
    Bubble,
    Pill
};

APP_EXPORT QString kindName(TileKind kind);

// The sender as his conversation and the published nick styles know him.
struct Sender {
    // His shown mode ("@", "+", ...); none outside the conversation.
    std::optional<QString> mode;
    bool robot = false;
    // His published colour, else the hashed palette colour.
    QRgb color = 0xFF000000;
    // The aura's emoji shown as every avatar's corner badge; "" for none.
    QString aura;

    bool operator==(const Sender&) const = default;
};

// What every row shares: read once from the preferences and the theme.
struct TileSettings {
    QString currentNick;
    MessageFormatPreferences format;
    MessageTimestampPosition timestampPosition = MessageTimestampPosition::beforeNick;
    ChannelAvatarPosition avatarPosition = ChannelAvatarPosition::left;
    // The own nick's palette index (or a full colour), none for the theme's.
    std::optional<qint64> ownNickColor;
    bool nickLetterColors = false;
    AppTheme theme = AppTheme::themes().first();
    EmojiConfig emoji = EmojiConfig::defaultConfig();
    QList<CustomRobot> robots;
    // The connected server's channel prefixes: which rows are channel lines.
    QString chanTypes = irc::kDefaultChanTypes.toString();

    bool operator==(const TileSettings&) const = default;
};

// The cards features draw in place of a message's row, and what their
// tests may look at. No card is ever drawn without them.
struct Detectors {
    // Tried in this order (timeline_cards::registeredCards()).
    QList<timeline_cards::Card> cards;
    // Every message held, for a card that depends on the lines before its
    // own; none: no message is held.
    std::function<const QList<IRCMessage>&()> store;
};

// The first card that accepts `message`; none for an ordinary row.
APP_EXPORT const timeline_cards::Card* cardOf(const IRCMessage& message, const Detectors& detectors);

// The look, first that applies: hidden; a card that accepts the message
// (cardOf); for anything but a system line the conversation's format
// (compact, plain, else bubble); a system line is a pill in every format.
APP_EXPORT TileKind decideKind(const IRCMessage& message, bool hidden, const TileSettings& settings,
                               const Detectors& detectors);

// The rows' name of a look: kindName, or the card's kind for a card.
APP_EXPORT QString lookName(const IRCMessage& message, bool hidden, const TileSettings& settings,
                            const Detectors& detectors);

// Values every look derives from the message.
struct Derived {
    QString nick;
    QString time;     // "HH:mm", local time
    bool own = false; // the sender is the current nick exactly
    bool channel = false;
    bool robot = false;
    std::optional<QString> mode;
    QRgb nickColor = 0;   // gold for a robot, else the sender's colour
    QString userIcon;     // the role or robot emoji
    QString avatarLetter; // the icon for a robot or a user with a mode, else the initial
    QString aura;

    bool operator==(const Derived&) const = default;
};

inline constexpr QRgb kGold = 0xFFFFD700;
inline constexpr QRgb kOrange = 0xFFFFA500;
inline constexpr QRgb kDarkGold = 0xFFB8860B;
inline constexpr QRgb kSkyBlue = 0xFF87CEEB;
inline constexpr QRgb kAmber = 0xFFFFC107;
// A robot's bubble, top and bottom.
inline constexpr QRgb kRobotBubbleFrom = 0xFFFFF8DC;
inline constexpr QRgb kRobotBubbleTo = 0xFFFFFACD;

APP_EXPORT Derived derive(const IRCMessage& message, const Sender& sender, const TileSettings& settings);

// The own nick's colour in plain and compact rows.
APP_EXPORT QRgb ownNickDisplayColor(const TileSettings& settings);

// The nick label's colour in each look: own (white on the bubble, the
// theme's primary in a plain row, the own nick colour in a compact row),
// robot, operator or owner, half-operator, voice, then everybody else (the
// nick colour on the bubble, the accent in a plain row, the sender's colour
// in a compact row).
enum class Layout {
    Bubble,
    Plain,
    Compact
};
APP_EXPORT QRgb nickLabelColor(Layout layout, const Derived& derived, const Sender& sender,
                               const TileSettings& settings);

// What a row's nick and text are drawn on, laid over the theme's
// background as the row paints it: the bubble's fill (the primary colour
// for an own message, cream for a robot's, else the surface, from its
// opaque top to its slightly clear bottom), the plain row's half-clear
// surface, the compact row's bare background.
APP_EXPORT readable_color::Background rowBackground(Layout layout, bool own, bool robot, const AppTheme& theme);

// The parameters of one row's avatar view (UserAvatar): the sender, its
// size, the glyph it shows without a picture, its gradient, border and
// shadow, the robot flag, the mode (role badge and ring), the aura's emoji
// as the corner badge and the rounded-square shape.
struct APP_EXPORT AvatarLook {
    Q_GADGET
    QML_VALUE_TYPE(rowAvatar)
    Q_PROPERTY(QString nick MEMBER nick)
    Q_PROPERTY(qreal size MEMBER size)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QColor from MEMBER from)
    Q_PROPERTY(QColor to MEMBER to)
    Q_PROPERTY(QColor border MEMBER border)
    Q_PROPERTY(qreal borderWidth MEMBER borderWidth)
    Q_PROPERTY(QColor shadow MEMBER shadow)
    Q_PROPERTY(bool robot MEMBER robot)
    Q_PROPERTY(QString mode MEMBER mode)
    Q_PROPERTY(QString badge MEMBER badge)
    Q_PROPERTY(bool square MEMBER square)

public:
    QString nick;
    qreal size = 0;
    // A letter or an emoji; "" for the avatar's own glyph (the initial).
    QString icon;
    QColor from;
    QColor to;
    // Invalid: the avatar's own border (white, 2 px).
    QColor border;
    qreal borderWidth = 0;
    // Offset 1 down, blur 3; invalid for none.
    QColor shadow;
    bool robot = false;
    // The sender's mode in the conversation ("@", "+", ...); "" for none.
    QString mode;
    // The aura's emoji; "" for none.
    QString badge;
    bool square = false;

    bool operator==(const AvatarLook&) const = default;
};

enum class AvatarPlace {
    // Another user's 48-unit avatar beside a private bubble.
    BubbleSide,
    // The user's own 48-unit avatar beside an own bubble.
    OwnSide,
    // The small avatars in the header of each layout.
    BubbleInline,
    PlainInline,
    CompactInline
};
APP_EXPORT AvatarLook avatarLook(AvatarPlace place, const Derived& derived, const Sender& sender,
                                 const TileSettings& settings);

// Where the time goes. Bubble: before the nick, in the button box (after
// the nick) or under the content. Plain: before or after the nick in the
// header, or under the content. Compact: after the nick on the first line,
// before the text on the second (or, invisible, to keep a group's texts in
// line), before the text of a one-line row, or after the text.
struct APP_EXPORT TimeSlots {
    Q_GADGET
    QML_VALUE_TYPE(rowTimes)
    Q_PROPERTY(bool beforeNick MEMBER beforeNick)
    Q_PROPERTY(bool afterNick MEMBER afterNick)
    Q_PROPERTY(bool afterMessage MEMBER afterMessage)
    Q_PROPERTY(bool secondLine MEMBER secondLine)
    Q_PROPERTY(bool secondLineInvisible MEMBER secondLineInvisible)
    Q_PROPERTY(bool oneLine MEMBER oneLine)

public:
    bool beforeNick = false;
    bool afterNick = false;
    bool afterMessage = false;
    // Compact rows only.
    bool secondLine = false;
    bool secondLineInvisible = false;
    bool oneLine = false;

    bool operator==(const TimeSlots&) const = default;
};
APP_EXPORT TimeSlots timeSlots(Layout layout, bool header, const TileSettings& settings);

// The header of plain and compact rows: plain rows leave it out for a
// continuation, compact rows for a continuation or an action.
APP_EXPORT bool headerShown(Layout layout, const IRCMessage& message, bool continuation);

// Whether the small avatar is shown in a header: a channel's with the
// switch on and the position not hidden; in a compact row also every
// private conversation's (on the left).
APP_EXPORT bool inlineAvatarShown(Layout layout, bool channel, const TileSettings& settings);

// "1 respuesta", "3 respuestas"; "" for none or while threads are off in
// a channel.
APP_EXPORT QString threadText(bool channel, int replyCount, const TileSettings& settings);
// A reply's preview shows except in a channel while threads are off.
APP_EXPORT bool replyShown(const IRCMessage& message, bool channel, const TileSettings& settings);
// "Leído por 1 persona", "Leído por 2 personas": a private message with
// an id that somebody read; "" otherwise.
APP_EXPORT QString readByText(const IRCMessage& message, bool channel);

// The join and quit pill: the text beside the sender, with the other
// people of its run folded in ("y 1 usuario más se unieron al canal"; the
// notice's own text when there is nobody else), and its colours.
APP_EXPORT QString pillText(const IRCMessage& message, int others);
struct PillLook {
    QRgb family = 0;
    QRgb second = 0;
    QRgb shade700 = 0;
    QRgb shade600 = 0;
    // "person_add", "person_off", "person_remove".
    QString icon;

    bool operator==(const PillLook&) const = default;
};
APP_EXPORT PillLook pillLook(message_display::SystemCategory category);

// Row-specific facts looked up by the caller in hashed sets and indexes.
struct RowFacts {
    int replyCount = 0;
    bool favourite = false;
    bool locallyPinned = false;
};

// Everything the row draws, as MessageRow.qml reads it (the rows' `tile`
// role): `kind` and the values of that look. A default tile (kind "") is
// no row at all; a part the look does not draw keeps its default (false,
// "", no avatar, a clear colour).
struct APP_EXPORT Tile {
    Q_GADGET
    QML_VALUE_TYPE(rowTile)
    // "hidden", "compact", "plain", "bubble", "pill" (kindName) or the
    // kind of the card drawn in the row's place.
    Q_PROPERTY(QString kind MEMBER kind)
    // Every look but hidden.
    Q_PROPERTY(QString time MEMBER time)
    Q_PROPERTY(bool own MEMBER own)
    Q_PROPERTY(bool channel MEMBER channel)
    Q_PROPERTY(bool robot MEMBER robot)
    Q_PROPERTY(QString sender MEMBER sender)
    Q_PROPERTY(bool dense MEMBER dense)
    // The pill.
    Q_PROPERTY(QString pillText MEMBER pillText)
    Q_PROPERTY(QColor family MEMBER family)
    Q_PROPERTY(QColor second MEMBER second)
    Q_PROPERTY(QColor shade700 MEMBER shade700)
    Q_PROPERTY(QColor shade600 MEMBER shade600)
    // The pill's icon name, or the bubble's role icon followed by a space.
    Q_PROPERTY(QString icon MEMBER icon)
    // Bubble, plain and compact rows.
    Q_PROPERTY(bool header MEMBER header)
    Q_PROPERTY(message_tile::TimeSlots times MEMBER times)
    Q_PROPERTY(bool inlineAvatarLeft MEMBER inlineAvatarLeft)
    Q_PROPERTY(bool inlineAvatarRight MEMBER inlineAvatarRight)
    Q_PROPERTY(message_tile::AvatarLook inlineAvatar MEMBER inlineAvatar)
    Q_PROPERTY(QString nick MEMBER nick)
    Q_PROPERTY(QColor nickColor MEMBER nickColor)
    Q_PROPERTY(QString threadText MEMBER threadText)
    Q_PROPERTY(bool reply MEMBER reply)
    // The bubble.
    Q_PROPERTY(qreal nickPixelSize MEMBER nickPixelSize)
    Q_PROPERTY(int nickWeight MEMBER nickWeight)
    Q_PROPERTY(QColor underline MEMBER underline)
    Q_PROPERTY(bool sideAvatar MEMBER sideAvatar)
    Q_PROPERTY(message_tile::AvatarLook side MEMBER side)
    Q_PROPERTY(message_tile::AvatarLook ownAvatar MEMBER ownAvatar)
    Q_PROPERTY(QColor fillFrom MEMBER fillFrom)
    Q_PROPERTY(QColor fillTo MEMBER fillTo)
    Q_PROPERTY(qreal borderWidth MEMBER borderWidth)
    Q_PROPERTY(QColor borderColor MEMBER borderColor)
    Q_PROPERTY(bool favourite MEMBER favourite)
    Q_PROPERTY(bool localPinned MEMBER localPinned)
    Q_PROPERTY(bool edited MEMBER edited)
    Q_PROPERTY(QString readBy MEMBER readBy)
    // Bubble and compact rows.
    Q_PROPERTY(bool serverPinned MEMBER serverPinned)
    Q_PROPERTY(QString pinnedBy MEMBER pinnedBy)
    // The plain row's conversation; the compact row's reactions.
    Q_PROPERTY(QString conversation MEMBER conversation)
    Q_PROPERTY(bool reactions MEMBER reactions)

public:
    QString kind;
    QString time;
    bool own = false;
    bool channel = false;
    bool robot = false;
    QString sender;
    bool dense = false;
    QString pillText;
    QColor family = QColor(Qt::transparent);
    QColor second = QColor(Qt::transparent);
    QColor shade700 = QColor(Qt::transparent);
    QColor shade600 = QColor(Qt::transparent);
    QString icon;
    bool header = false;
    TimeSlots times;
    bool inlineAvatarLeft = false;
    bool inlineAvatarRight = false;
    AvatarLook inlineAvatar;
    QString nick;
    QColor nickColor = QColor(Qt::transparent);
    QString threadText;
    bool reply = false;
    // A 14-pixel, demibold nick unless the sender has a role or is a robot.
    qreal nickPixelSize = 14;
    int nickWeight = 600;
    QColor underline = QColor(Qt::transparent);
    bool sideAvatar = false;
    AvatarLook side;
    AvatarLook ownAvatar;
    QColor fillFrom = QColor(Qt::transparent);
    QColor fillTo = QColor(Qt::transparent);
    qreal borderWidth = 0;
    QColor borderColor = QColor(Qt::transparent);
    bool favourite = false;
    bool localPinned = false;
    bool edited = false;
    QString readBy;
    bool serverPinned = false;
    QString pinnedBy;
    QString conversation;
    bool reactions = false;

    bool operator==(const Tile&) const = default;
};

APP_EXPORT Tile tileOf(const IRCMessage& message, const message_display::MessageDisplayMeta& record,
                       const Sender& sender, const TileSettings& settings, const RowFacts& facts,
                       const Detectors& detectors);

// The values of the card drawn in a message's place (the rows' `card`
// role): the card's own Q_GADGET; an invalid value for an ordinary row.
APP_EXPORT QVariant cardValues(const IRCMessage& message, const timeline_cards::Card& card,
                               const TileSettings& settings);

// The key of a locally pinned message: the same sender (exactly), the same
// text and the same time in the same conversation (letter case ignored).
APP_EXPORT QString localPinKey(const IRCMessage& message);

} // namespace message_tile
