/*
 * Holds the question asked before a private conversation's history is deleted, with a non-empty
 * `_nick` as the sign that it is open. `confirm` closes the question, runs the deletion and
 * reports the outcome in a snack bar.
 */
#include "clear_private_history_state.h"

#include "providers/messages_provider.h"
#include "providers/provider_scope.h"

ClearPrivateHistoryState::ClearPrivateHistoryState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
{
}

QString ClearPrivateHistoryState::text() const
{
    return QStringLiteral("¿Estás seguro de que quieres eliminar todos los mensajes guardados de la conversación con ")
        + _nick + QStringLiteral("? Esta acción no se puede deshacer.");
}

bool ClearPrivateHistoryState::open(const QString& nick)
{
    if (nick.trimmed().isEmpty())
        return false;
    _nick = nick;
    emit changed();
    emit openRequested();
    return true;
}

void ClearPrivateHistoryState::close()
{
    // An empty nick means already closed, so a second call emits nothing.
    if (_nick.isEmpty())
        return;
    _nick.clear();
    emit changed();
    emit closeRequested();
}

void ClearPrivateHistoryState::confirm()
{
    // A copy, because `close` empties `_nick` while the deletion and the message still need the
    // name.
    const QString nick = _nick;
    if (nick.isEmpty())
        return;
    close();
    const std::optional<QString> failure = _scope.read(messagesProvider).clearPrivateHistory(nick);
    // The optional works in reverse of a success flag: a value is the error text, and none means
    // the history was cleared.
    if (failure) {
        emit snackBarRequested(QStringLiteral("Error al borrar historial: ") + *failure, kResultSnackMs,
                               QStringLiteral("error"), kErrorColor);
        return;
    }
    emit snackBarRequested(QStringLiteral("Historial de la conversación con ") + nick
                               + QStringLiteral(" eliminado correctamente"),
                           kResultSnackMs, QStringLiteral("check_circle"), kSuccessColor);
}
