#include "screens/chat/common/unread_badge.h"

#include "providers/provider_scope.h"

#include <cmath>

UnreadBadge::UnreadBadge(QObject* parent)
    : QObject(parent)
{
}

UnreadBadge::~UnreadBadge()
{
    _setListening(false);
}

QString UnreadBadge::textFor(int count)
{
    return count > kMaxShownCount ? QStringLiteral("99+") : QString::number(count);
}

double UnreadBadge::easeInOut(double t)
{
    if (t <= 0)
        return 0;
    if (t >= 1)
        return 1;
    // x(s) and y(s) of the Bézier curve through (0,0), (0.42,0), (0.58,1),
    // (1,1); x is increasing, so s is found by halving.
    const auto x = [](double s) { return 3 * (1 - s) * (1 - s) * s * 0.42 + 3 * (1 - s) * s * s * 0.58 + s * s * s; };
    double lo = 0;
    double hi = 1;
    for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) / 2;
        if (x(mid) < t)
            lo = mid;
        else
            hi = mid;
    }
    const double s = (lo + hi) / 2;
    return 3 * (1 - s) * s * s + s * s * s;
}

double UnreadBadge::opacityFor(int phaseMs, bool animationsDisabled)
{
    if (animationsDisabled)
        return kSteadyOpacity;
    const double t = double(phaseMs) / kPulsePeriodMs;
    const double u = t < 0.5 ? 2 * t : 2 * (1 - t);
    return kLowOpacity + (1 - kLowOpacity) * easeInOut(u);
}

int UnreadBadge::advance(int phaseMs, qint64 tickMs)
{
    const qint64 next = (qint64(phaseMs) + tickMs) % kPulsePeriodMs;
    return int(next < 0 ? next + kPulsePeriodMs : next);
}

void UnreadBadge::setCount(int count)
{
    if (count == _count)
        return;
    _count = count;
    emit countChanged();
}

void UnreadBadge::setShown(bool shown)
{
    if (shown == _shown)
        return;
    _shown = shown;
    _update();
    emit listeningChanged();
}

void UnreadBadge::setAnimationsDisabled(bool disabled)
{
    if (disabled == _animationsDisabled)
        return;
    _animationsDisabled = disabled;
    _update();
    emit phaseChanged();
}

void UnreadBadge::setTicker(QObject* ticker)
{
    SharedTicker* t = qobject_cast<SharedTicker*>(ticker);
    if (t == _ticker)
        return;
    // Moving to another ticker: leave the old one first.
    _setListening(false);
    _ticker = t;
    _update();
    emit listeningChanged();
}

SharedTicker* UnreadBadge::_effectiveTicker() const
{
    if (_ticker)
        return _ticker;
    return ProviderScope::root() ? &SharedTicker::ui() : nullptr;
}

void UnreadBadge::_update()
{
    _setListening(_shown && !_animationsDisabled);
}

void UnreadBadge::_setListening(bool on)
{
    if (on && !_listening) {
        SharedTicker* ticker = _effectiveTicker();
        if (!ticker)
            return;
        _registeredOn = ticker;
        ticker->add(this, &UnreadBadge::_onTick);
        _listening = true;
    } else if (!on && _listening) {
        if (_registeredOn)
            _registeredOn->remove(this, &UnreadBadge::_onTick);
        _registeredOn.clear();
        _listening = false;
    }
}

void UnreadBadge::_onTick()
{
    const SharedTicker* ticker = _registeredOn;
    if (!ticker)
        return;
    _phaseMs = advance(_phaseMs, ticker->periodMs());
    emit phaseChanged();
}
