#pragma once

// The picture of one emoji code inside text. Message text lays these out
// as inline pictures, and image://emojichain/ walks the same chain, so the
// two always agree on what a code shows.

#include "app_export.h"

#include <QString>
#include <QStringList>

#include <optional>

// An emoji drawn as a picture inside the text, with the pictures to try in
// order ("assets/…" paths or network addresses) and the text shown when
// every picture failed.
struct InlineEmoji {
    // Animated pictures are drawn this much larger than still ones.
    static constexpr qreal kAnimatedExtra = 2;
    // Pictures are decoded at this multiple of their side.
    static constexpr qreal kDecodeScale = 2;
    // px of the fallback text of a code without characters of its own.
    static constexpr qreal kCodeTextSize = 15;

    QString code;        // the ":name:" token
    QStringList sources; // tried in order
    qreal size = 0;      // side of the square, px
    int decodeWidth = 0; // px the picture is decoded at
    bool animated = false;
    QString fallbackText;               // the emoji's characters, else the code
    qreal fallbackSize = kCodeTextSize; // px of the fallback text

    bool operator==(const InlineEmoji&) const = default;
};

// The inline picture of a ":name:" code at emoji size `size`: the pictures
// to try in order and the text shown when all fail; none when no table has
// a picture for the code (it stays text). An emoji sequence no table names
// (utils/graphemes.h isEmojiSequence), given as its characters, is a
// picture without sources: the whole sequence drawn from the colour font.
APP_EXPORT std::optional<InlineEmoji> inlineEmojiFor(const QString& code, qreal size);
