/*
 * Takes a gift from the shell's request to a confirmation, a sent IRC line and a card on screen. A
 * confirmed dialog leads to _send(), which closes it, spends the points, sends the line and gives
 * the points back if sending fails. Cards for gifts announced through the shell must pass _gate
 * first, and cardFinished() gives their place back. Cards are found by id, because rows shift as
 * older ones leave.
 */
#include "screens/gifts/gifts_layer_state.h"

#include "providers/composer_preference_providers.h"
#include "providers/irc_provider.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "providers/service_providers.h"
#include "services/global_points_service.h"
#include "services/irc/irc_service.h"
#include "services/privacy_service.h"
#include "shell/requests/shell_requests.h"

// --- the cards -------------------------------------------------------------------------

int GiftCardsModel::add(Card card)
{
    // Overwrites whatever id the caller passed. Counting up, rather than using the row number,
    // lets a late cardFinished() miss instead of removing a newer card.
    card.id = ++_lastId;
    beginInsertRows({}, int(_cards.size()), int(_cards.size()));
    _cards.append(card);
    endInsertRows();
    emit countChanged();
    return card.id;
}

std::optional<GiftCardsModel::Card> GiftCardsModel::remove(int cardId)
{
    for (int row = 0; row < _cards.size(); ++row) {
        if (_cards.at(row).id != cardId)
            continue;
        beginRemoveRows({}, row, row);
        // The card is handed back so that cardFinished() can still read `gated` after the row has
        // gone.
        const Card card = _cards.takeAt(row);
        endRemoveRows();
        emit countChanged();
        return card;
    }
    // A second finish of the same card, such as a tap just as its animation ends, arrives here and
    // so releases nothing in the gate.
    return std::nullopt;
}

GiftCardsModel::GiftCardsModel(QObject* parent)
    : RowListModel({
                       { CardIdRole, "cardId" },
                       { SenderNickRole, "senderNick" },
                       { EmojiRole, "emoji" },
                       { GiftNameRole, "giftName" },
                       { AnimatedRole, "animated" },
                       { LineRole, "cardLine" },
                   },
                   parent)
{
}

QVariant GiftCardsModel::rowData(int i, int role) const
{
    const Card& card = _cards.at(i);
    switch (role) {
    case CardIdRole: return card.id;
    case SenderNickRole: return card.senderNick;
    case EmojiRole: return card.emoji;
    case GiftNameRole: return card.giftName;
    case AnimatedRole: return card.animated;
    case LineRole: return card.line;
    default: return {};
    }
}

// --- the layer -------------------------------------------------------------------------

GiftsLayerState::GiftsLayerState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
    , _shell(scope.read(shellRouterProvider))
    , _irc(scope.read(ircServiceProvider))
    , _gate(remoteEffectGate(scope))
{
    _shell.handleAlways<shell::ConfirmGift>(this, [this](const auto& r) {
        showGiftConfirmation(r.giftId, r.conversation, r.recipient);
    });
    _shell.handleAlways<shell::ShowGiftCard>(this, [this](const auto& r) { showGiftPopup(r.emoji, r.giftName, r.sender); });
}

// The handlers registered in the constructor capture `this`, so they must not be called once this
// object is gone.
GiftsLayerState::~GiftsLayerState() { _shell.release(this); }

void GiftsLayerState::setPointsService(GlobalPointsService* points)
{
    if (points == _points)
        return;
    _points = points;
    emit pointsServiceChanged();
}

void GiftsLayerState::showGiftConfirmation(int giftId, const QString& conversation, const QString& recipient)
{
    const std::optional<GiftItem> gift = gifts::findGift(giftId);
    // An unknown gift, an empty conversation or no points service ends quietly; only a bad nick,
    // which the user can correct, gets a message.
    if (!gift || conversation.isEmpty() || !_points)
        return;
    const QString nick = recipient.trimmed();
    if (!gifts::isValidRecipient(nick)) {
        emit snackBarRequested(kInvalidRecipient, kSnackMs, QStringLiteral("error_outline"), QString());
        return;
    }
    // One confirmation at a time: a new choice takes the place of the open one.
    _closeConfirmation();
    auto* confirmation = new GiftConfirmationState(*gift, conversation, nick, _points->balance(), this);
    // The lambdas keep the pointer they were made for, so _send() and the cancel handler can tell
    // the open confirmation from a replaced one that still awaits deletion.
    connect(confirmation, &GiftConfirmationState::confirmed, this, [this, confirmation] { _send(confirmation); });
    connect(confirmation, &GiftConfirmationState::cancelled, this, [this, confirmation] {
        if (_confirmation == confirmation)
            _closeConfirmation();
    });
    _confirmation = confirmation;
    emit confirmationChanged();
}

void GiftsLayerState::_closeConfirmation()
{
    if (!_confirmation)
        return;
    // Deferred because this can run inside a signal that the confirmation itself is emitting;
    // deleting it on the spot would destroy the sender in the middle of its call.
    _confirmation->deleteLater();
    _confirmation = nullptr;
    emit confirmationChanged();
}

void GiftsLayerState::_send(GiftConfirmationState* confirmation)
{
    if (confirmation != _confirmation)
        return;
    // What is needed is copied before the dialog closes. Closing also comes before spending: a
    // second confirm then no longer matches _confirmation and returns above, so a double tap
    // spends once.
    const GiftItem gift = confirmation->gift();
    const QString conversation = confirmation->conversation();
    const QString recipient = confirmation->recipient();
    _closeConfirmation();
    // The balance may have fallen since the dialog opened: then nothing
    // happens.
    if (!_points || !_points->spend(gift.price))
        return;
    const QString own = _scope.read(currentNicknameProvider).state().value_or(QString());
    const QString line = gifts::giftLine(gift, own, recipient);
    // A private conversation's peer gets it as a private message; sending
    // it as a channel line would join a channel named after the peer.
    const bool sent = _irc.isChannelName(conversation) ? _irc.sendMessage(conversation, line)
                                                       : _irc.sendPrivateMessage(conversation, line);
    if (!sent) {
        // A gift that never left costs nothing.
        _points->add(gift.price);
        emit snackBarRequested(kNotSent, kSnackMs, QStringLiteral("error_outline"), QString());
        return;
    }
    emit giftSent();
    // The own card says whom it went to: one's own gifts are not held back
    // by the gate.
    _cards.add({ 0, own, gift.emoji, gift.name, _gate.animate(), false, gifts::sentCardLine(recipient) });
}

void GiftsLayerState::showGiftPopup(const QString& emoji, const QString& giftName, const QString& sender)
{
    if (!_gate.admit(sender))
        return;
    // `gated` is true here and false for the own card in _send(): it records that admit() was
    // passed and has to be matched by one release().
    _cards.add({ 0, sender, emoji, giftName, _gate.animate(), true, gifts::receivedCardLine(sender) });
}

void GiftsLayerState::cardFinished(int cardId)
{
    const std::optional<GiftCardsModel::Card> card = _cards.remove(cardId);
    // Own cards never went through admit(), so releasing for them would upset the count of the
    // cards that did.
    if (card && card->gated)
        _gate.release();
}
