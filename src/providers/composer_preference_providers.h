#pragma once

// The user's choices about composing and showing chat: command aliases, quick
// replies, notices for private messages, the silence of all private
// messages, the chat text size, reduced motion, the simple mode, the feature
// switches, the send delay, per-channel backgrounds, per-nick icons, the
// emoji per channel role and automatic translation.
//
// Stored entries show their default at once and read their keys on the next
// turn of the event loop (StoredNotifier). A malformed stored value leaves its
// entry at the default and is left in the store untouched; it never affects
// another entry.

#include "app_export.h"
#include "models/emoji_config.h"
#include "providers/provider_scope.h"
#include "providers/stored_notifier.h"
#include "services/translation_service.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>

using TextMap = QMap<QString, QString>;
using TextSet = QSet<QString>;

// --- composer entries -----------------------------------------------------------------

// Lower-cased alias name -> expansion text.
class APP_EXPORT CommandAliasesNotifier : public StoredNotifier<TextMap> {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("irc_command_aliases");

    explicit CommandAliasesNotifier(ProviderScope& scope);

    // Maps the lower-cased name to the expansion, replacing an older one.
    void setAlias(const QString& name, const QString& expansion);
    // Drops the lower-cased name; nothing when it is not there.
    void removeAlias(const QString& name);

private:
    void _persist(PreferenceStore& prefs) const;
};

// The quick-reply texts, in the user's order.
class APP_EXPORT QuickRepliesNotifier : public StoredNotifier<QStringList> {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("quick_replies");

    explicit QuickRepliesNotifier(ProviderScope& scope);

    // Appends the trimmed text (duplicates allowed); blank text is ignored.
    void addQuickReply(const QString& text);
    // Removes one reply; an index out of range is ignored.
    void removeQuickReplyAt(qsizetype index);
};

// Whether private messages go out as NOTICE.
class APP_EXPORT UseNoticeForPrivateNotifier : public StoredNotifier<bool> {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("use_notice_for_private");

    explicit UseNoticeForPrivateNotifier(ProviderScope& scope);

    void setValue(bool value);
    void toggle();
};

// Whether every private message from people is answered and dropped. The
// engine's own switch follows this entry: the stored value is handed to it
// once loaded, and every toggle hands it the new value.
class APP_EXPORT IgnoreAllPrivatesNotifier : public StoredNotifier<bool> {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("ignore_all_privates");

    explicit IgnoreAllPrivatesNotifier(ProviderScope& scope);

    void toggle();

protected:
    void _afterLoad() override;

private:
    void _saveToPrefs(PreferenceStore& prefs) const;
    void _handToEngine() const;
};

// Seconds an outgoing message waits before it is sent. Only the load writes
// it: a stored 10 from older versions is turned into 0 once.
class APP_EXPORT MessageSendDelayNotifier : public StoredNotifier<int> {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("message_send_delay_seconds");
    static inline const QString kMigratedKey = QStringLiteral("message_send_delay_migrated_v5050");
    static constexpr int kRetiredDefault = 10;

    explicit MessageSendDelayNotifier(ProviderScope& scope);

protected:
    void _afterLoad() override;

private:
    bool _resetPending = false;
};

// --- display entries ------------------------------------------------------------------

// The chat text size step, 0 to 3 (1 by default). A stored value outside that
// range is kept as stored; every use goes through textScaleFor().
class APP_EXPORT ChatFontSizeNotifier : public StoredNotifier<int> {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("chat_font_size");
    static constexpr int kMinStep = 0;
    static constexpr int kMaxStep = 3;
    static constexpr int kDefaultStep = 1;

    explicit ChatFontSizeNotifier(ProviderScope& scope);

    // Only 0 to 3 are taken; any other step changes nothing.
    void setFontSize(int step);

    // The text scale of a step (0.85, 1.0, 1.15, 1.3); a step outside 0 to 3
    // gives the scale of the nearest valid step.
    static double textScaleFor(qint64 step);
    double textScale() const { return textScaleFor(state()); }
};

// Whether animations are reduced.
class APP_EXPORT ReduceMotionNotifier : public StoredNotifier<bool> {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("reduce_motion");

    explicit ReduceMotionNotifier(ProviderScope& scope);

    void setReduceMotion(bool value);

    // The platform's request for no animations. Qt 6.4 exposes no such
    // accessibility setting, so this is false.
    static bool platformReduceMotion();
};

// Whether the simplified, enlarged interface is on.
class APP_EXPORT SimpleModeNotifier : public StoredNotifier<bool> {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("simple_mode_enabled");

    explicit SimpleModeNotifier(ProviderScope& scope);

    void toggle();
};

// The feature switches. The one value in use has every switch on.
class APP_EXPORT FeatureConfig {
public:
    static constexpr int kUnreadSwitchCount = 8;

    FeatureConfig() = default;

    // Radio controls and the song-request button.
    bool radioEnabled() const { return _radioEnabled; }
    // The composer's call button.
    bool videoCallsEnabled() const { return _videoCallsEnabled; }
    // The right-hand panel beside a channel conversation.
    bool channelPanelEnabled() const { return _channelPanelEnabled; }
    // The left sidebar.
    bool sidebarEnabled() const { return _sidebarEnabled; }
    // Eight further switches that nothing reads; kept so the record keeps
    // its full shape.
    const std::array<bool, kUnreadSwitchCount>& unreadSwitches() const { return _unreadSwitches; }

    bool operator==(const FeatureConfig&) const = default;

private:
    bool _radioEnabled = true;
    bool _videoCallsEnabled = true;
    bool _channelPanelEnabled = true;
    bool _sidebarEnabled = true;
    std::array<bool, kUnreadSwitchCount> _unreadSwitches { true, true, true, true, true, true, true, true };
};

// Lower-cased channel name -> background image address. Two channels of the
// network have built-in backgrounds that are put back at every start.
class APP_EXPORT ChannelBackgroundNotifier : public StoredNotifier<TextMap> {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("channel_background_images_v1");
    static inline const QString kMainChannel = QStringLiteral("#orbelnet");

    explicit ChannelBackgroundNotifier(ProviderScope& scope);

    // The built-in images, on the deployment's web and avatar hosts.
    static QString radioChannelImage();
    static QString mainChannelImage();
    // The main channel's image for light backgrounds.
    static QString mainChannelLightImage();

    // The channel's image, or none; on a light background the main
    // channel's built-in image is swapped for its light variant.
    std::optional<QString> getBackgroundForChannel(const QString& channel, bool lightBackground) const;
    // Sets the trimmed address; none or a blank address removes the image.
    void setBackgroundForChannel(const QString& channel, const std::optional<QString>& image);
    void removeBackgroundForChannel(const QString& channel);

protected:
    void _afterLoad() override;

private:
    // Writes the built-in images over `map`; true when any differed.
    static bool _applyBuiltIns(TextMap& map);
    void _saveToPrefs(PreferenceStore& prefs) const;

    bool _builtInsChanged = false;
};

// Lower-cased nick -> icon text (an emoji or "asset:" and an asset path).
class APP_EXPORT UserIconsNotifier : public StoredNotifier<TextMap> {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("user_custom_icons");

    explicit UserIconsNotifier(ProviderScope& scope);

    // The table is keyed by the trimmed, lower-cased nick, the form the
    // nick is looked up by; a blank nick changes nothing.
    void setIcon(const QString& nick, const QString& icon);
    void removeIcon(const QString& nick);
    static QString keyOf(const QString& nick);

private:
    void _saveToPrefs(PreferenceStore& prefs) const;
};

// The emoji shown beside each channel role, stored as one JSON object of the
// six role texts. A missing or damaged value gives the default of every role.
class APP_EXPORT EmojiConfigNotifier : public StoredNotifier<EmojiConfig> {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("emoji_role_config_v1");

    explicit EmojiConfigNotifier(ProviderScope& scope);

    void updateOwnerEmoji(const QString& emoji);
    void updateOperatorEmoji(const QString& emoji);
    void updateHalfopEmoji(const QString& emoji);
    void updateVoiceEmoji(const QString& emoji);
    void updateUserEmoji(const QString& emoji);
    void updateRobotEmoji(const QString& emoji);

private:
    void _update(const EmojiConfig::Changes& changes);
};

// --- translation ----------------------------------------------------------------------

// Conversation names whose incoming messages are translated automatically.
class APP_EXPORT TranslationEnabledChannelsNotifier : public StoredNotifier<TextSet> {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("translation_enabled_channels");

    explicit TranslationEnabledChannelsNotifier(ProviderScope& scope);

    // Adds the lower-cased name, or removes it when present.
    void toggle(const QString& channel);
    // Adds or removes the lower-cased name; always sets and stores a new set.
    void setEnabled(const QString& channel, bool enabled);

private:
    void _saveToPrefs(PreferenceStore& prefs) const;
};

// Trimmed source text -> its Spanish translation; memory only. At most one
// request per text is on its way at a time.
class APP_EXPORT TranslationCacheNotifier : public Notifier<QHash<QString, QString>> {
    Q_OBJECT
public:
    explicit TranslationCacheNotifier(ProviderScope& scope)
        : _scope(scope)
    {
    }

    // Gives the cached translation of the trimmed text, or asks `service`.
    // `done` gets none for texts under three characters, while the same text
    // is already being translated, and when there is no translation;
    // `failed` gets a failure of the service. Either may run before the call
    // returns.
    void getOrTranslate(const QString& text, TranslationService& service, TranslationService::Result done,
                        TranslationService::Failure failed = {});
    // The same for a caller that may stop wanting the answer (a row that
    // left the screen). A text's request is dropped at its turn when every
    // caller that asked for it no longer wants it; a caller without
    // `wanted` always does.
    void getOrTranslate(const QString& text, TranslationService& service, TranslationService::Result done,
                        TranslationService::Failure failed, TranslationService::Wanted wanted);

    // Empties the service's cache and this one.
    void clearCache();

    bool isInFlight(const QString& trimmedText) const { return _inFlight.contains(trimmedText); }

private:
    // Who still wants a text on its way.
    struct Interest {
        bool always = false;
        QList<TranslationService::Wanted> callers;
        bool wanted() const;
    };

    ProviderScope& _scope;
    QHash<QString, Interest> _inFlight;
};

// --- tokens -----------------------------------------------------------------------------

APP_EXPORT inline const Provider<CommandAliasesNotifier> commandAliasesProvider {
    "commandAliasesProvider",
    [](ProviderScope& scope) { return std::make_unique<CommandAliasesNotifier>(scope); },
};
APP_EXPORT inline const Provider<QuickRepliesNotifier> quickRepliesProvider {
    "quickRepliesProvider",
    [](ProviderScope& scope) { return std::make_unique<QuickRepliesNotifier>(scope); },
};
APP_EXPORT inline const Provider<UseNoticeForPrivateNotifier> useNoticeForPrivateProvider {
    "useNoticeForPrivateProvider",
    [](ProviderScope& scope) { return std::make_unique<UseNoticeForPrivateNotifier>(scope); },
};
APP_EXPORT inline const Provider<IgnoreAllPrivatesNotifier> ignoreAllPrivatesProvider {
    "ignoreAllPrivatesProvider",
    [](ProviderScope& scope) { return std::make_unique<IgnoreAllPrivatesNotifier>(scope); },
};
APP_EXPORT inline const Provider<ChatFontSizeNotifier> chatFontSizeProvider {
    "chatFontSizeProvider",
    [](ProviderScope& scope) { return std::make_unique<ChatFontSizeNotifier>(scope); },
};
APP_EXPORT inline const Provider<ReduceMotionNotifier> reduceMotionProvider {
    "reduceMotionProvider",
    [](ProviderScope& scope) { return std::make_unique<ReduceMotionNotifier>(scope); },
};
APP_EXPORT inline const Provider<SimpleModeNotifier> simpleModeProvider {
    "simpleModeProvider",
    [](ProviderScope& scope) { return std::make_unique<SimpleModeNotifier>(scope); },
};
APP_EXPORT inline const Provider<Notifier<FeatureConfig>> featureConfigProvider {
    "featureConfigProvider",
    [](ProviderScope&) { return std::make_unique<Notifier<FeatureConfig>>(FeatureConfig {}); },
};
APP_EXPORT inline const Provider<MessageSendDelayNotifier> messageSendDelayProvider {
    "messageSendDelayProvider",
    [](ProviderScope& scope) { return std::make_unique<MessageSendDelayNotifier>(scope); },
};
APP_EXPORT inline const Provider<ChannelBackgroundNotifier> channelBackgroundProvider {
    "channelBackgroundProvider",
    [](ProviderScope& scope) { return std::make_unique<ChannelBackgroundNotifier>(scope); },
};
APP_EXPORT inline const Provider<UserIconsNotifier> userIconsProvider {
    "userIconsProvider",
    [](ProviderScope& scope) { return std::make_unique<UserIconsNotifier>(scope); },
};
APP_EXPORT inline const Provider<EmojiConfigNotifier> emojiConfigProvider {
    "emojiConfigProvider",
    [](ProviderScope& scope) { return std::make_unique<EmojiConfigNotifier>(scope); },
};
APP_EXPORT inline const Provider<TranslationEnabledChannelsNotifier> translationEnabledChannelsProvider {
    "translationEnabledChannelsProvider",
    [](ProviderScope& scope) { return std::make_unique<TranslationEnabledChannelsNotifier>(scope); },
};
// One service for every reader, built with an empty cache.
APP_EXPORT inline const Provider<TranslationService> translationServiceProvider {
    "translationServiceProvider",
    [](ProviderScope& scope) { return std::make_unique<TranslationService>(scope.time()); },
};
APP_EXPORT inline const Provider<TranslationCacheNotifier> translationCacheProvider {
    "translationCacheProvider",
    [](ProviderScope& scope) { return std::make_unique<TranslationCacheNotifier>(scope); },
};
