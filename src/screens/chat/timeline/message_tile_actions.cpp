// The buttons a message row carries itself: the local push pin, the star,
// copying the text, the thread badge, a tap on the sender and the button
// of a registration card.

#include "models/irc_message.h"
#include "providers/conversation_list_providers.h"
#include "providers/provider_scope.h"
#include "screens/chat/timeline/message_area_state.h"
#include "shell/requests/shell_requests.h"
#include "shell/requests/shell_router.h"
#include "views/text_clipboard.h"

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

void MessageAreaState::registrationCardAction(const QString& action)
{
    shell::Router& router = _scope.read(shellRouterProvider);
    if (action == QLatin1String("identify"))
        router.request(shell::OpenNickIdentify {});
    else if (action == QLatin1String("register"))
        router.request(shell::OpenNickRegistration {});
}
