/*
 * Keeps the chat preferences that outlive a session, from aliases and quick replies to
 * backgrounds, icons and emoji, and a translation cache held in memory. A stored notifier hands
 * its base a loader that reads its key; a setter edits a copy of the current value and passes it
 * to _change with a callback that writes the preference. Several of those callbacks write state(),
 * so they count on the new value being installed before they run. Work that a load leads to, such
 * as a corrective write or telling the IRC engine, waits for _afterLoad. The translation cache
 * writes no preference and joins requests for the same text.
 */
#include "providers/composer_preference_providers.h"

#include "config/deployment_settings.h"
#include "models/radio_names.h"
#include "providers/irc_provider.h"
#include "services/irc/irc_service.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QPointer>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace {

// A stored value that cannot be read as its entry's form; the load ends
// and the entry keeps its value.
struct MalformedValue : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A JSON object of texts, as the map entries store it. Absent or empty text
// gives none; anything that is not an object of strings is malformed.
std::optional<TextMap> readTextMap(const PreferenceStore& prefs, const QString& key, bool lowerCaseNames)
{
    const std::optional<QString> text = prefs.getString(key);
    if (!text || text->isEmpty())
        return std::nullopt;
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw MalformedValue("not a JSON object");
    // Filled locally, so a bad value halfway through throws before any part of the map reaches the
    // entry.
    TextMap map;
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            throw MalformedValue("a value is not text");
        // With lowerCaseNames a stored "Hola" is read as "hola". Two names that differ only in
        // case fall together, and the one later in the object's order wins.
        map.insert(lowerCaseNames ? it.key().toLower() : it.key(), it.value().toString());
    }
    return map;
}

// An empty map is written as "{}", which readTextMap reads back as an empty map, not as an absent
// entry.
void writeTextMap(PreferenceStore& prefs, const QString& key, const TextMap& map)
{
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it)
        object.insert(it.key(), it.value());
    prefs.setString(key, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

std::optional<bool> readBool(const PreferenceStore& prefs, const QString& key)
{
    return prefs.getBool(key);
}

// An integer that fits the entry's int; larger stored numbers are malformed.
std::optional<int> readInt(const PreferenceStore& prefs, const QString& key)
{
    const std::optional<qint64> n = prefs.getInt(key);
    if (!n)
        return std::nullopt;
    // Compared while still 64 bits wide, because the cast below would change a larger number
    // silently: 2147483648 throws here, 2147483647 passes.
    if (*n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max())
        throw MalformedValue("number out of range");
    return int(*n);
}

} // namespace

// --- command aliases ---------------------------------------------------------------------

CommandAliasesNotifier::CommandAliasesNotifier(ProviderScope& scope)
    : StoredNotifier(scope, TextMap {},
                     [](const PreferenceStore& prefs) { return readTextMap(prefs, kKey, true); })
{
}

// Names are lower-cased here as they are on load, so setting "Hola" replaces the expansion of
// "hola". The expansion is kept exactly as given, even when empty.
void CommandAliasesNotifier::setAlias(const QString& name, const QString& expansion)
{
    TextMap map = _base();
    map.insert(name.toLower(), expansion);
    _change(std::move(map), [this](PreferenceStore& prefs) { _persist(prefs); });
}

void CommandAliasesNotifier::removeAlias(const QString& name)
{
    TextMap map = _base();
    // remove gives the number of entries taken out; zero means an unknown name, and then nothing
    // is changed or written.
    if (map.remove(name.toLower()) == 0)
        return;
    _change(std::move(map), [this](PreferenceStore& prefs) { _persist(prefs); });
}

// Writes state() and not a captured map, so it has to run after the new map is installed.
void CommandAliasesNotifier::_persist(PreferenceStore& prefs) const
{
    writeTextMap(prefs, kKey, state());
}

// --- quick replies -----------------------------------------------------------------------

QuickRepliesNotifier::QuickRepliesNotifier(ProviderScope& scope)
    : StoredNotifier(scope, QStringList {},
                     [](const PreferenceStore& prefs) { return prefs.getStringList(kKey); })
{
}

// Appends the trimmed text at the end; blank text is ignored and a text already in the list is
// added again.
void QuickRepliesNotifier::addQuickReply(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    QStringList list = _base();
    list.append(trimmed);
    _change(std::move(list), [this](PreferenceStore& prefs) { prefs.setStringList(kKey, state()); });
}

// Works by position, so of two equal replies only the one at the index goes. An index outside the
// list, such as one gone stale after another removal, changes nothing.
void QuickRepliesNotifier::removeQuickReplyAt(qsizetype index)
{
    QStringList list = _base();
    if (index < 0 || index >= list.size())
        return;
    list.removeAt(index);
    _change(std::move(list), [this](PreferenceStore& prefs) { prefs.setStringList(kKey, state()); });
}

// --- notices for private messages -----------------------------------------------------

UseNoticeForPrivateNotifier::UseNoticeForPrivateNotifier(ProviderScope& scope)
    : StoredNotifier(scope, false, [](const PreferenceStore& prefs) { return readBool(prefs, kKey); })
{
}

void UseNoticeForPrivateNotifier::setValue(bool value)
{
    _change(value, [value](PreferenceStore& prefs) { prefs.setBool(kKey, value); });
}

void UseNoticeForPrivateNotifier::toggle()
{
    setValue(!state());
}

// --- silence of private messages ------------------------------------------------------

IgnoreAllPrivatesNotifier::IgnoreAllPrivatesNotifier(ProviderScope& scope)
    : StoredNotifier(scope, false, [](const PreferenceStore& prefs) { return readBool(prefs, kKey); })
{
}

// The engine is told after the change because _handToEngine reads state(); in the other order it
// would receive the old value.
void IgnoreAllPrivatesNotifier::toggle()
{
    _change(!state(), [this](PreferenceStore& prefs) { _saveToPrefs(prefs); });
    _handToEngine();
}

// Brings the engine in line with the stored choice, which it would otherwise learn only at the
// next toggle.
void IgnoreAllPrivatesNotifier::_afterLoad()
{
    _handToEngine();
}

void IgnoreAllPrivatesNotifier::_saveToPrefs(PreferenceStore& prefs) const
{
    prefs.setBool(kKey, state());
}

void IgnoreAllPrivatesNotifier::_handToEngine() const
{
    _scope.read(ircServiceProvider).setIgnoreAllPrivates(state());
}

// --- send delay ---------------------------------------------------------------------------

MessageSendDelayNotifier::MessageSendDelayNotifier(ProviderScope& scope)
    : StoredNotifier(scope, 0, [this](const PreferenceStore& prefs) -> std::optional<int> {
        const std::optional<int> stored = readInt(prefs, kKey);
        // A missing migration flag counts the same as a false one. Once the flag is true, a stored
        // value equal to kRetiredDefault is taken as it stands.
        if (stored == kRetiredDefault && prefs.getBool(kMigratedKey) != true) {
            // The loader sees the preferences as const, so it only notes that a reset is due;
            // _afterLoad writes it.
            _resetPending = true;
            return 0;
        }
        return stored;
    })
{
}

// Completes the one-time move away from the retired default: stores the 0 the loader already
// returned and marks the move as done, so that later loads leave the value alone.
void MessageSendDelayNotifier::_afterLoad()
{
    if (!_resetPending)
        return;
    _resetPending = false;
    PreferenceStore& prefs = _scope.preferences();
    // The value goes in before the flag. The flag next to the old value would make the next load
    // keep the retired default.
    prefs.setInt(kKey, 0);
    prefs.setBool(kMigratedKey, true);
}

// --- chat text size -----------------------------------------------------------------------

ChatFontSizeNotifier::ChatFontSizeNotifier(ProviderScope& scope)
    : StoredNotifier(scope, kDefaultStep, [](const PreferenceStore& prefs) { return readInt(prefs, kKey); })
{
}

// A step outside kMinStep to kMaxStep is ignored, not clamped. The loader checks only that the
// number fits an int, so state() can still hold a step outside that range.
void ChatFontSizeNotifier::setFontSize(int step)
{
    if (step < kMinStep || step > kMaxStep)
        return;
    _change(step, [step](PreferenceStore& prefs) { prefs.setInt(kKey, step); });
}

// Turns a step into a text scale by its distance from kMinStep: kMinStep gives index 0 and 0.85,
// the next step 1.0. Clamping comes first and in 64 bits, so a step below the range also gives
// 0.85 and no step reads outside the table.
double ChatFontSizeNotifier::textScaleFor(qint64 step)
{
    static constexpr std::array<double, kMaxStep - kMinStep + 1> kScales { 0.85, 1.0, 1.15, 1.3 };
    return kScales[std::size_t(std::clamp<qint64>(step, kMinStep, kMaxStep) - kMinStep)];
}

// --- reduced motion -----------------------------------------------------------------------

ReduceMotionNotifier::ReduceMotionNotifier(ProviderScope& scope)
    : StoredNotifier(scope, platformReduceMotion(),
                     [](const PreferenceStore& prefs) { return readBool(prefs, kKey); })
{
}

void ReduceMotionNotifier::setReduceMotion(bool value)
{
    _change(value, [value](PreferenceStore& prefs) { prefs.setBool(kKey, value); });
}

bool ReduceMotionNotifier::platformReduceMotion()
{
    return false;
}

// --- simple mode ----------------------------------------------------------------------------

SimpleModeNotifier::SimpleModeNotifier(ProviderScope& scope)
    : StoredNotifier(scope, false, [](const PreferenceStore& prefs) { return readBool(prefs, kKey); })
{
}

void SimpleModeNotifier::toggle()
{
    const bool value = !state();
    _change(value, [value](PreferenceStore& prefs) { prefs.setBool(kKey, value); });
}

// --- channel backgrounds --------------------------------------------------------------------

ChannelBackgroundNotifier::ChannelBackgroundNotifier(ProviderScope& scope)
    : StoredNotifier(scope, TextMap {}, [this](const PreferenceStore& prefs) -> std::optional<TextMap> {
        // An absent entry starts as an empty map, so the built-in images are present even on the
        // first run. Malformed text throws before they are applied.
        TextMap map = readTextMap(prefs, kKey, true).value_or(TextMap {});
        if (_applyBuiltIns(map))
            _builtInsChanged = true;
        return map;
    })
{
}

QString ChannelBackgroundNotifier::radioChannelImage()
{
    return deployment().webHost() + QStringLiteral("/branding/tessaly_mug.png");
}

QString ChannelBackgroundNotifier::mainChannelImage()
{
    return deployment().avatarHost() + QStringLiteral("/avatar/avatars/branding/mascotaon.png");
}

QString ChannelBackgroundNotifier::mainChannelLightImage()
{
    return deployment().avatarHost() + QStringLiteral("/avatar/avatars/branding/mascotaonwhite.png");
}

// Puts the built-in images of the two channels into the map and tells whether that altered it. A
// different image stored for either channel is replaced, which also brings a new host address into
// an old entry. The keys are used as written while lookups lower-case the channel, so both
// constants must be lower case.
bool ChannelBackgroundNotifier::_applyBuiltIns(TextMap& map)
{
    bool changed = false;
    const std::array<std::pair<QString, QString>, 2> builtIns { {
        { radio::kChannel, radioChannelImage() },
        { kMainChannel, mainChannelImage() },
    } };
    for (const auto& [channel, image] : builtIns) {
        const auto it = map.constFind(channel);
        if (it == map.cend() || *it != image) {
            map.insert(channel, image);
            changed = true;
        }
    }
    return changed;
}

// Saves the map only when the loader had to add or replace a built-in image; a load that found
// both in place writes nothing.
void ChannelBackgroundNotifier::_afterLoad()
{
    if (!_builtInsChanged)
        return;
    // Lowered before the write, so one load leads to one save at most.
    _builtInsChanged = false;
    _saveToPrefs(_scope.preferences());
}

std::optional<QString> ChannelBackgroundNotifier::getBackgroundForChannel(const QString& channel,
                                                                          bool lightBackground) const
{
    const QString key = channel.toLower();
    const auto it = state().constFind(key);
    if (it == state().cend())
        return std::nullopt;
    // The light picture is chosen at lookup and is not stored. It replaces only the built-in
    // picture of the main channel; another image set there is returned unchanged on a light
    // background too.
    if (lightBackground && key == kMainChannel && *it == mainChannelImage())
        return mainChannelLightImage();
    return *it;
}

// Stores the trimmed image under the lower-cased channel. No image, or one of blanks only, removes
// the entry, which is how removeBackgroundForChannel works.
void ChannelBackgroundNotifier::setBackgroundForChannel(const QString& channel, const std::optional<QString>& image)
{
    const QString key = channel.toLower();
    TextMap map = _base();
    // An early change saves the built-in images it started from as well.
    _builtInsChanged = false;
    if (image && !image->trimmed().isEmpty())
        map.insert(key, image->trimmed());
    else
        map.remove(key);
    _change(std::move(map), [this](PreferenceStore& prefs) { _saveToPrefs(prefs); });
}

void ChannelBackgroundNotifier::removeBackgroundForChannel(const QString& channel)
{
    setBackgroundForChannel(channel, std::nullopt);
}

void ChannelBackgroundNotifier::_saveToPrefs(PreferenceStore& prefs) const
{
    writeTextMap(prefs, kKey, state());
}

// --- user icons -------------------------------------------------------------------------------

UserIconsNotifier::UserIconsNotifier(ProviderScope& scope)
    : StoredNotifier(scope, TextMap {},
                     [](const PreferenceStore& prefs) { return readTextMap(prefs, kKey, false); })
{
}

// Keys pass through keyOf, so " Ana " and "ana" share one icon. A nick that is blank after
// trimming is ignored. The loader does not lower-case names, so it relies on keys having been
// written in this form.
void UserIconsNotifier::setIcon(const QString& nick, const QString& icon)
{
    const QString key = keyOf(nick);
    if (key.isEmpty())
        return;
    TextMap map = _base();
    map.insert(key, icon);
    _change(std::move(map), [this](PreferenceStore& prefs) { _saveToPrefs(prefs); });
}

// Unlike removeAlias, this goes through _change even when the nick had no icon.
void UserIconsNotifier::removeIcon(const QString& nick)
{
    const QString key = keyOf(nick);
    if (key.isEmpty())
        return;
    TextMap map = _base();
    map.remove(key);
    _change(std::move(map), [this](PreferenceStore& prefs) { _saveToPrefs(prefs); });
}

QString UserIconsNotifier::keyOf(const QString& nick)
{
    return nick.trimmed().toLower();
}

void UserIconsNotifier::_saveToPrefs(PreferenceStore& prefs) const
{
    writeTextMap(prefs, kKey, state());
}

// --- emoji per role ---------------------------------------------------------------------------

namespace {

// These names are the keys of the stored object, and their order is the order of the roles arrays
// below and of the EmojiConfig constructor arguments. Renaming one makes existing entries
// unreadable, and reordering them here alone would swap emoji between roles.
const char* const kEmojiRoleNames[] = { "owner", "operator", "halfop", "voice", "user", "robot" };

// The six role texts of a stored object; anything short of six strings is
// damaged and gives none, so every role shows its default.
std::optional<EmojiConfig> readEmojiConfig(const PreferenceStore& prefs)
{
    const std::optional<QString> text = prefs.getString(EmojiConfigNotifier::kKey);
    if (!text || text->isEmpty())
        return std::nullopt;
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject object = doc.object();
    QString roles[6];
    for (int i = 0; i < 6; ++i) {
        // A missing key gives an undefined value, which is not a string, so it is rejected by the
        // same test as a number or null.
        const QJsonValue value = object.value(QLatin1String(kEmojiRoleNames[i]));
        if (!value.isString())
            return std::nullopt;
        roles[i] = value.toString();
    }
    return EmojiConfig(roles[0], roles[1], roles[2], roles[3], roles[4], roles[5]);
}

// Writes all six roles even when one changed, since readEmojiConfig accepts nothing less.
void writeEmojiConfig(PreferenceStore& prefs, const EmojiConfig& config)
{
    const QString roles[] = { config.ownerEmoji(), config.operatorEmoji(), config.halfopEmoji(),
                              config.voiceEmoji(), config.userEmoji(), config.robotEmoji() };
    QJsonObject object;
    for (int i = 0; i < 6; ++i)
        object.insert(QLatin1String(kEmojiRoleNames[i]), roles[i]);
    prefs.setString(EmojiConfigNotifier::kKey,
                    QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

} // namespace

EmojiConfigNotifier::EmojiConfigNotifier(ProviderScope& scope)
    : StoredNotifier(scope, EmojiConfig::defaultConfig(), readEmojiConfig)
{
}

// Shared path of the six setters below. Each names a single field of Changes, and copyWith builds
// the full configuration from _base() before it is stored.
void EmojiConfigNotifier::_update(const EmojiConfig::Changes& changes)
{
    _change(_base().copyWith(changes), [this](PreferenceStore& prefs) { writeEmojiConfig(prefs, state()); });
}

void EmojiConfigNotifier::updateOwnerEmoji(const QString& emoji)
{
    _update({ .ownerEmoji = emoji });
}

void EmojiConfigNotifier::updateOperatorEmoji(const QString& emoji)
{
    _update({ .operatorEmoji = emoji });
}

void EmojiConfigNotifier::updateHalfopEmoji(const QString& emoji)
{
    _update({ .halfopEmoji = emoji });
}

void EmojiConfigNotifier::updateVoiceEmoji(const QString& emoji)
{
    _update({ .voiceEmoji = emoji });
}

void EmojiConfigNotifier::updateUserEmoji(const QString& emoji)
{
    _update({ .userEmoji = emoji });
}

void EmojiConfigNotifier::updateRobotEmoji(const QString& emoji)
{
    _update({ .robotEmoji = emoji });
}

// --- translation-enabled conversations ------------------------------------------------------

TranslationEnabledChannelsNotifier::TranslationEnabledChannelsNotifier(ProviderScope& scope)
    : StoredNotifier(scope, TextSet {}, [](const PreferenceStore& prefs) -> std::optional<TextSet> {
        // An absent list gives none, while a stored empty list gives an empty set. Names are taken
        // as stored, and duplicates merge in the set.
        const std::optional<QStringList> list = prefs.getStringList(kKey);
        if (!list)
            return std::nullopt;
        return TextSet(list->cbegin(), list->cend());
    })
{
}

void TranslationEnabledChannelsNotifier::toggle(const QString& channel)
{
    const QString key = channel.toLower();
    TextSet set = _base();
    // remove tells whether the channel was in the set, so one lookup decides the direction:
    // present means it is now off, absent means it is added.
    if (!set.remove(key))
        set.insert(key);
    _change(std::move(set), [this](PreferenceStore& prefs) { _saveToPrefs(prefs); });
}

// Sets the state outright, so repeating a call leaves the set the same, where toggle would flip it
// back.
void TranslationEnabledChannelsNotifier::setEnabled(const QString& channel, bool enabled)
{
    const QString key = channel.toLower();
    TextSet set = _base();
    if (enabled)
        set.insert(key);
    else
        set.remove(key);
    _change(std::move(set), [this](PreferenceStore& prefs) { _saveToPrefs(prefs); });
}

void TranslationEnabledChannelsNotifier::_saveToPrefs(PreferenceStore& prefs) const
{
    // Sorted, so the same set is always written the same way.
    QStringList list(state().cbegin(), state().cend());
    list.sort();
    prefs.setStringList(kKey, list);
}

// --- translation cache ----------------------------------------------------------------------

bool TranslationCacheNotifier::Interest::wanted() const
{
    // One caller without a condition keeps the request wanted until it ends; otherwise a single
    // caller that still says yes is enough. Only non-empty conditions are put in callers, so each
    // can be called.
    if (always)
        return true;
    return std::any_of(callers.cbegin(), callers.cend(), [](const TranslationService::Wanted& w) { return w(); });
}

void TranslationCacheNotifier::getOrTranslate(const QString& text, TranslationService& service,
                                              TranslationService::Result done, TranslationService::Failure failed)
{
    // The empty condition marks this caller as one that always wants the answer.
    getOrTranslate(text, service, std::move(done), std::move(failed), {});
}

// Answers from the cache when it can, else starts one request per trimmed text and records who
// wants it in _inFlight. A text that is too short, or already being translated, is answered with
// none at once. The entry in _inFlight lives until the result, the failure or an exception removes
// it.
void TranslationCacheNotifier::getOrTranslate(const QString& text, TranslationService& service,
                                              TranslationService::Result done, TranslationService::Failure failed,
                                              TranslationService::Wanted wanted)
{
    // Holds done by reference, so it serves only the answers given before this call returns; the
    // callbacks for the service keep their own copy.
    const auto answer = [&done](std::optional<QString> result) {
        if (done)
            done(std::move(result));
    };
    const QString trimmed = text.trimmed();
    if (trimmed.size() < TranslationService::kMinSpanishSourceLength)
        return answer(std::nullopt);
    if (const auto it = state().constFind(trimmed); it != state().cend())
        return answer(*it);
    // The same text is already on its way; its answer fills the cache, and
    // this caller's interest keeps it on its way.
    if (const auto it = _inFlight.find(trimmed); it != _inFlight.end()) {
        if (wanted)
            it->callers << std::move(wanted);
        else
            it->always = true;
        // Joining callers are not called again when the translation arrives, and their failed is
        // dropped; they find the text in the cache through the changed state.
        return answer(std::nullopt);
    }

    // Registered before the service is called, so a service that answers during the call finds the
    // entry and removes it.
    Interest& interest = _inFlight[trimmed];
    const bool conditional = bool(wanted);
    if (conditional)
        interest.callers << std::move(wanted);
    else
        interest.always = true;
    // The answer may come after this notifier is gone. The callbacks then skip the cache but still
    // reach the caller.
    QPointer<TranslationCacheNotifier> self(this);
    auto onResult = [self, trimmed, done](std::optional<QString> translation) {
        if (self) {
            // Removed before set, so a listener that reacts to the new state no longer sees the
            // text as under way.
            self->_inFlight.remove(trimmed);
            // A result without a translation is not cached, so the next call for the text asks the
            // service again.
            if (translation) {
                QHash<QString, QString> cache = self->state();
                cache.insert(trimmed, *translation);
                self->set(std::move(cache));
            }
        }
        if (done)
            done(std::move(translation));
    };
    auto onFailure = [self, trimmed, failed](const AsyncError& error) {
        // Clearing the entry lets the text be requested again; left behind, it would answer every
        // later call with none.
        if (self)
            self->_inFlight.remove(trimmed);
        if (failed)
            failed(error);
    };
    try {
        if (conditional) {
            // Looks the entry up each time it is asked, so callers that joined after the start
            // count as well. It says no once the entry or the notifier is gone.
            auto stillWanted = [self, trimmed] {
                if (!self)
                    return false;
                const auto it = self->_inFlight.constFind(trimmed);
                return it != self->_inFlight.cend() && it->wanted();
            };
            service.translateToSpanish(trimmed, std::move(onResult), std::move(onFailure), std::move(stillWanted));
        } else {
            // An unconditional request carries no check, so it does not depend on this notifier
            // staying alive.
            service.translateToSpanish(trimmed, std::move(onResult), std::move(onFailure));
        }
    } catch (const std::exception& e) {
        // An exception from the service reaches the caller as a failure, like an asynchronous one.
        // failed is still usable here because onFailure captured a copy.
        _inFlight.remove(trimmed);
        if (failed)
            failed(AsyncError::state(QString::fromUtf8(e.what())));
    } catch (...) {
        _inFlight.remove(trimmed);
        if (failed)
            failed(AsyncError::state(QStringLiteral("translation failed")));
    }
}

// Empties the service's cache along with the map held here. Requests under way stay in _inFlight,
// so a translation that arrives later is still added.
void TranslationCacheNotifier::clearCache()
{
    _scope.read(translationServiceProvider).clearCache();
    set({});
}
