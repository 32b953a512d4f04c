/*
 * Holds the fixed gift list and the plain functions around it: looking a gift up, weighing its
 * price against a balance, and writing the texts for chat and cards. Nothing here changes a
 * balance or sends a line; the functions only compute from their arguments and the shared list. A
 * gift's chat line is joined without escaping, so the recipient has to pass isValidRecipient
 * before giftLine is called.
 */
#include "screens/gifts/gift_catalogue.h"

namespace gifts {

namespace {

const QChar kZeroWidthSpace(0x200B);

} // namespace

const QList<GiftItem>& catalogue()
{
    // Built at the first call and shared afterwards. Ids must stay unique, because findGift
    // returns the first match, and must not be -1, which marks the closed picker.
    static const QList<GiftItem> items {
        { 1, QStringLiteral("Rosa"), QStringLiteral("🌹"), 50 },
        { 2, QStringLiteral("Estrella"), QStringLiteral("⭐"), 75 },
        { 3, QStringLiteral("Cupcake"), QStringLiteral("🧁"), 100 },
        { 4, QStringLiteral("Regalo"), QStringLiteral("🎁"), 120 },
        { 5, QStringLiteral("Diamante"), QStringLiteral("💎"), 250 },
        { 6, QStringLiteral("Trofeo"), QStringLiteral("🏆"), 200 },
        { 7, QStringLiteral("Mate"), QStringLiteral("🧉"), 60 },
        { 8, QStringLiteral("Varita Mágica"), QStringLiteral("✨"), 150 },
        { 9, QStringLiteral("Cohete"), QStringLiteral("🚀"), 300 },
        { 10, QStringLiteral("Avión de papel"), QStringLiteral("\U0001F6E9\uFE0F"), 80 },
        { 11, QStringLiteral("Cámara"), QStringLiteral("📷"), 90 },
        { 12, QStringLiteral("Campana"), QStringLiteral("🔔"), 65 },
        { 13, QStringLiteral("Paraguas"), QStringLiteral("\u2602\uFE0F"), 55 },
        { 14, QStringLiteral("Fuego"), QStringLiteral("🔥"), 350 },
        { 15, QStringLiteral("Corazón"), QStringLiteral("\u2764\uFE0F"), 45 },
        { 16, QStringLiteral("Música"), QStringLiteral("🎵"), 70 },
        { 17, QStringLiteral("Sonrisa"), QStringLiteral("😊"), 40 },
        { 18, QStringLiteral("Bomba"), QStringLiteral("💣"), 400 },
        { 19, QStringLiteral("Mano"), QStringLiteral("✋"), 30 },
        { 20, QStringLiteral("Globo"), QStringLiteral("🎈"), 50 },
        { 21, QStringLiteral("Cerveza"), QStringLiteral("🍺"), 95 },
        { 22, QStringLiteral("Luna"), QStringLiteral("🌙"), 75 },
        { 23, QStringLiteral("Flor"), QStringLiteral("🌸"), 60 },
        { 24, QStringLiteral("Gato"), QStringLiteral("🐱"), 105 },
        { 25, QStringLiteral("Perro"), QStringLiteral("🐶"), 105 },
        { 26, QStringLiteral("Arcoíris"), QStringLiteral("🌈"), 115 },
        { 27, QStringLiteral("Brindis"), QStringLiteral("🥂"), 85 },
        { 28, QStringLiteral("Pastel"), QStringLiteral("🍰"), 130 },
        { 29, QStringLiteral("Corona"), QStringLiteral("👑"), 180 },
        { 30, QStringLiteral("Mariposa"), QStringLiteral("🦋"), 110 },
        { 31, QStringLiteral("Piojos"), QStringLiteral("🪲"), 10 },
        { 32, QStringLiteral("Sonic"), QStringLiteral("🦔"), 350 },
    };
    return items;
}

std::optional<GiftItem> findGift(int id)
{
    for (const GiftItem& gift : catalogue()) {
        if (gift.id == id)
            return gift;
    }
    // The closing id ends here too, so a closed picker is never taken for a gift.
    return std::nullopt;
}

GiftItem closingSentinel() { return GiftItem { kClosingId, QString(), QString(), 0 }; }

// An exact balance is enough: 50 points buy a gift at 50 and remainingAfter gives 0, while 49 are
// refused and would give -1.
bool isAffordable(int balance, int price) { return balance >= price; }

int remainingAfter(int balance, int price) { return balance - price; }

QString shortfallText(const GiftItem& gift, int balance)
{
    // Each arg call fills the lowest marker left, so the order price, name, balance must match the
    // text: a gift "Rosa" at 50 with 30 points gives "Necesitas 50 GP para Rosa (tienes 30 GP)".
    return QStringLiteral("Necesitas %1 GP para %2 (tienes %3 GP)").arg(gift.price).arg(gift.name).arg(balance);
}

bool isValidRecipient(const QString& nick)
{
    if (nick.isEmpty())
        return false;
    for (qsizetype i = 0; i < nick.size(); ++i) {
        const QChar c = nick.at(i);
        if (c.isSpace() || c == u'|' || c == u',' || c == kZeroWidthSpace)
            return false;
        const QChar::Category category = c.category();
        // Invisible characters such as the zero-width joiner fall under Other_Format.
        if (category == QChar::Other_Control || category == QChar::Other_Format)
            return false;
        // A lone half of a surrogate pair is no character at all.
        if (c.isHighSurrogate()) {
            if (i + 1 >= nick.size() || !nick.at(i + 1).isLowSurrogate())
                return false;
            // Steps over the low half just checked; otherwise the next turn would meet it alone
            // and refuse a nick holding a valid pair, such as an emoji.
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

QString giftLine(const GiftItem& gift, const QString& ownNick, const QString& recipient)
{
    // A "Rosa" at 50 from Ana to Luis reads "GIFT 🌹|Rosa|50|Ana|Luis" between the two marks.
    return kZeroWidthSpace + QStringLiteral("GIFT ") + gift.emoji + u'|' + gift.name + u'|'
        + QString::number(gift.price) + u'|' + ownNick + u'|' + recipient + kZeroWidthSpace;
}

QString receivedCardLine(const QString& sender) { return sender + QStringLiteral(" te ha enviado un regalo!"); }

QString sentCardLine(const QString& recipient)
{
    // A recipient of blanks only gets the sentence without a name.
    const QString nick = recipient.trimmed();
    return nick.isEmpty() ? QStringLiteral("¡Has enviado un regalo!")
                          : QStringLiteral("¡Has enviado un regalo a ") + nick + QStringLiteral("!");
}

} // namespace gifts
