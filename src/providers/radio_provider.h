#pragma once

// The radio as the views see it: the stations, the one chosen, what the
// views last did with the player (playing, failed), the volume and the
// starred stations. The player itself (RadioService) reports nothing here;
// the views mirror the outcome of their own calls.

#include "app_export.h"
#include "models/radio_station.h"
#include "providers/provider_scope.h"
#include "utils/async.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class Timer;

class APP_EXPORT RadioState {
    Q_GADGET
    Q_PROPERTY(QList<RadioStation> stations READ stations CONSTANT)
    Q_PROPERTY(RadioStation activeStation READ activeStationOrEmpty CONSTANT)
    Q_PROPERTY(bool hasActiveStation READ hasActiveStation CONSTANT)
    Q_PROPERTY(bool isPlaying READ isPlaying CONSTANT)
    Q_PROPERTY(double volume READ volume CONSTANT)
    Q_PROPERTY(QStringList starredStations READ starredStations CONSTANT)
    Q_PROPERTY(bool hasError READ hasError CONSTANT)
public:
    static constexpr double kDefaultVolume = 0.85;

    // What copyWith changes; an absent field keeps the current value, so
    // the active station can be replaced but never cleared this way.
    struct Changes {
        std::optional<QList<RadioStation>> stations {};
        std::optional<RadioStation> activeStation {};
        std::optional<bool> isPlaying {};
        std::optional<double> volume {};
        std::optional<QStringList> starredStations {};
        std::optional<bool> hasError {};
    };

    RadioState() = default;
    explicit RadioState(QList<RadioStation> stations, std::optional<RadioStation> activeStation = std::nullopt,
                        bool isPlaying = false, double volume = kDefaultVolume, QStringList starredStations = {},
                        bool hasError = false);

    RadioState copyWith(const Changes& changes) const;

    const QList<RadioStation>& stations() const { return _stations; }
    const std::optional<RadioStation>& activeStation() const { return _activeStation; }
    RadioStation activeStationOrEmpty() const { return _activeStation.value_or(RadioStation()); }
    bool hasActiveStation() const { return _activeStation.has_value(); }
    bool isPlaying() const { return _isPlaying; }
    double volume() const { return _volume; }
    // Names, in the order they were starred.
    const QStringList& starredStations() const { return _starredStations; }
    bool hasError() const { return _hasError; }

    // The starred stations, in the order of the station list.
    Q_INVOKABLE QList<RadioStation> getStarredStations() const;
    Q_INVOKABLE bool isStarred(const RadioStation& station) const;

    bool operator==(const RadioState&) const = default;

private:
    QList<RadioStation> _stations;
    std::optional<RadioStation> _activeStation;
    bool _isPlaying = false;
    double _volume = kDefaultVolume;
    QStringList _starredStations;
    bool _hasError = false;
};

Q_DECLARE_METATYPE(RadioState)

// Holds the radio state for the whole run. Built, it loads the stored
// preferences and the station list, and keeps the network station's
// description and song fresh: the radio host's now-playing API 5 s after
// it is built and every 60 s, the web host's stations list every 30 s.
// Nothing here ever fails towards the caller: network and data errors go
// to the debug log and leave the state as it was.
class APP_EXPORT RadioNotifier : public Notifier<RadioState> {
    Q_OBJECT
public:
    static constexpr qint64 kFirstLiveCheckMs = 5'000;
    static constexpr qint64 kLiveCheckIntervalMs = 60'000;
    static constexpr qint64 kNowPlayingIntervalMs = 30'000;
    static constexpr qint64 kRequestTimeoutMs = 5'000;
    static constexpr int kStationsListTries = 2;
    // Both answers are a few hundred bytes of JSON.
    static constexpr qint64 kMaxReplyBytes = 256 * 1024;

    static const QString kVolumeKey;  // "radio_volume": double
    static const QString kStarredKey; // "radio_starred": JSON array of names, as text
    static const QString kActiveKey;  // "radio_active": the active station's name

    static QString nowPlayingPath();   // on the radio host
    static QString stationsListPath(); // on the web host

    explicit RadioNotifier(ProviderScope& scope);
    ~RadioNotifier() override;

    // Rebuilds the station list (the built-in one) and chooses the active
    // station: `preferredName` (an earlier name of the network station
    // counts as it) else the first; without one, the first starred station,
    // else the network station, else the first. Clears the error flag.
    void loadStations(const std::optional<QString>& preferredName = std::nullopt, Done done = {});
    // Makes `station` active and saves it. The network station is first
    // refreshed from the now-playing API, so this may take up to its
    // time-out.
    void setActiveStation(const RadioStation& station, Done done = {});
    // Clamped to 0.0-1.0; saved.
    void setVolume(double volume);
    // Stars a station at the end of the starred list, or unstars it; saved.
    void toggleStarred(const RadioStation& station);
    void setPlaying(bool playing);
    void setError(bool hasError);
    // Merges the web host's stations list (genre, bit rate, song) into the
    // stations of the same name. Two tries; never fails.
    void refreshNowPlaying(Done done = {});

    // Puts the radio host's live show or current song into the network
    // station. Never fails.
    void _checkLiveStreams(Done done = {});
    void _saveSettings();

    // An earlier name of the network station becomes its name; anything
    // else stays as it is.
    static std::optional<QString> _migrateLegacyStationName(const std::optional<QString>& name);
    static QString _migrateLegacyStationNameRequired(const QString& name);

    // What the now-playing API's answer says about the network station: its
    // description and song; none, with the reason in `error`, when the body
    // is not that JSON object or a member has the wrong kind of value.
    struct LiveInfo {
        QString description;
        std::optional<QString> currentSong;
    };
    static std::optional<LiveInfo> _parseNowPlaying(const QByteArray& body, QString& error);

private:
    void _loadSettings();
    void _readSettings();
    void _startLiveStreamCheck();
    void _startNowPlayingRefresh();
    void _fetchStationsList(int triesLeft, Done done);
    void _applyStationsList(const QByteArray& body);

    ProviderScope& _scope;
    std::unique_ptr<Timer> _nowPlayingTimer;
    std::unique_ptr<Timer> _liveCheckTimer;
    std::unique_ptr<Timer> _firstLiveCheckTimer;
};

APP_EXPORT inline const Provider<RadioNotifier> radioProvider {
    "radioProvider",
    [](ProviderScope& scope) { return std::make_unique<RadioNotifier>(scope); },
};
