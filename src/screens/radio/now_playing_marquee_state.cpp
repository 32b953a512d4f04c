/*
 * Builds the strip's text from its inputs and slides it sideways when it does not fit. The setters
 * drop an equal value and otherwise go through _inputsChanged(), which rewinds the scroll only for
 * new content. Widths come in through widthsChanged(), are gathered into one queued reportWidths()
 * and end in _ensureAnimation(), which decides whether to scroll; new content and the
 * reduce-motion setting lead there too, with the last stored widths. While the strip listens,
 * _onTick() advances the offset. Nothing scrolls before the first width report, and dispose() ends
 * scrolling for good.
 */
#include "now_playing_marquee_state.h"

#include "providers/composer_preference_providers.h"
#include "providers/provider_scope.h"
#include "services/shared_ticker.h"

#include <cmath>

NowPlayingMarqueeState::NowPlayingMarqueeState(QObject* parent)
    : NowPlayingMarqueeState(ProviderScope::root() ? &ProviderScope::root()->read(reduceMotionProvider) : nullptr,
                             SharedTicker::ui(), parent)
{
}

NowPlayingMarqueeState::NowPlayingMarqueeState(ReduceMotionNotifier& reduceMotion, SharedTicker& ticker,
                                               QObject* parent)
    : NowPlayingMarqueeState(&reduceMotion, ticker, parent)
{
}

NowPlayingMarqueeState::NowPlayingMarqueeState(ReduceMotionNotifier* reduceMotion, SharedTicker& ticker,
                                               QObject* parent)
    : QObject(parent)
    , _reduceMotionNotifier(reduceMotion)
    , _ticker(&ticker)
{
    // Reduce motion switched on stops a scrolling text at once; switched
    // off, a text too wide starts scrolling.
    if (reduceMotion)
        connect(reduceMotion, &NotifierBase::changed, this, [this] {
            // Before the first report both widths are 0, which would give a distance of 0 - 0 + 32
            // = 32 and start the tick for a text not yet laid out.
            if (_measured && _ensureAnimation(_availableWidth, _textWidth))
                emit scrollChanged();
        });
}

NowPlayingMarqueeState::~NowPlayingMarqueeState()
{
    // Harmless after an earlier dispose(): _listening is then false, so nothing is removed twice.
    dispose();
}

void NowPlayingMarqueeState::dispose()
{
    _setListening(false);
    // Never cleared again: later inputs still change the text, but _setListening(true) is refused
    // and width reports are dropped.
    _disposed = true;
}

// --- inputs -----------------------------------------------------------------------------------

QVariant NowPlayingMarqueeState::status() const
{
    return _status ? QVariant::fromValue(*_status) : QVariant();
}

void NowPlayingMarqueeState::setStatus(const QVariant& status)
{
    // The type must match exactly; a null or any other value from QML counts as no status.
    if (status.metaType() == QMetaType::fromType<DirudozEvuzeStatus>())
        setStatus(std::optional(status.value<DirudozEvuzeStatus>()));
    else
        setStatus(std::optional<DirudozEvuzeStatus>());
}

void NowPlayingMarqueeState::setStatus(const std::optional<DirudozEvuzeStatus>& status)
{
    if (status == _status)
        return;
    _status = status;
    _inputsChanged();
}

void NowPlayingMarqueeState::setLiveDjName(const QString& name)
{
    if (name == _liveDjName)
        return;
    _liveDjName = name;
    _inputsChanged();
}

void NowPlayingMarqueeState::setStationSong(const QString& song)
{
    if (song == _stationSong)
        return;
    _stationSong = song;
    _inputsChanged();
}

void NowPlayingMarqueeState::setLoadingStatus(bool loading)
{
    if (loading == _loadingStatus)
        return;
    _loadingStatus = loading;
    _inputsChanged();
}

void NowPlayingMarqueeState::setStationName(const QString& name)
{
    if (name == _stationName)
        return;
    _stationName = name;
    _inputsChanged();
}

void NowPlayingMarqueeState::setRadioError(bool error)
{
    if (error == _radioError)
        return;
    _radioError = error;
    _inputsChanged();
}

void NowPlayingMarqueeState::setStatusUnreachable(bool unreachable)
{
    if (unreachable == _statusUnreachable)
        return;
    _statusUnreachable = unreachable;
    _inputsChanged();
}

void NowPlayingMarqueeState::_inputsChanged()
{
    // Only the status's time stamp, the DJ and the station's song count as
    // new content: the name, the error and loading alone keep the scroll.
    ContentKey key { _status ? std::optional(_status->serverTime()) : std::nullopt, _liveDjName, _stationSong };
    if (!(key == _contentKey)) {
        _contentKey = std::move(key);
        _scrollOffset = 0;
        _scrollDistance = 0;
        // The same text need not be laid out again: decide from the last
        // widths, as its next layout would.
        if (_measured)
            _ensureAnimation(_availableWidth, _textWidth);
        // Sent whatever _ensureAnimation() answered, because the offset and distance were reset
        // above.
        emit scrollChanged();
    }
    emit inputsChanged();
}

// --- text -------------------------------------------------------------------------------------

QString NowPlayingMarqueeState::_buildMarqueeText() const
{
    QString name = _stationName.trimmed();
    if (name.isEmpty())
        name = kDefaultStationName;

    QString song;
    // A blank title in the status falls back to the station's song.
    if (_status && !_status->nowPlayingText().trimmed().isEmpty())
        song = _status->nowPlayingText().trimmed();
    else
        song = _stationSong.trimmed();

    QStringList parts;
    if (!song.isEmpty())
        parts << QStringLiteral("♪ ") + song;
    if (_status && _status->playingRequest())
        parts << QStringLiteral("Petición");

    // A song or a request outranks the error, silence and loading texts below, which are tried in
    // that order. With both parts the result reads "name · ♪ song   ·   Petición".
    if (!parts.isEmpty())
        return name + QStringLiteral(" · ") + parts.join(QStringLiteral("   ·   "));
    if (_radioError)
        return name + QStringLiteral(" — sin conexión");
    // Nothing is known to be on air when the radio's server is silent.
    if (_statusUnreachable)
        return name + QStringLiteral(" — sin respuesta del servidor de radio");
    if (_loadingStatus)
        return name + QStringLiteral(" — cargando estado…");
    return name + QStringLiteral(" — En directo");
}

bool NowPlayingMarqueeState::_isLive() const
{
    // A known DJ is enough to be live, even with no status or one that says off air.
    if (!_liveDjName.trimmed().isEmpty())
        return true;
    return _status && _status->onAir();
}

// --- scrolling --------------------------------------------------------------------------------

bool NowPlayingMarqueeState::_reduceMotion() const
{
    return _reduceMotionNotifier && _reduceMotionNotifier->state();
}

void NowPlayingMarqueeState::widthsChanged(qreal availableWidth, qreal textWidth)
{
    _pendingAvailableWidth = availableWidth;
    _pendingTextWidth = textWidth;
    // A report is already queued and reads the pending members when it runs, so the last widths of
    // a layout pass win.
    if (_reportPending)
        return;
    _reportPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before reporting, so that widths changed in response to scrollChanged can
            // queue a new report.
            _reportPending = false;
            reportWidths(_pendingAvailableWidth, _pendingTextWidth);
        },
        Qt::QueuedConnection);
}

void NowPlayingMarqueeState::reportWidths(qreal availableWidth, qreal textWidth)
{
    if (_disposed)
        return;
    // Taken before the widths are stored, since moving() is computed from them.
    const bool wasMoving = moving();
    const bool changed = !_measured || availableWidth != _availableWidth || textWidth != _textWidth;
    _measured = true;
    _availableWidth = availableWidth;
    _textWidth = textWidth;
    if (_ensureAnimation(availableWidth, textWidth) || (changed && wasMoving != moving()))
        emit scrollChanged();
}

bool NowPlayingMarqueeState::_ensureAnimation(qreal availableWidth, qreal textWidth)
{
    // With an area of 300 px, a text of 400 gives 132 and scrolls; one of 280 gives 12, so the
    // strip listens although moving() stays false; one of 268 gives 0 and rests.
    const qreal distance = textWidth - availableWidth + kEndGap;
    if (distance > 0 && !_reduceMotion()) {
        // Compared before the members are overwritten below.
        const bool redraw = !_listening || distance != _scrollDistance;
        _scrollDistance = distance;
        if (_scrollOffset > distance)
            _scrollOffset = 0;
        _setListening(true);
        return redraw;
    }
    const bool redraw = _listening;
    _setListening(false);
    // The offset is kept: if scrolling resumes with the same content, it goes on from there unless
    // it exceeds the new distance.
    _scrollDistance = 0;
    return redraw;
}

void NowPlayingMarqueeState::_setListening(bool on)
{
    // Acting only on a real change keeps each add paired with one remove. Leaving is still allowed
    // once disposed; joining is not.
    if (on == _listening || !_ticker || (on && _disposed))
        return;
    _listening = on;
    if (on)
        _ticker->add(this, &NowPlayingMarqueeState::_onTick);
    else
        _ticker->remove(this, &NowPlayingMarqueeState::_onTick);
}

// Wrapping keeps the overshoot instead of jumping to 0: over a distance of 132 px, the 58th tick
// from the start reaches 133.98 and becomes 1.98. The check for a positive distance also keeps
// fmod from dividing by zero.
void NowPlayingMarqueeState::_onTick()
{
    if (_disposed || !_ticker)
        return;
    // The period in whole milliseconds: 2.31 px a tick on the 66 ms tick.
    _scrollOffset += qreal(_ticker->periodMs() * kPixelsPerSecond) / 1000;
    // Back to the start once the end has gone by: one division, whatever
    // the offset (a tick after a long stall may carry it many laps ahead).
    if (_scrollDistance > 0 && _scrollOffset >= _scrollDistance)
        _scrollOffset = std::fmod(_scrollOffset, _scrollDistance);
    emit scrollChanged();
}
