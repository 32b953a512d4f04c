#include "providers/runtime_providers.h"

#include "platform/preference_store.h"
#include "providers/irc_provider.h"
#include "services/irc/irc_service.h"
#include "utils/time_source.h"

#include <QDateTime>

// --- own away state ------------------------------------------------------------------

void UserAwayStatusNotifier::setAway(const std::optional<QString>& text)
{
    set(_state.copyWith(text, true));
}

void UserAwayStatusNotifier::setBack()
{
    set(_state.copyWith(std::nullopt, false));
}

// --- default away text ---------------------------------------------------------------

DefaultAwayMessageNotifier::DefaultAwayMessageNotifier(ProviderScope& scope)
    : Notifier<std::optional<QString>>(std::nullopt)
    , _scope(scope)
{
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

std::unique_ptr<DebugLogNotifier> DebugLogNotifier::create(ProviderScope& scope)
{
    auto log = std::make_unique<DebugLogNotifier>(scope.time());
    DebugLogNotifier* target = log.get();
    scope.read(ircServiceProvider).addDebugLogListener([target](const QString& text) { target->addLog(text); }, target);
    return log;
}

void DebugLogNotifier::addLog(const QString& text)
{
    const QString time = QDateTime::fromMSecsSinceEpoch(_time.nowMs()).toLocalTime().toString(QStringLiteral("HH:mm:ss"));
    // In place: a reader holding the old list keeps its own copy.
    _state.append(QLatin1Char('[') + time + QStringLiteral("] ") + text);
    if (_state.size() > kMaxLines)
        _state.remove(0, _state.size() - kMaxLines);
    emit changed();
}
