/*
 * Keeps every card in one list that is created on first use, so a card can be registered from any
 * start-up code; lookups scan that list in order.
 */
#include "views/timeline_cards.h"

namespace timeline_cards {

namespace {

QList<Card>& cards()
{
    static QList<Card> registered;
    return registered;
}

} // namespace

void registerCard(Card card)
{
    QList<Card>& all = cards();
    for (Card& known : all) {
        if (known.kind == card.kind) {
            known = std::move(card);
            return;
        }
    }
    // Appending can move the stored cards, so a pointer from cardNamed() must not be kept across a
    // registration.
    all.append(std::move(card));
}

const QList<Card>& registeredCards() { return cards(); }

const Card* cardNamed(const QString& kind)
{
    for (const Card& card : cards())
        if (card.kind == kind)
            return &card;
    return nullptr;
}

} // namespace timeline_cards
