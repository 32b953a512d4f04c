/*
 * Keeps the state of the song-request dialog and sends the finished line through the IRC engine.
 * Opening fixes the target and clears the old text; sending builds the line from the typed text
 * and either closes the dialog or leaves it open with an error. The free functions hold the rules
 * for target and wording without touching that state.
 */
#include "screens/radio/radio_request_dialog_state.h"

#include "models/radio_names.h"
#include "providers/irc_provider.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "services/irc/irc_service.h"

namespace radio_request {

QString chooseTarget(const QString& channel, const QString& current)
{
    // A given channel is taken as it is, apart from outer blanks, and is not compared with the
    // radio's channels; it may even be a nick.
    if (!channel.trimmed().isEmpty())
        return channel.trimmed();
    // Only a channel where the DJ's bot reads requests takes one: a line
    // starting ".pedir" anywhere else would be said there in the user's
    // name.
    const QString open = current.trimmed();
    if (open.compare(radio::kChannel, Qt::CaseInsensitive) == 0
        || open.compare(radio::kStationChannel, Qt::CaseInsensitive) == 0)
        return open;
    return radio::kStationChannel;
}

QString targetText(const QString& target) { return QStringLiteral("Se enviará a ") + target; }

QString requestLine(const QString& typed)
{
    const QString song = typed.trimmed();
    // The empty result is the signal by which enviarPeticion knows there is nothing to send.
    return song.isEmpty() ? QString() : QStringLiteral(".pedir ") + song;
}

QString notSentText(const QString& target)
{
    return QStringLiteral("No se ha enviado la petición: no estás conectado o todavía no estás en %1.").arg(target);
}

} // namespace radio_request

std::unique_ptr<RadioActions> makeRadioActions(ProviderScope& scope)
{
    return std::make_unique<RadioRequestDialogState>(scope);
}

RadioRequestDialogState::RadioRequestDialogState(ProviderScope& scope, QObject* parent)
    : RadioActions(parent)
    , _scope(scope)
{
}

bool RadioRequestDialogState::showRequestDialog(const QString& channel)
{
    const QString current = _scope.read(currentChannelProvider).state().value_or(QString());
    _target = radio_request::chooseTarget(channel, current);
    // The fields are set before openChanged, which also announces target and targetText. Opening
    // an already open dialog gives it a new target and drops the typed text.
    _open = true;
    setText(QString());
    _setError(QString());
    emit openChanged();
    return true;
}

void RadioRequestDialogState::openForStation() { showRequestDialog(radio::kStationChannel); }

QString RadioRequestDialogState::stationChannel() const { return radio::kStationChannel; }

void RadioRequestDialogState::setText(const QString& text)
{
    // Stops the echo when a bound text field writes back the value it has just received.
    if (_text == text)
        return;
    _text = text;
    emit textChanged();
}

bool RadioRequestDialogState::enviarPeticion()
{
    if (!_open)
        return false;
    const QString line = radio_request::requestLine(_text);
    if (line.isEmpty())
        return false;
    IRCService& engine = _scope.read(ircServiceProvider);
    // A nick gets a private message: sending it as a channel message would
    // make the engine join "#nick" instead.
    const bool sent = engine.isChannelName(_target) ? engine.sendMessage(_target, line)
                                                    : engine.sendPrivateMessage(_target, line);
    // Returning before close keeps the typed text, so the user can try again without retyping.
    if (!sent) {
        _setError(radio_request::notSentText(_target));
        return false;
    }
    close();
    emit snackBarRequested(radio_request::kSentText, radio_request::kSentSnackMs, radio_request::kSentIcon,
                           radio_request::kSentColor);
    return true;
}

void RadioRequestDialogState::close()
{
    // Closing twice emits openChanged once. _target keeps its value until the next opening.
    if (!_open)
        return;
    _open = false;
    setText(QString());
    _setError(QString());
    emit openChanged();
}

void RadioRequestDialogState::_setError(const QString& error)
{
    if (_error == error)
        return;
    _error = error;
    emit errorChanged();
}

RadioRequestDialogState* RadioRequestDialogHandle::state() const
{
    // The provider hands out the general RadioActions type; the cast gives null if another
    // implementation stands behind it.
    return qobject_cast<RadioRequestDialogState*>(&ProviderScope::rootOrStart().read(radioActionsProvider));
}
