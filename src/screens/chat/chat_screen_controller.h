#pragma once

#include "app_export.h"
#include "screens/chat/conversation_messages_model.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class IRCService;
class ProviderScope;

// The chat screen's state while it is a plain placeholder: the conversation
// on screen, its messages, and a line typed into it. The screen joins the
// conversation shortly after its first frame is drawn.
class APP_EXPORT ChatScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The conversation on screen ("" while there is none).
    Q_PROPERTY(QString conversation READ conversation NOTIFY conversationChanged)
    // Its messages, in store order.
    Q_PROPERTY(ConversationMessagesModel* messages READ messages CONSTANT)

public:
    // Pause between the first frame and the join.
    static constexpr int kJoinDelayMs = 50;

    // Over the application's root scope (the QML engine's way in).
    explicit ChatScreenState(QObject* parent = nullptr);
    // Over a given scope (tests).
    explicit ChatScreenState(ProviderScope& scope, QObject* parent = nullptr);
    ~ChatScreenState() override;

    QString conversation() const { return _conversation; }
    ConversationMessagesModel* messages() { return &_messages; }

    // The first frame is on screen: the channel on screen is joined 50 ms
    // later (nothing when a nick or none is on screen then, or this object
    // is gone). Runs once.
    Q_INVOKABLE void start();
    // Sends a typed line to the conversation on screen: to a channel as a
    // channel message, to a nick as a private message. False, and nothing
    // sent, for a blank line, with no conversation, or when the engine
    // refused it (not connected, a line break inside).
    Q_INVOKABLE bool send(const QString& text);

    // How many joins start() made (tests).
    int joinsStarted() const { return _joinsStarted; }

signals:
    void conversationChanged();

private:
    void _syncConversation();
    void _join();

    ProviderScope& _scope;
    IRCService& _irc;
    QString _conversation;
    ConversationMessagesModel _messages;
    bool _started = false;
    int _joinsStarted = 0;
};
