/*
 * Holds the engine reference for the message dialogs and signals a refusal text only when it
 * changes.
 */
#include "screens/chat/message_actions/message_dialog_state.h"

MessageDialogState::MessageDialogState(IRCService& irc, QObject* parent)
    : QObject(parent)
    , _irc(irc)
{
}

void RefusableMessageDialogState::_setError(const QString& error)
{
    if (error == _error)
        return;
    _error = error;
    emit errorChanged();
}
