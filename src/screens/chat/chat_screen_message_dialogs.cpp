// The chat screen's dialogs on one message of its list, and the chat style
// sheet.

#include "screens/chat/chat_screen_state.h"
#include "screens/chat/timeline/message_list_rows.h"

void ChatScreenState::showMessageTagsDialog(int row)
{
    if (const IRCMessage* message = _messageArea->rows()->messageAtRow(row))
        _messageDialogs->tags()->open(*message);
}

void ChatScreenState::showEditMessageDialog(int row)
{
    if (const IRCMessage* message = _messageArea->rows()->messageAtRow(row))
        _messageDialogs->edit()->open(*message);
}

void ChatScreenState::showTemporaryMessageDialog(int row)
{
    if (const IRCMessage* message = _messageArea->rows()->messageAtRow(row))
        _messageDialogs->temporary()->open(*message);
}

void ChatScreenState::showChatStyleSheet()
{
    _messageDialogs->chatStyle()->open();
}
