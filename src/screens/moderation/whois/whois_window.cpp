/*
 * Runs overlapping waits for WHOIS answers, each kept in _cycles under its own number. start()
 * opens a card, arms two timers and registers a listener; a cached record or a matching answer
 * then ends the wait, closes the card and shows the dialog after a short pause. The first timer
 * only closes the card and raises the toast, while the second ends the listening. Callbacks carry
 * the cycle's number and look it up again, because the entry may have been erased by then.
 */
#include "screens/moderation/whois/whois_window.h"

#include "models/robot_detection.h"
#include "providers/irc_provider.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "services/irc/irc_service.h"
#include "utils/log_categories.h"
#include "utils/time_source.h"

WhoisWindow::WhoisWindow(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
{
}

// The listeners capture this object, so those still registered must be taken out of the service
// before it goes.
WhoisWindow::~WhoisWindow()
{
    for (auto& [id, cycle] : _cycles)
        if (cycle.listening)
            _scope.read(ircServiceProvider).removeWhoisListener(cycle.listener);
}

QString WhoisWindow::noAnswerText(const QString& nick)
{
    return QStringLiteral("No se recibió respuesta WHOIS para ") + nick + QStringLiteral(". Intenta de nuevo.");
}

int WhoisWindow::start(const QString& nick)
{
    const int id = ++_nextId;
    WL_DEBUG(lcUi()) << "🔍 [WHOIS] Solicitando información de: " << nick;
    // References into a std::map survive the insertion of other cycles, so this one stays usable
    // if a slot starts another wait.
    Cycle& cycle = _cycles[id];
    cycle.nick = nick;
    cycle.waiting = true;
    emit waitCardOpened(id, nick);

    TimeSource& time = _scope.time();
    cycle.answerWait = time.createTimer();
    cycle.answerWait->setSingleShot(true);
    cycle.answerWait->setCallback([this, id] { _timedOut(id); });
    cycle.answerWait->start(kAnswerWaitMs);
    cycle.lateEnd = time.createTimer();
    cycle.lateEnd->setSingleShot(true);
    cycle.lateEnd->setCallback([this, id] {
        auto it = _cycles.find(id);
        if (it == _cycles.end())
            return;
        _stopListening(it->second);
        _forgetLater(id);
    });
    cycle.lateEnd->start(kLateAnswerMs);

    IRCService& irc = _scope.read(ircServiceProvider);
    cycle.listener = irc.addWhoisListener([this, id](const WhoisInfo& info) { _answered(id, info); }, this);
    cycle.listening = true;

    // With a cached record the card closes before start() returns, so waitCardClosed can arrive
    // before the caller knows the number.
    if (const std::optional<WhoisInfo> cached = irc.getWhoisInfo(nick)) {
        _stopListening(cycle);
        _closeCard(id, cycle);
        _forgetLater(id);
        const WhoisInfo record = *cached;
        time.singleShot(kShowDelayMs, this, [this, record] { _display(record); });
    }
    return id;
}

// Clearing the flag only keeps _closeCard() from signalling later; the timers and the listener run
// on, so the toast can still appear.
void WhoisWindow::waitCardDismissed(int id)
{
    auto it = _cycles.find(id);
    if (it != _cycles.end())
        it->second.waiting = false;
}

// Between the toast and the late limit a cycle counts here but not in waitingCycles(); once
// answered, it counts in neither while it awaits erasure.
int WhoisWindow::listeningCycles() const
{
    int n = 0;
    for (const auto& [id, cycle] : _cycles)
        n += cycle.listening ? 1 : 0;
    return n;
}

int WhoisWindow::waitingCycles() const
{
    int n = 0;
    for (const auto& [id, cycle] : _cycles)
        n += cycle.waiting ? 1 : 0;
    return n;
}

void WhoisWindow::_answered(int id, const WhoisInfo& info)
{
    auto it = _cycles.find(id);
    if (it == _cycles.end() || !it->second.listening)
        return;
    Cycle& cycle = it->second;
    WL_DEBUG(lcUi()) << "🔍 [WHOIS] Información recibida para: " << info.nick() << " (buscando: " << cycle.nick
                     << ")";
    // An answer about another nick leaves the cycle listening with its timers untouched.
    if (info.nick().compare(cycle.nick, Qt::CaseInsensitive) != 0)
        return;
    _stopListening(cycle);
    _closeCard(id, cycle);
    _forgetLater(id);
    // The record is captured by value because the reference belongs to the caller and need not
    // last through the delay.
    _scope.time().singleShot(kShowDelayMs, this, [this, info] { _display(info); });
}

void WhoisWindow::_timedOut(int id)
{
    auto it = _cycles.find(id);
    if (it == _cycles.end())
        return;
    // The listener stays: an answer that comes later still opens the dialog.
    _closeCard(id, it->second);
    emit toastRequested(noAnswerText(it->second.nick), kNoAnswerToastMs);
}

// Needs both timers to exist, which start() ensures by creating them before the listener. A second
// call does no harm: the listener is removed only while the flag is set.
void WhoisWindow::_stopListening(Cycle& cycle)
{
    if (cycle.listening)
        _scope.read(ircServiceProvider).removeWhoisListener(cycle.listener);
    cycle.listening = false;
    cycle.answerWait->stop();
    cycle.lateEnd->stop();
}

// The flag makes the signal go out at most once per cycle, and not after the user has dismissed
// the card.
void WhoisWindow::_closeCard(int id, Cycle& cycle)
{
    if (!cycle.waiting)
        return;
    cycle.waiting = false;
    emit waitCardClosed(id);
}

void WhoisWindow::_forgetLater(int id)
{
    // Not at once: the cycle's own timer or listener may be the caller.
    QMetaObject::invokeMethod(
        this, [this, id] { _cycles.erase(id); }, Qt::QueuedConnection);
}

void WhoisWindow::_display(const WhoisInfo& reported)
{
    // The engine reports an away line (301) at once, before the rest of the
    // answer is in; by now the cache holds the whole answer when it came
    // right behind.
    const WhoisInfo info = _scope.read(ircServiceProvider).getWhoisInfo(reported.nick()).value_or(reported);
    const QString current = _scope.read(currentChannelProvider).state().value_or(QString());
    // An official bot counts as a robot even if isRobotUser() would not say so, so the dialog
    // never gets official without robot.
    const bool official = robot_detection::isOfficialBot(info, current);
    const bool robot = official || robot_detection::isRobotUser(info);
    WL_DEBUG(lcUi()) << "🔍 [WHOIS] Mostrando diálogo para: " << info.nick();
    emit dialogRequested(WhoisRecord(info), robot, official);
}
