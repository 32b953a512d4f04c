/*
 * Keeps the radio's state: the stations, the chosen one, the volume, the starred names and the
 * playing and error flags. Construction loads the preferences, fills the station list without a
 * request and starts timers for two fetches: the now-playing reply, which updates the network
 * station, and the web host's list, which is merged into the stations by name. Changes are mostly
 * made by copying the state with copyWith and installing the copy with set(), which signals
 * listeners. The active station is a separate copy of its list entry, so code that rewrites the
 * list must refresh it as well.
 */
#include "providers/radio_provider.h"

#include "config/deployment_settings.h"
#include "models/radio_names.h"
#include "platform/preference_store.h"
#include "services/network_http.h"
#include "utils/log_categories.h"
#include "utils/time_source.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QUrl>

#include <algorithm>
#include <cmath>

// --- state ----------------------------------------------------------------------

RadioState::RadioState(QList<RadioStation> stations, std::optional<RadioStation> activeStation, bool isPlaying,
                       double volume, QStringList starredStations, bool hasError)
    : _stations(std::move(stations))
    , _activeStation(std::move(activeStation))
    , _isPlaying(isPlaying)
    , _volume(volume)
    , _starredStations(std::move(starredStations))
    , _hasError(hasError)
{
}

// A member left unset in `changes` keeps its old value, so passing hasError = false clears the
// flag while leaving it out does not touch it.
RadioState RadioState::copyWith(const Changes& changes) const
{
    RadioState copy = *this;
    if (changes.stations)
        copy._stations = *changes.stations;
    if (changes.activeStation)
        copy._activeStation = *changes.activeStation;
    if (changes.isPlaying)
        copy._isPlaying = *changes.isPlaying;
    if (changes.volume)
        copy._volume = *changes.volume;
    if (changes.starredStations)
        copy._starredStations = *changes.starredStations;
    if (changes.hasError)
        copy._hasError = *changes.hasError;
    return copy;
}

// The result follows the order of the station list, not the order of starring. A starred name with
// no matching station is skipped here but stays in the state.
QList<RadioStation> RadioState::getStarredStations() const
{
    QList<RadioStation> out;
    for (const RadioStation& station : _stations)
        if (_starredStations.contains(station.name()))
            out << station;
    return out;
}

bool RadioState::isStarred(const RadioStation& station) const
{
    return _starredStations.contains(station.name());
}

// --- holder -----------------------------------------------------------------------

const QString RadioNotifier::kVolumeKey = QStringLiteral("radio_volume");
// These strings are the keys of values already saved; changing one leaves the old value unread.
const QString RadioNotifier::kStarredKey = QStringLiteral("radio_starred");
const QString RadioNotifier::kActiveKey = QStringLiteral("radio_active");

QString RadioNotifier::nowPlayingPath()
{
    return QStringLiteral("/api/nowplaying/tessaly_radio");
}

QString RadioNotifier::stationsListPath()
{
    return QStringLiteral("/static/plugins/stations.json");
}

namespace {

// Returns a copy of the first exact match, so changing the result does not change the list.
std::optional<RadioStation> radioStationNamed(const QList<RadioStation>& stations, const QString& name)
{
    for (const RadioStation& station : stations)
        if (station.name() == name)
            return station;
    return std::nullopt;
}

bool isLegacyRadioName(const QString& name)
{
    return deployment().legacyRadioStationNames().contains(name);
}

// An optional object member: absent and null read as an empty object;
// another kind of value is an error.
std::optional<QJsonObject> radioObjectMember(const QJsonObject& json, const char* key, QString& error)
{
    // An empty object means the member was absent, while nullopt means it had the wrong type; only
    // the second sets `error`.
    const QJsonValue v = json.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return QJsonObject();
    if (!v.isObject()) {
        error = QStringLiteral("\"%1\" no es un objeto").arg(QLatin1String(key));
        return std::nullopt;
    }
    return v.toObject();
}

// An optional text member, trimmed: absent and null read as empty.
std::optional<QString> radioTextMember(const QJsonObject& json, const char* key, QString& error)
{
    const QJsonValue v = json.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return QString();
    if (!v.isString()) {
        error = QStringLiteral("\"%1\" no es un texto").arg(QLatin1String(key));
        return std::nullopt;
    }
    return v.toString().trimmed();
}

} // namespace

// Reads artist, title and text from now_playing.song, and the show from live. Absent parts are
// tolerated, but one of the wrong type rejects the whole reply, so the caller changes no station
// from a half-read answer.
std::optional<RadioNotifier::LiveInfo> RadioNotifier::_parseNowPlaying(const QByteArray& body, QString& error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    // Valid JSON that is not an object, such as an array, has no parse error to quote, hence the
    // separate text.
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        error = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                             : QStringLiteral("la respuesta no es un objeto");
        return std::nullopt;
    }
    const QJsonObject root = doc.object();
    const std::optional<QJsonObject> nowPlaying = radioObjectMember(root, "now_playing", error);
    if (!nowPlaying)
        return std::nullopt;
    const std::optional<QJsonObject> song = radioObjectMember(*nowPlaying, "song", error);
    if (!song)
        return std::nullopt;
    const std::optional<QString> artist = radioTextMember(*song, "artist", error);
    const std::optional<QString> title = radioTextMember(*song, "title", error);
    const std::optional<QString> text = radioTextMember(*song, "text", error);
    const std::optional<QJsonObject> live = radioObjectMember(root, "live", error);
    // All four are read before the check, and each failure overwrites `error`. If both artist and
    // live have the wrong type, the message names live.
    if (!artist || !title || !text || !live)
        return std::nullopt;
    const std::optional<QString> streamer = radioTextMember(*live, "streamer_name", error);
    if (!streamer)
        return std::nullopt;
    // Unlike the members above, an is_live that is not a boolean is no error and simply reads as
    // not live.
    const QJsonValue isLiveValue = live->value(QLatin1String("is_live"));
    const bool isLive = isLiveValue.isBool() && isLiveValue.toBool();

    // The ready-made text wins, then "artist - title", then the title alone. With an empty text,
    // artist "A" and title "B" give "A - B"; an artist without a title leaves the song unset.
    std::optional<QString> songText;
    if (!text->isEmpty())
        songText = *text;
    else if (!artist->isEmpty() && !title->isEmpty())
        songText = *artist + QStringLiteral(" - ") + *title;
    else if (!title->isEmpty())
        songText = *title;

    LiveInfo info { RadioStation::baseDescription(), songText };
    // A live show replaces the song found above. A streamer name of "DJ" adds " 🔴 EN VIVO (DJ)" to
    // the description and makes the song "En directo: DJ".
    if (isLive) {
        if (streamer->isEmpty()) {
            info.description += QStringLiteral(" 🔴 EN VIVO");
            info.currentSong = QStringLiteral("Emisión en directo");
        } else {
            info.description += QStringLiteral(" 🔴 EN VIVO (") + *streamer + QStringLiteral(")");
            info.currentSong = QStringLiteral("En directo: ") + *streamer;
        }
    }
    return info;
}

namespace {

NetworkHttp::Request radioGetRequest(const QString& address)
{
    NetworkHttp::Request request;
    request.method = "GET";
    request.url = QUrl(address);
    request.headers.append(qMakePair(QByteArray("Accept"), QByteArray("application/json")));
    request.timeoutMs = RadioNotifier::kRequestTimeoutMs;
    request.maxBytes = RadioNotifier::kMaxReplyBytes;
    return request;
}

QString describeRadioReply(const NetworkHttp::Response& r)
{
    // An answered request has a status worth logging; otherwise only the transport's error text
    // says what happened.
    return r.isAnswered() ? QStringLiteral("HTTP %1").arg(r.status) : r.error;
}

// Writes the form _readSettings accepts back: a JSON array holding nothing but strings.
QString radioNamesAsJson(const QStringList& names)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact));
}

// `done` may be empty, so it is tested first. It is given no error even after a failed fetch:
// callers learn that the work ended, not how.
void finishRadioCall(const Done& done)
{
    if (done)
        done(std::nullopt);
}

} // namespace

RadioNotifier::RadioNotifier(ProviderScope& scope)
    : Notifier<RadioState>(RadioState {})
    , _scope(scope)
{
    // Nothing is fetched to load the stations, so the settings are in
    // place before the first reader looks.
    _loadSettings();
    // The timers come after the settings because their callbacks work on the station list that
    // loading fills.
    _startNowPlayingRefresh();
    _startLiveStreamCheck();
}

RadioNotifier::~RadioNotifier() = default;

// No name stays no name, which loadStations takes as no preference.
std::optional<QString> RadioNotifier::_migrateLegacyStationName(const std::optional<QString>& name)
{
    if (name && isLegacyRadioName(*name))
        return radio::kNetworkStationName;
    return name;
}

QString RadioNotifier::_migrateLegacyStationNameRequired(const QString& name)
{
    return isLegacyRadioName(name) ? radio::kNetworkStationName : name;
}

void RadioNotifier::_loadSettings()
{
    try {
        _readSettings();
    } catch (...) {
        // A failing store ends the load; what was already taken stays.
        WL_DEBUG(lcServices()) << "radio: the preferences could not be read or migrated";
    }
}

// Loads in three steps: read and repair the stored values, put them in the state, then write
// migrated names back. The write-back comes last so that a store that throws on it still leaves
// the loaded settings in use.
void RadioNotifier::_readSettings()
{
    PreferenceStore& prefs = _scope.preferences();
    double volume = prefs.getDouble(kVolumeKey).value_or(RadioState::kDefaultVolume);
    // std::clamp lets a NaN through, because comparisons with it are false, so values that are not
    // finite become the default first. A stored 1.7 then becomes 1.0.
    if (!std::isfinite(volume))
        volume = RadioState::kDefaultVolume;
    volume = std::clamp(volume, 0.0, 1.0);
    const std::optional<QString> storedActive = prefs.getString(kActiveKey);
    const std::optional<QString> active = _migrateLegacyStationName(storedActive);

    // A damaged starred list reads as none rather than losing the volume
    // and the station choice with it; the next save writes a sound one.
    const std::optional<QString> storedStarred = prefs.getString(kStarredKey);
    QStringList starred;
    bool starredHadLegacy = false;
    if (storedStarred) {
        // Text that is not a JSON array gives an empty `names` and a false `sound`. A stored [] is
        // sound and means nothing is starred.
        const QJsonDocument doc = QJsonDocument::fromJson(storedStarred->toUtf8());
        const QJsonArray names = doc.array();
        bool sound = doc.isArray();
        // One entry that is not a string makes the whole list unsound, so no part of it is used.
        for (const QJsonValue& v : names)
            sound = sound && v.isString();
        if (sound) {
            for (const QJsonValue& v : names) {
                starredHadLegacy = starredHadLegacy || isLegacyRadioName(v.toString());
                const QString name = _migrateLegacyStationNameRequired(v.toString());
                // Several legacy names turn into the same network station name, so two of them in
                // the stored list must end as one entry.
                if (!starred.contains(name))
                    starred << name;
            }
        } else {
            WL_DEBUG(lcServices()) << "radio: unreadable " << kStarredKey << ", read as none";
        }
    }

    // Written straight into _state, without a signal. It has to precede loadStations, which looks
    // at the starred names when there is no stored choice and then announces the complete state
    // through set().
    _state = _state.copyWith({ .volume = volume, .starredStations = starred });
    loadStations(active);

    // Only a legacy name is rewritten, so an ordinary start writes nothing to the preferences.
    if (active == radio::kNetworkStationName && storedActive && isLegacyRadioName(*storedActive))
        prefs.setString(kActiveKey, radio::kNetworkStationName);
    if (starredHadLegacy)
        prefs.setString(kStarredKey, radioNamesAsJson(starred));
}

// Reads the values from the state, so callers must install their change with set() first. With no
// active station the stored choice is left as it was.
void RadioNotifier::_saveSettings()
{
    try {
        PreferenceStore& prefs = _scope.preferences();
        prefs.setDouble(kVolumeKey, state().volume());
        prefs.setString(kStarredKey, radioNamesAsJson(state().starredStations()));
        if (state().activeStation())
            prefs.setString(kActiveKey, state().activeStation()->name());
    } catch (...) {
        // The state stands; the next change tries again.
        WL_DEBUG(lcServices()) << "radio: the preferences could not be saved";
    }
}

// Resets the list to the built-in stations and picks the active one: the preferred name if given,
// else the first starred station in list order, else the network station. When that finds nothing
// the first station is taken, so an unknown preferred name goes straight there without trying the
// starred ones. The choice is not saved here.
void RadioNotifier::loadStations(const std::optional<QString>& preferredName, Done done)
{
    // _readSettings passes a name already migrated, which a second pass leaves the same; other
    // callers may still pass a legacy one.
    const std::optional<QString> preferred = _migrateLegacyStationName(preferredName);
    const QList<RadioStation> stations = RadioStation::defaultStations();

    std::optional<RadioStation> active;
    if (!stations.isEmpty()) {
        if (preferred) {
            active = radioStationNamed(stations, *preferred);
        } else if (!state().starredStations().isEmpty()) {
            for (const RadioStation& station : stations) {
                if (state().starredStations().contains(station.name())) {
                    active = station;
                    break;
                }
            }
        } else {
            active = radioStationNamed(stations, radio::kNetworkStationName);
        }
        if (!active)
            active = stations.first();
    }

    RadioState next = state().copyWith({ .stations = stations, .hasError = false });
    // copyWith keeps an active station it is not given; with no stations
    // there is none to keep either.
    next = active ? next.copyWith({ .activeStation = active })
                  : RadioState(stations, std::nullopt, next.isPlaying(), next.volume(), next.starredStations(), false);
    set(std::move(next));
    // No request is involved, so `done` runs before loadStations returns, with the new state
    // already installed.
    finishRadioCall(done);
}

// Any station but the network one becomes active at once. The network station waits for a
// now-playing check, so that it is installed with its current show and song; until the reply
// comes, the state keeps the earlier choice.
void RadioNotifier::setActiveStation(const RadioStation& station, Done done)
{
    // Captures `done` by value because the network branch may run this after setActiveStation has
    // returned.
    auto apply = [this, done](const RadioStation& chosen) {
        set(state().copyWith({ .activeStation = chosen, .hasError = false }));
        _saveSettings();
        finishRadioCall(done);
    };
    if (station.name() != radio::kNetworkStationName) {
        apply(station);
        return;
    }
    // _checkLiveStreams calls back on its failure paths too, so the station is still chosen when
    // the request fails. It is looked up again by name because the check may have rewritten its
    // list entry, and the caller's copy serves if the list has none.
    _checkLiveStreams([this, station, apply](std::optional<AsyncError>) {
        apply(radioStationNamed(state().stations(), radio::kNetworkStationName).value_or(station));
    });
}

void RadioNotifier::setVolume(double volume)
{
    // A NaN or infinite volume changes nothing and saves nothing. Finite ones are clamped: -0.2
    // becomes 0 and 1.5 becomes 1.
    if (!std::isfinite(volume))
        return;
    set(state().copyWith({ .volume = std::clamp(volume, 0.0, 1.0) }));
    _saveSettings();
}

// Stars belong to names, so stations sharing a name are starred and unstarred together.
void RadioNotifier::toggleStarred(const RadioStation& station)
{
    QStringList starred = state().starredStations();
    if (starred.contains(station.name()))
        starred.removeAll(station.name());
    else
        starred << station.name();
    set(state().copyWith({ .starredStations = starred }));
    _saveSettings();
}

void RadioNotifier::setPlaying(bool playing)
{
    // A repeated value sends no signal. The playing flag is not among the saved settings, so
    // nothing is stored.
    if (state().isPlaying() != playing)
        set(state().copyWith({ .isPlaying = playing }));
}

void RadioNotifier::setError(bool hasError)
{
    if (state().hasError() != hasError)
        set(state().copyWith({ .hasError = hasError }));
}

// --- the network station's live show and song ----------------------------------------

void RadioNotifier::_startLiveStreamCheck()
{
    // The repeating timer below first fires after a whole kLiveCheckIntervalMs; this single shot
    // brings the first check at kFirstLiveCheckMs instead. Both come from the scope's clock, so
    // replacing that clock controls them.
    _firstLiveCheckTimer = _scope.time().createTimer();
    _firstLiveCheckTimer->setSingleShot(true);
    _firstLiveCheckTimer->setCallback([this] { _checkLiveStreams(); });
    _firstLiveCheckTimer->start(kFirstLiveCheckMs);

    _liveCheckTimer = _scope.time().createTimer();
    _liveCheckTimer->setSingleShot(false);
    _liveCheckTimer->setCallback([this] { _checkLiveStreams(); });
    _liveCheckTimer->start(kLiveCheckIntervalMs);
}

// Fetches the now-playing reply and writes it into the network station. `done` runs once on every
// path, including no such station, a failed request and an unreadable reply, and setActiveStation
// relies on that to finish its choice.
void RadioNotifier::_checkLiveStreams(Done done)
{
    if (!radioStationNamed(state().stations(), radio::kNetworkStationName)) {
        finishRadioCall(done);
        return;
    }
    const NetworkHttp::Request request = radioGetRequest(deployment().radioHost() + nowPlayingPath());
    NetworkHttp::instance().send(request, this, [this, done](const NetworkHttp::Response& r) {
        // On failure the stations keep the last description and song they had.
        if (!r.isOk()) {
            WL_DEBUG(lcWeb()) << "radio now-playing: " << describeRadioReply(r);
            finishRadioCall(done);
            return;
        }
        QString error;
        const std::optional<LiveInfo> info = _parseNowPlaying(r.body, error);
        if (!info) {
            WL_DEBUG(lcWeb()) << "radio now-playing: " << error;
            finishRadioCall(done);
            return;
        }
        // Written into the stations as they are now, so a choice made
        // during the wait is kept.
        QList<RadioStation> stations = state().stations();
        for (RadioStation& station : stations)
            if (station.name() == radio::kNetworkStationName)
                station = station.withDescriptionAndSong(info->description, info->currentSong);
        RadioState next = state().copyWith({ .stations = stations });
        // The active station is its own copy, so changing the list entry alone would leave it with
        // the old song. Another active station is left untouched.
        if (state().activeStation() && state().activeStation()->name() == radio::kNetworkStationName) {
            if (const auto updated = radioStationNamed(stations, radio::kNetworkStationName))
                next = next.copyWith({ .activeStation = *updated });
        }
        set(std::move(next));
        finishRadioCall(done);
    });
}

// --- the web host's stations list --------------------------------------------------------

void RadioNotifier::_startNowPlayingRefresh()
{
    _nowPlayingTimer = _scope.time().createTimer();
    _nowPlayingTimer->setSingleShot(false);
    // The callback passes no `done`; the result shows only through the state's signal.
    _nowPlayingTimer->setCallback([this] { refreshNowPlaying(); });
    _nowPlayingTimer->start(kNowPlayingIntervalMs);
}

void RadioNotifier::refreshNowPlaying(Done done)
{
    // The reply is only merged into existing stations, so with none there is nothing to ask for.
    if (state().stations().isEmpty()) {
        finishRadioCall(done);
        return;
    }
    _fetchStationsList(kStationsListTries, std::move(done));
}

// triesLeft counts the request about to be sent: 3 allows at most three requests, the last made
// with 1. A retry goes out straight from the failed reply's handler, without a pause, and carries
// `done` along so that it runs once, at the end of the chain.
void RadioNotifier::_fetchStationsList(int triesLeft, Done done)
{
    const NetworkHttp::Request request = radioGetRequest(deployment().webHost() + stationsListPath());
    NetworkHttp::instance().send(request, this, [this, triesLeft, done](const NetworkHttp::Response& r) {
        if (!r.isOk()) {
            WL_DEBUG(lcWeb()) << "radio stations list: " << describeRadioReply(r);
            if (triesLeft > 1)
                _fetchStationsList(triesLeft - 1, done);
            else
                finishRadioCall(done);
            return;
        }
        // A reply that arrived but cannot be used is not retried; it leaves the stations alone and
        // the call still finishes.
        _applyStationsList(r.body);
        finishRadioCall(done);
    });
}

// Applies the list as a whole or not at all: a single bad entry returns before the state is
// touched.
void RadioNotifier::_applyStationsList(const QByteArray& body)
{
    // An error page or an object is not a list: nothing to say about it.
    if (!body.trimmed().startsWith('['))
        return;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    // The '[' test above only filters on the first character, so a truncated list still gets this
    // far and fails here.
    if (parseError.error != QJsonParseError::NoError || !doc.isArray()) {
        WL_DEBUG(lcWeb()) << "radio stations list: " << parseError.errorString();
        return;
    }
    QHash<QString, RadioStation> byName;
    const QJsonArray entries = doc.array();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QJsonValue entry = entries.at(i);
        const std::optional<RadioStation> station = entry.isObject() ? RadioStation::fromJson(entry.toObject())
                                                                     : std::nullopt;
        if (!station) {
            WL_DEBUG(lcWeb()) << "radio stations list: entry " << i << " is not a station";
            return;
        }
        // insert replaces an earlier value, so when two entries share a name the later one counts.
        byName.insert(station->name(), *station);
    }

    // Merged into the stations as they are now, so a choice made during the
    // wait is kept.
    const std::optional<RadioStation>& active = state().activeStation();
    QList<RadioStation> merged;
    // Walks the known stations rather than the reply, which keeps their order and number; names
    // found only in the reply are ignored. A station missing from the reply stays, and if it is
    // the active one it takes over the song its active copy shows, so that the refresh below does
    // not bring back the list's older song.
    for (const RadioStation& station : state().stations()) {
        if (const auto it = byName.constFind(station.name()); it != byName.cend())
            merged << station.mergedWith(*it);
        else if (active && station.name() == active->name() && active->currentSong()
                 && active->currentSong() != station.currentSong())
            merged << station.withCurrentSong(active->currentSong());
        else
            merged << station;
    }
    // `active` may refer into the current state, so it is read for the last time before set()
    // replaces that state.
    RadioState next = state().copyWith({ .stations = merged });
    if (active)
        if (const auto updated = radioStationNamed(merged, active->name()))
            next = next.copyWith({ .activeStation = *updated });
    set(std::move(next));
}
