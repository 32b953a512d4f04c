#pragma once

// The chat line that carries a gift: "GIFT " with the fields emoji, name,
// price, sender and recipient joined by "|", between zero-width spaces (the
// recipient may be missing). What it carries and how a conversation shows
// it: never as the line itself.

#include "app_export.h"
#include "models/irc_message.h"

#include <QString>

#include <optional>

namespace gift_line {

struct GiftLine {
    QString emoji;
    QString name;
    int points = 0;
    QString sender;
    QString recipient;
    bool operator==(const GiftLine&) const = default;
};
inline constexpr int kDefaultGiftPoints = 30;
inline const QString kDefaultGiftEmoji = QStringLiteral("🎁");

// The fields of a gift line (zero-width spaces removed, then trimmed); none
// when it does not begin with "GIFT " or has fewer than four fields. A price
// that is not a whole number (or does not fit an int) counts
// kDefaultGiftPoints.
APP_EXPORT std::optional<GiftLine> parse(const QString& text);

// What a conversation shows for a gift `sender` gave, after the sender's
// nick: "ha enviado un regalo a Beto: 🌹 Rosa" (without a recipient, "ha
// enviado un regalo: 🌹 Rosa").
APP_EXPORT QString shownText(const GiftLine& gift);

// The message a conversation keeps for a gift line: the same sender,
// conversation, time and ids, as an action with shownText(); none when
// `message` is no gift line.
APP_EXPORT std::optional<IRCMessage> shownMessage(const IRCMessage& message);

} // namespace gift_line
