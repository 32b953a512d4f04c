/*
 * Decides whether a ring turns and advances its angle while it does. Changes of spinning and of
 * the reduce motion setting both go to _decide, and _setListening then joins or leaves the shared
 * ticker. Ticks move the angle silently; animatingChanged is what tells bindings to read it.
 */
#include "spinning_ring_state.h"

#include "providers/composer_preference_providers.h"
#include "providers/provider_scope.h"
#include "services/shared_ticker.h"

#include <cmath>

SpinningRingState::SpinningRingState(QObject* parent)
    : SpinningRingState(ProviderScope::rootOrStart(), SharedTicker::ui(), parent)
{
}

SpinningRingState::SpinningRingState(ProviderScope& scope, SharedTicker& ticker, QObject* parent)
    : QObject(parent)
    , _scope(&scope)
    , _ticker(&ticker)
{
    connect(&scope.read(reduceMotionProvider), &NotifierBase::changed, this, &SpinningRingState::_decide);
}

SpinningRingState::~SpinningRingState()
{
    // The ticker is held by a QPointer, so one destroyed earlier reads as null and is skipped.
    if (_listening && _ticker)
        _ticker->remove(this, &SpinningRingState::_onTick);
}

void SpinningRingState::setSpinning(bool spinning)
{
    if (spinning == _spinning)
        return;
    _spinning = spinning;
    emit spinningChanged();
    _decide();
}

void SpinningRingState::setSize(qreal size)
{
    if (qFuzzyCompare(size, _size))
        return;
    _size = size;
    emit sizeChanged();
}

bool SpinningRingState::_reduceMotion() const
{
    return _scope && _scope->read(reduceMotionProvider).state();
}

void SpinningRingState::_decide()
{
    _setListening(_spinning && !_reduceMotion());
}

void SpinningRingState::_setListening(bool listen)
{
    // Acting only on a change keeps each add paired with one remove.
    if (listen == _listening || !_ticker)
        return;
    _listening = listen;
    if (listen)
        _ticker->add(this, &SpinningRingState::_onTick);
    else
        _ticker->remove(this, &SpinningRingState::_onTick);
    emit animatingChanged();
}

void SpinningRingState::_onTick()
{
    if (!_listening || !_ticker)
        return;
    // A 100 ms period adds 1/30 of a turn; fmod wraps 0.98 to about 0.013, keeping the angle below
    // 1.
    _angle = std::fmod(_angle + double(_ticker->periodMs()) / kTurnMs, 1.0);
}
