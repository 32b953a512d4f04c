#include "new_messages_badge_state.h"

#include "providers/composer_preference_providers.h"
#include "providers/provider_scope.h"
#include "screens/chat/common/unread_badge.h"
#include "services/shared_ticker.h"

#include <algorithm>

namespace {

// A tween of two legs: `from` → `peak` over the first `split` of t, then
// back to `from`, each leg linear.
double twoLegs(double t, double from, double peak, double split)
{
    t = std::clamp(t, 0.0, 1.0);
    if (t <= split)
        return from + (peak - from) * (t / split);
    return peak + (from - peak) * ((t - split) / (1 - split));
}

} // namespace

NewMessagesBadgeState::NewMessagesBadgeState(QObject* parent)
    : NewMessagesBadgeState(ProviderScope::root() ? &ProviderScope::root()->read(reduceMotionProvider) : nullptr,
                            SharedTicker::ui(), parent)
{
}

NewMessagesBadgeState::NewMessagesBadgeState(ReduceMotionNotifier& reduceMotion, SharedTicker& ticker, QObject* parent)
    : NewMessagesBadgeState(&reduceMotion, ticker, parent)
{
}

NewMessagesBadgeState::NewMessagesBadgeState(ReduceMotionNotifier* reduceMotion, SharedTicker& ticker, QObject* parent)
    : QObject(parent)
    , _reduceMotion(reduceMotion)
    , _ticker(&ticker)
{
    if (reduceMotion)
        connect(reduceMotion, &ReduceMotionNotifier::changed, this, &NewMessagesBadgeState::draw);
    draw();
}

NewMessagesBadgeState::~NewMessagesBadgeState()
{
    dispose();
}

QString NewMessagesBadgeState::countTextFor(int count)
{
    if (count <= 0)
        return {};
    return count > kMaxShownCount ? QStringLiteral("99+") : QString::number(count);
}

double NewMessagesBadgeState::easeInOut(double x)
{
    return UnreadBadge::easeInOut(x);
}

double NewMessagesBadgeState::bounceTween(double t)
{
    return twoLegs(t, 0, -4, 0.5);
}

double NewMessagesBadgeState::glowTween(double t)
{
    return twoLegs(t, 0.35, 1.0, 0.45);
}

void NewMessagesBadgeState::setUnseenCount(int count)
{
    if (count == _unseenCount)
        return;
    _unseenCount = count;
    emit unseenCountChanged();
}

void NewMessagesBadgeState::setListening(bool listening)
{
    if (listening == _listening || !_ticker)
        return;
    _listening = listening;
    if (listening)
        _ticker->add(this, &NewMessagesBadgeState::onTick);
    else
        _ticker->remove(this, &NewMessagesBadgeState::onTick);
}

void NewMessagesBadgeState::onTick()
{
    if (_disposed || !_ticker)
        return;
    _phaseMs = int((_phaseMs + _ticker->periodMs()) % kCycleMs);
    draw();
}

void NewMessagesBadgeState::draw()
{
    if (_disposed)
        return;
    const bool still = _reduceMotion && _reduceMotion->state();
    setListening(!still);
    if (still) {
        _discOpacity = kStillOpacity;
        _glow = kStillGlow;
        _offset = 0;
    } else {
        const double t = easeInOut(double(_phaseMs) / kCycleMs);
        _glow = glowTween(t);
        _offset = bounceTween(t);
        _discOpacity = kLowestOpacity + (1 - kLowestOpacity) * t;
    }
    emit frameChanged();
}

void NewMessagesBadgeState::dispose()
{
    setListening(false);
    _disposed = true;
}
