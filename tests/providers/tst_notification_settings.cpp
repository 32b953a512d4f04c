// The notification settings and the message layout preferences: defaults,
// every stored key read back, the stored forms and words, the order of the
// flag save, early setters and damaged stores.

#include "manual_time_source.h"
#include "platform/preference_store.h"
#include "platform/secure_store.h"
#include "providers/message_format_preferences_provider.h"
#include "providers/notification_settings_provider.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>
#include <stdexcept>
#include <vector>

#include "recording_store.h"

namespace {

// One simulated installation: the stores and the clock persist for the whole test, while the scope
// stands for a single run of the program and can be replaced.
struct Env {
    RecordingStore prefs;
    MemorySecureStore secrets;
    ManualTimeSource clock;
    // Declared last on purpose: members are built in order and destroyed in reverse, so the scope
    // is created after the stores and the clock it is given and goes away before them.
    std::unique_ptr<ProviderScope> scope = std::make_unique<ProviderScope>(prefs, secrets, clock);

    // Goes through the current scope on each call, so after restart() it yields the new run's
    // notifier. A reference obtained earlier belongs to the old scope and must not be used again.
    NotificationSettingsNotifier& settings() { return scope->read(notificationSettingsProvider); }
    MessageFormatPreferencesNotifier& format() { return scope->read(messageFormatPreferencesProvider); }
    // A new run over the same store.
    void restart()
    {
        // The new scope is built before the assignment destroys the old one, so both exist for a
        // moment. The contents of the store, its log and its failOn key carry over.
        scope = std::make_unique<ProviderScope>(prefs, secrets, clock);
    }
    // The stored record is not read at once: it arrives when the clock moves. One step is enough,
    // and until then a notifier shows defaults plus whatever early setters changed.
    void settle() { clock.advance(1); }
};

// Keeps a copy of each published style in call order, so tests can check how many publications
// there were as well as what the first or last one held.
class RecordingPublisher final : public NickStylePublisher {
public:
    void publish(const PublishedNickStyle& style) override { published.push_back(style); }
    std::vector<PublishedNickStyle> published;
};

// An absent number becomes "none" and a real zero becomes "0", so the tables can tell the two
// apart.
QString optionalText(const std::optional<qint64>& v)
{
    return v ? QString::number(*v) : QStringLiteral("none");
}

// The field a stored key feeds, rendered as text so one table can hold every
// type. Enumerations use their text form, so the table also pins it.
QString fieldFor(const NotificationSettings& s, const QString& key)
{
    using N = NotificationSettingsNotifier;
    auto b = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
    if (key == N::kChannelLevelsKey) {
        // Pairs are joined in the container's iteration order, and the expected text of the levels
        // row relies on it.
        QStringList parts;
        for (auto it = s.channelLevels.begin(); it != s.channelLevels.end(); ++it)
            parts << it.key() + QLatin1Char('=') + textOf(it.value());
        return parts.join(QLatin1Char(','));
    }
    if (key == N::kSoundPrivatesKey) return b(s.soundForPrivates);
    if (key == N::kSoundMentionsKey) return b(s.soundForMentions);
    if (key == N::kSystemNotificationsKey) return b(s.systemNotifications);
    if (key == N::kDoNotDisturbKey) return b(s.doNotDisturb);
    // Joined without sorting or filtering, so the order of the nicks and any duplicate would show
    // up in the comparison.
    if (key == N::kMutedUsersKey) return s.mutedUsers.join(QLatin1Char(','));
    if (key == N::kMentionSoundKey) return textOf(s.mentionSound);
    if (key == N::kSoundForSendKey) return b(s.soundForSend);
    if (key == N::kSoundJoinPartKey) return b(s.soundForJoinPart);
    if (key == N::kNickAutocompleteKey) return b(s.nickAutocomplete);
    if (key == N::kTimestampPositionKey) return textOf(s.timestampPosition);
    if (key == N::kChannelAvatarPositionKey) return textOf(s.channelAvatarPosition);
    if (key == N::kNickColorKey) return optionalText(s.nickColor);
    if (key == N::kNickBoldKey) return b(s.nickBold);
    if (key == N::kNickLetterColorsKey) return b(s.nickLetterColors);
    if (key == N::kTimestampColorKey) return optionalText(s.timestampColor);
    if (key == N::kSendSoundKey) return textOf(s.sendSound);
    if (key == N::kShowJoinPartKey) return b(s.showJoinPartMessages);
    if (key == N::kShowNickChangesKey) return b(s.showNickChanges);
    if (key == N::kSoundsEnabledKey) return b(s.soundsEnabled);
    if (key == N::kConnectionMusicKey) return b(s.connectionMusic);
    if (key == N::kMusicRequestsKey) return b(s.musicRequests);
    if (key == N::kHoroscopeKey) return b(s.horoscope);
    if (key == N::kChatStylePresetKey) return s.chatStylePreset;
    if (key == N::kNickAuraKey) return s.nickAura;
    if (key == N::kGenderKey) return s.gender;
    if (key == N::kBiographyKey) return s.biography;
    if (key == N::kCountryKey) return s.country;
    if (key == N::kAgeKey) return optionalText(s.age);
    if (key == N::kMaritalStatusKey) return s.maritalStatus;
    if (key == N::kBirthdayDayKey) return optionalText(s.birthdayDay);
    if (key == N::kBirthdayMonthKey) return optionalText(s.birthdayMonth);
    if (key == N::kBirthdayYearKey) return optionalText(s.birthdayYear);
    if (key == N::kPresenceStatusKey) return s.presenceStatus;
    if (key == N::kPrivateMessagesOpenKey) return b(s.privateMessagesOpen);
    if (key == N::kCallsActiveKey) return b(s.callsActive);
    if (key == N::kCustomActionsKey) {
        QStringList parts;
        for (const CustomAction& a : s.customActions)
            parts << a.emoji() + QLatin1Char(':') + a.label();
        return parts.join(QLatin1Char(','));
    }
    if (key == N::kShowAvatarNotificationsKey) return b(s.showAvatarNotifications);
    // Stops the run instead of returning an empty text, which would wrongly satisfy the rows that
    // expect an empty result. A new key therefore needs a line above before a row can use it.
    qFatal("no field for key %s", qPrintable(key));
}

// Counterpart of fieldFor for the layout preferences, with the same rule that an unlisted key
// aborts the run.
QString formatFieldFor(const MessageFormatPreferences& p, const QString& key)
{
    using M = MessageFormatPreferencesNotifier;
    auto b = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
    // The default number format drops needless zeros, so 12.0 is compared as "12" while 18.5 stays
    // "18.5".
    auto r = [](double v) { return QString::number(v); };
    if (key == M::kChannelFormatKey) return textOf(p.channelFormat);
    if (key == M::kPrivateFormatKey) return textOf(p.privateFormat);
    if (key == M::kShowTimestampKey) return b(p.showTimestamp);
    if (key == M::kShowInlineChannelAvatarKey) return b(p.showInlineChannelAvatar);
    if (key == M::kChannelFontSizeKey) return r(p.channelFontSize);
    if (key == M::kPrivateFontSizeKey) return r(p.privateFontSize);
    if (key == M::kChannelFontFamilyKey) return p.channelFontFamily;
    if (key == M::kPrivateFontFamilyKey) return p.privateFontFamily;
    if (key == M::kEmojiSizeKey) return r(p.emojiSize);
    if (key == M::kAvatarScaleKey) return r(p.avatarScale);
    if (key == M::kAvatarShapeKey) return p.avatarShape;
    if (key == M::kEnableThreadsKey) return b(p.enableThreadsInChannels);
    if (key == M::kEnableReactionsKey) return b(p.enableReactions);
    if (key == M::kEnableAnimatedAvatarsKey) return b(p.enableAnimatedAvatars);
    if (key == M::kDoubleTapKey) return b(p.doubleTapOpensPrivateMessage);
    if (key == M::kGroupMessagesKey) return b(p.groupMessages);
    if (key == M::kCollapseJoinPartKey) return b(p.collapseJoinPart);
    if (key == M::kCompactDensityKey) return b(p.compactDensity);
    if (key == M::kShowIdleKey) return b(p.showIdle);
    qFatal("no field for key %s", qPrintable(key));
}

// Spelled out as literals rather than taken from the notifier's constants, so that renaming a
// constant's value, which would orphan what users have stored, makes a test fail. The position
// matters too: entry 13, the bold flag, is where the failing-write test cuts the save. The channel
// levels and the avatar notification flag are not part of this list.
const QString kAllFlagKeysInOrder[] = {
    "notification_sound_privates",
    "notification_sound_mentions",
    "notification_system_notifications_v1",
    "notification_do_not_disturb_v1",
    "notification_muted_users_v1",
    "notification_mention_sound_v1",
    "notification_sound_for_send_v1",
    "notification_sound_join_part_v1",
    "notification_nick_autocomplete_v1",
    "notification_timestamp_position_v1",
    "notification_channel_avatar_position_v1",
    "notification_nick_color_v1",
    "notification_nick_bold_v1",
    "notification_nick_letter_colors_v1",
    "notification_timestamp_color_v1",
    "notification_send_sound_v1",
    "notification_show_join_part_v1",
    "notification_show_nick_changes_v1",
    "notification_sounds_enabled_v1",
    "notification_connection_music_v1",
    "notification_music_requests_v1",
    "notification_horoscope_v1",
    "notification_chat_style_preset_v1",
    "notification_nick_aura_v1",
    "notification_gender_v1",
    "notification_biography_v1",
    "notification_country_v1",
    "notification_age_v1",
    "notification_marital_status_v1",
    "notification_birthday_day_v1",
    "notification_birthday_month_v1",
    "notification_birthday_year_v1",
    "notification_presence_status_v1",
    "notification_private_messages_open_v1",
    "notification_calls_active_v1",
    "notification_custom_actions_v1",
};

} // namespace

// Each test, and each table row, works on a fresh Env: seed the store, read the notifier, let the
// clock move so the stored record loads, then look at the state and at the log of store
// operations. The log shows what the state cannot, such as writes that should not happen, removals
// and their order. Tests that call restart() prove that what was written can be read back, and
// those that call setters before settle() cover the gap between creation and loading.
class TstNotificationSettings : public QObject {
    Q_OBJECT

private slots:
    // --- notification settings: reading ------------------------------------------

    void emptyStoreGivesDefaultsAndWritesNothing()
    {
        Env env;
        NotificationSettingsNotifier& n = env.settings();
        // Checked before the clock moves as well as after it, because callers can read the state
        // while the load is still pending and must then see the defaults.
        QCOMPARE(n.state(), NotificationSettings {});
        env.settle();
        QVERIFY(n.isLoaded());
        QVERIFY(n.ensureLoaded().isCompleted());
        const NotificationSettings& s = n.state();
        QCOMPARE(s, NotificationSettings {});
        QVERIFY(s.channelLevels.isEmpty());
        QVERIFY(s.mutedUsers.isEmpty());
        // A channel without an entry gets mentionsOnly, whereas an entry with an unknown word is
        // read as allMessages in the levels row below.
        QCOMPARE(s.levelForChannel(QStringLiteral("#cualquiera")), NotificationLevel::mentionsOnly);
        QCOMPARE(textOf(s.sendSound), QStringLiteral("MentionSound.systemClick"));
        QCOMPARE(textOf(s.mentionSound), QStringLiteral("MentionSound.cuack"));
        QCOMPARE(textOf(s.timestampPosition), QStringLiteral("MessageTimestampPosition.beforeNick"));
        QCOMPARE(textOf(s.channelAvatarPosition), QStringLiteral("ChannelAvatarPosition.left"));
        QCOMPARE(s.chatStylePreset, QStringLiteral("default"));
        QCOMPARE(s.nickAura, QStringLiteral("none"));
        QCOMPARE(s.presenceStatus, QStringLiteral("online"));
        // Loading must not write the defaults back. An absent key has to stay absent.
        QVERIFY(env.prefs.log.isEmpty());
    }

    // Each row puts one value under one key and gives the text that fieldFor should return for the
    // loaded record. Rows with a wrong type or broken text matter as much as the good ones, since
    // they fix the fallback for each kind of field.
    void storedValueLoads_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("expected");

        // The typed parameters turn the plain literals into the exact QString and QVariant types
        // the columns were declared with, which Qt Test checks when data is added.
        auto row = [](const char* name, const QString& key, const QVariant& stored, const QString& expected) {
            QTest::newRow(name) << key << stored << expected;
        };
        using N = NotificationSettingsNotifier;
        // Channel levels: keys as stored; any other word (or type) is allMessages.
        row("levels", N::kChannelLevelsKey,
            QStringLiteral(R"({"#A":"mentions","#b":"muted","#c":"all","#d":"MUTED","#e":3})"),
            "#A=NotificationLevel.mentionsOnly,#b=NotificationLevel.muted,#c=NotificationLevel.allMessages,"
            "#d=NotificationLevel.allMessages,#e=NotificationLevel.allMessages");
        row("levels empty text", N::kChannelLevelsKey, QString(), "");
        // Text that cannot be parsed gives no levels at all, so each channel falls back to the
        // level for unlisted channels.
        row("levels not json", N::kChannelLevelsKey, "{no", "");
        // This is valid JSON with the wrong shape. Parsing succeeds, so the type of the root has
        // to be checked separately.
        row("levels not an object", N::kChannelLevelsKey, "[1,2]", "");
        // Booleans, each stored against its default.
        row("sound privates", N::kSoundPrivatesKey, true, "true");
        row("sound mentions", N::kSoundMentionsKey, true, "true");
        row("system notifications", N::kSystemNotificationsKey, false, "false");
        row("do not disturb", N::kDoNotDisturbKey, true, "true");
        row("sound for send", N::kSoundForSendKey, true, "true");
        row("sound join part", N::kSoundJoinPartKey, true, "true");
        row("nick autocomplete", N::kNickAutocompleteKey, false, "false");
        row("nick bold", N::kNickBoldKey, true, "true");
        row("letter colors", N::kNickLetterColorsKey, true, "true");
        row("show join part", N::kShowJoinPartKey, false, "false");
        row("show nick changes", N::kShowNickChangesKey, false, "false");
        row("sounds enabled", N::kSoundsEnabledKey, false, "false");
        row("connection music", N::kConnectionMusicKey, false, "false");
        row("music requests", N::kMusicRequestsKey, false, "false");
        row("horoscope", N::kHoroscopeKey, true, "true");
        row("private messages open", N::kPrivateMessagesOpenKey, false, "false");
        row("calls active", N::kCallsActiveKey, false, "false");
        // This flag is loaded from the store but is not among the keys the flag save writes, as
        // the save test confirms.
        row("show avatar notifications (read only)", N::kShowAvatarNotificationsKey, false, "false");
        // The value arrives here as text instead of a bool. The default of this flag is false, so
        // the expected true can only come from reading the text.
        row("bool from settings file text", N::kHoroscopeKey, "true", "true");
        row("bool of another type keeps default", N::kSystemNotificationsKey, "quizá", "true");
        // Muted nicks: lower-cased, each once.
        row("muted", N::kMutedUsersKey, QStringList { "Ana", "ANA", "bob" }, "ana,bob");
        // A number where a list is expected counts as no muted nicks.
        row("muted of another type", N::kMutedUsersKey, 7, "");
        // Mention sound: "alert", "click", anything else cuack.
        row("mention alert", N::kMentionSoundKey, "alert", "MentionSound.systemAlert");
        row("mention click", N::kMentionSoundKey, "click", "MentionSound.systemClick");
        row("mention cuack", N::kMentionSoundKey, "cuack", "MentionSound.cuack");
        // The words are matched exactly, so "Alert" is unknown and ends up as cuack rather than
        // systemAlert.
        row("mention other case", N::kMentionSoundKey, "Alert", "MentionSound.cuack");
        row("mention unknown", N::kMentionSoundKey, "bocina", "MentionSound.cuack");
        // Send sound: "cuack", "alert", anything else systemClick.
        row("send cuack", N::kSendSoundKey, "cuack", "MentionSound.cuack");
        row("send alert", N::kSendSoundKey, "alert", "MentionSound.systemAlert");
        row("send click", N::kSendSoundKey, "click", "MentionSound.systemClick");
        // Upper case does not match here either, but the fallback is systemClick, not cuack as for
        // mentions. Each fallback equals the default of its own field.
        row("send unknown", N::kSendSoundKey, "CUACK", "MentionSound.systemClick");
        // Timestamp position: a stored unknown word is afterNick.
        row("ts beforeNick", N::kTimestampPositionKey, "beforeNick", "MessageTimestampPosition.beforeNick");
        row("ts afterMessage", N::kTimestampPositionKey, "afterMessage", "MessageTimestampPosition.afterMessage");
        row("ts afterNick", N::kTimestampPositionKey, "afterNick", "MessageTimestampPosition.afterNick");
        // Here the fallback is not the default. With no stored key the position is beforeNick, but
        // a stored word that is not recognised, such as "arriba", gives afterNick. Merging the two
        // cases would break either this row or the defaults test.
        row("ts unknown", N::kTimestampPositionKey, "arriba", "MessageTimestampPosition.afterNick");
        row("ts other case", N::kTimestampPositionKey, "beforenick", "MessageTimestampPosition.afterNick");
        // Avatar position.
        row("avatar right", N::kChannelAvatarPositionKey, "right", "ChannelAvatarPosition.right");
        row("avatar hidden", N::kChannelAvatarPositionKey, "hidden", "ChannelAvatarPosition.hidden");
        row("avatar left", N::kChannelAvatarPositionKey, "left", "ChannelAvatarPosition.left");
        // For the avatar the fallback and the default are the same, left.
        row("avatar unknown", N::kChannelAvatarPositionKey, "Right", "ChannelAvatarPosition.left");
        // Integers or none.
        row("nick color index", N::kNickColorKey, 39, "39");
        // 0xFF12AB34 is 4279413556, above the largest signed 32-bit value. The field has to stay
        // 64 bits wide from the store to the state, or the colour would come back negative.
        row("nick color argb", N::kNickColorKey, qint64(0xFF12AB34), QString::number(0xFF12AB34));
        // Text that is no number means no colour, not colour 0, which would be a different
        // setting.
        row("nick color not a number", N::kNickColorKey, "rojo", "none");
        row("timestamp color", N::kTimestampColorKey, 12, "12");
        row("age", N::kAgeKey, 33, "33");
        row("birthday day", N::kBirthdayDayKey, 9, "9");
        row("birthday month", N::kBirthdayMonthKey, 12, "12");
        row("birthday year", N::kBirthdayYearKey, 1990, "1990");
        // Texts.
        row("chat style preset", N::kChatStylePresetKey, "neón", "neón");
        // These texts are expected back exactly as stored.
        row("nick aura", N::kNickAuraKey, "fire", "fire");
        row("gender", N::kGenderKey, "♀", "♀");
        row("biography", N::kBiographyKey, "Hola, soy Ana", "Hola, soy Ana");
        row("country", N::kCountryKey, "Chile", "Chile");
        row("marital status", N::kMaritalStatusKey, "soltera", "soltera");
        row("presence", N::kPresenceStatusKey, "away", "away");
        // A number is not converted to the text "5"; the field keeps its default, "none".
        row("text of another type keeps default", N::kNickAuraKey, 5, "none");
        // Custom actions: malformed elements are left out.
        row("custom actions", N::kCustomActionsKey,
            QStringLiteral(R"([{"emoji":"👋","label":"Saludar"},{"emoji":"🎉"},{"emoji":"☕","label":"Café"}])"),
            "👋:Saludar,☕:Café");
        // A broken document yields an empty list, unlike a broken element inside a good array,
        // which costs only that element.
        row("custom actions not json", N::kCustomActionsKey, "[{", "");
        // A single action outside an array is not accepted as a list of one.
        row("custom actions not an array", N::kCustomActionsKey, R"({"emoji":"👋"})", "");
    }

    // Loads one stored value per row and checks the field it feeds, and that a bad value does not
    // spoil the rest of the record.
    void storedValueLoads()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QString, expected);

        Env env;
        env.prefs.setValue(key, stored);
        // A well-formed neighbour must survive whatever this key holds.
        if (key != NotificationSettingsNotifier::kCountryKey)
            env.prefs.setValue(NotificationSettingsNotifier::kCountryKey, QStringLiteral("Perú"));
        // The seeding above is logged as well. Without clearing it, the final check that loading
        // writes nothing could not hold.
        env.prefs.log.clear();

        NotificationSettingsNotifier& n = env.settings();
        env.settle();
        QCOMPARE(fieldFor(n.state(), key), expected);
        // When the row is about the country itself, no neighbour was stored, because it would have
        // overwritten the value under test.
        if (key != NotificationSettingsNotifier::kCountryKey)
            QCOMPARE(n.state().country, QStringLiteral("Perú"));
        QVERIFY(env.prefs.log.isEmpty()); // reading writes nothing
    }

    // --- notification settings: writing ------------------------------------------

    void flagSaveWritesEveryKeyInOrderAndReadsBack()
    {
        Env env;
        NotificationSettingsNotifier& n = env.settings();
        env.settle();

        // The values below differ from the defaults. A key that the save skipped or the load
        // ignored would come back as its default and fail the comparison after the restart.
        NotificationSettings::Changes all;
        all.soundForPrivates = true;
        all.soundForMentions = true;
        all.systemNotifications = false;
        all.soundForJoinPart = true;
        all.soundForSend = true;
        all.sendSound = MentionSound::cuack;
        // Deliberately not in alphabetical order, so a save or load that sorted the nicks would be
        // noticed.
        all.mutedUsers = QStringList { "zoe", "ana" };
        all.mentionSound = MentionSound::systemAlert;
        all.nickAutocomplete = false;
        all.timestampPosition = MessageTimestampPosition::afterMessage;
        all.channelAvatarPosition = ChannelAvatarPosition::hidden;
        // Another value beyond the signed 32-bit range, this time taken through a save and a load.
        all.timestampColor = 0xFF00FF00;
        all.doNotDisturb = true;
        all.showJoinPartMessages = false;
        all.showNickChanges = false;
        all.soundsEnabled = false;
        all.connectionMusic = false;
        all.musicRequests = false;
        all.horoscope = true;
        all.chatStylePreset = QStringLiteral("retro");
        all.biography = QStringLiteral("bio");
        all.country = QStringLiteral("España");
        all.age = 41;
        all.maritalStatus = QStringLiteral("casado");
        all.birthdayDay = 1;
        all.birthdayMonth = 2;
        all.birthdayYear = 1983;
        all.presenceStatus = QStringLiteral("busy");
        all.privateMessagesOpen = false;
        all.callsActive = false;
        n.update(all);
        QVERIFY(env.prefs.log.isEmpty()); // a direct replacement is not saved by itself

        // The remaining fields go through their setters, which also brings the aura counter from 0
        // to 1 because "crown" replaces "none".
        n.setNickColor(17);
        n.setNickAura(QStringLiteral("crown"));
        n.setNickBold(true);
        n.setNickLetterColors(true);
        n.setGender(QStringLiteral("⚧"));
        n.addCustomAction(QStringLiteral("👍"), QStringLiteral("Vale"));
        // The levels have a key of their own outside the 36 flag keys. The name is lower-cased on
        // the way in, which the stored form below shows.
        n.setChannelLevel(QStringLiteral("#Sala"), NotificationLevel::muted);

        // The last flag save wrote the 36 keys in their order.
        env.prefs.log.clear();
        // Toggled twice so the field ends with the value it had, and the record read back later is
        // not affected.
        n.toggleSoundForJoinPart();
        n.toggleSoundForJoinPart();
        QStringList expected;
        for (const QString& key : kAllFlagKeysInOrder)
            expected << QStringLiteral("set:") + key;
        // Only the first 36 entries are compared, with their positions. They are all "set:"
        // entries because each optional number was given a value above; an empty one would be
        // logged as "remove:".
        QCOMPARE(env.prefs.log.mid(0, 36), expected);
        // Ties the notifier's own list to the literal one, so a key added there must also be added
        // here.
        QCOMPARE(NotificationSettingsNotifier::flagKeys().size(), 36);

        // Stored forms.
        QCOMPARE(env.prefs.at("notification_mention_sound_v1"), QVariant("alert"));
        QCOMPARE(env.prefs.at("notification_send_sound_v1"), QVariant("cuack"));
        QCOMPARE(env.prefs.at("notification_timestamp_position_v1"), QVariant("afterMessage"));
        QCOMPARE(env.prefs.at("notification_channel_avatar_position_v1"), QVariant("hidden"));
        QCOMPARE(env.prefs.at("notification_muted_users_v1"), QVariant(QStringList { "zoe", "ana" }));
        // The actions are stored as compact JSON text in one value, with the emoji before the
        // label. The comparison is on the text, so spacing and member order count.
        QCOMPARE(env.prefs.at("notification_custom_actions_v1"),
                 QVariant(QStringLiteral(R"([{"emoji":"👍","label":"Vale"}])")));
        // "#Sala" was set and "#sala" is stored. Loading keeps names as they are, so the
        // lower-casing happens in the setter.
        QCOMPARE(env.prefs.at("notification_channel_levels_v1"), QVariant(R"({"#sala":"muted"})"));
        QVERIFY(!env.prefs.contains("notification_show_avatar_notifications_v1"));

        // Another run reads back the same record (the aura counter is per run).
        const NotificationSettings before = n.state();
        // The record was copied just before because restart() destroys the notifier that owns the
        // state, and a reference would be left dangling.
        QCOMPARE(before.auraChangeNonce, qint64(1));
        env.restart();
        NotificationSettingsNotifier& again = env.settings();
        env.settle();
        // Only the counter is reset in the expected record: it was 1 before the restart and starts
        // again at 0, while the other fields must match exactly.
        QCOMPARE(again.state(), before.copyWith({ .auraChangeNonce = 0 }));
    }

    // An optional number has no stored form for "not set", so the save removes the key. Leaving
    // the old value there would bring a cleared colour back in the next run.
    void missingIntegersRemoveTheirKeys()
    {
        Env env;
        env.prefs.setValue("notification_nick_color_v1", 5);
        env.prefs.setValue("notification_timestamp_color_v1", 6);
        NotificationSettingsNotifier& n = env.settings();
        env.settle();
        QCOMPARE(n.state().nickColor, std::optional<qint64>(5));

        // Drops the seeding entries, so the removals found below come from the setter's save.
        env.prefs.log.clear();
        n.setNickColor(std::nullopt);
        QCOMPARE(n.state().nickColor, std::nullopt);
        QVERIFY(!env.prefs.contains("notification_nick_color_v1"));
        QVERIFY(env.prefs.log.contains("remove:notification_nick_color_v1"));
        // Only the cleared colour goes; the timestamp colour stays.
        QCOMPARE(env.prefs.at("notification_timestamp_color_v1"), QVariant(qint64(6)));
        // These numbers were never stored, yet the save asks for their removal too. It does not
        // look first at whether a key exists.
        for (const char* key : { "notification_age_v1", "notification_birthday_day_v1",
                                 "notification_birthday_month_v1", "notification_birthday_year_v1" })
            QVERIFY2(env.prefs.log.contains(QStringLiteral("remove:") + key), key);
    }

    // The flag save goes key by key without undoing anything. When a write fails, the keys before
    // it stay written and the ones after it are not reached, while the state in memory keeps the
    // new value.
    void failingWriteStopsTheFlagSaveThere()
    {
        Env env;
        NotificationSettingsNotifier& n = env.settings();
        env.settle();
        // The bold flag is the 13th key. Do-not-disturb, the 4th, and the removal of the nick
        // colour, the 12th, come before it; the letter colours, the 14th, and the custom actions,
        // the 36th, come after.
        env.prefs.failOn = QStringLiteral("notification_nick_bold_v1");
        n.setDoNotDisturb(true); // must not throw
        QCOMPARE(n.state().doNotDisturb, true);
        QVERIFY(env.prefs.log.contains("set:notification_do_not_disturb_v1"));
        QVERIFY(env.prefs.log.contains("remove:notification_nick_color_v1"));
        // The store started out empty, so a missing key here means that the save never got that
        // far.
        QVERIFY(!env.prefs.contains("notification_nick_letter_colors_v1"));
        QVERIFY(!env.prefs.contains("notification_custom_actions_v1"));
    }

    // --- notification settings: operations ---------------------------------------

    void setters()
    {
        Env env;
        NotificationSettingsNotifier& n = env.settings();
        env.settle();

        // The nick is muted in one casing, looked up in another and unmuted in a third. The same
        // entry has to be found each time, or the second toggle would add a nick instead of
        // removing it.
        n.toggleMuteUser(QStringLiteral("Pepe"));
        QVERIFY(n.state().isUserMuted(QStringLiteral("PEPE")));
        n.toggleMuteUser(QStringLiteral("pEpE"));
        QVERIFY(n.state().mutedUsers.isEmpty());
        // An empty list is stored as an empty list. Its key is not removed, in contrast to the
        // optional numbers.
        QCOMPARE(env.prefs.at("notification_muted_users_v1"), QVariant(QStringList {}));

        n.setChannelLevel(QStringLiteral("#Canal"), NotificationLevel::muted);
        QCOMPARE(n.state().levelForChannel(QStringLiteral("#canal")), NotificationLevel::muted);
        QCOMPARE(n.state().levelForChannel(QStringLiteral("#otro")), NotificationLevel::mentionsOnly);

        // The counter follows changes, not calls: "fire" gives 1, "fire" again stays at 1, and
        // "none" gives 2.
        n.setNickAura(QStringLiteral("fire"));
        QCOMPARE(n.state().auraChangeNonce, qint64(1));
        n.setNickAura(QStringLiteral("fire"));
        QCOMPARE(n.state().auraChangeNonce, qint64(1));
        n.setNickAura(QStringLiteral("none"));
        QCOMPARE(n.state().auraChangeNonce, qint64(2));

        // A copy, not a reference, since the toggles are compared with the values from before
        // them.
        const NotificationSettings before = n.state();
        n.setMentionSound(MentionSound::systemClick);
        n.toggleSoundForMentions();
        n.toggleSoundForPrivates();
        n.toggleSystemNotifications();
        n.toggleConnectionMusic();
        n.toggleSoundForJoinPart();
        n.setDoNotDisturb(true);
        n.addCustomAction(QStringLiteral("☕"), QStringLiteral("Café"));
        n.addCustomAction(QStringLiteral("☕"), QStringLiteral("Café"));
        const NotificationSettings& s = n.state();
        QCOMPARE(s.mentionSound, MentionSound::systemClick);
        QCOMPARE(s.soundForMentions, !before.soundForMentions);
        QCOMPARE(s.soundForPrivates, !before.soundForPrivates);
        QCOMPARE(s.systemNotifications, !before.systemNotifications);
        QCOMPARE(s.connectionMusic, !before.connectionMusic);
        QCOMPARE(s.soundForJoinPart, !before.soundForJoinPart);
        QCOMPARE(s.doNotDisturb, true);
        // The same emoji and label were added twice and both stay, so callers cannot count on the
        // entries being distinct.
        QCOMPARE(s.customActions.size(), 2); // no duplicate check
        // Music is on by default, so one toggle must have stored false.
        QCOMPARE(env.prefs.at("notification_connection_music_v1"), QVariant(false));
    }

    // Pairs the gender text kept in the settings with the code that goes into the published style.
    void styleSettersPublishOnlyWithAnOwnNick_data()
    {
        QTest::addColumn<QString>("gender");
        // "none" is only the test's word for a style published without a gender; the check
        // substitutes it when the optional is empty.
        QTest::addColumn<QString>("code");
        QTest::newRow("male symbol") << "♂"
                                     << "M";
        QTest::newRow("female symbol") << "♀"
                                       << "F";
        QTest::newRow("other symbol") << "⚧"
                                      << "O";
        // A value that is already a code letter passes through unchanged.
        QTest::newRow("letter") << "F"
                                << "F";
        QTest::newRow("empty") << ""
                               << "none";
        // Text that is neither a known symbol nor a known letter is still saved, but it is
        // published as no gender.
        QTest::newRow("unknown") << "x"
                                 << "none";
    }

    // Publishing needs to know whose style it is, so while there is no own nick the setters only
    // save.
    void styleSettersPublishOnlyWithAnOwnNick()
    {
        QFETCH(QString, gender);
        QFETCH(QString, code);
        Env env;
        NotificationSettingsNotifier& n = env.settings();
        RecordingPublisher publisher;
        n.setStylePublisher(&publisher);
        env.settle();

        // No own nick yet: saved, not published.
        n.setGender(gender);
        // The store keeps the text as given, for example "♂", while the publisher receives "M".
        // The translation belongs to publishing and must not leak into the saved value.
        QCOMPARE(env.prefs.at("notification_gender_v1"), QVariant(gender));
        QVERIFY(publisher.published.empty());

        // Setting the nick does not publish by itself: the three publications counted below are
        // accounted for by the colour, aura and gender setters that follow.
        env.scope->read(currentNicknameProvider).set(QStringLiteral("Ana"));
        n.setNickColor(0xFF112233);
        n.setNickAura(QStringLiteral("fire"));
        // The gender is the same as the one already saved above and is still published. Unlike the
        // aura counter, publishing does not depend on the value having changed.
        n.setGender(gender);
        n.setNickBold(true); // not a published field
        QCOMPARE(publisher.published.size(), size_t(3));
        // A publication carries the whole style, not just the field that changed. The last one was
        // caused by the gender but also holds the colour and aura set before it, and the default
        // presence.
        const PublishedNickStyle& last = publisher.published.back();
        QCOMPARE(last.nick, QStringLiteral("Ana"));
        QCOMPARE(last.aura, QStringLiteral("fire"));
        QCOMPARE(last.color, std::optional<qint64>(0xFF112233));
        QCOMPARE(last.gender.value_or(QStringLiteral("none")), code);
        QCOMPARE(last.presence, QStringLiteral("online"));
    }

    // Covers a user who acts before the stored record has arrived. The early changes must win for
    // the fields they touch, and saving them must not overwrite the rest of the store with
    // defaults.
    void settersBeforeTheReadWinWithoutLosingStoredValues()
    {
        Env env;
        env.prefs.setValue("notification_gender_v1", QStringLiteral("♀"));
        env.prefs.setValue("notification_do_not_disturb_v1", true);
        env.prefs.setValue("notification_nick_color_v1", 7);
        env.prefs.setValue("notification_biography_v1", QStringLiteral("guardada"));
        env.prefs.setValue("notification_channel_levels_v1", QStringLiteral(R"({"#a":"muted"})"));
        // List and map values are seeded too, because for them an early change has to be combined
        // with what is stored instead of replacing it.
        env.prefs.setValue("notification_muted_users_v1", QStringList { "zoe", "pepe" });
        env.prefs.setValue("notification_custom_actions_v1", QStringLiteral(R"([{"emoji":"👋","label":"Hola"}])"));
        env.prefs.log.clear();

        // Creates the notifier. The clock is not moved until much later, so the setters below run
        // with the load still pending.
        NotificationSettingsNotifier& n = env.settings();
        RecordingPublisher publisher;
        n.setStylePublisher(&publisher);
        env.scope->read(currentNicknameProvider).set(QStringLiteral("Ana"));
        n.setGender(QStringLiteral("♂"));
        // The stored value is true and this early value equals the default. The notifier therefore
        // has to remember that the field was set; comparing the state with the defaults would miss
        // it and restore true.
        n.setDoNotDisturb(false);
        n.setChannelLevel(QStringLiteral("#B"), NotificationLevel::allMessages);
        n.toggleMuteUser(QStringLiteral("Luis"));
        n.addCustomAction(QStringLiteral("☕"), QStringLiteral("Café"));
        // The early value is visible at once, although nothing has been stored yet.
        QCOMPARE(n.state().gender, QStringLiteral("♂"));
        // Nothing is written or published before the stored record is known.
        QVERIFY(env.prefs.log.isEmpty());
        QVERIFY(publisher.published.empty());
        // Code that waits on the load must not be released just because a setter has already
        // changed the state.
        QVERIFY(!n.ensureLoaded().isCompleted());

        // The callback receives an empty optional on success, so done turns true only if the load
        // completed without an error.
        bool done = false;
        n.ensureLoaded().wait([&](std::optional<AsyncError> e) { done = !e; });
        // This step loads the record, applies the early changes over it, saves the result and
        // publishes it. The checks from here on look at all four.
        env.settle();
        QVERIFY(done);
        const NotificationSettings& s = n.state();
        QCOMPARE(s.gender, QStringLiteral("♂"));
        QCOMPARE(s.doNotDisturb, false);
        // The colour and the biography were not touched early, so they come from the store.
        QCOMPARE(s.nickColor, std::optional<qint64>(7));
        QCOMPARE(s.biography, QStringLiteral("guardada"));
        QCOMPARE(s.levelForChannel(QStringLiteral("#b")), NotificationLevel::allMessages);
        // The early level change only adds to the stored levels.
        QCOMPARE(s.levelForChannel(QStringLiteral("#a")), NotificationLevel::muted);
        // So do the early mute and quick action.
        QCOMPARE(s.mutedUsers, QStringList({ "zoe", "pepe", "luis" }));
        // One stored action plus the early one.
        QCOMPARE(s.customActions.size(), 2);

        QCOMPARE(env.prefs.at("notification_gender_v1"), QVariant(QStringLiteral("♂")));
        QCOMPARE(env.prefs.at("notification_do_not_disturb_v1"), QVariant(false));
        // Had an early setter saved straight away, the colour would still have been empty and its
        // key removed. That it still holds 7 shows the save waited for the merge.
        QCOMPARE(env.prefs.at("notification_nick_color_v1"), QVariant(qint64(7)));
        QCOMPARE(env.prefs.at("notification_biography_v1"), QVariant(QStringLiteral("guardada")));
        // Compared as parsed objects, so the order of the channels in the text does not matter.
        // Both the stored "#a" and the early "#B", now "#b", must be there.
        QCOMPARE(QJsonDocument::fromJson(env.prefs.getString("notification_channel_levels_v1")->toUtf8()).object(),
                 QJsonObject({ { "#a", "muted" }, { "#b", "all" } }));
        // Of the early calls only the gender is part of the published style, and it is published
        // once. The colour 7 in it was known only from the store, so the publication was held back
        // until the merge.
        QCOMPARE(publisher.published.size(), size_t(1));
        QCOMPARE(publisher.published.front().color, std::optional<qint64>(7));
        QCOMPARE(publisher.published.front().gender, std::optional<QString>("M"));
    }

    // --- message format preferences -----------------------------------------------

    void formatDefaults()
    {
        // Same contract as for the notification settings: the defaults come from the record
        // itself, and loading an empty store writes nothing.
        Env env;
        MessageFormatPreferencesNotifier& f = env.format();
        env.settle();
        const MessageFormatPreferences& p = f.state();
        QCOMPARE(p, MessageFormatPreferences {});
        QCOMPARE(textOf(p.channelFormat), QStringLiteral("MessageFormat.compact"));
        QCOMPARE(p.channelFontSize, 15.0);
        QCOMPARE(p.emojiSize, 40.0);
        QCOMPARE(p.avatarScale, 1.0);
        QCOMPARE(p.avatarShape, QStringLiteral("circle"));
        QCOMPARE(p.channelFontFamily, QStringLiteral("Roboto"));
        QVERIFY(p.showTimestamp && p.groupMessages && p.collapseJoinPart && !p.compactDensity && !p.showIdle);
        QVERIFY(env.prefs.log.isEmpty());
    }

    // Rows for the layout preferences in the same form as above, rendered by formatFieldFor.
    void formatStoredValueLoads_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("expected");
        using M = MessageFormatPreferencesNotifier;
        // Gives literals and numbers the column types, as in the other table.
        auto row = [](const char* name, const QString& key, const QVariant& stored, const QString& expected) {
            QTest::newRow(name) << key << stored << expected;
        };
        row("channel bubble", M::kChannelFormatKey, "bubble", "MessageFormat.bubble");
        row("channel plain", M::kChannelFormatKey, "plain", "MessageFormat.plain");
        row("channel compact", M::kChannelFormatKey, "compact", "MessageFormat.compact");
        // Format words are matched exactly; "Bubble" is unknown and becomes compact, which is also
        // the default channel format.
        row("channel other case", M::kChannelFormatKey, "Bubble", "MessageFormat.compact");
        row("private plain", M::kPrivateFormatKey, "plain", "MessageFormat.plain");
        row("private unknown", M::kPrivateFormatKey, "burbuja", "MessageFormat.compact");
        row("show timestamp", M::kShowTimestampKey, false, "false");
        row("inline avatar", M::kShowInlineChannelAvatarKey, false, "false");
        row("channel font size", M::kChannelFontSizeKey, 18.5, "18.5");
        row("private font size", M::kPrivateFontSizeKey, 12.0, "12");
        // Text that is no number leaves the default size of 15.
        row("font size not a number", M::kChannelFontSizeKey, "grande", "15");
        row("channel family", M::kChannelFontFamilyKey, "Noto Sans", "Noto Sans");
        row("private family", M::kPrivateFontFamilyKey, "Noto Serif", "Noto Serif");
        row("emoji size", M::kEmojiSizeKey, 28.0, "28");
        // Loading takes 3.0 as it is, although the setter would limit it to 1.6. The range is
        // applied only when a value is set, not when it is read.
        row("avatar scale kept unclamped", M::kAvatarScaleKey, 3.0, "3");
        // A number stored as text is parsed, unlike "grande" above.
        row("avatar scale from settings text", M::kAvatarScaleKey, "0.8", "0.8");
        row("shape rounded", M::kAvatarShapeKey, "rounded", "rounded");
        // Only the exact word "rounded" selects that shape; another casing or another word gives
        // circle.
        row("shape other case", M::kAvatarShapeKey, "Rounded", "circle");
        row("shape other", M::kAvatarShapeKey, "square", "circle");
        row("threads", M::kEnableThreadsKey, false, "false");
        row("reactions", M::kEnableReactionsKey, false, "false");
        row("animated avatars", M::kEnableAnimatedAvatarsKey, false, "false");
        row("double tap", M::kDoubleTapKey, false, "false");
        row("group messages", M::kGroupMessagesKey, false, "false");
        row("collapse join part", M::kCollapseJoinPartKey, false, "false");
        row("compact density", M::kCompactDensityKey, true, "true");
        row("show idle", M::kShowIdleKey, true, "true");
        row("bool of another type", M::kShowIdleKey, QStringList { "x" }, "false");
    }

    void formatStoredValueLoads()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QString, expected);
        Env env;
        env.prefs.setValue(key, stored);
        // 33.0 differs from the default emoji size of 40, so finding it in the state proves that
        // the neighbour was read and not merely defaulted.
        if (key != MessageFormatPreferencesNotifier::kEmojiSizeKey)
            env.prefs.setValue(MessageFormatPreferencesNotifier::kEmojiSizeKey, 33.0);
        MessageFormatPreferencesNotifier& f = env.format();
        env.settle();
        QCOMPARE(formatFieldFor(f.state(), key), expected);
        if (key != MessageFormatPreferencesNotifier::kEmojiSizeKey)
            QCOMPARE(f.state().emojiSize, 33.0);
    }

    // The number in the first column picks the case in the switch of the test below, so the two
    // must be changed together. The value passed to the setter stands there, and the one expected
    // in the store stands here.
    void formatSetterWritesItsKey_data()
    {
        QTest::addColumn<int>("setter");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<QString>("field");
        using M = MessageFormatPreferencesNotifier;
        QTest::newRow("channel format") << 0 << M::kChannelFormatKey << QVariant("bubble") << "MessageFormat.bubble";
        QTest::newRow("private format") << 1 << M::kPrivateFormatKey << QVariant("plain") << "MessageFormat.plain";
        QTest::newRow("timestamp") << 2 << M::kShowTimestampKey << QVariant(false) << "false";
        QTest::newRow("inline avatar") << 3 << M::kShowInlineChannelAvatarKey << QVariant(false) << "false";
        QTest::newRow("scale in range") << 4 << M::kAvatarScaleKey << QVariant(1.2) << "1.2";
        // The setter gets 2.0 and must store the upper limit, 1.6.
        QTest::newRow("scale above") << 5 << M::kAvatarScaleKey << QVariant(1.6) << "1.6";
        // The setter gets 0.1 and must store the lower limit, 0.6.
        QTest::newRow("scale below") << 6 << M::kAvatarScaleKey << QVariant(0.6) << "0.6";
        QTest::newRow("threads") << 7 << M::kEnableThreadsKey << QVariant(false) << "false";
        QTest::newRow("reactions") << 8 << M::kEnableReactionsKey << QVariant(false) << "false";
        QTest::newRow("animated") << 9 << M::kEnableAnimatedAvatarsKey << QVariant(false) << "false";
        QTest::newRow("double tap") << 10 << M::kDoubleTapKey << QVariant(false) << "false";
        QTest::newRow("density") << 11 << M::kCompactDensityKey << QVariant(true) << "true";
        QTest::newRow("idle") << 12 << M::kShowIdleKey << QVariant(true) << "true";
    }

    void formatSetterWritesItsKey()
    {
        QFETCH(int, setter);
        QFETCH(QString, key);
        QFETCH(QVariant, written);
        QFETCH(QString, field);
        Env env;
        MessageFormatPreferencesNotifier& f = env.format();
        env.settle();
        // A row whose number has no case would call nothing, and the log check below would then
        // fail on the empty log.
        switch (setter) {
        case 0: f.setChannelFormat(MessageFormat::bubble); break;
        case 1: f.setPrivateFormat(MessageFormat::plain); break;
        case 2: f.setShowTimestamp(false); break;
        case 3: f.setShowInlineChannelAvatar(false); break;
        case 4: f.setAvatarScale(1.2); break;
        case 5: f.setAvatarScale(2.0); break;
        case 6: f.setAvatarScale(0.1); break;
        case 7: f.setEnableThreadsInChannels(false); break;
        case 8: f.setEnableReactions(false); break;
        case 9: f.setEnableAnimatedAvatars(false); break;
        case 10: f.setDoubleTapOpensPrivateMessage(false); break;
        case 11: f.setCompactDensity(true); break;
        case 12: f.setShowIdle(true); break;
        }
        // Exactly one entry: a layout setter writes its own key alone, unlike the notification
        // setters, whose save covers the whole list of flag keys.
        QCOMPARE(env.prefs.log, QStringList { QStringLiteral("set:") + key });
        QCOMPARE(env.prefs.at(key), written);
        // For the scale rows this shows that the limited value is in the state as well, not only
        // in the store.
        QCOMPARE(formatFieldFor(f.state(), key), field);

        // And it comes back in the next run.
        env.restart();
        // A new notifier from the new scope; the earlier reference went away with the old one.
        MessageFormatPreferencesNotifier& again = env.format();
        env.settle();
        QCOMPARE(formatFieldFor(again.state(), key), field);
    }

    // The early value must survive both the load, which finds false in the store, and a failed
    // write of its own. The other fields still come from the store.
    void formatSetterBeforeTheReadWins()
    {
        Env env;
        env.prefs.setValue("message_format_channel", QStringLiteral("plain"));
        env.prefs.setValue("message_show_idle", false);
        env.prefs.setValue("message_emoji_size", 22.0);
        // Set after the seeding, so that the stored false gets in and only the notifier's own
        // write fails.
        env.prefs.failOn = QStringLiteral("message_show_idle"); // the early write fails
        MessageFormatPreferencesNotifier& f = env.format();
        f.setShowIdle(true);
        QCOMPARE(f.state().showIdle, true);
        env.settle();
        // The store still holds false at this point, so true can only be the early value kept in
        // memory.
        QCOMPARE(f.state().showIdle, true);
        QCOMPARE(f.state().channelFormat, MessageFormat::plain);
        QCOMPARE(f.state().emojiSize, 22.0);
    }

    // After a failed write the state and the store differ: the new value applies for this run, but
    // no key exists to bring it back in the next one.
    void failingFormatWriteKeepsTheNewValue()
    {
        Env env;
        MessageFormatPreferencesNotifier& f = env.format();
        env.settle();
        env.prefs.failOn = QStringLiteral("message_compact_density");
        f.setCompactDensity(true);
        QCOMPARE(f.state().compactDensity, true);
        QVERIFY(!env.prefs.contains("message_compact_density"));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so its generated moc code has to be included here;
// without it the class would not link.
WL_TEST_GUILESS_MAIN(TstNotificationSettings)
#include "tst_notification_settings.moc"
