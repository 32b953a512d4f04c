#pragma once

#include "app_export.h"

#include <QQuickAsyncImageProvider>
#include <QString>
#include <QUrl>

class QQmlEngine;

// "image://emojichain/<size>/<code, percent-encoded>": the picture of one
// inline emoji of a message at emoji size <size>, found by walking its
// fall-back chain (our own "assets/…" pictures, then the configured image
// hosts) and decoded at the chain's decode width, or at the width the
// Image asks for. When no picture of the chain loads the answer is the
// emoji's characters drawn from the colour font at that width (an <img>
// inside StyledText cannot fall back to text by itself); when the font has
// no glyph for them either, an empty picture (the Image is Ready with no
// size).
//
// The chain waits on the network, so this provider answers asynchronously;
// the glyphs of image://emoji/ stay synchronous so that a view swapping
// pictures never shows a gap.
class APP_EXPORT EmojiChainImageProvider final : public QQuickAsyncImageProvider {
public:
    static constexpr char kProviderId[] = "emojichain";
    // Emoji sizes outside this range are refused.
    static constexpr qreal kMaxEmojiSize = 256;

    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;

    // Adds the provider to `engine` unless it has one already.
    static void install(QQmlEngine& engine);
    static QUrl url(const QString& code, qreal size);
    // The same address as text, url(code, size).toString(QUrl::FullyEncoded),
    // written directly for a shortcode (ASCII letters, digits, "_", "-",
    // "+" and ":") at a size of digits and a point: markup takes one for
    // every inline emoji.
    static QString source(const QString& code, qreal size);
};
