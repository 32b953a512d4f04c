/*
 * Keeps the notification, chat and profile settings in memory and carries them to the preference
 * store and, for the nick style, to a publisher. Setters go through _apply for single fields or
 * _edit for collections, with a bit mask that says which groups of keys to write and whether to
 * publish. Until the stored record is loaded, both show the change at once but also queue it;
 * _loadFromPrefs replays the queue on top of the stored values, and _afterLoad then does the
 * writes and the publishing that were held back.
 */
#include "providers/notification_settings_provider.h"

#include "providers/remote_nick_styles.h"
#include "providers/runtime_providers.h"
#include "services/avatar_service.h"
#include "utils/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Publishes through the scope's nick-style web client, then drops the
// cached style of the own nick so the next look-up shows what was sent.
class WebNickStylePublisher final : public NickStylePublisher {
public:
    // The scope is kept by reference and used again in the save callback, so it has to outlive
    // both this object and a pending save.
    WebNickStylePublisher(ProviderScope& scope, QObject* context)
        : _scope(scope)
        , _context(context)
    {
    }

    void publish(const PublishedNickStyle& style) override
    {
        ProviderScope& scope = _scope;
        // The callback needs its own copy of the nick, since style is only a reference to the
        // caller's record. It captures the scope and the nick, not this publisher.
        const QString nick = style.nick;
        scope.read(nickStyleServiceProvider)
            .save(
                style.nick, style.aura, style.color, style.gender, style.presence, AvatarService::_generateAvatarHash(style.nick),
                std::nullopt, [&scope, nick] { scope.read(remoteNickStylesProvider).invalidate(nick); }, _context);
    }

private:
    ProviderScope& _scope;
    QObject* _context;
};

using Self = NotificationSettingsNotifier;

void writeOptionalInt(PreferenceStore& store, const QString& key, const std::optional<qint64>& value)
{
    if (value)
        store.setInt(key, *value);
    else
        store.remove(key);
}

// A JSON text that is not an object (or not JSON) reads as no levels.
QMap<QString, NotificationLevel> readChannelLevels(const PreferenceStore& store)
{
    QMap<QString, NotificationLevel> levels;
    const std::optional<QString> text = store.getString(Self::kChannelLevelsKey);
    if (!text || text->isEmpty())
        return levels;
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8());
    if (!doc.isObject())
        return levels;
    const QJsonObject object = doc.object();
    // Keys are taken as stored; setChannelLevel is what lower-cases them. A value that is not a
    // string reaches notificationLevelFromWord as an empty text.
    for (auto it = object.begin(); it != object.end(); ++it)
        levels.insert(it.key(), notificationLevelFromWord(it.value().toString()));
    return levels;
}

// Elements that are not {"emoji": text, "label": text} are left out; a text
// that is not a JSON array reads as no actions.
QList<CustomAction> readCustomActions(const PreferenceStore& store)
{
    QList<CustomAction> actions;
    const std::optional<QString> text = store.getString(Self::kCustomActionsKey);
    if (!text || text->isEmpty())
        return actions;
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8());
    if (!doc.isArray())
        return actions;
    for (const QJsonValue& element : doc.array()) {
        // An element that is not an object turns into an empty object here, so fromJson rejects it
        // like any other incomplete action.
        if (std::optional<CustomAction> action = CustomAction::fromJson(element.toObject()))
            actions.append(*action);
    }
    return actions;
}

// Lower-cases the stored nicks and drops repeats, keeping the first position: "Ana", "ana", "Luis"
// reads as "ana", "luis". toggleMuteUser compares lower-cased nicks and depends on this form.
QStringList readMutedUsers(const PreferenceStore& store)
{
    QStringList muted;
    for (const QString& nick : store.getStringList(Self::kMutedUsersKey).value_or(QStringList {})) {
        const QString lower = nick.toLower();
        if (!muted.contains(lower))
            muted.append(lower);
    }
    return muted;
}

} // namespace

const QStringList& NotificationSettingsNotifier::flagKeys()
{
    // Built on the first call and shared afterwards. The order mirrors _saveFlags by hand, so a
    // key added there belongs at the same place here. The channel levels are absent because
    // _saveLevels writes them.
    static const QStringList keys {
        kSoundPrivatesKey,
        kSoundMentionsKey,
        kSystemNotificationsKey,
        kDoNotDisturbKey,
        kMutedUsersKey,
        kMentionSoundKey,
        kSoundForSendKey,
        kSoundJoinPartKey,
        kNickAutocompleteKey,
        kTimestampPositionKey,
        kChannelAvatarPositionKey,
        kNickColorKey,
        kNickBoldKey,
        kNickLetterColorsKey,
        kTimestampColorKey,
        kSendSoundKey,
        kShowJoinPartKey,
        kShowNickChangesKey,
        kSoundsEnabledKey,
        kConnectionMusicKey,
        kMusicRequestsKey,
        kHoroscopeKey,
        kChatStylePresetKey,
        kNickAuraKey,
        kGenderKey,
        kBiographyKey,
        kCountryKey,
        kAgeKey,
        kMaritalStatusKey,
        kBirthdayDayKey,
        kBirthdayMonthKey,
        kBirthdayYearKey,
        kPresenceStatusKey,
        kPrivateMessagesOpenKey,
        kCallsActiveKey,
        kCustomActionsKey,
    };
    return keys;
}

// The load function captures this before the members below exist, so it may run only after
// construction has ended. _publisher takes its value from _webPublisher, which works because
// _webPublisher is declared first in the class.
NotificationSettingsNotifier::NotificationSettingsNotifier(ProviderScope& scope)
    : StoredNotifier<NotificationSettings>(scope, NotificationSettings {},
                                           [this](const PreferenceStore& store) { return _loadFromPrefs(store); })
    , _webPublisher(std::make_unique<WebNickStylePublisher>(scope, this))
    , _publisher(_webPublisher.get())
{
}

NotificationSettingsNotifier::~NotificationSettingsNotifier() = default;

void NotificationSettingsNotifier::setStylePublisher(NickStylePublisher* publisher)
{
    // Null goes back to the built-in web publisher. Any other publisher must stay alive until it
    // is replaced, as only the raw pointer is kept.
    _publisher = publisher ? publisher : _webPublisher.get();
}

// Builds the record in three layers: stored values or defaults, then the early field changes, then
// the early collection edits. An exception on the way gives no record and leaves _readSucceeded
// unset, which keeps _afterLoad from writing.
std::optional<NotificationSettings> NotificationSettingsNotifier::_loadFromPrefs(const PreferenceStore& store)
{
    try {
        const NotificationSettings defaults;
        // This is the state already on show, including what early setters have installed; the
        // profile texts, the numbers and the aura counter below draw on it.
        const NotificationSettings& current = state();
        NotificationSettings s;
        s.channelLevels = readChannelLevels(store);
        s.soundForPrivates = store.getBool(kSoundPrivatesKey).value_or(defaults.soundForPrivates);
        s.soundForMentions = store.getBool(kSoundMentionsKey).value_or(defaults.soundForMentions);
        s.systemNotifications = store.getBool(kSystemNotificationsKey).value_or(defaults.systemNotifications);
        s.soundForJoinPart = store.getBool(kSoundJoinPartKey).value_or(defaults.soundForJoinPart);
        s.soundForSend = store.getBool(kSoundForSendKey).value_or(defaults.soundForSend);
        s.sendSound = sendSoundFromWord(store.getString(kSendSoundKey));
        s.mutedUsers = readMutedUsers(store);
        s.mentionSound = mentionSoundFromWord(store.getString(kMentionSoundKey));
        s.nickAutocomplete = store.getBool(kNickAutocompleteKey).value_or(defaults.nickAutocomplete);
        s.timestampPosition = timestampPositionFromWord(store.getString(kTimestampPositionKey));
        s.channelAvatarPosition = channelAvatarPositionFromWord(store.getString(kChannelAvatarPositionKey));
        s.nickBold = store.getBool(kNickBoldKey).value_or(defaults.nickBold);
        s.nickLetterColors = store.getBool(kNickLetterColorsKey).value_or(defaults.nickLetterColors);
        s.doNotDisturb = store.getBool(kDoNotDisturbKey).value_or(defaults.doNotDisturb);
        s.showAvatarNotifications
            = store.getBool(kShowAvatarNotificationsKey).value_or(defaults.showAvatarNotifications);
        s.showJoinPartMessages = store.getBool(kShowJoinPartKey).value_or(defaults.showJoinPartMessages);
        s.showNickChanges = store.getBool(kShowNickChangesKey).value_or(defaults.showNickChanges);
        s.soundsEnabled = store.getBool(kSoundsEnabledKey).value_or(defaults.soundsEnabled);
        s.connectionMusic = store.getBool(kConnectionMusicKey).value_or(defaults.connectionMusic);
        s.musicRequests = store.getBool(kMusicRequestsKey).value_or(defaults.musicRequests);
        s.horoscope = store.getBool(kHoroscopeKey).value_or(defaults.horoscope);
        s.chatStylePreset = store.getString(kChatStylePresetKey).value_or(defaults.chatStylePreset);
        s.nickAura = store.getString(kNickAuraKey).value_or(defaults.nickAura);
        s.presenceStatus = store.getString(kPresenceStatusKey).value_or(defaults.presenceStatus);
        s.privateMessagesOpen = store.getBool(kPrivateMessagesOpenKey).value_or(defaults.privateMessagesOpen);
        s.callsActive = store.getBool(kCallsActiveKey).value_or(defaults.callsActive);
        s.customActions = readCustomActions(store);

        // Profile texts: a value already entered in this run stays.
        auto text = [&](const QString& key, const QString& now) {
            // The text in memory wins and the store only fills an empty one. With "ES" in memory
            // and "FR" stored the result is "ES"; with nothing in memory it is "FR".
            return now.isEmpty() ? store.getString(key).value_or(QString()) : now;
        };
        s.gender = text(kGenderKey, current.gender);
        s.biography = text(kBiographyKey, current.biography);
        s.country = text(kCountryKey, current.country);
        s.maritalStatus = text(kMaritalStatusKey, current.maritalStatus);
        // Numbers and colours: the stored value, else what the record holds.
        auto number = [&](const QString& key, const std::optional<qint64>& now) {
            const std::optional<qint64> stored = store.getInt(key);
            // The opposite order to the texts: a stored number wins. A number set early is not
            // lost, because the replay of _changesBeforeLoad below puts it back.
            return stored ? stored : now;
        };
        s.age = number(kAgeKey, current.age);
        s.birthdayDay = number(kBirthdayDayKey, current.birthdayDay);
        s.birthdayMonth = number(kBirthdayMonthKey, current.birthdayMonth);
        s.birthdayYear = number(kBirthdayYearKey, current.birthdayYear);
        s.nickColor = number(kNickColorKey, current.nickColor);
        s.timestampColor = number(kTimestampColorKey, current.timestampColor);
        // The counter has no key in the store, so it has to be carried over or the load would
        // reset it.
        s.auraChangeNonce = current.auraChangeNonce;

        // What the user changed before this read is newer than the store.
        s = s.copyWith(_changesBeforeLoad);
        // Edits run in the order they were made, on the stored collections: with "ana" stored as
        // muted and "luis" muted early, the result holds both.
        for (const auto& edit : _editsBeforeLoad)
            edit(s);
        // Set last, so that an exception in any step above leaves it false.
        _readSucceeded = true;
        return s;
    } catch (...) {
        return std::nullopt;
    }
}

void NotificationSettingsNotifier::_afterLoad()
{
    // The mask is copied and the queues are emptied before saving; their content is part of the
    // installed state when the read succeeded.
    const int pending = _pendingBeforeLoad;
    _pendingBeforeLoad = SaveNone;
    _changesBeforeLoad = {};
    _editsBeforeLoad.clear();
    // After a failed read the stored record is unknown; writing the flags
    // then could replace it with defaults, so the early change stays in
    // memory only.
    if (_readSucceeded && pending != SaveNone)
        _save(pending);
    // Reached after a failed read as well, and _save lets no exception out, so whoever waits on
    // ensureLoaded is released either way.
    _loadDone.complete();
}

// The common path of the single-field setters. The mask combines SaveFlags, SaveLevels and
// Publish; before the load it is only collected, and nothing is written or sent.
void NotificationSettingsNotifier::_apply(const NotificationSettings::Changes& changes, int what)
{
    if (!isLoaded()) {
        _changesBeforeLoad = _changesBeforeLoad.mergedWith(changes);
        // Masks add up: an early nick colour (1 + 4) and an early channel level (2) give 7, so
        // _afterLoad writes both groups and publishes once.
        _pendingBeforeLoad |= what;
        _install(state().copyWith(changes));
        return;
    }
    _change(state().copyWith(changes), [this, what](PreferenceStore& store) { _write(store, what); });
    // Publishing comes after _change because _publishStyle reads the style from the state, not
    // from the changes.
    if (what & Publish)
        _publishStyle();
}

// The path for changes that depend on a collection's present content. An early edit runs twice,
// once on the state on show and once on the loaded record, so it must hold its data by value and
// make sense on both.
void NotificationSettingsNotifier::_edit(const std::function<void(NotificationSettings&)>& edit, int what)
{
    NotificationSettings next = state();
    edit(next);
    if (!isLoaded()) {
        // Replayed on the stored collection, so an early edit adds to it
        // instead of replacing it.
        _editsBeforeLoad.push_back(edit);
        _pendingBeforeLoad |= what;
        _install(std::move(next));
        return;
    }
    // The Publish bit is not acted on here, so a field that belongs to the published style has to
    // be changed through _apply.
    _change(std::move(next), [this, what](PreferenceStore& store) { _write(store, what); });
}

// Writes the current state without installing a new one, for the changes held back until the load.
// A failed write is swallowed and does not stop the publishing.
void NotificationSettingsNotifier::_save(int what)
{
    try {
        _write(_scope.preferences(), what);
    } catch (...) {
    }
    if (what & Publish)
        _publishStyle();
}

// Looks only at the two save bits. The flags go first, so an exception there also skips the
// levels.
void NotificationSettingsNotifier::_write(PreferenceStore& store, int what) const
{
    if (what & SaveFlags)
        _saveFlags(store);
    if (what & SaveLevels)
        _saveLevels(store);
}

void NotificationSettingsNotifier::_saveFlags(PreferenceStore& store) const
{
    // Each value is read from the state at the moment of its write; a
    // failing write ends the save there.
    store.setBool(kSoundPrivatesKey, state().soundForPrivates);
    store.setBool(kSoundMentionsKey, state().soundForMentions);
    store.setBool(kSystemNotificationsKey, state().systemNotifications);
    store.setBool(kDoNotDisturbKey, state().doNotDisturb);
    store.setStringList(kMutedUsersKey, state().mutedUsers);
    store.setString(kMentionSoundKey, storedWord(state().mentionSound));
    store.setBool(kSoundForSendKey, state().soundForSend);
    store.setBool(kSoundJoinPartKey, state().soundForJoinPart);
    store.setBool(kNickAutocompleteKey, state().nickAutocomplete);
    store.setString(kTimestampPositionKey, storedWord(state().timestampPosition));
    store.setString(kChannelAvatarPositionKey, storedWord(state().channelAvatarPosition));
    // An unset colour removes its key; the age, the birthday parts and the timestamp colour are
    // handled the same way.
    writeOptionalInt(store, kNickColorKey, state().nickColor);
    store.setBool(kNickBoldKey, state().nickBold);
    store.setBool(kNickLetterColorsKey, state().nickLetterColors);
    writeOptionalInt(store, kTimestampColorKey, state().timestampColor);
    store.setString(kSendSoundKey, storedWord(state().sendSound));
    store.setBool(kShowJoinPartKey, state().showJoinPartMessages);
    store.setBool(kShowNickChangesKey, state().showNickChanges);
    store.setBool(kSoundsEnabledKey, state().soundsEnabled);
    store.setBool(kConnectionMusicKey, state().connectionMusic);
    store.setBool(kMusicRequestsKey, state().musicRequests);
    store.setBool(kHoroscopeKey, state().horoscope);
    store.setString(kChatStylePresetKey, state().chatStylePreset);
    store.setString(kNickAuraKey, state().nickAura);
    store.setString(kGenderKey, state().gender);
    store.setString(kBiographyKey, state().biography);
    store.setString(kCountryKey, state().country);
    writeOptionalInt(store, kAgeKey, state().age);
    store.setString(kMaritalStatusKey, state().maritalStatus);
    writeOptionalInt(store, kBirthdayDayKey, state().birthdayDay);
    writeOptionalInt(store, kBirthdayMonthKey, state().birthdayMonth);
    writeOptionalInt(store, kBirthdayYearKey, state().birthdayYear);
    store.setString(kPresenceStatusKey, state().presenceStatus);
    store.setBool(kPrivateMessagesOpenKey, state().privateMessagesOpen);
    store.setBool(kCallsActiveKey, state().callsActive);
    // The actions share one key as a JSON array, in list order, in the form readCustomActions
    // parses. They belong to the flag group, so changing them needs SaveFlags.
    OrderedJson actions = OrderedJson::array();
    for (const CustomAction& action : state().customActions)
        actions.append(action.toJson());
    store.setString(kCustomActionsKey, QString::fromUtf8(actions.toJson()));
}

void NotificationSettingsNotifier::_saveLevels(PreferenceStore& store) const
{
    // The whole map is rewritten under one key, even when a single channel changed.
    OrderedJson levels = OrderedJson::object();
    for (auto it = state().channelLevels.begin(); it != state().channelLevels.end(); ++it)
        levels.insert(it.key(), storedWord(it.value()));
    store.setString(kChannelLevelsKey, QString::fromUtf8(levels.toJson()));
}

void NotificationSettingsNotifier::_publishStyle()
{
    const std::optional<QString> nick = _scope.read(currentNicknameProvider).state();
    // Without a nickname there is nobody to publish for; the request is dropped here, not kept for
    // later.
    if (!nick || nick->isEmpty())
        return;
    const NotificationSettings& s = state();
    try {
        // The values are matched by position to nick, aura, color, gender and presence. Several
        // are strings, so a swapped pair would still compile. Gender is sent as its code, not as
        // the stored text.
        _publisher->publish({ *nick, s.nickAura, s.nickColor, genderCodeFor(std::optional<QString>(s.gender)), s.presenceStatus });
    } catch (...) {
    }
}

void NotificationSettingsNotifier::update(const NotificationSettings::Changes& changes)
{
    if (!isLoaded()) {
        // Recorded so that the load does not undo the change. No pending bit is set, so this alone
        // causes no write after the load.
        _changesBeforeLoad = _changesBeforeLoad.mergedWith(changes);
        _install(state().copyWith(changes));
        return;
    }
    _install(state().copyWith(changes));
}

void NotificationSettingsNotifier::setMentionSound(MentionSound sound)
{
    _apply({ .mentionSound = sound }, SaveFlags);
}

void NotificationSettingsNotifier::toggleSoundForMentions()
{
    // The change holds the resulting value, not the act of flipping, so its replay after the load
    // cannot flip it back. The other toggles work the same way.
    _apply({ .soundForMentions = !state().soundForMentions }, SaveFlags);
}

void NotificationSettingsNotifier::toggleSoundForPrivates()
{
    _apply({ .soundForPrivates = !state().soundForPrivates }, SaveFlags);
}

void NotificationSettingsNotifier::setChannelLevel(const QString& channel, NotificationLevel level)
{
    // "#Chat" and "#chat" share one entry this way.
    const QString key = channel.toLower();
    // An edit, not a field change: a level set before the load is added to the stored map and
    // leaves the other channels' levels in place.
    _edit([key, level](NotificationSettings& s) { s.channelLevels.insert(key, level); }, SaveLevels);
}

void NotificationSettingsNotifier::setDoNotDisturb(bool on)
{
    _apply({ .doNotDisturb = on }, SaveFlags);
}

void NotificationSettingsNotifier::toggleSystemNotifications()
{
    _apply({ .systemNotifications = !state().systemNotifications }, SaveFlags);
}

void NotificationSettingsNotifier::toggleConnectionMusic()
{
    _apply({ .connectionMusic = !state().connectionMusic }, SaveFlags);
}

void NotificationSettingsNotifier::toggleSoundForJoinPart()
{
    _apply({ .soundForJoinPart = !state().soundForJoinPart }, SaveFlags);
}

void NotificationSettingsNotifier::setNickColor(std::optional<qint64> color)
{
    NotificationSettings::Changes changes;
    // Two layers: the outer optional says that the colour is being changed, the inner one holds
    // the new colour or none. Building the outer one in place keeps "clear the colour" distinct
    // from "colour not touched".
    changes.nickColor = std::optional<std::optional<qint64>>(std::in_place, color);
    _apply(changes, SaveFlags | Publish);
}

void NotificationSettingsNotifier::setNickAura(const QString& aura)
{
    NotificationSettings::Changes changes;
    changes.nickAura = aura;
    // Choosing another aura takes the counter from 3 to 4, for example; choosing the same one
    // leaves it at 3 but is still written and published.
    if (aura != state().nickAura)
        changes.auraChangeNonce = state().auraChangeNonce + 1;
    _apply(changes, SaveFlags | Publish);
}

void NotificationSettingsNotifier::setNickBold(bool on)
{
    // Bold and letter colours are not part of PublishedNickStyle, so they are saved without
    // Publish.
    _apply({ .nickBold = on }, SaveFlags);
}

void NotificationSettingsNotifier::setNickLetterColors(bool on)
{
    _apply({ .nickLetterColors = on }, SaveFlags);
}

void NotificationSettingsNotifier::setGender(const QString& gender)
{
    // Gender is part of the published style, hence the extra bit.
    _apply({ .gender = gender }, SaveFlags | Publish);
}

void NotificationSettingsNotifier::addCustomAction(const QString& emoji, const QString& label)
{
    const CustomAction action(emoji, label);
    // The action is appended without looking for an equal one, so adding the same pair twice gives
    // two entries.
    _edit([action](NotificationSettings& s) { s.customActions.append(action); }, SaveFlags);
}

void NotificationSettingsNotifier::setFlag(Flag flag, bool on)
{
    NotificationSettings::Changes changes;
    // Each case fills one field and leaves the rest untouched. A new Flag value needs its own
    // case; without one, _apply would get an empty change and only rewrite the flags.
    switch (flag) {
    case Flag::ShowJoinPartMessages:
        changes.showJoinPartMessages = on;
        break;
    case Flag::ShowNickChanges:
        changes.showNickChanges = on;
        break;
    case Flag::SoundsEnabled:
        changes.soundsEnabled = on;
        break;
    case Flag::MusicRequests:
        changes.musicRequests = on;
        break;
    case Flag::Horoscope:
        changes.horoscope = on;
        break;
    }
    _apply(changes, SaveFlags);
}

void NotificationSettingsNotifier::toggleMuteUser(const QString& nick)
{
    const QString lower = nick.toLower();
    // Decided on what the user sees, so a replay on the stored set keeps
    // the intent (mute or unmute) rather than flipping again.
    const bool mute = !state().mutedUsers.contains(lower);
    _edit(
        [lower, mute](NotificationSettings& s) {
            // The replay may meet a stored list that differs from the one on show. If "ana" is
            // muted early and is also in the store, the check below keeps a single entry; an early
            // unmute removes her from the stored list too.
            if (!mute)
                s.mutedUsers.removeAll(lower);
            else if (!s.mutedUsers.contains(lower))
                s.mutedUsers.append(lower);
        },
        SaveFlags);
}
