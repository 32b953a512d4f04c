#pragma once

#include "app_export.h"

#include <QImage>
#include <QQuickImageProvider>
#include <QString>

#include <optional>

class QQmlEngine;

// Emoji drawn from the colour font that Debian ships ("Noto Color Emoji",
// fonts-noto-color-emoji): the program's own emoji pictures, available
// offline. An emoji counts as drawable when its characters shape to one
// colour glyph of that font; some sequences only do once U+FE0F is dropped.
namespace EmojiGlyphs {

inline constexpr char kFontFamily[] = "Noto Color Emoji";
// Drawn tiles are kept up to this many bytes of pixels.
inline constexpr qsizetype kCacheBytes = 8 * 1024 * 1024;
// Pixel sizes outside this range are clamped.
inline constexpr int kMinPixels = 1;
inline constexpr int kMaxPixels = 512;

// Whether `text` shapes to exactly one glyph of the colour font.
APP_EXPORT bool shapesToOneColourGlyph(const QString& text);

// The characters to draw for `emoji`: itself when it shapes to one colour
// glyph, else itself without U+FE0F when that does; none when the font has
// no single glyph for it. Remembered per text.
APP_EXPORT std::optional<QString> drawableText(const QString& emoji);

// `text` (as drawableText gives it) drawn centred in a transparent `px` ×
// `px` image, from the cache when it was drawn before at that size. Null when
// the text has no single colour glyph.
APP_EXPORT QImage image(const QString& text, int px);

// Bytes of pixels held by the cache now.
APP_EXPORT qsizetype cachedBytes();

// Images fetched from elsewhere kept under `key` in the same bounded cache
// (and dropped with it): the remote emoji pictures.
APP_EXPORT void storeImage(const QString& key, const QImage& image);
APP_EXPORT QImage storedImage(const QString& key);

} // namespace EmojiGlyphs

// "image://emoji/…": the one image source of emoji pictures in QML.
//   image://emoji/g/<characters, percent-encoded>     drawn from the font
//   image://emoji/r/<key, percent-encoded>/<characters, percent-encoded>
//                                                     a stored remote picture,
//                                                     the glyph when it is gone
// The requested size is the pixel size; without one, kDefaultPixels.
class APP_EXPORT EmojiImageProvider final : public QQuickImageProvider {
public:
    static constexpr int kDefaultPixels = 64;
    static constexpr char kProviderId[] = "emoji";

    EmojiImageProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

    // Adds the provider to `engine` unless it has one already, and the one
    // of inline emoji chains (EmojiChainImageProvider) beside it.
    static void install(QQmlEngine& engine);
    static QUrl glyphUrl(const QString& text);
    static QUrl storedUrl(const QString& key, const QString& glyphText);
};
