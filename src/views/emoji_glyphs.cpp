#include "views/emoji_glyphs.h"

#include "views/emoji_chain_image.h"

#include <QCache>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QQmlEngine>
#include <QRawFont>
#include <QTextLayout>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

const QString kFamily = QString::fromLatin1(EmojiGlyphs::kFontFamily);
constexpr QChar kVariationSelector16(0xFE0F);
// Shaping is measured at this size; whether a sequence forms one glyph does
// not depend on it.
constexpr int kShapingPixels = 64;

// The font as text drawing uses it (font merging on), so that a sequence
// judged drawable is drawn as judged.
QFont emojiFont(qreal pixels)
{
    QFont font(kFamily);
    font.setPixelSize(std::max(1, qRound(pixels)));
    return font;
}

// The one glyph `text` shapes to, with the font it comes from.
struct Shape {
    QRawFont font;
    quint32 glyph = 0; // 0: no single colour glyph
};

Shape shape(const QString& text)
{
    if (text.isEmpty())
        return {};
    QTextLayout layout(text, emojiFont(kShapingPixels));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() != 1)
        return {};
    const QGlyphRun& run = runs.first();
    if (run.glyphIndexes().size() != 1 || run.glyphIndexes().first() == 0)
        return {};
    if (run.rawFont().familyName() != kFamily)
        return {}; // another font stood in: no colour glyph of ours
    return { run.rawFont(), run.glyphIndexes().first() };
}

// Qt's image reader thread may ask the provider while the GUI thread draws
// tiles, so the shared tables are guarded.
struct GlyphState {
    QMutex mutex;
    QHash<QString, Shape> shapes; // shaping is the costly part: once per text
    QHash<QString, std::optional<QString>> drawable;
    QCache<QString, QImage> images { EmojiGlyphs::kCacheBytes };
};

GlyphState& state()
{
    static GlyphState s;
    return s;
}

Shape cachedShape(const QString& text)
{
    GlyphState& s = state();
    {
        QMutexLocker lock(&s.mutex);
        if (const auto it = s.shapes.constFind(text); it != s.shapes.cend())
            return *it;
    }
    const Shape result = shape(text);
    QMutexLocker lock(&s.mutex);
    s.shapes.insert(text, result);
    return result;
}

qsizetype imageBytes(const QImage& image)
{
    return std::max<qsizetype>(1, image.sizeInBytes());
}

QImage drawGlyph(const QString& text, int px)
{
    const Shape found = cachedShape(text);
    if (found.glyph == 0)
        return {};
    // Scale the glyph's box to fit the tile (this font's box is 1.0625 em
    // wide and 1 em high).
    const QRectF probeBox = found.font.boundingRect(found.glyph);
    const qreal widest = std::max(probeBox.width(), probeBox.height());
    if (widest <= 0)
        return {};
    QRawFont font = found.font;
    font.setPixelSize(found.font.pixelSize() * px / widest);
    const QRectF box = font.boundingRect(found.glyph);
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes({ found.glyph });
    run.setPositions({ QPointF(0, 0) });
    QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The box is relative to the glyph's origin on the baseline: centre it.
    painter.drawGlyphRun(QPointF((px - box.width()) / 2 - box.left(), (px - box.height()) / 2 - box.top()), run);
    painter.end();
    return image;
}

QString cacheKey(const QString& text, int px)
{
    return QString::number(px) + QLatin1Char('/') + text;
}

} // namespace

bool EmojiGlyphs::shapesToOneColourGlyph(const QString& text)
{
    return cachedShape(text).glyph != 0;
}

std::optional<QString> EmojiGlyphs::drawableText(const QString& emoji)
{
    GlyphState& s = state();
    {
        QMutexLocker lock(&s.mutex);
        if (const auto it = s.drawable.constFind(emoji); it != s.drawable.cend())
            return *it;
    }
    std::optional<QString> result;
    if (shapesToOneColourGlyph(emoji)) {
        result = emoji;
    } else if (emoji.contains(kVariationSelector16)) {
        const QString bare = QString(emoji).remove(kVariationSelector16);
        if (shapesToOneColourGlyph(bare))
            result = bare;
    }
    QMutexLocker lock(&s.mutex);
    s.drawable.insert(emoji, result);
    return result;
}

QImage EmojiGlyphs::image(const QString& text, int px)
{
    px = std::clamp(px, kMinPixels, kMaxPixels);
    const QString key = cacheKey(text, px);
    GlyphState& s = state();
    {
        QMutexLocker lock(&s.mutex);
        if (const QImage* cached = s.images.object(key))
            return *cached;
    }
    const QImage drawn = drawGlyph(text, px);
    if (drawn.isNull())
        return drawn;
    QMutexLocker lock(&s.mutex);
    s.images.insert(key, new QImage(drawn), imageBytes(drawn));
    return drawn;
}

qsizetype EmojiGlyphs::cachedBytes()
{
    GlyphState& s = state();
    QMutexLocker lock(&s.mutex);
    return s.images.totalCost();
}

void EmojiGlyphs::storeImage(const QString& key, const QImage& image)
{
    if (image.isNull())
        return;
    GlyphState& s = state();
    QMutexLocker lock(&s.mutex);
    s.images.insert(QStringLiteral("r:") + key, new QImage(image), imageBytes(image));
}

QImage EmojiGlyphs::storedImage(const QString& key)
{
    GlyphState& s = state();
    QMutexLocker lock(&s.mutex);
    const QImage* cached = s.images.object(QStringLiteral("r:") + key);
    return cached ? *cached : QImage();
}

EmojiImageProvider::EmojiImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QImage EmojiImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    const int asked = std::max(requestedSize.width(), requestedSize.height());
    const int px = asked > 0 ? asked : kDefaultPixels;
    QImage image;
    const QStringList parts = id.split(QLatin1Char('/'));
    if (parts.size() == 2 && parts[0] == QLatin1String("g")) {
        image = EmojiGlyphs::image(QUrl::fromPercentEncoding(parts[1].toUtf8()), px);
    } else if (parts.size() == 3 && parts[0] == QLatin1String("r")) {
        image = EmojiGlyphs::storedImage(QUrl::fromPercentEncoding(parts[1].toUtf8()));
        // Dropped from the cache since: the glyph it replaced.
        if (image.isNull() && !parts[2].isEmpty())
            image = EmojiGlyphs::image(QUrl::fromPercentEncoding(parts[2].toUtf8()), px);
    }
    if (size)
        *size = image.size();
    return image;
}

void EmojiImageProvider::install(QQmlEngine& engine)
{
    const QString id = QString::fromLatin1(kProviderId);
    if (!engine.imageProvider(id))
        engine.addImageProvider(id, new EmojiImageProvider);
    // Message text's inline emoji come with it.
    EmojiChainImageProvider::install(engine);
}

namespace {
QString encoded(const QString& text)
{
    // "/" is escaped too: it separates the parts of the id.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}
} // namespace

QUrl EmojiImageProvider::glyphUrl(const QString& text)
{
    return QUrl(QStringLiteral("image://emoji/g/") + encoded(text));
}

QUrl EmojiImageProvider::storedUrl(const QString& key, const QString& glyphText)
{
    return QUrl(QStringLiteral("image://emoji/r/") + encoded(key) + QLatin1Char('/') + encoded(glyphText));
}
