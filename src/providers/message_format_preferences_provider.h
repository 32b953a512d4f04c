#pragma once

#include "app_export.h"
#include "models/message_format_preferences.h"
#include "providers/stored_notifier.h"

#include <QString>

#include <optional>

// Holder of the message layout preferences. Shows the defaults at once and
// reads every key on the next turn; each setter installs the new record and
// writes its one key (write failures are swallowed, the state keeps the new
// value). A setter that runs before the read is newer than the store: the
// read keeps that field and takes the stored value of all the others.
class APP_EXPORT MessageFormatPreferencesNotifier : public StoredNotifier<MessageFormatPreferences> {
    Q_OBJECT
public:
    static inline const QString kChannelFormatKey = QStringLiteral("message_format_channel");
    static inline const QString kPrivateFormatKey = QStringLiteral("message_format_private");
    static inline const QString kShowTimestampKey = QStringLiteral("message_show_timestamp");
    static inline const QString kShowInlineChannelAvatarKey = QStringLiteral("message_show_inline_channel_avatar");
    static inline const QString kChannelFontSizeKey = QStringLiteral("message_channel_font_size");
    static inline const QString kPrivateFontSizeKey = QStringLiteral("message_private_font_size");
    static inline const QString kChannelFontFamilyKey = QStringLiteral("message_channel_font_family");
    static inline const QString kPrivateFontFamilyKey = QStringLiteral("message_private_font_family");
    static inline const QString kEmojiSizeKey = QStringLiteral("message_emoji_size");
    static inline const QString kAvatarScaleKey = QStringLiteral("avatar_scale");
    static inline const QString kAvatarShapeKey = QStringLiteral("avatar_shape");
    static inline const QString kEnableThreadsKey = QStringLiteral("enable_threads_in_channels");
    static inline const QString kEnableReactionsKey = QStringLiteral("enable_reactions_v2");
    static inline const QString kEnableAnimatedAvatarsKey = QStringLiteral("enable_animated_avatars");
    static inline const QString kDoubleTapKey = QStringLiteral("double_tap_opens_private_message");
    static inline const QString kGroupMessagesKey = QStringLiteral("message_group_messages");
    static inline const QString kCollapseJoinPartKey = QStringLiteral("message_collapse_join_part");
    static inline const QString kCompactDensityKey = QStringLiteral("message_compact_density");
    static inline const QString kShowIdleKey = QStringLiteral("message_show_idle");

    explicit MessageFormatPreferencesNotifier(ProviderScope& scope);

    void setChannelFormat(MessageFormat format);
    void setPrivateFormat(MessageFormat format);
    void setShowTimestamp(bool on);
    void setShowInlineChannelAvatar(bool on);
    // Clamped to 0.6 .. 1.6, in the state and in the store alike.
    void setAvatarScale(double scale);
    void setEnableThreadsInChannels(bool on);
    void setEnableReactions(bool on);
    void setEnableAnimatedAvatars(bool on);
    void setDoubleTapOpensPrivateMessage(bool on);
    void setCompactDensity(bool on);
    void setShowIdle(bool on);

    // The record as stored, defaults for what is missing or unreadable.
    static MessageFormatPreferences readFrom(const PreferenceStore& store);

private:
    void _set(const MessageFormatPreferences::Changes& changes, const QString& key, const QVariant& stored);

    MessageFormatPreferences::Changes _changesBeforeLoad;
};

APP_EXPORT inline const Provider<MessageFormatPreferencesNotifier> messageFormatPreferencesProvider {
    "messageFormatPreferencesProvider",
    [](ProviderScope& scope) { return std::make_unique<MessageFormatPreferencesNotifier>(scope); },
};
