#pragma once

// What the chat screen asks of the effects and gifts: the mass scare sent
// to a conversation, the confirmation of a chosen gift and the card of a
// gift received. The gifts run in the chat screen's gift views
// (screens/gifts/) while a screen has them in place. Each operation returns
// whether it acted, so that the screen can tell the user when a feature is
// not there.

#include "app_export.h"

#include <QObject>
#include <QString>

class APP_EXPORT GiftViews {
public:
    virtual ~GiftViews() = default;
    virtual void showGiftConfirmation(int giftId, const QString& conversation, const QString& recipient) = 0;
    virtual void showGiftPopup(const QString& emoji, const QString& giftName, const QString& sender) = 0;
};

class APP_EXPORT EffectsTools : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The mass scare to the conversation on screen; the effects are not
    // built yet, so it does nothing.
    virtual bool sendMassKiss(const QString& conversation)
    {
        Q_UNUSED(conversation);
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

    // `views` must call clearGiftViews before it goes.
    void setGiftViews(GiftViews* views) { _giftViews = views; }
    void clearGiftViews(GiftViews* views)
    {
        if (_giftViews == views)
            _giftViews = nullptr;
    }
    GiftViews* giftViews() const { return _giftViews; }

private:
    GiftViews* _giftViews = nullptr;
};
