#pragma once

// What one row of the message list shows, as the typed values the QML rows
// read: its record, its header, its content pieces with their StyledText,
// its action line or its system line. A default value is "no such part".
// Built without a window from a message and the inputs every row shares;
// MessageListRows caches and serves them as roles.

#include "app_export.h"
#include "models/app_theme.h"
#include "models/custom_robot.h"
#include "models/emoji_config.h"
#include "models/irc_message.h"
#include "screens/chat/content/content_chain.h"
#include "screens/chat/content/emoji_text.h"
#include "screens/chat/timeline/message_display.h"
#include "screens/chat/timeline/message_tile.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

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

// Where the row stands in its group and its run of notices.
struct APP_EXPORT RowRecord {
    Q_GADGET
    QML_VALUE_TYPE(rowRecord)
    Q_PROPERTY(bool continuation MEMBER continuation)
    Q_PROPERTY(bool hidden MEMBER hidden)
    Q_PROPERTY(int count MEMBER count)

public:
    bool continuation = false;
    bool hidden = false;
    int count = 0;

    bool operator==(const RowRecord&) const = default;
};
APP_EXPORT RowRecord rowRecord(const message_display::MessageDisplayMeta& record);

// The header's nick colour: own, robot, then by mode, else the accent.
APP_EXPORT QRgb nickColor(bool own, const Member& member, const AppTheme& theme);

// The header: time ("HH:mm" local), icon (the role or robot emoji) and
// nick (StyledText of the nick label, bold, letter colours while they are
// on).
struct APP_EXPORT RowHeader {
    Q_GADGET
    QML_VALUE_TYPE(rowHeader)
    Q_PROPERTY(QString time MEMBER time)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QString nick MEMBER nick)

public:
    QString time;
    QString icon;
    QString nick;

    bool operator==(const RowHeader&) const = default;
};
APP_EXPORT RowHeader rowHeader(const IRCMessage& message, const Member& member, const RowInputs& inputs);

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

// One piece as the view lays it out: its kind ("text", "markdown",
// "mediaPreview", ...), its text (styled, rich, selectable, the base font),
// its address and label, its media flags and sizes, its colours; a value
// the piece does not use stays at the view's default (no text, false, 0,
// no colour, the plain text's font).
struct APP_EXPORT ContentPiece {
    Q_GADGET
    QML_VALUE_TYPE(contentPiece)
    Q_PROPERTY(QString kind MEMBER kind)
    Q_PROPERTY(QString styled MEMBER styled)
    Q_PROPERTY(bool rich MEMBER rich)
    Q_PROPERTY(bool selectable MEMBER selectable)
    Q_PROPERTY(qreal pixelSize MEMBER pixelSize)
    Q_PROPERTY(int weight MEMBER weight)
    Q_PROPERTY(qreal letterSpacing MEMBER letterSpacing)
    Q_PROPERTY(qreal lineHeight MEMBER lineHeight)
    Q_PROPERTY(QString address MEMBER address)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(bool isVideo MEMBER isVideo)
    Q_PROPERTY(bool isAudio MEMBER isAudio)
    Q_PROPERTY(bool isGif MEMBER isGif)
    Q_PROPERTY(bool broken MEMBER broken)
    Q_PROPERTY(int maxWidth MEMBER maxWidth)
    Q_PROPERTY(int maxHeight MEMBER maxHeight)
    Q_PROPERTY(int decodeWidth MEMBER decodeWidth)
    Q_PROPERTY(QColor borderColor MEMBER borderColor)
    Q_PROPERTY(QColor linkColor MEMBER linkColor)
    Q_PROPERTY(qreal spacing MEMBER spacing)
    // Markdown pieces: the source, its base colour and whether it sits on
    // a dark fill (`pixelSize` is its size).
    Q_PROPERTY(QString markdown MEMBER markdown)
    Q_PROPERTY(QColor baseColor MEMBER baseColor)
    Q_PROPERTY(bool dark MEMBER dark)

public:
    QString kind = QStringLiteral("text");
    QString styled;
    bool rich = false;
    bool selectable = false;
    qreal pixelSize = message_content::kPlainTextSize;
    int weight = message_content::kPlainWeight;
    qreal letterSpacing = 0;
    qreal lineHeight = 1;
    QString address;
    QString label;
    bool isVideo = false;
    bool isAudio = false;
    bool isGif = false;
    bool broken = false;
    int maxWidth = 0;
    int maxHeight = 0;
    int decodeWidth = 0;
    // Clear: the boxes' own border, the theme's link colour.
    QColor borderColor = QColor(Qt::transparent);
    QColor linkColor = QColor(Qt::transparent);
    qreal spacing = 0;
    QString markdown;
    QColor baseColor = QColor(Qt::transparent);
    bool dark = false;

    bool operator==(const ContentPiece&) const = default;
};
APP_EXPORT ContentPiece contentPiece(const message_content::ContentPiece& piece);
APP_EXPORT QList<ContentPiece> contentPieces(const message_content::ContentPlan& plan);

// The action line: its icon, its StyledText and its colour.
struct APP_EXPORT RowAction {
    Q_GADGET
    QML_VALUE_TYPE(rowAction)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QString styled MEMBER styled)
    Q_PROPERTY(QColor color MEMBER color)

public:
    QString icon;
    QString styled;
    QColor color = QColor(Qt::transparent);

    bool operator==(const RowAction&) const = default;
};
APP_EXPORT RowAction rowAction(const IRCMessage& message, const RowInputs& inputs);

// The system line (sender and text, formatting removed) as StyledText.
APP_EXPORT QString systemText(const IRCMessage& message);

// The answered message above a reply (message_replies::replyPreview); a
// default preview (no nick) when the row answers nothing held.
struct APP_EXPORT RowReply {
    Q_GADGET
    QML_VALUE_TYPE(rowReply)
    // A message is answered and held: the preview is drawn.
    Q_PROPERTY(bool shown MEMBER shown)
    Q_PROPERTY(QString nick MEMBER nick)
    // Cut at the preview's length; fullText is the whole message.
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString fullText MEMBER fullText)
    Q_PROPERTY(bool edited MEMBER edited)
    Q_PROPERTY(bool pinned MEMBER pinned)
    Q_PROPERTY(int count MEMBER count)
    // "N respuesta(s)" and the original's title.
    Q_PROPERTY(QString countText MEMBER countText)
    Q_PROPERTY(QString title MEMBER title)

public:
    bool shown = false;
    QString nick;
    QString text;
    QString fullText;
    bool edited = false;
    bool pinned = false;
    int count = 0;
    QString countText;
    QString title;

    bool operator==(const RowReply&) const = default;
};

// The translation line under a row (message_translation.h): its text ("" for
// none), and whether the row is to ask for its translation.
struct APP_EXPORT RowTranslation {
    Q_GADGET
    QML_VALUE_TYPE(rowTranslation)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(bool ask MEMBER ask)

public:
    QString text;
    bool ask = false;

    bool operator==(const RowTranslation&) const = default;
};

// What a row's controls (action bar, reactions, compact menu) offer for its
// message; a default set (not valid) offers nothing.
struct APP_EXPORT RowActions {
    Q_GADGET
    QML_VALUE_TYPE(rowActions)
    Q_PROPERTY(bool valid MEMBER valid)
    Q_PROPERTY(bool own MEMBER own)
    Q_PROPERTY(bool channel MEMBER channel)
    Q_PROPERTY(bool hasId MEMBER hasId)
    Q_PROPERTY(bool system MEMBER system)
    Q_PROPERTY(bool pinned MEMBER pinned)
    Q_PROPERTY(bool favorite MEMBER favorite)
    Q_PROPERTY(bool locallyPinned MEMBER locallyPinned)
    Q_PROPERTY(bool reactionsOn MEMBER reactionsOn)
    Q_PROPERTY(bool showReact MEMBER showReact)
    Q_PROPERTY(bool showEdit MEMBER showEdit)
    Q_PROPERTY(bool showPin MEMBER showPin)
    Q_PROPERTY(QStringList barEmoji MEMBER barEmoji)
    // { emoji, count } per reaction pill.
    Q_PROPERTY(QVariantList reactions MEMBER reactions)
    // The "more" menu's and the compact menu's entries.
    Q_PROPERTY(QVariantList moreItems MEMBER moreItems)
    Q_PROPERTY(QVariantList compactItems MEMBER compactItems)

public:
    bool valid = false;
    bool own = false;
    bool channel = false;
    bool hasId = false;
    bool system = false;
    bool pinned = false;
    bool favorite = false;
    bool locallyPinned = false;
    bool reactionsOn = false;
    bool showReact = false;
    bool showEdit = false;
    bool showPin = false;
    QStringList barEmoji;
    QVariantList reactions;
    QVariantList moreItems;
    QVariantList compactItems;

    bool operator==(const RowActions&) const = default;
};

} // namespace message_rows

// The content role's list, a sequence QML reads piece by piece.
struct ContentPieceList {
    Q_GADGET
    QML_FOREIGN(QList<message_rows::ContentPiece>)
    QML_ANONYMOUS
    QML_SEQUENTIAL_CONTAINER(message_rows::ContentPiece)
};
