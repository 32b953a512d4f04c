/*
 * Backs the OPER dialog: refresh takes a snapshot of the nick and operator flag, and authenticate
 * checks the typed pair, sends it and reports the result in a snack bar.
 */
#include "screens/operator/oper/oper_dialog_state.h"

#include "providers/irc_provider.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "services/irc/irc_service.h"

OperDialogState::OperDialogState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
    , _irc(scope.read(ircServiceProvider))
{
    refresh();
}

void OperDialogState::refresh()
{
    // Without a current nickname the name field simply starts empty.
    _initialName = _scope.read(currentNicknameProvider).state().value_or(QString()).trimmed();
    _alreadyOperator = _irc.isIRCOp();
    emit refreshed();
}

bool OperDialogState::authenticate(const QString& name, const QString& password)
{
    const QString n = name.trimmed();
    const QString p = password.trimmed();
    // Tested after trimming, so a password made of blanks counts as missing and nothing is sent.
    if (n.isEmpty() || p.isEmpty()) {
        emit snackBarRequested(kInvalidText, kSnackMs, QString(), QString());
        return false;
    }
    const bool written = _sender ? _sender(n, p) : _irc.oper(n, p);
    if (!written) {
        emit snackBarRequested(kNotSentText, kNotSentSnackMs, QString(), QString());
        return false;
    }
    emit snackBarRequested(kTryingText, kSnackMs, QString(), kOrange);
    return true;
}
