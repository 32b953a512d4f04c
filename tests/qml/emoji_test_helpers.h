#pragma once

// Helpers of the emoji picture tests: the table rows, the provider as the
// QML engine calls it, and pixel checks.

#include "services/emoji_service.h"
#include "views/emoji_glyphs.h"

#include <QBuffer>
#include <QImage>
#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QUrl>

namespace emoji_test {

// The rows of the tables the colour font of Debian 12 (2.042) has no glyph
// for: characters newer than the font.
inline const QSet<QString> kMissingFromFont = {
    QStringLiteral(":bags_under_eyes:"), QStringLiteral(":tired:"), QStringLiteral(":fingerprint:"),
    QStringLiteral(":leafless_tree:"), QStringLiteral(":beet:"), QStringLiteral(":root_vegetable:"),
    QStringLiteral(":turnip:"), QStringLiteral(":splatter:"), QStringLiteral(":harp:"), QStringLiteral(":dig:"),
    QStringLiteral(":shovel:"), QStringLiteral(":debris:"), QStringLiteral(":distorted_face:"),
    QStringLiteral(":fight:"), QStringLiteral(":hairy_creature:"), QStringLiteral(":landslide:"),
    QStringLiteral(":orca:"), QStringLiteral(":treasure:"), QStringLiteral(":trombone:")
};

inline bool isCodePointValue(const QString& v)
{
    static const QRegularExpression re(QStringLiteral("^[0-9a-fA-F]+([-_][0-9a-fA-F]+)*$"));
    return re.match(v).hasMatch();
}

// Every table row: shortcode and value.
inline QList<QPair<QString, QString>> allRows()
{
    QList<QPair<QString, QString>> rows;
    for (const auto* map : { &EmojiService::emojiMap(), &EmojiService::animatedEmojiMap(),
                             &EmojiService::fallbackEmojiMap(), &EmojiService::specialEmojiMap() })
        for (auto it = map->cbegin(); it != map->cend(); ++it)
            rows.append({ it.key(), it.value() });
    return rows;
}

// The id the QML engine hands the provider for an image:// address.
inline QString providerId(const QUrl& url)
{
    return url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1);
}

inline QImage provided(const QUrl& url, int px)
{
    EmojiImageProvider provider;
    QSize size;
    return provider.requestImage(providerId(url), &size, QSize(px, px));
}

inline int opaquePixels(const QImage& image)
{
    int n = 0;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            n += qAlpha(argb.pixel(x, y)) > 0;
    return n;
}

inline QByteArray pictureBytes(const QColor& colour, int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline QString characters(std::initializer_list<char32_t> cps)
{
    QString s;
    for (char32_t cp : cps)
        s += QString::fromUcs4(&cp, 1);
    return s;
}

} // namespace emoji_test
