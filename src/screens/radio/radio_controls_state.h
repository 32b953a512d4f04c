#pragma once

#include "app_export.h"
#include "models/radio_station.h"
#include "models/tessaly_radio_status.h"
#include "providers/provider_scope.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class RadioNotifier;
class RadioService;
class RadioState;
class DirudozEvuzeStatusNotifier;
class DirudozEvuzeLiveDjNotifier;
template <typename T>
class Notifier;

// The radio bar under the channel panel: drives the player, mirrors each
// call's outcome into the radio state (the player reports nothing back),
// and switches the status polling on while the radio channel is the
// conversation on screen. One instance lives as long as the bar is shown.
class APP_EXPORT RadioControlsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The radio channel is on screen: the bar is drawn dark.
    Q_PROPERTY(bool radioChannelCurrent READ radioChannelCurrent NOTIFY changed)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY changed)
    Q_PROPERTY(bool stopEnabled READ stopEnabled NOTIFY changed)
    Q_PROPERTY(QString playIcon READ playIcon NOTIFY changed)
    Q_PROPERTY(QString playTooltip READ playTooltip NOTIFY changed)
    Q_PROPERTY(double volume READ volume NOTIFY changed)
    // "85%".
    Q_PROPERTY(QString volumeText READ volumeText NOTIFY changed)
    Q_PROPERTY(QString muteIcon READ muteIcon NOTIFY changed)
    Q_PROPERTY(QString muteTooltip READ muteTooltip NOTIFY changed)
    // What the now-playing strip shows.
    // A DirudozEvuzeStatus, or null before the first status came.
    Q_PROPERTY(QVariant status READ statusValue NOTIFY changed)
    Q_PROPERTY(QString liveDjName READ liveDjName NOTIFY changed)
    Q_PROPERTY(QString stationSong READ stationSong NOTIFY changed)
    Q_PROPERTY(bool loadingStatus READ loadingStatus NOTIFY changed)
    Q_PROPERTY(QString stationName READ stationName NOTIFY changed)
    Q_PROPERTY(bool radioError READ radioError NOTIFY changed)
    // The radio's status server did not answer and no status is known.
    Q_PROPERTY(bool statusUnreachable READ statusUnreachable NOTIFY changed)

public:
    static inline const QString kNoStationsText = QStringLiteral("No hay estaciones de radio disponibles. Cargando...");
    static inline const QString kPlayErrorPrefix = QStringLiteral("Error al reproducir la radio: ");
    static inline const QString kStationErrorPrefix = QStringLiteral("No se pudo reproducir ");
    static inline const QString kTryAnother = QStringLiteral("Intenta con otra estación.");
    // A start without any audio output: no other station would do better.
    static inline const QString kConnectAudio
        = QStringLiteral("Conecta unos altavoces o unos auriculares y vuelve a intentarlo.");
    static inline const QString kCloseLabel = QStringLiteral("Cerrar");
    static inline const QString kDefaultStationName = QStringLiteral("Tessaly Radio");
    // How the player ends a start that the user's own stop, a pause or a
    // newer start overtook: not a failure to report.
    static inline const QString kCancelledText = QStringLiteral("Reproduccion cancelada");
    static constexpr int kErrorTextMax = 220;
    static constexpr double kUnmuteVolume = 0.85;
    static constexpr qint64 kSettleMs = 100;
    static constexpr int kNoStationsSnackMs = 2000;
    static constexpr int kPlayErrorSnackMs = 3000;
    static constexpr int kStationErrorSnackMs = 6000;
    static inline const QString kErrorRed = QStringLiteral("#D32F2F");
    static inline const QString kErrorOrange = QStringLiteral("#E65100");

    explicit RadioControlsState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);

    bool radioChannelCurrent() const;
    bool isPlaying() const;
    bool stopEnabled() const;
    QString playIcon() const;
    QString playTooltip() const;
    double volume() const;
    QString volumeText() const { return _volumeText(volume()); }
    QString muteIcon() const { return _muteIcon(volume()); }
    QString muteTooltip() const;
    QVariant statusValue() const;
    QString liveDjName() const;
    QString stationSong() const;
    bool loadingStatus() const;
    bool statusUnreachable() const;
    QString stationName() const;
    bool radioError() const;

    // --- rules, for the view and the tests ----------------------------------
    static QString _volumeText(double volume);
    static QString _muteIcon(double volume);
    // The station a skip in `direction` (−1 or +1) lands on; none without
    // candidates.
    static std::optional<RadioStation> _skipTarget(const RadioState& state, int direction);
    // The orange snack bar's text for a station that would not play.
    static QString _stationErrorText(const QString& stationName, const QString& error);
    // Whether `channel` is the radio channel.
    static bool _isRadioChannel(const std::optional<QString>& channel);

    // --- input -------------------------------------------------------------
    // The bar's first frame is up: loads the stations when there are none,
    // starts the polling when the radio channel is on screen, prepares the
    // player and gives it the volume. Runs once per bar.
    Q_INVOKABLE void start();
    // The play or pause button.
    Q_INVOKABLE void playOrPause();
    Q_INVOKABLE void skipStation(int direction);
    void _playStation(const std::optional<RadioStation>& station = std::nullopt);
    Q_INVOKABLE void pauseStation();
    Q_INVOKABLE void stopStation();
    Q_INVOKABLE void setVolume(double volume);
    // The mute button: silences, or restores the usual volume.
    Q_INVOKABLE void toggleMute();

signals:
    void changed();
    // `actionLabel` empty: the bar goes by itself after `durationMs`.
    void snackBarRequested(const QString& text, int durationMs, const QString& color, const QString& actionLabel);

private:
    void _onCurrentChannelChanged();
    void _playActive(bool fromStation);

    RadioNotifier& _radio;
    RadioService& _player;
    Notifier<std::optional<QString>>& _currentChannel;
    DirudozEvuzeStatusNotifier& _status;
    DirudozEvuzeLiveDjNotifier& _liveDj;
    ProviderScope& _scope;
    std::optional<QString> _lastChannel;
    bool _started = false;
};
