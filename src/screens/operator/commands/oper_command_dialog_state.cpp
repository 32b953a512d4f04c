/*
 * Runs one operator command dialog from opening to sending. open() picks the form and seeds the
 * values, setValue() follows the typing, and confirm() lets oper_commands::decide judge the input
 * before passing the resulting call to _sender, by default send(), which maps the operation's name
 * to an engine method. _form doubles as the open flag, and _values runs parallel to the form's
 * fields, so the two are set and cleared together.
 */
#include "screens/operator/commands/oper_command_dialog_state.h"

#include "providers/irc_provider.h"
#include "providers/provider_scope.h"
#include "services/irc/irc_service.h"

namespace {

// One text for every failed send, because a Sender reports just true or false and gives no reason.
const QString kNotSent = QStringLiteral("No se pudo enviar el comando: revisa la conexión y los datos escritos.");

} // namespace

OperCommandDialogState::OperCommandDialogState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
{
    IRCService& irc = scope.read(ircServiceProvider);
    // The engine is captured by reference, so it must outlive this object unless setSender
    // replaces the function.
    _sender = [&irc](const OperCommandCall& call) { return send(irc, call); };
}

bool OperCommandDialogState::open(const QString& id)
{
    // Looked up before anything is touched: an unknown id leaves a dialog that is already open as
    // it was. The form is kept by pointer, not copied, so it must stay alive while the dialog is
    // open.
    const OperCommandForm* form = oper_commands::formFor(id);
    if (!form)
        return false;
    _form = form;
    _values.clear();
    for (const OperCommandField& f : form->fields)
        _values << f.initial;
    _setError(QString());
    emit changed();
    emit valuesChanged();
    return true;
}

void OperCommandDialogState::setValue(int index, const QString& text)
{
    // An unchanged text is dropped without a signal, which keeps a field bound to values from
    // echoing its own update back and forth.
    if (index < 0 || index >= _values.size() || _values.at(index) == text)
        return;
    _values[index] = text;
    emit valuesChanged();
}

bool OperCommandDialogState::confirm()
{
    if (!_form)
        return false;
    const oper_commands::Decision d = oper_commands::decide(*_form, _values);
    // Nothing changes on this path, so an error shown by an earlier press stays visible.
    if (d.ignored)
        return false;
    if (!d.error.isEmpty()) {
        _setError(d.error);
        return false;
    }
    if (!_sender(d.call)) {
        _setError(kNotSent);
        return false;
    }
    // Reached only after a successful send, so a failure keeps the typed values. Clearing the form
    // also makes a second press return at the first test instead of sending twice. The decision is
    // a local value, so its outcome can still be read below.
    close();
    emit closeRequested();
    if (!d.outcome.resultsTitle.isEmpty())
        emit resultsRequested(d.outcome.resultsTitle);
    else
        emit snackBarRequested(d.outcome.snack, kSnackMs, QString(), QString());
    return true;
}

void OperCommandDialogState::close()
{
    _form = nullptr;
    // What was typed (a password among it) goes with the dialog.
    _values.clear();
    _setError(QString());
    emit changed();
    emit valuesChanged();
}

// Signals on a real change only: the same failure twice in a row emits errorChanged once.
void OperCommandDialogState::_setError(const QString& error)
{
    if (_error == error)
        return;
    _error = error;
    emit errorChanged();
}

bool OperCommandDialogState::send(IRCService& irc, const OperCommandCall& call)
{
    const auto& a = call.arguments;
    // An argument that is absent or beyond the end of the list becomes an empty string through
    // req, while opt keeps it absent so the engine can tell "not given" from "given". With one
    // argument, glineUser receives that text and two absent values.
    const auto req = [&a](int i) { return a.value(i).value_or(QString()); };
    const auto opt = [&a](int i) { return a.value(i); };
    const QString& op = call.operation;
    if (op == u"killUser")
        return irc.killUser(req(0), opt(1));
    if (op == u"glineUser")
        return irc.glineUser(req(0), opt(1), opt(2));
    if (op == u"klineUser")
        return irc.klineUser(req(0), opt(1), opt(2));
    if (op == u"zlineIP")
        return irc.zlineIP(req(0), opt(1), opt(2));
    if (op == u"shunUser")
        return irc.shunUser(req(0), opt(1), opt(2));
    if (op == u"sajoinUser")
        return irc.sajoinUser(req(0), req(1));
    if (op == u"sapartUser")
        return irc.sapartUser(req(0), req(1));
    if (op == u"samodeChannel")
        return irc.samodeChannel(req(0), req(1), opt(2));
    if (op == u"svsnickUser")
        return irc.svsnickUser(req(0), req(1));
    if (op == u"saprivmsgUser")
        return irc.saprivmsgUser(req(0), req(1));
    if (op == u"squitServer")
        return irc.squitServer(req(0), opt(1));
    if (op == u"restartServer")
        return irc.restartServer(opt(0));
    if (op == u"dieServer")
        return irc.dieServer(opt(0));
    if (op == u"connectServer")
        return call.port && irc.connectServer(req(0), *call.port, opt(1));
    if (op == u"statsCommand")
        return irc.statsCommand(req(0));
    if (op == u"traceTarget")
        return irc.traceTarget(req(0));
    if (op == u"wallops")
        return irc.wallops(req(0));
    if (op == u"globops")
        return irc.globops(req(0));
    if (op == u"admind")
        return irc.admind(req(0));
    if (op == u"locops")
        return irc.locops(req(0));
    if (op == u"dccdenyUser")
        return irc.dccdenyUser(req(0));
    if (op == u"undccdenyUser")
        return irc.undccdenyUser(req(0));
    if (op == u"tsctlCommand")
        return irc.tsctlCommand(req(0));
    if (op == u"mkpasswd")
        return irc.mkpasswd(req(0));
    // A name matching no branch sends nothing, and confirm() then shows the failure text. A new
    // operation in the command table therefore needs its branch here, spelled the same.
    return false;
}
