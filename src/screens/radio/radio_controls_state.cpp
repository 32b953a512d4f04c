/*
 * Drives the radio player from the bar's buttons and writes each outcome into the shared radio
 * state, from which the bar's properties are read back. Starting a station is a chain of
 * callbacks: set the volume, make the station active, wait a moment, then play whichever station
 * is active by then. The notifiers' change signals are merged into one changed signal, so any of
 * them makes the view read its properties again. Channel switches also turn the status polling on
 * and off, with _lastChannel telling a real switch from a repeated notification.
 */
#include "screens/radio/radio_controls_state.h"

#include "models/radio_names.h"
#include "platform/stream_player.h"
#include "providers/irc_provider.h"
#include "providers/provider_scope.h"
#include "providers/radio_provider.h"
#include "providers/radio_service_provider.h"
#include "providers/runtime_providers.h"
#include "providers/tessaly_radio_dj_provider.h"
#include "providers/tessaly_radio_status_provider.h"
#include "services/irc/irc_service.h"
#include "services/radio_service.h"
#include "utils/time_source.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

// A cancelled start is recognised by its message text alone, so kCancelledText must equal the
// player's wording exactly; otherwise a stop by the user would be reported as an error.
bool isCancellation(const std::optional<AsyncError>& error)
{
    return error && error->message == RadioControlsState::kCancelledText;
}

} // namespace

// The notifiers and the player are held by reference, so the scope must outlive this object.
// _lastChannel starts as the current channel, so a first notification that repeats it does not
// count as a switch.
RadioControlsState::RadioControlsState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _radio(scope.read(radioProvider))
    , _player(scope.read(radioServiceProvider))
    , _currentChannel(scope.read(currentChannelProvider))
    , _status(scope.read(dirudozEvuzeStatusProvider))
    , _liveDj(scope.read(dirudozEvuzeLiveDjProvider))
    , _scope(scope)
    , _lastChannel(_currentChannel.state())
{
    connect(&_radio, &NotifierBase::changed, this, &RadioControlsState::changed);
    connect(&_status, &NotifierBase::changed, this, &RadioControlsState::changed);
    connect(&_liveDj, &NotifierBase::changed, this, &RadioControlsState::changed);
    // The polling is adjusted before changed goes out, so the view reads the state that follows
    // the switch.
    connect(&_currentChannel, &NotifierBase::changed, this, [this] {
        _onCurrentChannelChanged();
        emit changed();
    });
}

// --- what the bar shows -----------------------------------------------------------

bool RadioControlsState::radioChannelCurrent() const { return _isRadioChannel(_currentChannel.state()); }
bool RadioControlsState::isPlaying() const { return _radio.state().isPlaying(); }
// A paused station is still active, so it can be stopped too.
bool RadioControlsState::stopEnabled() const { return isPlaying() || _radio.state().hasActiveStation(); }
QString RadioControlsState::playIcon() const
{
    return isPlaying() ? QStringLiteral("pause") : QStringLiteral("play_arrow");
}
QString RadioControlsState::playTooltip() const
{
    return isPlaying() ? QStringLiteral("Pausa") : QStringLiteral("Reproducir");
}
double RadioControlsState::volume() const { return _radio.state().volume(); }
QString RadioControlsState::muteTooltip() const
{
    return volume() > 0 ? QStringLiteral("Silenciar") : QStringLiteral("Activar sonido");
}
QVariant RadioControlsState::statusValue() const
{
    const std::optional<DirudozEvuzeStatus>& status = _status.state().status();
    return status ? QVariant::fromValue(*status) : QVariant();
}
QString RadioControlsState::liveDjName() const { return _liveDj.state().value_or(QString()); }
QString RadioControlsState::stationSong() const
{
    const std::optional<RadioStation>& active = _radio.state().activeStation();
    return active ? active->currentSongOrEmpty().trimmed() : QString();
}
bool RadioControlsState::loadingStatus() const
{
    // Loading counts while no status is known; a later refresh leaves the last status on show.
    return _status.state().isLoading() && !_status.state().hasStatus();
}
bool RadioControlsState::statusUnreachable() const
{
    // Requiring that no load is running keeps this and loadingStatus from being true together: a
    // retry shows as loading again.
    return _status.state().hasError() && !_status.state().hasStatus() && !_status.state().isLoading();
}
QString RadioControlsState::stationName() const
{
    const std::optional<RadioStation>& active = _radio.state().activeStation();
    return active ? active->name() : kDefaultStationName;
}
bool RadioControlsState::radioError() const { return _radio.state().hasError(); }

// --- rules --------------------------------------------------------------------------

QString RadioControlsState::_volumeText(double volume)
{
    // Rounding matters: 0.29 * 100 comes out just below 29 in floating point, and cutting it off
    // would show 28%.
    return QString::number(qRound(volume * 100)) + QLatin1Char('%');
}

QString RadioControlsState::_muteIcon(double volume)
{
    // Each limit belongs to the step above it: 0.35 gives volume_down and 0.7 gives volume_up.
    // Zero has its own icon, in line with toggleMute, which treats a volume above 0 as sounding.
    if (volume <= 0)
        return QStringLiteral("volume_off");
    if (volume < 0.35)
        return QStringLiteral("volume_mute");
    if (volume < 0.7)
        return QStringLiteral("volume_down");
    return QStringLiteral("volume_up");
}

std::optional<RadioStation> RadioControlsState::_skipTarget(const RadioState& state, int direction)
{
    const QList<RadioStation> starred = state.getStarredStations();
    // Starred stations are used from two upwards; with a single one a skip would have nowhere to
    // go, so the full list serves instead.
    const QList<RadioStation>& candidates = starred.size() >= 2 ? starred : state.stations();
    if (candidates.isEmpty())
        return std::nullopt;
    qsizetype index = -1;
    if (const std::optional<RadioStation>& active = state.activeStation()) {
        // Stations are matched by name. When two share a name the first is taken as the current
        // position.
        const auto it = std::find_if(candidates.cbegin(), candidates.cend(),
                                     [&](const RadioStation& s) { return s.name() == active->name(); });
        if (it != candidates.cend())
            index = it - candidates.cbegin();
    }
    const qsizetype count = candidates.size();
    // The active station is not among the candidates, for example when it is not starred: going
    // back enters at the end of the list, going forward at the start.
    if (index < 0)
        return direction < 0 ? candidates.last() : candidates.first();
    // The remainder of a negative number is negative in C++, hence the added count. With 3
    // stations, index 0 and direction -1: -1 % 3 is -1, plus 3 is 2, the last one. Index 2 and +1
    // wraps to 0.
    return candidates.at(((index + direction) % count + count) % count);
}

QString RadioControlsState::_stationErrorText(const QString& stationName, const QString& error)
{
    QString text = kStationErrorPrefix + stationName + QStringLiteral("\n\n");
    // Without an audio output another station would not help, so the advice differs and the text
    // is neither shortened nor prefixed with "Error: ".
    if (error == StreamPlayer::kNoAudioOutputText)
        return text + error + QLatin1Char('\n') + kConnectAudio;
    // Line breaks and blank runs inside the error become single spaces, so the message keeps its
    // own layout, and the length is measured afterwards.
    QString shown = error.simplified();
    if (shown.size() > kErrorTextMax) {
        qsizetype cut = kErrorTextMax;
        // Never split a character that takes two UTF-16 units.
        if (shown.at(cut - 1).isHighSurrogate())
            --cut;
        shown = shown.left(cut) + QChar(0x2026);
    }
    return text + QStringLiteral("Error: ") + shown + QLatin1Char('\n') + kTryAnother;
}

bool RadioControlsState::_isRadioChannel(const std::optional<QString>& channel)
{
    // Just the given channel is lowered, so radio::kChannel has to be in lower case for a match.
    // No channel at all is not the radio channel.
    return channel && channel->toLower() == radio::kChannel;
}

// --- input --------------------------------------------------------------------------

void RadioControlsState::start()
{
    if (_started)
        return;
    // Set before the work below, so a second call finds it set even if it comes while this one is
    // running.
    _started = true;
    const double volume = _radio.state().volume();
    if (_radio.state().stations().isEmpty())
        _radio.loadStations();
    // _onCurrentChannelChanged reacts to switches alone; a bar that appears with the radio channel
    // already open has to start the polling here.
    if (radioChannelCurrent())
        _status.startPolling();
    RadioService* player = &_player;
    // The volume is applied whether or not initialize reported an error. The callback holds the
    // player and not this object, so it does not depend on the bar still being there.
    _player.initialize([player, volume](std::optional<AsyncError>) { player->setVolume(volume); });
}

void RadioControlsState::_onCurrentChannelChanged()
{
    const std::optional<QString> channel = _currentChannel.state();
    if (channel == _lastChannel)
        return;
    // Recorded before the test below, so a private conversation counts as the last one. Going from
    // the radio channel to a private chat and back therefore refreshes the song and calls
    // startPolling again, though stopPolling was not called between.
    _lastChannel = channel;
    // Only a switch between channels counts: with a private conversation
    // (or none) on screen the bar is gone, and the polling runs on.
    if (!channel || !_scope.read(ircServiceProvider).isChannelName(*channel))
        return;
    if (_isRadioChannel(channel)) {
        _radio.refreshNowPlaying();
        _status.startPolling();
    } else {
        _status.stopPolling();
    }
}

void RadioControlsState::playOrPause()
{
    if (isPlaying())
        pauseStation();
    else
        _playStation();
}

void RadioControlsState::skipStation(int direction)
{
    const std::optional<RadioStation> target = _skipTarget(_radio.state(), direction);
    if (!target)
        return;
    // A skip during playback starts the new station; otherwise it merely selects it for the next
    // press of play.
    if (isPlaying())
        _playStation(target);
    else
        _radio.setActiveStation(*target);
}

void RadioControlsState::_playStation(const std::optional<RadioStation>& station)
{
    // Without a given station the active one is used. The choice is copied into the callbacks,
    // which may run after this call has returned.
    const std::optional<RadioStation> target = station ? station : _radio.state().activeStation();
    QPointer<RadioControlsState> self(this);
    // A failure to set the volume does not hold up the start. Each callback checks self first,
    // because the bar may have been destroyed in the meantime.
    _player.setVolume(_radio.state().volume(), [self, target](std::optional<AsyncError>) {
        if (!self)
            return;
        RadioNotifier& radio = self->_radio;
        if (!target) {
            // With nothing to play, the list is loaded and this start ends; the user has to press
            // play again once stations arrive.
            if (radio.state().stations().isEmpty()) {
                emit self->snackBarRequested(kNoStationsText, kNoStationsSnackMs, QString(), QString());
                radio.loadStations();
                return;
            }
            radio.setActiveStation(radio.state().stations().first(), [self](std::optional<AsyncError>) {
                if (self)
                    self->_scope.time().singleShot(kSettleMs, self, [self] { self->_playActive(false); });
            });
            return;
        }
        radio.setActiveStation(*target, [self](std::optional<AsyncError>) {
            if (!self)
                return;
            // Clears the error of an earlier attempt, so it is not shown against the station now
            // starting.
            self->_radio.setError(false);
            self->_scope.time().singleShot(kSettleMs, self, [self] { self->_playActive(true); });
        });
    });
}

void RadioControlsState::_playActive(bool fromStation)
{
    // Read again after the wait, so if another station became active meanwhile, that one is played
    // and named in the error text.
    const std::optional<RadioStation> active = _radio.state().activeStation();
    if (!active)
        return;
    QPointer<RadioControlsState> self(this);
    // The notifier is held apart from self, so the outcome still reaches the radio state when the
    // bar is gone; the snack bar alone needs the bar.
    RadioNotifier* radio = &_radio;
    const QString name = active->name();
    _player.playStation(*active, [self, radio, fromStation, name](std::optional<AsyncError> error) {
        if (!error) {
            radio->setPlaying(true);
            radio->setError(false);
            return;
        }
        // The user's own stop or a newer start ended this one: nothing
        // failed, and the newer call mirrors its own outcome.
        if (isCancellation(error))
            return;
        radio->setError(true);
        // A failed start of a known station also clears the playing mark. When the first station
        // was picked for lack of an active one, the mark is left as it was.
        if (fromStation)
            radio->setPlaying(false);
        if (!self)
            return;
        if (fromStation)
            emit self->snackBarRequested(_stationErrorText(name, error->message), kStationErrorSnackMs, kErrorOrange,
                                         kCloseLabel);
        else
            emit self->snackBarRequested(kPlayErrorPrefix + error->message, kPlayErrorSnackMs, kErrorRed, QString());
    });
}

void RadioControlsState::pauseStation()
{
    _player.pause();
    // Written at once, without waiting for the player; stopStation, in contrast, clears the mark
    // in the player's callback.
    _radio.setPlaying(false);
}

void RadioControlsState::stopStation()
{
    RadioNotifier* radio = &_radio;
    // The mark is cleared whatever the player reports, and the callback does not touch this
    // object.
    _player.stop([radio](std::optional<AsyncError>) { radio->setPlaying(false); });
}

void RadioControlsState::setVolume(double volume)
{
    // Values outside the range are pulled in, so 1.3 becomes 1.0, and the radio state and the
    // player receive the same number.
    const double clamped = std::clamp(volume, 0.0, 1.0);
    _radio.setVolume(clamped);
    _player.setVolume(clamped);
}

// The earlier volume is not remembered: muting at 0.4 and pressing again gives 0.85.
void RadioControlsState::toggleMute() { setVolume(volume() > 0 ? 0.0 : kUnmuteVolume); }
