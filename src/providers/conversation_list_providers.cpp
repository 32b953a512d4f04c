/*
 * Keeps the user's favourite, pinned, archived and recent lists in memory and, except for the
 * recents themselves, in preferences. The toggles work on a copy from _base() and hand the result
 * to _change() with a callback that writes it. Those callbacks save state() and not the local
 * copy, so they depend on the new value being installed before they run. Favourites and recents
 * also keep a list of names the user removed, which filters what may come back. Loaders normalise
 * or check stored data before it becomes state.
 */
#include "providers/conversation_list_providers.h"

#include "models/irc_message_stored_keys.h"
#include "utils/log_categories.h"
#include "utils/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <cmath>
#include <exception>

namespace {

QString _normalize(const QString& name)
{
    return name.toLower();
}

// Lower-cases every name and drops repeats, keeping the first position.
QStringList normalizedSet(const QStringList& names)
{
    // { "#Qt", "#cpp", "#QT" } becomes { "#qt", "#cpp" }.
    QStringList out;
    out.reserve(names.size());
    for (const QString& name : names) {
        const QString n = _normalize(name);
        if (!out.contains(n))
            out.append(n);
    }
    return out;
}

// Compares with case, unlike normalizedSet(): the entries are message keys, which can contain the
// message text, and texts differing in case are different messages.
QStringList withoutRepeats(const QStringList& names)
{
    QStringList out;
    out.reserve(names.size());
    for (const QString& name : names) {
        if (!out.contains(name))
            out.append(name);
    }
    return out;
}

// A stored pin that does not have the expected shape; fails the whole read.
struct BadPin : std::exception {
    // _load() catches this by type and does not read the text.
    const char* what() const noexcept override { return "pin guardado con un valor de tipo incorrecto"; }
};

// A member that may be missing or null; any other type than the expected one
// is a fault.
QString optionalText(const QJsonObject& object, const QString& key, const QString& fallback)
{
    const QJsonValue v = object.value(key);
    if (v.isUndefined() || v.isNull())
        return fallback;
    if (!v.isString())
        throw BadPin();
    return v.toString();
}

} // namespace

// --- FavoritesNotifier -------------------------------------------------------------

FavoritesNotifier::FavoritesNotifier(ProviderScope& scope)
    : StoredNotifier<QStringList>(scope, QStringList {}, [this](const PreferenceStore& prefs) { return _load(prefs); })
{
}

// Returns the stored favourites without the excluded ones. Stored { "#a", "#b" } with "#b"
// excluded gives { "#a" } and marks the shorter list for writing back. The store is const here, so
// the write itself waits for _afterLoad().
std::optional<QStringList> FavoritesNotifier::_load(const PreferenceStore& prefs)
{
    // The exclusions come first: a channel the user removed must not come
    // back from an older favourites list.
    for (const QString& n : normalizedSet(prefs.getStringList(kExcludedKey).value_or(QStringList {}))) {
        // Added to the list in memory and not put in its place, so exclusions made before this
        // read survive it.
        if (!_excluded.contains(n))
            _excluded.append(n);
    }
    const QStringList stored = normalizedSet(prefs.getStringList(kKey).value_or(QStringList {}));
    QStringList remaining;
    remaining.reserve(stored.size());
    for (const QString& n : stored) {
        if (!_excluded.contains(n))
            remaining.append(n);
    }
    // Filtering can only drop names, so comparing sizes is enough. The stored side is already
    // normalised, so differences in case or repeats alone cause no write.
    _writeBackPending = remaining.size() != stored.size();
    return remaining;
}

void FavoritesNotifier::_afterLoad()
{
    if (!_writeBackPending)
        return;
    // Cleared before the write, so a failed write is not repeated from here. The list in memory
    // stays filtered, and a later load would filter the stored one again.
    _writeBackPending = false;
    try {
        _scope.preferences().setStringList(kKey, state());
    } catch (...) {
    }
}

void FavoritesNotifier::toggleFavorite(const QString& channel)
{
    const QString n = _normalize(channel);
    // Taken before _excluded is edited, because folding in the stored lists can add to _excluded
    // and would bring back an exclusion dropped below.
    QStringList s = _base();
    if (s.contains(n)) {
        s.removeAll(n);
        // A channel is moved from one list to the other, so it is never left in both by a toggle.
        if (!_excluded.contains(n))
            _excluded.append(n);
    } else {
        s.append(n);
        _excluded.removeAll(n);
    }
    _change(s, [this](PreferenceStore& prefs) {
        // The exclusions are written first.
        try {
            // With the exclusion stored first, a removed channel stays out after the next load
            // even if the second write fails. A failure here is swallowed so that the favourites
            // are still written.
            prefs.setStringList(kExcludedKey, _excluded);
        } catch (...) {
        }
        prefs.setStringList(kKey, state());
    });
}

// The steps run in order and stop at the first exception: if removing the favourites key throws,
// the exclusions and the list in memory are untouched.
void FavoritesNotifier::clearAllFavorites()
{
    try {
        PreferenceStore& prefs = _scope.preferences();
        prefs.remove(kKey);
        _excluded.clear();
        prefs.remove(kExcludedKey);
        // The callback writes nothing because both keys are already gone; saving here would create
        // the favourites key again with an empty list.
        _change(QStringList {}, [](PreferenceStore&) {});
    } catch (...) {
    }
}

// --- FavoriteMessagesNotifier ------------------------------------------------------

FavoriteMessagesNotifier::FavoriteMessagesNotifier(ProviderScope& scope)
    : StoredNotifier<QStringList>(scope, QStringList {}, &FavoriteMessagesNotifier::_load)
{
}

// Without an id, "hi" from ana in #qt at time 1000 gives "#qt_ana_hi_1000". Every part keeps its
// letter case.
QString FavoriteMessagesNotifier::keyFor(const IRCMessage& message)
{
    if (const std::optional<QString> id = message.messageId())
        return *id;
    return message.channel() + QLatin1Char('_') + message.nick() + QLatin1Char('_') + message.message()
        + QLatin1Char('_') + QString::number(message.time());
}

std::optional<QStringList> FavoriteMessagesNotifier::_load(const PreferenceStore& prefs)
{
    const std::optional<QStringList> stored = prefs.getStringList(kKey);
    if (!stored) {
        // A missing key is normal and stays silent; a key that exists but does not read as a list
        // is logged. Both leave nothing to load.
        if (prefs.contains(kKey))
            WL_DEBUG(lcServices) << "Error cargando favoritos de mensajes: "
                                 << "el valor guardado no es una lista de textos";
        return std::nullopt;
    }
    return withoutRepeats(*stored);
}

void FavoriteMessagesNotifier::toggleFavorite(const IRCMessage& message)
{
    const QString key = keyFor(message);
    QStringList s = _base();
    if (s.contains(key))
        s.removeAll(key);
    else
        s.append(key);
    _change(s, [this](PreferenceStore& prefs) { _saveToPrefs(prefs); });
}

// Lets no exception out, so a failed write is only logged and the change stays in memory.
void FavoriteMessagesNotifier::_saveToPrefs(PreferenceStore& prefs)
{
    try {
        prefs.setStringList(kKey, state());
    } catch (const std::exception& e) {
        WL_DEBUG(lcServices) << "Error guardando favoritos de mensajes: " << e.what();
    } catch (...) {
        WL_DEBUG(lcServices) << "Error guardando favoritos de mensajes: "
                             << "error desconocido";
    }
}

// --- PinnedMessagesNotifier --------------------------------------------------------

PinnedMessagesNotifier::PinnedMessagesNotifier(ProviderScope& scope)
    : StoredNotifier<PinnedMessages>(scope, PinnedMessages {}, [this](const PreferenceStore& prefs) { return _load(prefs); })
{
}

// The message id is not consulted, because saved pins do not contain it: a pin read back from
// storage can be recognised only by these fields.
bool PinnedMessagesNotifier::_isSameMessage(const IRCMessage& a, const IRCMessage& b)
{
    return a.nick() == b.nick() && _normalize(a.channel()) == _normalize(b.channel())
        && a.message() == b.message() && a.time() == b.time();
}

// All or nothing: one malformed pin in any channel rejects the whole map, and no partial result is
// returned.
std::optional<PinnedMessages> PinnedMessagesNotifier::_load(const PreferenceStore& prefs) const
{
    const std::optional<QString> stored = prefs.getString(kKey);
    if (!stored || stored->isEmpty())
        return std::nullopt;

    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(stored->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;

    // Read once, so all pins stored without a time get the same one.
    const qint64 now = _scope.time().nowMs();
    PinnedMessages pins;
    try {
        const QJsonObject root = doc.object();
        for (auto it = root.begin(); it != root.end(); ++it) {
            if (!it.value().isArray())
                throw BadPin();
            QList<IRCMessage> list;
            for (const QJsonValue element : it.value().toArray()) {
                if (!element.isObject())
                    throw BadPin();
                const QJsonObject pin = element.toObject();
                const QString nick = optionalText(pin, QStringLiteral("nick"), QString());
                // A pin without its own channel takes the name it is filed under.
                const QString channel = optionalText(pin, QStringLiteral("channel"), it.key());
                const QString text = optionalText(pin, QStringLiteral("message"), QString());

                qint64 time = now;
                const QJsonValue ts = pin.value(QStringLiteral("ts"));
                if (!ts.isUndefined() && !ts.isNull()) {
                    const double d = ts.toDouble();
                    if (!ts.isDouble() || !std::isfinite(d) || std::trunc(d) != d
                        || std::fabs(d) > double(detail::kMaxStoredTimeMs))
                        throw BadPin();
                    time = ts.toInteger();
                }

                bool isSystem = false;
                const QJsonValue sys = pin.value(QStringLiteral("isSystem"));
                if (!sys.isUndefined() && !sys.isNull()) {
                    if (!sys.isBool())
                        throw BadPin();
                    isSystem = sys.toBool();
                }
                list.append(IRCMessage(nick, channel, text, time, { .isSystem = isSystem }));
            }
            pins.insert(it.key(), list);
        }
    } catch (const BadPin&) {
        return std::nullopt;
    }
    return pins;
}

void PinnedMessagesNotifier::togglePinned(const IRCMessage& message)
{
    const QString key = _normalize(message.channel());
    PinnedMessages map = _base();
    // A channel with no entry yet gives an empty list, so its first pin needs no special case.
    QList<IRCMessage> list = map.value(key);

    qsizetype found = -1;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (_isSameMessage(list.at(i), message)) {
            found = i;
            break;
        }
    }
    if (found < 0) {
        list.prepend(message);
        // The list is newest first, so cutting the end drops the oldest: a sixth pin pushes out
        // the one that was fifth.
        if (list.size() > kMaxPinsPerChannel)
            list.resize(kMaxPinsPerChannel);
    } else {
        list.removeAt(found);
    }
    // An emptied channel stays in the map.
    map.insert(key, list);
    _change(map, [this](PreferenceStore& prefs) { _saveToPrefs(prefs); });
}

// Writes the shape that _load() expects: an object of arrays, with the time as a number and the
// system flag as a bool. A channel without pins is written as an empty array. Exceptions are not
// caught here and pass to the caller of the callback.
void PinnedMessagesNotifier::_saveToPrefs(PreferenceStore& prefs)
{
    OrderedJson root = OrderedJson::object();
    for (auto it = state().cbegin(); it != state().cend(); ++it) {
        OrderedJson list = OrderedJson::array();
        for (const IRCMessage& m : it.value()) {
            OrderedJson pin = OrderedJson::object();
            pin.insert(QStringLiteral("nick"), m.nick());
            pin.insert(QStringLiteral("channel"), m.channel());
            pin.insert(QStringLiteral("message"), m.message());
            pin.insert(QStringLiteral("ts"), m.time());
            pin.insert(QStringLiteral("isSystem"), m.isSystem());
            list.append(std::move(pin));
        }
        root.insert(it.key(), std::move(list));
    }
    prefs.setString(kKey, QString::fromUtf8(root.toJson()));
}

// --- ArchivedPrivatesNotifier ------------------------------------------------------

ArchivedPrivatesNotifier::ArchivedPrivatesNotifier(ProviderScope& scope)
    : StoredNotifier<QStringList>(scope, QStringList {}, &ArchivedPrivatesNotifier::_load)
{
}

std::optional<QStringList> ArchivedPrivatesNotifier::_load(const PreferenceStore& prefs)
{
    const std::optional<QStringList> stored = prefs.getStringList(kKey);
    // Tells "never stored" from a stored empty list, which is returned as an empty set.
    if (!stored)
        return std::nullopt;
    return normalizedSet(*stored);
}

// Only picks the direction. The called method lower-cases and checks again, which changes nothing
// for a name already in lower case.
void ArchivedPrivatesNotifier::toggle(const QString& nick)
{
    const QString n = _normalize(nick);
    if (_base().contains(n))
        unarchive(n);
    else
        archive(n);
}

void ArchivedPrivatesNotifier::archive(const QString& nick)
{
    const QString n = _normalize(nick);
    QStringList s = _base();
    // Already archived: returning here avoids a change and a save that would alter nothing.
    if (s.contains(n))
        return;
    s.append(n);
    _change(s, [this](PreferenceStore& prefs) { _saveToPrefs(prefs); });
}

void ArchivedPrivatesNotifier::unarchive(const QString& nick)
{
    const QString n = _normalize(nick);
    QStringList s = _base();
    if (!s.contains(n))
        return;
    s.removeAll(n);
    _change(s, [this](PreferenceStore& prefs) { _saveToPrefs(prefs); });
}

void ArchivedPrivatesNotifier::_saveToPrefs(PreferenceStore& prefs)
{
    prefs.setStringList(kKey, state());
}

// --- RecentChannelsNotifier --------------------------------------------------------

RecentChannelsNotifier::RecentChannelsNotifier(ProviderScope& scope)
    : StoredNotifier<QStringList>(scope, QStringList {}, [this](const PreferenceStore&) -> std::optional<QStringList> {
        // The load is used only to read the exclusions.
        _ensureExcludedLoaded();
        return std::nullopt; // the list itself is never stored
    })
{
}

// Called from the loader and from both operations, so whichever runs first does the reading and
// the others return at once.
void RecentChannelsNotifier::_ensureExcludedLoaded()
{
    if (_excludedLoaded)
        return;
    // Set before the read, so a read that throws is not tried again; the exclusions then start
    // from what is in memory.
    _excludedLoaded = true;
    try {
        for (const QString& n : normalizedSet(_scope.preferences().getStringList(kExcludedKey).value_or(QStringList {}))) {
            if (!_excluded.contains(n))
                _excluded.append(n);
        }
    } catch (...) {
    }
}

void RecentChannelsNotifier::addRecent(const QString& name)
{
    _ensureExcludedLoaded();
    const QString n = _normalize(name);
    // A name the user removed is refused without any signal to the caller.
    if (_excluded.contains(n))
        return;
    const QStringList& old = state();
    // Already first: nothing is installed, and the entry keeps the letter case it has.
    if (!old.isEmpty() && _normalize(old.first()) == n)
        return;

    QStringList list;
    list.reserve(old.size() + 1);
    // The new spelling goes first and the older one is skipped: adding "#C" to { "#a", "#b", "#c"
    // } gives { "#C", "#a", "#b" }. With 20 entries held and a new name, the list reaches 21 and
    // the oldest is cut.
    list.append(name);
    for (const QString& entry : old) {
        if (_normalize(entry) != n)
            list.append(entry);
    }
    if (list.size() > kMaxRecents)
        list.resize(kMaxRecents);
    // Installed without a save callback, since this list lives in memory only.
    _install(list);
}

void RecentChannelsNotifier::removeRecent(const QString& name)
{
    _ensureExcludedLoaded();
    const QString n = _normalize(name);
    if (!_excluded.contains(n))
        _excluded.append(n);

    QStringList list;
    for (const QString& entry : state()) {
        if (_normalize(entry) != n)
            list.append(entry);
    }
    // Runs even when the name was not in the list, so that its exclusion is still stored. The
    // callback saves the exclusions and not the recents.
    _change(list, [this](PreferenceStore& prefs) { _saveExcludedChannels(prefs); });
}

void RecentChannelsNotifier::_saveExcludedChannels(PreferenceStore& prefs)
{
    prefs.setStringList(kExcludedKey, _excluded);
}
