// The chat screen's reactions and replies on one message: the picker, the
// reply dialog, the thread sheet and the reply previews of the rows.

#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "screens/chat/chat_screen_state.h"
#include "screens/chat/timeline/message_list_rows.h"
#include "services/irc/irc_service.h"

void ChatScreenState::_initReplies()
{
    _reactionPicker = new ReactionPickerState(_irc, this);
    _replyDialog = new ReplyDialogState(_irc, this);
    connect(_replyDialog, &ReplyDialogState::snackBarRequested, this, &ChatScreenState::snackBarRequested);
    _threadSheet = new ThreadSheetState(_irc, _scope.time(), this);
    _messageArea->rows()->setReplyPreviewLookup([this](const IRCMessage& message) {
        const std::optional<IRCMessage> answered
            = _irc.getMessageById(message.channel(), message.replyToMessageId().value_or(QString()));
        const int count = answered ? _irc.getReplyCount(message.channel(), answered->messageId().value_or(QString())) : 0;
        return message_replies::replyPreview(answered, count);
    });
    // The thread badge counts what the preview and the thread sheet count.
    _messageArea->rows()->setReplyCountLookup([this](const IRCMessage& message) {
        return _irc.getReplyCount(message.channel(), message.messageId().value_or(QString()));
    });
}

void ChatScreenState::showReactionPicker(int row)
{
    if (const IRCMessage* message = _messageArea->rows()->messageAtRow(row))
        _reactionPicker->open(*message);
}

void ChatScreenState::showReplyDialog(int row)
{
    if (const IRCMessage* message = _messageArea->rows()->messageAtRow(row))
        _replyDialog->open(*message, _scope.read(currentChannelProvider).state());
}

void ChatScreenState::showThreadSheet(int row)
{
    if (const IRCMessage* message = _messageArea->rows()->messageAtRow(row))
        _threadSheet->open(*message);
}
