/*
 * Implements the session holders that need more than a plain value. The default away text lives in
 * the state, the preferences and the engine, and setMessage and the deferred _load write to these
 * in step. The debug log takes lines from the engine into a ring and does the costly work, masking
 * and time stamps, only when state() is read; the result is cached until the next line arrives.
 */
#include "providers/runtime_providers.h"

#include "platform/preference_store.h"
#include "providers/irc_provider.h"
#include "services/irc/irc_service.h"
#include "utils/service_secrets.h"
#include "utils/time_source.h"

#include <QDateTime>

#include <algorithm>

// --- own away state ------------------------------------------------------------------

void UserAwayStatusNotifier::setAway(const std::optional<QString>& text)
{
    set(_state.copyWith(text, true));
}

// No text means "keep the current one" to copyWith, so after setAway("lunch") and setBack() the
// flag is false while the text is still "lunch".
void UserAwayStatusNotifier::setBack()
{
    set(_state.copyWith(std::nullopt, false));
}

// --- default away text ---------------------------------------------------------------

DefaultAwayMessageNotifier::DefaultAwayMessageNotifier(ProviderScope& scope)
    : Notifier<std::optional<QString>>(std::nullopt)
    , _scope(scope)
{
    // Deferred so that the constructor returns before the preferences and the engine are touched.
    scope.time().singleShot(0, this, [this] { _load(); });
}

void DefaultAwayMessageNotifier::_load()
{
    // A text set while the load waited is newer than the stored one.
    if (_setBeforeLoad)
        return;
    try {
        const std::optional<QString> stored = _scope.preferences().getString(kKey);
        set(stored);
        _scope.read(ircServiceProvider).setDefaultAwayMessage(stored);
    } catch (...) {
    }
}

void DefaultAwayMessageNotifier::setMessage(const std::optional<QString>& text)
{
    // Set first and never reset, so the waiting load cannot replace this text, even if storing it
    // fails.
    _setBeforeLoad = true;
    set(text);
    try {
        PreferenceStore& prefs = _scope.preferences();
        if (text && !text->isEmpty())
            prefs.setString(kKey, *text);
        else
            prefs.remove(kKey);
        _scope.read(ircServiceProvider).setDefaultAwayMessage(text);
    } catch (...) {
    }
}

// --- connection debug log -----------------------------------------------------------

namespace {

// "[HH:mm:ss] " of a wall-clock time shifted by a UTC offset.
void appendStamp(QString& out, qint64 ms, int offsetSeconds)
{
    constexpr qint64 kDay = 24 * 3600;
    // Rounds down for times before the epoch too, where plain division would round towards zero:
    // -1 ms gives second -1, which the next line turns into 86399, or 23:59:59.
    const qint64 seconds = (ms >= 0 ? ms / 1000 : (ms - 999) / 1000) + offsetSeconds;
    const int ofDay = int(((seconds % kDay) + kDay) % kDay);
    const auto two = [&out](int n) {
        out += QLatin1Char(char('0' + n / 10));
        out += QLatin1Char(char('0' + n % 10));
    };
    out += QLatin1Char('[');
    two(ofDay / 3600);
    out += QLatin1Char(':');
    two(ofDay / 60 % 60);
    out += QLatin1Char(':');
    two(ofDay % 60);
    out += QLatin1String("] ");
}

int localOffsetAt(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).offsetFromUtc();
}

} // namespace

DebugLogNotifier::DebugLogNotifier(TimeSource& time)
    : _time(time)
    , _notify(time.createTimer())
    , _ring(size_t(kMaxLines))
{
    _notify->setSingleShot(true);
    _notify->setCallback([this] {
        // Cleared before the signal, so a line added by a listener arms the timer again.
        _pending = false;
        emit changed();
    });
}

DebugLogNotifier::~DebugLogNotifier()
{
    // Another sink may have been set since; only this log's own registration is taken back.
    if (_engine && _engine->receivedLineSink() == this)
        _engine->setReceivedLineSink(nullptr);
}

std::unique_ptr<DebugLogNotifier> DebugLogNotifier::create(ProviderScope& scope)
{
    auto log = std::make_unique<DebugLogNotifier>(scope.time());
    // The engine is built before the log, so it outlives it.
    log->_engine = &scope.read(ircServiceProvider);
    log->_engine->setReceivedLineSink(log.get());
    return log;
}

void DebugLogNotifier::addLog(const QString& text) { addLog(text, _time.nowMs()); }

void DebugLogNotifier::addLog(const QString& text, qint64 atMs)
{
    Entry& slot = _ring[size_t(_next)];
    slot.text = text; // shares the text: no copy of its characters
    slot.atMs = atMs;
    _next = _next + 1 == kMaxLines ? 0 : _next + 1;
    if (_count < kMaxLines)
        ++_count;
    _shownCurrent = false;
    // Only the first line of a burst starts the timer: lines at 0, 5 and 15 ms give one changed()
    // at 16 ms.
    if (!_pending) {
        _pending = true;
        _notify->start(kNotifyDelayMs);
    }
}

QStringList DebugLogNotifier::state() const
{
    if (_shownCurrent)
        return _shown;
    // The oldest line's slot. With 5 lines and _next at 5 it is 0; once the ring is full, it is
    // _next itself, the slot to be overwritten next.
    const qsizetype first = (_next - _count + kMaxLines) % kMaxLines;
    const auto at = [&](qsizetype i) -> const Entry& { return _ring[size_t((first + i) % kMaxLines)]; };

    // One local-time offset for every line unless the lines span a change
    // of it (summer time, or the wall clock set across one).
    qint64 earliest = 0;
    qint64 latest = 0;
    for (qsizetype i = 0; i < _count; ++i) {
        const qint64 ms = at(i).atMs;
        earliest = i == 0 ? ms : std::min(earliest, ms);
        latest = i == 0 ? ms : std::max(latest, ms);
    }
    // Looking up the offset once spares a time zone query for each of up to 1000 lines.
    const int offset = _count ? localOffsetAt(latest) : 0;
    const bool oneOffset = !_count || localOffsetAt(earliest) == offset;

    _shown.clear();
    _shown.reserve(_count);
    for (qsizetype i = 0; i < _count; ++i) {
        const Entry& e = at(i);
        // The ring holds the text unmasked, so any new way of reading entries has to mask them as
        // well.
        const QString masked = maskLineSecrets(e.text);
        QString line;
        // 11 is the length of "[HH:mm:ss] " with its trailing space.
        line.reserve(11 + masked.size());
        appendStamp(line, e.atMs, oneOffset ? offset : localOffsetAt(e.atMs));
        line += masked;
        _shown.append(std::move(line));
    }
    _shownCurrent = true;
    return _shown;
}
