/*
 * Builds the engine on the scope's clock and history, then gives it a pin store over that same
 * history.
 */
#include "providers/irc_provider.h"

#include "providers/history_pin_store.h"

std::unique_ptr<IRCService> createIrcService(ProviderScope& scope)
{
    auto engine = std::make_unique<IRCService>(scope.time(), nullptr, &scope.chatHistory());
    engine->setPinStore(std::make_shared<HistoryPinStore>(scope.chatHistory()));
    return engine;
}
