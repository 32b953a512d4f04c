// The chat screen's translations: the translate dialog and the rows' lines.

#include "models/irc_message.h"
#include "providers/composer_preference_providers.h"
#include "providers/provider_scope.h"
#include "screens/chat/chat_screen_state.h"
#include "screens/chat/message_actions/message_translation.h"
#include "screens/chat/timeline/message_list_rows.h"

void ChatScreenState::_initTranslation()
{
    _translateDialog = std::make_unique<TranslateMessageDialogState>();
    connect(_translateDialog.get(), &TranslateMessageDialogState::snackBarRequested, this,
            &ChatScreenState::snackBarRequested);
    _translationLines = std::make_unique<MessageTranslationLines>(_scope, *_messageArea->rows());
}

void ChatScreenState::showTranslateMessageDialog(int row)
{
    const IRCMessage* message = _messageArea->rows()->messageAtRow(row);
    if (!message)
        return;
    _translateDialog->open(message->message(), _scope.read(translationServiceProvider));
}
