#pragma once

// Where the engine's pins outlive the process: the chat-history files. A
// pinned (or unpinned) message is written there with its pin state, and a
// conversation's stored pins are read back from its history the first time
// the engine holds that conversation in a run.

#include "app_export.h"
#include "services/irc/irc_service.h"

class ChatHistoryService;

class APP_EXPORT HistoryPinStore final : public IRCService::PinStore {
public:
    // `history` must outlive this store.
    explicit HistoryPinStore(ChatHistoryService& history)
        : _history(history)
    {
    }

    void savePin(const IRCMessage& message, const QString& server) override;
    QList<IRCMessage> storedMessages(const QString& server, const QString& conversation, int limit) override;

private:
    ChatHistoryService& _history;
};
