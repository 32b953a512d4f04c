#pragma once

// The gifts one can send, what a gift costs against a balance, and the
// chat line that carries a gift to the other clients.

#include "app_export.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

// One gift: an emoji with a name and a price in gift points.
struct GiftItem {
    Q_GADGET
    Q_PROPERTY(int id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString emoji MEMBER emoji)
    Q_PROPERTY(int price MEMBER price)
public:
    int id = -1;
    QString name;
    QString emoji;
    int price = 0;
    bool operator==(const GiftItem&) const = default;
};

namespace gifts {

// The id of "the picker was closed"; never a gift.
inline constexpr int kClosingId = -1;
inline const QString kGold = QStringLiteral("#FFD700");
inline const QString kRemainderGreen = QStringLiteral("#4CAF50");

// The fixed catalogue, in the order it is shown.
APP_EXPORT const QList<GiftItem>& catalogue();
// The catalogue's gift with `id`, or none.
APP_EXPORT std::optional<GiftItem> findGift(int id);
// What the picker hands over when it is closed.
APP_EXPORT GiftItem closingSentinel();

APP_EXPORT bool isAffordable(int balance, int price);
// The balance left after buying at `price`; below 0 when it cannot be paid.
APP_EXPORT int remainingAfter(int balance, int price);
// The snack bar of a gift the balance does not reach.
APP_EXPORT QString shortfallText(const GiftItem& gift, int balance);

// Whether `nick` can stand as a recipient in a gift line: not empty, no
// blanks, no "|" (it would shift the fields every receiver reads), no ","
// and no control or zero-width characters.
APP_EXPORT bool isValidRecipient(const QString& nick);

// The chat line of a gift from `ownNick` to `recipient`, between
// zero-width spaces: "GIFT " emoji "|" name "|" price "|" sender "|"
// recipient.
APP_EXPORT QString giftLine(const GiftItem& gift, const QString& ownNick, const QString& recipient);

// The line of a gift card: "<sender> te ha enviado un regalo!" for a
// gift someone gave, "¡Has enviado un regalo a <recipient>!" for the own.
APP_EXPORT QString receivedCardLine(const QString& sender);
APP_EXPORT QString sentCardLine(const QString& recipient);

} // namespace gifts

Q_DECLARE_METATYPE(GiftItem)
