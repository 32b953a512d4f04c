#pragma once

// What the chat screen asks of the effects and gifts: the mass scare sent
// to a conversation, the confirmation of a chosen gift, the card of a gift
// received and the poke, action and kick overlays. The gifts run in the chat
// screen's gift views (screens/gifts/), the overlays in its overlay views
// (screens/effects/), while a screen has them in place. Each operation
// returns whether it acted, so that the screen can tell the user when a
// feature is not there.

#include "app_export.h"
#include "services/action_looks.h"

#include <QObject>
#include <QString>

#include <memory>

class ProviderScope;
class ScareStage;

class APP_EXPORT GiftViews {
public:
    virtual ~GiftViews() = default;
    virtual void showGiftConfirmation(int giftId, const QString& conversation, const QString& recipient) = 0;
    virtual void showGiftPopup(const QString& emoji, const QString& giftName, const QString& sender) = 0;
};

// The overlays over the chat screen. `sender` is the nick of the IRC prefix
// of the line that set the overlay off.
class APP_EXPORT OverlayViews {
public:
    virtual ~OverlayViews() = default;
    virtual void showPokeAnimation(const QString& sender) = 0;
    virtual void showActionAnimation(const QString& sender, const chat_events::ActionLook& look) = 0;
    virtual void showKickAnimation(const QString& channel, const QString& reason) = 0;
};

class APP_EXPORT EffectsTools : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The mass scare to the conversation on screen; false when it was not
    // sent.
    virtual bool sendMassKiss(const QString& conversation)
    {
        Q_UNUSED(conversation);
        return false;
    }
    // Another user's kiss or pumpkin aimed at the own user (`sender` is the
    // nick of the line's IRC prefix): the local scare, when the sender may
    // set it off now.
    virtual bool showRemoteScare(const QString& sender)
    {
        Q_UNUSED(sender);
        return false;
    }
    // The confirmation dialog of a gift for `recipient` in `conversation`.
    virtual bool showGiftConfirmation(int giftId, const QString& giftName, const QString& conversation,
                                      const QString& recipient)
    {
        Q_UNUSED(giftName);
        if (!_giftViews)
            return false;
        _giftViews->showGiftConfirmation(giftId, conversation, recipient);
        return true;
    }
    // The card of a gift `sender` sent.
    virtual bool showGiftPopup(const QString& emoji, const QString& giftName, const QString& sender)
    {
        if (!_giftViews)
            return false;
        _giftViews->showGiftPopup(emoji, giftName, sender);
        return true;
    }

    // A poke from `sender`.
    virtual bool showPokeAnimation(const QString& sender)
    {
        if (!_overlayViews)
            return false;
        _overlayViews->showPokeAnimation(sender);
        return true;
    }
    // An action `sender` sent to the own user, in its look.
    virtual bool showActionAnimation(const QString& sender, const chat_events::ActionLook& look)
    {
        if (!_overlayViews)
            return false;
        _overlayViews->showActionAnimation(sender, look);
        return true;
    }
    // The own user was kicked from `channel`.
    virtual bool showKickAnimation(const QString& channel, const QString& reason)
    {
        if (!_overlayViews)
            return false;
        _overlayViews->showKickAnimation(channel, reason);
        return true;
    }

    // `views` must call clearOverlayViews before it goes.
    void setOverlayViews(OverlayViews* views) { _overlayViews = views; }
    void clearOverlayViews(OverlayViews* views)
    {
        if (_overlayViews == views)
            _overlayViews = nullptr;
    }
    OverlayViews* overlayViews() const { return _overlayViews; }

    // `views` must call clearGiftViews before it goes.
    void setGiftViews(GiftViews* views) { _giftViews = views; }
    void clearGiftViews(GiftViews* views)
    {
        if (_giftViews == views)
            _giftViews = nullptr;
    }
    GiftViews* giftViews() const { return _giftViews; }

    // What the scares put on screen (the top-level overlay's bodies and clip
    // slot); `stage` must call clearScareStage before it goes.
    void setScareStage(ScareStage* stage) { _scareStage = stage; }
    void clearScareStage(ScareStage* stage)
    {
        if (_scareStage == stage)
            _scareStage = nullptr;
    }
    ScareStage* scareStage() const { return _scareStage; }

private:
    GiftViews* _giftViews = nullptr;
    OverlayViews* _overlayViews = nullptr;
    ScareStage* _scareStage = nullptr;
};

// The effects tools of a screen's scope: the mass scare goes out on the
// scope's engine, and other users' scares pass the remote-effect gate.
APP_EXPORT std::unique_ptr<EffectsTools> makeEffectsTools(ProviderScope& scope);
