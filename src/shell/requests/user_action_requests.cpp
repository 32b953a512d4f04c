#include "shell/requests/user_action_requests.h"

#include "providers/provider_scope.h"
#include "shell/requests/shell_requests.h"
#include "shell/requests/shell_router.h"

namespace shell {

user_actions::Outcome runUserAction(ProviderScope& scope, user_actions::Action action,
                                    const user_actions::Context& context)
{
    const user_actions::Outcome outcome = user_actions::run(scope, action, context);
    // The window waits for the answer to the line just written; none is
    // awaited for a line that did not go out.
    if (outcome.written() && action == user_actions::Action::Whois && context.opensWhoisWindow)
        scope.read(shellRouterProvider).offer(OpenWhois { context.nick.trimmed() });
    // The views these actions open are other features': asked by value.
    if (outcome.written() && action == user_actions::Action::PrivateMessage)
        scope.read(shellRouterProvider).request(OpenPrivateConversation { context.nick.trimmed() });
    if (outcome.written() && action == user_actions::Action::SendGift)
        scope.read(shellRouterProvider).request(OpenGiftPicker { context.nick.trimmed() });
    return outcome;
}

} // namespace shell
