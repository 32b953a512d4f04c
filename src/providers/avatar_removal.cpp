/*
 * Deletes the avatar before stamping the nick, so views that reload on the stamp fetch after the
 * service has answered; a blank nick gets no stamp.
 */
#include "providers/avatar_removal.h"

#include "providers/avatar_providers.h"
#include "providers/provider_scope.h"
#include "services/avatar_service.h"

bool removeOwnCustomAvatar(ProviderScope& scope, const QString& nick)
{
    const QString trimmed = nick.trimmed();
    const bool removed = AvatarService::deleteCustomAvatar(trimmed);
    scope.read(globalAvatarGifProvider).clear();
    if (!trimmed.isEmpty())
        scope.read(avatarRefreshProvider).refreshAvatar(trimmed);
    return removed;
}
