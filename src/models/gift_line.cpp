#include "models/gift_line.h"

#include <QRegularExpression>

#include <string_view>

namespace gift_line {

std::optional<GiftLine> parse(const QString& text)
{
    if (!text.contains(QLatin1String("GIFT ")))
        return std::nullopt;
    QString c = text;
    c.remove(QChar(0x200B));
    c = c.trimmed();
    if (!c.startsWith(QLatin1String("GIFT ")))
        return std::nullopt;
    const QStringList fields = c.split(u'|');
    if (fields.size() < 4)
        return std::nullopt;
    GiftLine gift;
    gift.emoji = fields[0].mid(5).trimmed();
    gift.name = fields[1];
    // Only a whole number is a price; a negative one is read as it stands
    // (the points service never lets it lower the balance).
    static const QRegularExpression digits(QStringLiteral("^-?[0-9]+$"));
    bool ok = false;
    const int points = fields[2].toInt(&ok);
    gift.points = ok && digits.match(fields[2]).hasMatch() ? points : kDefaultGiftPoints;
    gift.sender = fields[3];
    gift.recipient = fields.size() >= 5 ? fields[4] : QString();
    return gift;
}

QString shownText(const GiftLine& gift)
{
    const QString emoji = gift.emoji.isEmpty() ? kDefaultGiftEmoji : gift.emoji;
    const QString recipient = gift.recipient.trimmed();
    QString text = QStringLiteral("ha enviado un regalo");
    if (!recipient.isEmpty())
        text += QStringLiteral(" a ") + recipient;
    text += QStringLiteral(": ") + emoji;
    if (!gift.name.trimmed().isEmpty())
        text += QLatin1Char(' ') + gift.name.trimmed();
    return text;
}

std::optional<IRCMessage> shownMessage(const IRCMessage& message)
{
    // Read on the stored bytes first: an ordinary line is not decoded. The
    // standard search finds the first letter with memchr; Qt's builds a skip
    // table for every call, which cost more than the rest of the check.
    const QByteArrayView bytes = message.textBytes();
    if (std::string_view(bytes.data(), size_t(bytes.size())).find("GIFT ") == std::string_view::npos)
        return std::nullopt;
    const auto gift = parse(message.message());
    if (!gift)
        return std::nullopt;
    IRCMessage::Options o = message.options();
    o.isAction = true;
    return IRCMessage(message.nick(), message.channel(), shownText(*gift), message.time(), o);
}

} // namespace gift_line
