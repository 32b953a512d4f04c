#pragma once

// What the reactions to the engine's events (ChatScreenReactions) need of
// the screen they belong to, and nothing more: the object that bounds every
// delayed step, the snack bar, the sound and notification services, the call
// question dialog and the refresh of the conversation list. The chat screen
// state implements it.

#include <QString>

class DesktopNotificationService;
class QObject;
class SoundService;

class ChatReactionsHost {
public:
    virtual ~ChatReactionsHost() = default;

    // The screen as a QObject: a delayed step or a connection made with it
    // as context ends with the screen.
    virtual QObject& reactionContext() = 0;
    virtual void showReactionSnackBar(const QString& text, int durationMs) = 0;
    // The services may fail to start; the caller copes with the exception.
    virtual SoundService& sounds() = 0;
    virtual DesktopNotificationService& notifications() = 0;
    // Opens the question about one call invitation (answered with its id).
    virtual void askCallQuestion(int questionId, const QString& title, const QString& text) = 0;
    // The conversation list reads the channels again.
    virtual void refreshConversations() = 0;
};
