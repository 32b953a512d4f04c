/*
 * Turns a confirmed menu choice into a call on what the ProviderScope holds at that moment, and
 * reports the result through snackBarRequested. The three actions share no state beyond the scope
 * reference, so none depends on another having run. A nick request that would change nothing ends
 * without a snack bar.
 */
#include "screens/profiles/menu/profile_menu_actions.h"
#include "screens/profiles/profile_common.h"

#include "providers/avatar_removal.h"
#include "providers/conversation_list_providers.h"
#include "providers/irc_provider.h"
#include "providers/not_sent_text.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "services/irc/irc_service.h"

#include <exception>

ProfileMenuActions::ProfileMenuActions(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
{
}

bool ProfileMenuActions::changeNick(const QString& menuNick, const QString& text)
{
    const QString wanted = text.trimmed();
    // This is the one case that keeps the dialog open, since the person can correct the text
    // there.
    if (!profiles::isRequestableNick(wanted)) {
        emit snackBarRequested(kInvalidNickText, kNickSnackMs, QString(), QString());
        return false;
    }
    if (wanted == menuNick)
        return true;
    IRCService& engine = _scope.read(ircServiceProvider);
    // Already the nick the server knows: nothing to ask for.
    if (engine.currentNick() && *engine.currentNick() == wanted)
        return true;
    // False means the request did not go out. The dialog still closes, because the text itself was
    // acceptable.
    if (!engine.changeNick(wanted)) {
        emit snackBarRequested(kNotSentText, kNotSentSnackMs, QString(), QString());
        return true;
    }
    emit snackBarRequested(kChangingNickPrefix + wanted + QStringLiteral("..."), kNickSnackMs, QString(), QString());
    return true;
}

void ProfileMenuActions::clearFavorites()
{
    try {
        _scope.read(favoritesProvider).clearAllFavorites();
    } catch (const std::exception& e) {
        emit snackBarRequested(kFavoritesFailedPrefix + QString::fromUtf8(e.what()), kFavoritesFailedSnackMs,
                               QStringLiteral("error"), kRed);
        return;
    }
    emit snackBarRequested(kFavoritesDoneText, kFavoritesDoneSnackMs, QStringLiteral("check_circle"), kGreen);
}

void ProfileMenuActions::removeAvatar(const QString& menuNick)
{
    const std::optional<QString>& current = _scope.read(currentNicknameProvider).state();
    // The nick in use now wins over the one the menu was opened with, which a nick change may have
    // outdated. A missing or blank current nick falls back to menuNick.
    const QString nick = (current && !current->trimmed().isEmpty() ? *current : menuNick).trimmed();
    if (removeOwnCustomAvatar(_scope, nick))
        emit snackBarRequested(kAvatarRemovedText, kAvatarSnackMs, QString(), kGreen);
    else
        emit snackBarRequested(kAvatarNotRemovedText, kAvatarSnackMs, QString(), kPrimaryTone);
}
