#pragma once

#include "app_export.h"
#include "screens/gifts/gift_catalogue.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The confirmation of one gift: what it costs and what the balance would
// be after it, taken when the dialog opens. "Enviar regalo" is offered only
// while that remainder is not negative.
class APP_EXPORT GiftConfirmationState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The gifts layer opens confirmations")
    Q_PROPERTY(QString emoji READ emoji CONSTANT)
    Q_PROPERTY(QString giftName READ giftName CONSTANT)
    Q_PROPERTY(QString recipient READ recipient CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString recipientText READ recipientText CONSTANT)
    Q_PROPERTY(int price READ price CONSTANT)
    Q_PROPERTY(int remaining READ remaining CONSTANT)
    Q_PROPERTY(QString remainingText READ remainingText CONSTANT)
    Q_PROPERTY(bool canSend READ canSend CONSTANT)
public:
    GiftConfirmationState(const GiftItem& gift, const QString& conversation, const QString& recipient, int balance,
                          QObject* parent = nullptr);

    const GiftItem& gift() const { return _gift; }
    QString conversation() const { return _conversation; }
    QString emoji() const { return _gift.emoji; }
    QString giftName() const { return _gift.name; }
    QString recipient() const { return _recipient; }
    // "Enviar " + name, and "a " + recipient under it.
    QString title() const;
    QString recipientText() const;
    int price() const { return _gift.price; }
    int remaining() const { return _remaining; }
    // The remainder + " GP".
    QString remainingText() const;
    bool canSend() const { return _remaining >= 0; }

    // "Enviar regalo" (only while canSend) and "Cancelar".
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void cancel();

signals:
    void confirmed();
    void cancelled();

private:
    GiftItem _gift;
    QString _conversation;
    QString _recipient;
    int _remaining = 0;
};
