#pragma once

// The action table (providers/user_actions.h) as the chat screen's places
// run it: the table writes the line and says what to show, and a WHOIS that
// went out opens its result window through the shell, where the context
// asks for one. The table itself sits below the shell and opens nothing.

#include "app_export.h"
#include "providers/user_actions.h"

class ProviderScope;

namespace shell {

APP_EXPORT user_actions::Outcome runUserAction(ProviderScope& scope, user_actions::Action action,
                                               const user_actions::Context& context);

} // namespace shell
