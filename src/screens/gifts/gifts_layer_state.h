#pragma once

#include "app_export.h"
#include "providers/provider_scope.h"
#include "screens/gifts/gift_confirmation_state.h"
#include "services/remote_effect_gate.h"
#include "shell/requests/shell_router.h"
#include "views/row_list_model.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class GlobalPointsService;
class IRCService;

// The gift cards on screen, oldest first (the newest is drawn on top).
class APP_EXPORT GiftCardsModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The gifts layer owns its cards")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role {
        CardIdRole = Qt::UserRole + 1,
        SenderNickRole,
        EmojiRole,
        GiftNameRole,
        AnimatedRole,
        LineRole,
    };
    Q_ENUM(Role)

    struct Card {
        int id = 0;
        QString senderNick;
        QString emoji;
        QString giftName;
        bool animated = true;
        // Counted by the gate of cards from other people.
        bool gated = false;
        // What the card says: who gave it to whom.
        QString line;
    };

    explicit GiftCardsModel(QObject* parent = nullptr);

    int add(Card card);
    // The card that went; none when it had gone already.
    std::optional<Card> remove(int cardId);
    const QList<Card>& cards() const { return _cards; }

    int count() const override { return int(_cards.size()); }

signals:
    void countChanged();

private:
    QVariant rowData(int i, int role) const override;

    QList<Card> _cards;
    int _lastId = 0;
};

// The gifts of one chat screen: the confirmation of a gift chosen in the
// picker, its sending, and the gift cards over the screen. The chat screen
// reaches it through the effects tools while this layer is up; it lives as
// long as the screen that holds it.
class APP_EXPORT GiftsLayerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(GlobalPointsService* pointsService READ pointsService WRITE setPointsService NOTIFY pointsServiceChanged)
    Q_PROPERTY(GiftConfirmationState* confirmation READ confirmation NOTIFY confirmationChanged)
    Q_PROPERTY(GiftCardsModel* cards READ cards CONSTANT)
public:
    static inline const QString kInvalidRecipient = QStringLiteral("Nick de destinatario no válido.");
    static inline const QString kNotSent
        = QStringLiteral("No se pudo enviar el regalo: no estás conectado a esa conversación.");
    static constexpr int kSnackMs = 3000;

    explicit GiftsLayerState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);
    ~GiftsLayerState() override;

    GlobalPointsService* pointsService() const { return _points; }
    void setPointsService(GlobalPointsService* points);
    GiftConfirmationState* confirmation() const { return _confirmation; }
    GiftCardsModel* cards() { return &_cards; }
    const RemoteEffectGate& gate() const { return _gate; }

    // What the shell routes here (ConfirmGift, ShowGiftCard).
    void showGiftConfirmation(int giftId, const QString& conversation, const QString& recipient);
    // A gift from someone else (or from the own nick on another client):
    // shown when the gate lets it through.
    void showGiftPopup(const QString& emoji, const QString& giftName, const QString& sender);

    // A card played out (its animation, a tap, its close button).
    Q_INVOKABLE void cardFinished(int cardId);

signals:
    void pointsServiceChanged();
    void confirmationChanged();
    // The gift went out: the chat screen closes its picker.
    void giftSent();
    void snackBarRequested(const QString& text, int durationMs, const QString& icon, const QString& color);

private:
    void _send(GiftConfirmationState* confirmation);
    void _closeConfirmation();

    ProviderScope& _scope;
    shell::Router& _shell;
    IRCService& _irc;
    QPointer<GlobalPointsService> _points;
    QPointer<GiftConfirmationState> _confirmation;
    GiftCardsModel _cards;
    RemoteEffectGate _gate;
};
