#pragma once

// Cards features draw in the message list in place of a message's ordinary
// row: each feature registers its card at start-up (the shell's table,
// shell::chatCards()), the rows try the cards in the order registered, and
// a card row loads the card's QML file by its kind. The timeline knows a
// card by this type only, never by the feature that drew it.

#include "app_export.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

class IRCMessage;

namespace timeline_cards {

// The time a card may show.
struct CardTime {
    // "HH:mm" of the message, local time.
    QString text;
    // Whether the rows show their time (the format preference).
    bool shown = false;
};

struct Card {
    // The row's look for the card ("radio"): the name the row finds the
    // card's file by. Never one of the ordinary looks ("hidden", "pill",
    // "bubble", "plain", "compact").
    QString kind;
    // The card's QML file: its module's folder under qrc:/qt/qml/Wyrmlight
    // and its path inside the module (Radio/RadioCardRow.qml).
    QString source;
    // Whether `message` is drawn as this card; `store` is every message
    // held, for a card that depends on the lines sent before it.
    std::function<bool(const IRCMessage& message, const QList<IRCMessage>& store)> accepts;
    // The card's values for a message it accepts: a Q_GADGET of the
    // feature, which its QML file reads as `card`.
    std::function<QVariant(const IRCMessage& message, const CardTime& time)> values;
};

// Adds a card after those registered; a card of a kind already registered
// takes that one's place. Registered once, at start-up, before any row is
// drawn.
APP_EXPORT void registerCard(Card card);
// Every card registered, in order.
APP_EXPORT const QList<Card>& registeredCards();
// The card registered for `kind`; none when no feature registered one.
APP_EXPORT const Card* cardNamed(const QString& kind);

} // namespace timeline_cards
