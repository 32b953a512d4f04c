#pragma once

// Bringing one message into view from elsewhere (the favourites dialog).
// While a chat screen lives it does the jump (the conversation, then the
// message scrolled to and highlighted); without one the message's
// conversation is only selected.

#include "app_export.h"
#include "models/irc_message.h"
#include "providers/provider_scope.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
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

    // The chat screen's own jump, used while `screen` lives.
    void setScreenJump(QObject* screen, std::function<void(const IRCMessage&)> jump)
    {
        _screen = screen;
        _screenJump = std::move(jump);
    }

    // The conversations selected, in order.
    const QStringList& selected() const { return _selected; }

private:
    ProviderScope& _scope;
    QStringList _selected;
    QPointer<QObject> _screen;
    std::function<void(const IRCMessage&)> _screenJump;
};

APP_EXPORT inline const Provider<MessageJumper> messageJumperProvider {
    "messageJumperProvider",
    [](ProviderScope& scope) -> std::unique_ptr<MessageJumper> { return std::make_unique<SelectConversationJumper>(scope); },
};
