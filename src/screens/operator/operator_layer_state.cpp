/*
 * Turns requests for operator views, from the shell router or from QML, into signals that open
 * them. The constructor registers three handlers under this object and the destructor releases
 * them. The menu and the OPER dialog first pass _admitted(), which answers a refusal with a snack
 * bar.
 */
#include "screens/operator/operator_layer_state.h"

#include "providers/ircop_gate.h"
#include "providers/provider_scope.h"
#include "shell/requests/shell_requests.h"

OperatorLayerState::OperatorLayerState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
    , _shell(scope.read(shellRouterProvider))
{
    _shell.handle<shell::OpenIrcOpMenu>(this, [this](const auto&) { return openIRCOpMenu(); });
    _shell.handle<shell::OpenOperDialog>(this, [this](const auto& request) {
        // An empty name takes the path without prefill, which ends in the same method with an
        // empty string.
        return request.name.isEmpty() ? openOperDialog() : openOperDialogWithName(request.name);
    });
    _shell.handle<shell::OpenIrcOpResults>(this, [this](const auto& request) { return showIRCOpResults(request.title); });
}

// The handlers capture this, so they must leave the router before the object dies.
OperatorLayerState::~OperatorLayerState() { _shell.release(this); }

bool OperatorLayerState::_admitted()
{
    if (IrcopGate::_canUseIrcopFeatures(_scope))
        return true;
    emit snackBarRequested(IrcopGate::kDenyIrcopText, IrcopGate::kDenySnackMs, QString(), QString());
    return false;
}

// A refusal is an answer too: the caller has nothing more to show.
bool OperatorLayerState::openIRCOpMenu()
{
    if (!_admitted())
        return true;
    emit ircOpMenuRequested();
    return true;
}

bool OperatorLayerState::openOperDialog() { return openOperDialogWithName(QString()); }

bool OperatorLayerState::openOperDialogWithName(const QString& name)
{
    if (!_admitted())
        return true;
    emit operDialogRequested(name.trimmed());
    return true;
}

bool OperatorLayerState::showIRCOpResults(const QString& title)
{
    emit resultsRequested(title);
    return true;
}

bool OperatorLayerState::openCommandDialog(const QString& id)
{
    // A blank id opens nothing and returns false, while a valid one is passed on untrimmed.
    if (id.trimmed().isEmpty())
        return false;
    emit commandDialogRequested(id);
    return true;
}
