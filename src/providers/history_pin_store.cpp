/*
 * Hands each pin to the chat-history service as an ordinary saved message and reads a conversation
 * back by channel filter alone, pinned or not.
 */
#include "providers/history_pin_store.h"

#include "services/chat_history_service.h"

void HistoryPinStore::savePin(const IRCMessage& message, const QString& server)
{
    _history.saveMessage(message, server);
}

QList<IRCMessage> HistoryPinStore::storedMessages(const QString& server, const QString& conversation, int limit)
{
    ChatHistoryService::SearchFilters filters;
    filters.channel = conversation;
    return _history.searchMessages(server, limit, filters);
}
