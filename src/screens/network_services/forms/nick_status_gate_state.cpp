/*
 * Checks the status of the user's own nick before a service form may open. start() reads the nick,
 * sends the question and raises the checking flag; the reply reaches _answer(), which maps it
 * through outcomeFor(), prepares the refusal text and emits one result signal. The flow is read
 * when the reply arrives, not when the question is sent, so it should be set before then.
 */
#include "screens/network_services/forms/nick_status_gate_state.h"

#include "providers/irc_provider.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "services/irc/irc_service.h"
#include "shell/requests/shell_requests.h"
#include "shell/requests/shell_router.h"

namespace {

// The end of the refusals' first sentence: what the nick is needed for.
QString purposeOf(NickStatusGateState::Flow flow)
{
    return flow == NickStatusGateState::ChannelRegistration ? QStringLiteral("registrar un canal")
                                                            : QStringLiteral("solicitar una IP virtual");
}

} // namespace

NickStatusGateState::NickStatusGateState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
{
}

void NickStatusGateState::setFlow(Flow flow)
{
    if (_flow == flow)
        return;
    _flow = flow;
    emit flowChanged();
}

NickStatusGateState::Outcome NickStatusGateState::outcomeFor(std::optional<int> status)
{
    if (status == 3)
        return Form;
    // Registered but not identified: telling such a user the nick is not
    // registered would send them to register a nick they already own.
    if (status == 1 || status == 2)
        return NotIdentified;
    // Takes in 0, unknown numbers and a missing answer alike; the refusal text shows which of them
    // it was.
    return NotRegistered;
}

// The status is optional here because a missing answer also ends in this refusal, whereas
// notIdentifiedText() takes a plain number.
QString NickStatusGateState::notRegisteredText(const QString& nick, std::optional<int> status, Flow flow)
{
    return QStringLiteral("Tu nick \"") + nick + QStringLiteral("\" no está registrado (status: ")
        + (status ? QString::number(*status) : QStringLiteral("desconocido"))
        + QStringLiteral("). Debes registrar tu nick primero antes de poder ") + purposeOf(flow)
        + QStringLiteral(".\n\nStatus 3 = Registrado\nStatus 0 = No registrado");
}

QString NickStatusGateState::notIdentifiedText(const QString& nick, int status, Flow flow)
{
    return QStringLiteral("Tu nick \"") + nick + QStringLiteral("\" está registrado pero no identificado (status: ")
        + QString::number(status) + QStringLiteral("). Identifícate primero para poder ") + purposeOf(flow)
        + QStringLiteral(".");
}

bool NickStatusGateState::start()
{
    // One question at a time: a second would overwrite _nick while the first answer is pending.
    if (_checking)
        return false;
    const std::optional<QString> own = _scope.read(currentNicknameProvider).state();
    const QString nick = own.value_or(QString());
    if (nick.isEmpty()) {
        emit snackBarRequested(kNotConnectedText, kNotConnectedSnackMs, QString(), QString());
        return false;
    }
    IRCService::NickStatusCompleter completer = _scope.read(ircServiceProvider).checkNickStatus(nick);
    // A question that could not be written is answered at once with
    // nothing: that is no connection, not an unregistered nick.
    if (completer.isCompleted() && !completer.value()) {
        emit snackBarRequested(kNotConnectedText, kNotConnectedSnackMs, QString(), QString());
        return false;
    }
    // Stored only once the question is out, so a failed start leaves the previous nick and refusal
    // text in place.
    _nick = nick;
    _refusalText.clear();
    // Tells the views to reread the nick and the emptied refusal, so an old text does not linger
    // during the wait.
    emit answered();
    // Raised before wait() is attached, so that an answer delivered immediately still finds the
    // flag set and can lower it.
    _setChecking(true);
    // Tied to this gate: once the views have gone, the answer opens nothing.
    completer.wait([this](std::optional<int> status) { _answer(status); }, this);
    return true;
}

void NickStatusGateState::_answer(std::optional<int> status)
{
    // Lowered before the result signals, so a slot reacting to them can call start() again without
    // being turned away.
    _setChecking(false);
    const Outcome outcome = outcomeFor(status);
    switch (outcome) {
    case Form:
        _refusalText.clear();
        break;
    case NotIdentified:
        // The status holds a value here, because outcomeFor() returns NotIdentified only for 1 and
        // 2.
        _refusalText = notIdentifiedText(_nick, *status, _flow);
        break;
    case NotRegistered:
        _refusalText = notRegisteredText(_nick, status, _flow);
        break;
    }
    // Goes out before the result signal, so a view that opens a refusal on that signal already
    // reads the new text.
    emit answered();
    switch (outcome) {
    case Form:
        emit passed();
        return;
    case NotIdentified:
        emit notIdentified();
        return;
    case NotRegistered:
        emit notRegistered();
        return;
    }
}

// Only passes a request to the shell's router; the gate does not check again by itself, so start()
// must be called anew afterwards.
void NickStatusGateState::registerNick() { _scope.read(shellRouterProvider).offer(shell::OpenNickRegistration {}); }

void NickStatusGateState::identifyNick() { _scope.read(shellRouterProvider).offer(shell::OpenNickIdentify {}); }

void NickStatusGateState::_setChecking(bool checking)
{
    if (_checking == checking)
        return;
    _checking = checking;
    emit checkingChanged();
}
