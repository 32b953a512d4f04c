// The buttons a message row carries itself: the local push pin, the star,
// copying the text, the thread badge, a tap on the sender; and the file of
// the card a feature registered for a row's look.

#include "models/irc_message.h"
#include "providers/conversation_list_providers.h"
#include "providers/provider_scope.h"
#include "screens/chat/timeline/message_area_state.h"
#include "shell/requests/shell_requests.h"
#include "shell/requests/shell_router.h"
#include "views/text_clipboard.h"
#include "views/timeline_cards.h"

void MessageAreaState::toggleLocalPin(int row)
{
    if (const IRCMessage* message = _rows.messageAtRow(row))
        _scope.read(pinnedMessagesProvider).togglePinned(*message);
}

void MessageAreaState::toggleFavourite(int row)
{
    if (const IRCMessage* message = _rows.messageAtRow(row))
        _scope.read(favoriteMessagesProvider).toggleFavorite(*message);
}

void MessageAreaState::copyMessage(int row)
{
    const IRCMessage* message = _rows.messageAtRow(row);
    if (!message)
        return;
    TextClipboard::setText(message->message());
    emit snackBarRequested(QStringLiteral("Mensaje copiado al portapapeles"), kCopySnackBarMs,
                           QStringLiteral("check_circle"), QStringLiteral("#4CAF50"));
}

void MessageAreaState::openThread(int row)
{
    if (_rows.messageAtRow(row))
        emit messageOperationRequested(QStringLiteral("thread"), row);
}

void MessageAreaState::showUserMenu(const QString& nick)
{
    if (nick.trimmed().isEmpty())
        return;
    _scope.read(shellRouterProvider).request(shell::OpenUserMenu { nick });
}

QString MessageAreaState::cardSource(const QString& look) const
{
    const timeline_cards::Card* card = timeline_cards::cardNamed(look);
    return card ? card->source : QString();
}
