/*
 * Builds the per-role emoji records, which have no setters and change by making an altered copy,
 * and the image address for a code point.
 */
#include "models/emoji_config.h"

#include "config/deployment_settings.h"

EmojiConfig::EmojiConfig(QString ownerEmoji, QString operatorEmoji, QString halfopEmoji, QString voiceEmoji,
                         QString userEmoji, QString robotEmoji)
    : _ownerEmoji(std::move(ownerEmoji))
    , _operatorEmoji(std::move(operatorEmoji))
    , _halfopEmoji(std::move(halfopEmoji))
    , _voiceEmoji(std::move(voiceEmoji))
    , _userEmoji(std::move(userEmoji))
    , _robotEmoji(std::move(robotEmoji))
{
}

EmojiConfig EmojiConfig::defaultConfig()
{
    return EmojiConfig(QStringLiteral("👑"), QStringLiteral("⚡"), QStringLiteral("🎵"), QStringLiteral("⭐"),
                       QStringLiteral("👤"), QStringLiteral("🤖"));
}

EmojiConfig EmojiConfig::copyWith(const Changes& c) const
{
    // A field that is present but empty still replaces the old value. The six arguments share one
    // type, so their order must match the constructor's.
    return EmojiConfig(c.ownerEmoji.value_or(_ownerEmoji), c.operatorEmoji.value_or(_operatorEmoji),
                       c.halfopEmoji.value_or(_halfopEmoji), c.voiceEmoji.value_or(_voiceEmoji),
                       c.userEmoji.value_or(_userEmoji), c.robotEmoji.value_or(_robotEmoji));
}

QString EmojiConfig::getEmojiFromUrl(const QString& code)
{
    // Lower-casing comes first because remove() matches case here: "U+1F468 U+200D" becomes
    // "1f468-200d".
    const QString name = code.toLower().remove(QStringLiteral("u+")).replace(QLatin1Char(' '), QLatin1Char('-'));
    return deployment().emojiCdnHost() + QStringLiteral("/joypixels/assets/9.0/png/unicode/64/") + name
        + QStringLiteral(".png");
}
