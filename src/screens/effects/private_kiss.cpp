/*
 * Sends a kiss to one nick through the IRC service, then triggers a scare locally and reports
 * whether the message went out.
 */
#include "screens/effects/private_kiss.h"

#include "providers/irc_provider.h"
#include "providers/provider_scope.h"
#include "screens/effects/scares/gloamtide_scare.h"
#include "services/irc/irc_service.h"

PrivateKiss::PrivateKiss(ProviderScope& scope, QObject* parent)
    : ChatEffects(parent)
    , _scope(scope)
{
}

bool PrivateKiss::sendPrivateKiss(const QString& nick)
{
    const QString target = nick.trimmed();
    // A nick of spaces trims to empty and ends here, with neither a message nor a scare.
    if (target.isEmpty())
        return false;
    const bool sent = _scope.read(ircServiceProvider).sendPrivateKiss(target);
    // The sender gets the scare the kiss sets off on the other side.
    GloamtideScare::trigger(_scope);
    return sent;
}

std::unique_ptr<ChatEffects> makeChatEffects(ProviderScope& scope) { return std::make_unique<PrivateKiss>(scope); }
