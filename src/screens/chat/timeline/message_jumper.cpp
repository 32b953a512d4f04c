/*
 * Notes the message's trimmed conversation, then lets a living screen jump there or, without one,
 * selects it through two providers; blank names are ignored.
 */
#include "screens/chat/timeline/message_jumper.h"

#include "providers/runtime_providers.h"

void SelectConversationJumper::jumpToMessage(const IRCMessage& message)
{
    const QString conversation = message.channel().trimmed();
    if (conversation.isEmpty())
        return;
    _selected << conversation;
    if (_screen && _screenJump) {
        _screenJump(message);
        return;
    }
    _scope.read(currentChannelProvider).set(conversation);
    _scope.read(lastChannelProvider).set(conversation);
}
