/*
 * Takes the remainder once, in the constructor, so the texts and canSend() speak of the balance at
 * opening, not of a later one. confirm() and cancel() only emit; GiftsLayerState does the spending
 * and the closing.
 */
#include "screens/gifts/gift_confirmation_state.h"

GiftConfirmationState::GiftConfirmationState(const GiftItem& gift, const QString& conversation,
                                             const QString& recipient, int balance, QObject* parent)
    : QObject(parent)
    , _gift(gift)
    , _conversation(conversation)
    , _recipient(recipient)
    , _remaining(gifts::remainingAfter(balance, gift.price))
{
}

QString GiftConfirmationState::title() const { return QStringLiteral("Enviar ") + _gift.name; }

QString GiftConfirmationState::recipientText() const { return QStringLiteral("a ") + _recipient; }

QString GiftConfirmationState::remainingText() const { return QString::number(_remaining) + QStringLiteral(" GP"); }

void GiftConfirmationState::confirm()
{
    // A remainder of 0 still passes, -1 does not.
    if (canSend())
        emit confirmed();
}

void GiftConfirmationState::cancel() { emit cancelled(); }
