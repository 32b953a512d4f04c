#pragma once

#include "app_export.h"
#include "models/notification_settings.h"
#include "providers/stored_notifier.h"
#include "utils/async.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The own nick style as other users see it.
struct PublishedNickStyle {
    QString nick;
    QString aura;
    std::optional<qint64> color;
    // "M", "F", "O" or none.
    std::optional<QString> gender;
    QString presence;
};

// Sends the own nick style to the network and drops the cached style of the
// nick so that the next look-up fetches it again. Failures stay inside.
class APP_EXPORT NickStylePublisher {
public:
    virtual ~NickStylePublisher() = default;
    virtual void publish(const PublishedNickStyle& style) = 0;
};

// Holder of the notification settings. Shows the defaults at once and reads
// the stored record on the next turn. Every setter installs the new record
// at once and writes it back; the caller never sees a write fail.
//
// A change made before the stored record is read is newer than the store:
// the read keeps every field such a change touched, takes the stored value
// of all the others, and only then writes (and publishes), so an early
// change never overwrites the other stored settings with defaults.
class APP_EXPORT NotificationSettingsNotifier : public StoredNotifier<NotificationSettings> {
    Q_OBJECT
public:
    static inline const QString kChannelLevelsKey = QStringLiteral("notification_channel_levels_v1");
    static inline const QString kSoundPrivatesKey = QStringLiteral("notification_sound_privates");
    static inline const QString kSoundMentionsKey = QStringLiteral("notification_sound_mentions");
    static inline const QString kSystemNotificationsKey = QStringLiteral("notification_system_notifications_v1");
    static inline const QString kDoNotDisturbKey = QStringLiteral("notification_do_not_disturb_v1");
    static inline const QString kMutedUsersKey = QStringLiteral("notification_muted_users_v1");
    static inline const QString kMentionSoundKey = QStringLiteral("notification_mention_sound_v1");
    static inline const QString kSoundForSendKey = QStringLiteral("notification_sound_for_send_v1");
    static inline const QString kSoundJoinPartKey = QStringLiteral("notification_sound_join_part_v1");
    static inline const QString kNickAutocompleteKey = QStringLiteral("notification_nick_autocomplete_v1");
    static inline const QString kTimestampPositionKey = QStringLiteral("notification_timestamp_position_v1");
    static inline const QString kChannelAvatarPositionKey = QStringLiteral("notification_channel_avatar_position_v1");
    static inline const QString kNickColorKey = QStringLiteral("notification_nick_color_v1");
    static inline const QString kNickBoldKey = QStringLiteral("notification_nick_bold_v1");
    static inline const QString kNickLetterColorsKey = QStringLiteral("notification_nick_letter_colors_v1");
    static inline const QString kTimestampColorKey = QStringLiteral("notification_timestamp_color_v1");
    static inline const QString kSendSoundKey = QStringLiteral("notification_send_sound_v1");
    static inline const QString kShowJoinPartKey = QStringLiteral("notification_show_join_part_v1");
    static inline const QString kShowNickChangesKey = QStringLiteral("notification_show_nick_changes_v1");
    static inline const QString kSoundsEnabledKey = QStringLiteral("notification_sounds_enabled_v1");
    static inline const QString kConnectionMusicKey = QStringLiteral("notification_connection_music_v1");
    static inline const QString kMusicRequestsKey = QStringLiteral("notification_music_requests_v1");
    static inline const QString kHoroscopeKey = QStringLiteral("notification_horoscope_v1");
    static inline const QString kChatStylePresetKey = QStringLiteral("notification_chat_style_preset_v1");
    static inline const QString kNickAuraKey = QStringLiteral("notification_nick_aura_v1");
    static inline const QString kGenderKey = QStringLiteral("notification_gender_v1");
    static inline const QString kBiographyKey = QStringLiteral("notification_biography_v1");
    static inline const QString kCountryKey = QStringLiteral("notification_country_v1");
    static inline const QString kAgeKey = QStringLiteral("notification_age_v1");
    static inline const QString kMaritalStatusKey = QStringLiteral("notification_marital_status_v1");
    static inline const QString kBirthdayDayKey = QStringLiteral("notification_birthday_day_v1");
    static inline const QString kBirthdayMonthKey = QStringLiteral("notification_birthday_month_v1");
    static inline const QString kBirthdayYearKey = QStringLiteral("notification_birthday_year_v1");
    static inline const QString kPresenceStatusKey = QStringLiteral("notification_presence_status_v1");
    static inline const QString kPrivateMessagesOpenKey = QStringLiteral("notification_private_messages_open_v1");
    static inline const QString kCallsActiveKey = QStringLiteral("notification_calls_active_v1");
    static inline const QString kCustomActionsKey = QStringLiteral("notification_custom_actions_v1");
    static inline const QString kShowAvatarNotificationsKey = QStringLiteral("notification_show_avatar_notifications_v1");

    // The keys the flag save writes, in the order it writes them.
    static const QStringList& flagKeys();

    explicit NotificationSettingsNotifier(ProviderScope& scope);
    ~NotificationSettingsNotifier() override;

    // Completes once the stored record was read (at once when it was).
    Completer ensureLoaded() const { return _loadDone.share(); }

    void setMentionSound(MentionSound sound);
    void toggleSoundForMentions();
    void toggleSoundForPrivates();
    // The level is kept under the lower-cased conversation name.
    void setChannelLevel(const QString& channel, NotificationLevel level);
    void setDoNotDisturb(bool on);
    void toggleSystemNotifications();
    void toggleConnectionMusic();
    void toggleSoundForJoinPart();
    // None returns to the theme's colour and removes the stored colour.
    void setNickColor(std::optional<qint64> color);
    // A different aura counts one more aura change; the same one only saves.
    void setNickAura(const QString& aura);
    void setNickBold(bool on);
    void setNickLetterColors(bool on);
    void setGender(const QString& gender);
    void addCustomAction(const QString& emoji, const QString& label);
    // Mutes the lower-cased nick, or unmutes it when it is muted.
    void toggleMuteUser(const QString& nick);

    // The on/off settings of what the chat shows and plays, changed one at a
    // time and written to the store at once with the other flags.
    enum class Flag {
        ShowJoinPartMessages,
        ShowNickChanges,
        SoundsEnabled,
        MusicRequests,
        Horoscope,
    };
    void setFlag(Flag flag, bool on);

    // Replaces the state with copyWith(changes) without writing it; the next
    // save of the flags carries it to the store.
    void update(const NotificationSettings::Changes& changes);

    // Where the own style goes; the default publishes it on the web. Not owned.
    void setStylePublisher(NickStylePublisher* publisher);

private:
    enum SaveFlag {
        SaveNone = 0,
        SaveFlags = 1,
        SaveLevels = 2,
        Publish = 4
    };

    void _apply(const NotificationSettings::Changes& changes, int what);
    std::optional<NotificationSettings> _loadFromPrefs(const PreferenceStore& store);
    void _afterLoad() override;
    void _edit(const std::function<void(NotificationSettings&)>& edit, int what);
    void _save(int what);
    void _write(PreferenceStore& store, int what) const;
    void _saveFlags(PreferenceStore& store) const;
    void _saveLevels(PreferenceStore& store) const;
    void _publishStyle();

    NotificationSettings::Changes _changesBeforeLoad;
    std::vector<std::function<void(NotificationSettings&)>> _editsBeforeLoad;
    int _pendingBeforeLoad = SaveNone;
    bool _readSucceeded = false;
    Completer _loadDone;
    std::unique_ptr<NickStylePublisher> _webPublisher;
    NickStylePublisher* _publisher = nullptr;
};

APP_EXPORT inline const Provider<NotificationSettingsNotifier> notificationSettingsProvider {
    "notificationSettingsProvider",
    [](ProviderScope& scope) { return std::make_unique<NotificationSettingsNotifier>(scope); },
};
