#pragma once

// Bringing one message into view from elsewhere (the favourites dialog).
// Until the jump with its highlight exists, the stand-in only selects the
// message's conversation.

#include "app_export.h"
#include "models/irc_message.h"
#include "providers/provider_scope.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class APP_EXPORT MessageJumper : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void jumpToMessage(const IRCMessage& message) = 0;
};

class APP_EXPORT SelectConversationJumper final : public MessageJumper {
    Q_OBJECT
public:
    explicit SelectConversationJumper(ProviderScope& scope)
        : _scope(scope)
    {
    }

    void jumpToMessage(const IRCMessage& message) override;

    // The conversations selected, in order.
    const QStringList& selected() const { return _selected; }

private:
    ProviderScope& _scope;
    QStringList _selected;
};

inline const Provider<MessageJumper> messageJumperProvider {
    "messageJumperProvider",
    [](ProviderScope& scope) -> std::unique_ptr<MessageJumper> { return std::make_unique<SelectConversationJumper>(scope); },
};
