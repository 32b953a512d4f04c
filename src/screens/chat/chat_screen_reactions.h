#pragma once

// What the chat screen keeps for its reactions to the engine's events
// (chat_screen_reactions.cpp): the lines already handled, the stand-ins the
// reactions call, and the call questions waiting for an answer. Owned by
// ChatScreenState for its lifetime; it reaches the screen only through
// ChatReactionsHost.

#include "screens/chat/chat_reactions_host.h"
#include "screens/chat/common/chat_event_decisions.h"
#include "screens/chat/common/chat_stand_ins.h"

#include <QList>
#include <QString>

#include <functional>

struct ChatScreenReactions {
    explicit ChatScreenReactions(ChatReactionsHost& host);

    // Runs `step` once the frame being built is on screen (the next turn of
    // the event loop); dropped when the screen is gone.
    void afterFrame(std::function<void()> step);
    // A failing sound is not heard; nothing else happens.
    void playSound(chat_events::ChatSound sound);
    void showNotification(const chat_events::DesktopNotification& notification);
    // One question at a time, in the order the invitations came.
    void askAboutCall(const QString& sender, const chat_events::CallInvitation& call);
    void askNextCallQuestion();
    // Many user-list or topic changes in one turn make one refresh.
    void refreshConversationsAfterFrame();

    struct CallQuestion {
        int id = 0;
        QString sender;
        chat_events::CallInvitation call;
    };

    ChatReactionsHost& host;
    chat_events::SeenLines lines;
    chat_events::SeenLines giftLines;
    CallsStandIn calls;
    QList<CallQuestion> callQuestions;
    int lastCallQuestionId = 0;
    bool refreshQueued = false;
};
