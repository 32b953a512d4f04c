#pragma once

#include "app_export.h"

#include <QString>

#include <optional>

// The emoji (or image address) shown beside a nick for its channel role.
// Kept by emojiConfigProvider under its own preference key.
class APP_EXPORT EmojiConfig {
public:
    // Fields to replace in copyWith(); an absent field keeps its value.
    struct Changes {
        std::optional<QString> ownerEmoji {};
        std::optional<QString> operatorEmoji {};
        std::optional<QString> halfopEmoji {};
        std::optional<QString> voiceEmoji {};
        std::optional<QString> userEmoji {};
        std::optional<QString> robotEmoji {};
    };

    EmojiConfig(QString ownerEmoji, QString operatorEmoji, QString halfopEmoji, QString voiceEmoji, QString userEmoji,
                QString robotEmoji);

    // A new record with the default emoji of every role.
    static EmojiConfig defaultConfig();

    const QString& ownerEmoji() const { return _ownerEmoji; }
    const QString& operatorEmoji() const { return _operatorEmoji; }
    const QString& halfopEmoji() const { return _halfopEmoji; }
    const QString& voiceEmoji() const { return _voiceEmoji; }
    const QString& userEmoji() const { return _userEmoji; }
    const QString& robotEmoji() const { return _robotEmoji; }

    // e.g. config.copyWith({ .robotEmoji = QStringLiteral("🦾") })
    EmojiConfig copyWith(const Changes& changes) const;

    // The 64-pixel PNG address of an emoji given by its code-point text
    // ("U+1F600", "U+1F468 U+200D U+1F4BB"): lower-cased, every "u+" removed,
    // every blank made "-", on the emoji CDN of the deployment settings.
    static QString getEmojiFromUrl(const QString& code);

    bool operator==(const EmojiConfig&) const = default;

private:
    QString _ownerEmoji;
    QString _operatorEmoji;
    QString _halfopEmoji;
    QString _voiceEmoji;
    QString _userEmoji;
    QString _robotEmoji;
};
