/*
 * Turns a millisecond clock into two countdowns, which refresh stores and announces when either
 * differs. Activating reads the clock at once and starts a repeating timer that calls refresh;
 * deactivating destroys the timer. The arithmetic is static and takes its input as arguments,
 * apart from any timer.
 */
#include "idle_clock_state.h"

#include "utils/time_source.h"

namespace {

// Floor division, so that instants before the epoch count the same way.
qint64 floorDiv(qint64 a, qint64 b)
{
    // Division truncates towards zero, so -1 / 60000 gives 0 with remainder -1; the step down
    // makes it -1.
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

qint64 floorMod(qint64 a, qint64 b)
{
    return a - floorDiv(a, b) * b;
}

} // namespace

IdleClockState::IdleClockState(QObject* parent)
    : IdleClockState(TimeSource::application(), parent)
{
}

IdleClockState::IdleClockState(TimeSource& time, QObject* parent)
    : QObject(parent)
    , _time(time)
{
    refresh();
}

IdleClockState::~IdleClockState() = default;

int IdleClockState::minutesLeft(qint64 nowMs)
{
    const qint64 minutes = floorDiv(nowMs, 60'000);
    // The shift by 7 puts the wrap at minute 53: (53 + 7) mod 60 = 0 gives 60, minute 52 gives 1,
    // minute 0 gives 53.
    return int(60 - floorMod(minutes + 7, 60));
}

int IdleClockState::secondsLeft(qint64 nowMs)
{
    const qint64 seconds = floorDiv(nowMs, 1000);
    // The outer modulo turns 60 into 0 at the full minute; second 15 gives 45.
    return int(floorMod(60 - floorMod(seconds, 60), 60));
}

QString IdleClockState::secondsText(int seconds)
{
    return QStringLiteral("00:%1").arg(seconds, 2, 10, QLatin1Char('0'));
}

qreal IdleClockState::progress(int minutes)
{
    return 1.0 - qreal(minutes - 1) / 60.0;
}

QColor IdleClockState::inkFor(bool dark)
{
    return dark ? QColor(Qt::white) : kLightInk;
}

bool IdleClockState::ticking() const
{
    return _timer && _timer->isActive();
}

void IdleClockState::setActive(bool active)
{
    if (active == _active)
        return;
    _active = active;
    if (active) {
        refresh();
        _timer = _time.createTimer();
        _timer->setSingleShot(false);
        _timer->setCallback([this] { refresh(); });
        _timer->start(kTickMs);
    } else {
        _timer.reset();
    }
    // Emitted after the timer is made or dropped, because ticking shares this signal.
    emit activeChanged();
}

void IdleClockState::setDark(bool dark)
{
    if (dark == _dark)
        return;
    _dark = dark;
    emit inkChanged();
}

void IdleClockState::refresh()
{
    const qint64 now = _time.nowMs();
    const int minutes = minutesLeft(now);
    const int seconds = secondsLeft(now);
    if (minutes == _minutes && seconds == _seconds)
        return;
    _minutes = minutes;
    _seconds = seconds;
    emit countsChanged();
}
