#include "views/inline_emoji.h"

#include "services/emoji_service.h"
#include "utils/graphemes.h"

#include <cmath>

namespace {

bool isEmojiToken(const QString& token)
{
    return token.startsWith(QLatin1Char(':')) && token.endsWith(QLatin1Char(':'));
}

} // namespace

std::optional<InlineEmoji> inlineEmojiFor(const QString& code, qreal size)
{
    const std::optional<QString> image = EmojiService::getEmojiUrl(code);
    if (!image) {
        // An emoji sequence no table names is drawn whole from the colour
        // font: one picture, never its parts side by side.
        if (!code.isEmpty() && !isEmojiToken(code) && graphemeLengthAt(code, 0) == code.size() && isEmojiSequence(code)) {
            InlineEmoji emoji;
            emoji.code = code;
            emoji.size = size;
            emoji.fallbackText = code;
            emoji.fallbackSize = size;
            emoji.decodeWidth = int(std::lround(InlineEmoji::kDecodeScale * size));
            return emoji;
        }
        return std::nullopt;
    }
    const std::optional<QString> unicode = EmojiService::getEmojiUnicode(code);
    InlineEmoji emoji;
    emoji.code = code;
    emoji.animated = EmojiService::isAnimated(code);
    emoji.fallbackText = unicode.value_or(code);
    emoji.fallbackSize = unicode ? size : InlineEmoji::kCodeTextSize;
    // The last picture before the text: the animated one of the network,
    // for an animated code only.
    const auto appendAnimatedFallback = [&emoji, &code] {
        if (const auto url = EmojiService::getAnimatedFallbackNetworkUrl(code); url && !emoji.sources.contains(*url))
            emoji.sources.append(*url);
    };
    if (emoji.animated) {
        emoji.size = size + InlineEmoji::kAnimatedExtra;
        emoji.sources.append(*image);
        if (EmojiService::isAssetPath(*image)) {
            // Our own GIF, then its still twin, then the network's.
            if (const auto twin = EmojiService::getAlternativeAssetUrl(*image))
                emoji.sources.append(*twin);
            appendAnimatedFallback();
        }
    } else {
        emoji.size = size;
        // Prefer the animated rendering of a still emoji when there is one.
        if (const auto gif = EmojiService::getNotoGifUrlForEmojiCode(code)) {
            emoji.sources.append(*gif);
            if (*image != *gif)
                emoji.sources.append(*image);
            appendAnimatedFallback();
        } else {
            emoji.sources.append(*image);
        }
    }
    emoji.decodeWidth = int(std::lround(InlineEmoji::kDecodeScale * emoji.size));
    return emoji;
}
