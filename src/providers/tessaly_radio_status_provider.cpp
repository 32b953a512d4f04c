/*
 * Fetches the radio's status, once or on a repeating timer, and publishes each answer as state. A
 * good reply first passes its streamer to the live-DJ holder and then replaces the whole state; a
 * failed one changes only the loading flag and the error.
 */
#include "providers/tessaly_radio_status_provider.h"

#include "providers/tessaly_radio_dj_provider.h"
#include "utils/time_source.h"

#include <QDateTime>

DirudozEvuzeStatusNotifier::DirudozEvuzeStatusNotifier(ProviderScope& scope)
    : _scope(scope)
{
}

DirudozEvuzeStatusNotifier::~DirudozEvuzeStatusNotifier()
{
    stopPolling();
}

void DirudozEvuzeStatusNotifier::refresh(bool showLoading, std::function<void()> done)
{
    if (showLoading)
        set(_state.copyWith(true, std::nullopt, true));
    const DirudozEvuzeApiService& api = _scope.read(dirudozEvuzeApiServiceProvider);
    api.fetchStatus(this, [this, done = std::move(done)](const std::optional<DirudozEvuzeStatus>& status, const QString& error) {
        if (status) {
            // Runs before set(), so whoever reacts to the new status already finds the matching DJ
            // in the holder.
            _scope.read(dirudozEvuzeLiveDjProvider)
                .applyLiveStreamer(status->onAir() ? std::optional<QString>(status->streamer()) : std::nullopt);
            set(DirudozEvuzeStatusState(status, false, std::nullopt, QDateTime::fromMSecsSinceEpoch(_scope.time().nowMs())));
        } else {
            set(_state.copyWith(false, error));
        }
        if (done)
            done();
    });
}

void DirudozEvuzeStatusNotifier::startPolling()
{
    if (!_pollTimer) {
        _pollTimer = _scope.time().createTimer();
        _pollTimer->setSingleShot(false);
        _pollTimer->setCallback([this] { refresh(false); });
    }
    _pollTimer->stop();
    refresh(true);
    // Started after the immediate refresh, so the first timed fetch comes a full period later.
    _pollTimer->start(kPollIntervalMs);
}

void DirudozEvuzeStatusNotifier::stopPolling()
{
    if (_pollTimer)
        _pollTimer->stop();
    // Without a timer, isPolling() is false and the next startPolling() builds a new one.
    _pollTimer.reset();
}

bool DirudozEvuzeStatusNotifier::isPolling() const
{
    return _pollTimer && _pollTimer->isActive();
}
