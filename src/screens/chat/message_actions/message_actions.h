#pragma once

#include "app_export.h"
#include "utils/channel_names.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class IRCMessage;

// What the per-message controls offer (the action bar under a bubble or a
// plain row, its "Más opciones" menu and the compact rows' menu), the
// reactions they show and the links they copy. Window-free decisions; the
// chat screen's state carries them out and the QML only lays them out.
namespace message_actions {

// The facts of one message the controls depend on.
struct MessageFacts {
    bool own = false;          // the sender is the current nick, exactly
    bool system = false;       // a system line
    bool hasId = false;        // a non-empty message id
    bool channel = false;      // the conversation is a channel of its server
    bool pinned = false;       // pinned in the channel
    bool favorite = false;     // in the favourites set
    bool reactionsOn = true;   // the reactions switch of the format preferences
    bool translatable = false; // the trimmed text has at least 3 characters
};

// `chanTypes`: the server's channel prefixes, which tell a channel line.
APP_EXPORT MessageFacts factsFor(const IRCMessage& message, const QString& currentNick, bool reactionsOn, bool favorite,
                                 QStringView chanTypes = irc::kDefaultChanTypes);

// One menu entry: the value handed back, its label and icon (an Icon.qml
// name); `filled` draws the icon filled and `amber` in amber.
struct MenuItem {
    QString value;
    QString label;
    QString icon;
    bool filled = false;
    bool amber = false;
    bool operator==(const MenuItem&) const = default;
};

// The action bar's controls, in their order: reply always, then each
// optional one, then "Más opciones" always.
struct BarPlan {
    bool react = false; // the seven-emoji menu and the pills
    bool edit = false;
    bool pin = false;
    bool pinned = false; // the pin control shows "Desfijar mensaje"
};

APP_EXPORT BarPlan actionBar(const MessageFacts& facts);
APP_EXPORT QList<MenuItem> moreOptionsItems(const MessageFacts& facts);
APP_EXPORT QList<MenuItem> compactMenuItems(const MessageFacts& facts);

// The emoji of the bar's reaction menu (seven) and of the reaction strip's
// quick panel (eight), in their order.
APP_EXPORT const QStringList& barReactionEmoji();
APP_EXPORT const QStringList& quickReactionEmoji();

// One emoji of a message's reactions: the normalised emoji and the nicks
// that reacted with it; a message that knows only counts gives `count`
// without nicks.
struct Reaction {
    QString emoji;
    QStringList nicks;
    int count = 0;
};

// The message's reactions in the order of its reaction map: from the
// reacting nicks when it has any, else from its counts; every emoji key
// normalised (keys that normalise alike are merged); an emoji with no nick
// or no positive count is left out.
APP_EXPORT QList<Reaction> reactionsOf(const IRCMessage& message);

// One pill of the reaction strip.
struct Pill {
    QString emoji;
    int count = 0;
    bool operator==(const Pill&) const = default;
};

// At most this many pills are drawn; the rest are summed into one last
// pill without an emoji, so a message flooded with reactions keeps a row
// of bounded height.
inline constexpr qsizetype kMaxPills = 40;

APP_EXPORT QList<Pill> pillsFor(const QList<Reaction>& reactions);

// `text` as a URI component: letters, digits and - _ . ! ~ * ' ( ) kept,
// every other character as its UTF-8 bytes in upper-case %XX form.
APP_EXPORT QString encodeUriComponent(const QString& text);

// The link to a message: origin, "/#c=", the conversation name as a URI
// component, "&m=", the message id or, without one, its time in
// milliseconds since the epoch.
APP_EXPORT QString buildPermalink(const IRCMessage& message, const QString& origin);

} // namespace message_actions
