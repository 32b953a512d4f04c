#pragma once

#include "app_export.h"

#include <QString>

#include <optional>

// How the rows of a conversation are laid out.
enum class MessageFormat {
    bubble,
    plain,
    compact
};

// The word the preference store holds ("bubble", "plain", "compact"); a
// stored format, never respelt.
APP_EXPORT QString storedWord(MessageFormat format);
// "bubble" and "plain" exactly; anything else (or nothing) is compact.
APP_EXPORT MessageFormat messageFormatFromWord(const std::optional<QString>& word);
// "MessageFormat.bubble" and so on. Never stored.
APP_EXPORT QString textOf(MessageFormat format);

// How messages are laid out: formats, timestamps, inline avatars, font and
// emoji sizes, avatar scale and shape, threads, reactions, animated avatars,
// the double-tap gesture, grouping, join/part folding, density and idle
// display. A value type: its holder hands it out by const reference and
// every change builds a new record through copyWith().
struct APP_EXPORT MessageFormatPreferences {
    static constexpr double kMinAvatarScale = 0.6;
    static constexpr double kMaxAvatarScale = 1.6;

    MessageFormat channelFormat = MessageFormat::compact;
    MessageFormat privateFormat = MessageFormat::compact;
    bool showTimestamp = true;
    bool showInlineChannelAvatar = true;
    double channelFontSize = 15.0;
    double privateFontSize = 15.0;
    // Loaded and kept, not applied.
    QString channelFontFamily = QStringLiteral("Roboto");
    QString privateFontFamily = QStringLiteral("Roboto");
    double emojiSize = 40.0;
    double avatarScale = 1.0;
    // "circle" or "rounded".
    QString avatarShape = QStringLiteral("circle");
    bool enableThreadsInChannels = true;
    bool enableReactions = true;
    bool enableAnimatedAvatars = true;
    bool doubleTapOpensPrivateMessage = true;
    bool groupMessages = true;
    bool collapseJoinPart = true;
    bool compactDensity = false;
    bool showIdle = false;

    // The fields the user can change; the others are only read from the store.
    struct Changes {
        std::optional<MessageFormat> channelFormat {};
        std::optional<MessageFormat> privateFormat {};
        std::optional<bool> showTimestamp {};
        std::optional<bool> showInlineChannelAvatar {};
        std::optional<double> avatarScale {};
        std::optional<bool> enableThreadsInChannels {};
        std::optional<bool> enableReactions {};
        std::optional<bool> enableAnimatedAvatars {};
        std::optional<bool> doubleTapOpensPrivateMessage {};
        std::optional<bool> compactDensity {};
        std::optional<bool> showIdle {};

        // These changes followed by `later` (a field `later` gives wins).
        Changes mergedWith(const Changes& later) const;
    };

    MessageFormatPreferences copyWith(const Changes& changes) const;

    // The font size and the layout of a conversation: channels and privates
    // differ. Which names are channels is the server's to say (its channel
    // prefixes), so the caller tells.
    double fontSizeFor(bool channel) const;
    MessageFormat formatFor(bool channel) const;

    bool operator==(const MessageFormatPreferences&) const = default;
};
