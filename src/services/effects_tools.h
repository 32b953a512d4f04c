#pragma once

#include "app_export.h"

#include <QObject>
#include <QString>
#include <QStringList>

// What the chat screen asks of the effects and gifts: the mass scare sent
// to a conversation, the confirmation of a chosen gift and the card of a
// gift received. Each operation
// returns whether it acted, so that the screen can tell the user when the
// feature is not there yet.
//
// SilentEffectsTools stands in until effects and gifts are built: it sends
// nothing, shows nothing, only records what it was asked, and acts on
// nothing.
class APP_EXPORT EffectsTools : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The mass scare to the conversation on screen.
    virtual bool sendMassKiss(const QString& conversation) = 0;
    // The confirmation dialog of a gift for `recipient` in `conversation`.
    virtual bool showGiftConfirmation(int giftId, const QString& giftName, const QString& conversation,
                                      const QString& recipient)
        = 0;
    // The card of a gift `sender` sent.
    virtual bool showGiftPopup(const QString& emoji, const QString& giftName, const QString& sender) = 0;
};

class APP_EXPORT SilentEffectsTools : public EffectsTools {
    Q_OBJECT
public:
    using EffectsTools::EffectsTools;

    bool sendMassKiss(const QString& conversation) override
    {
        _calls << QStringLiteral("sendMassKiss ") + conversation;
        return false;
    }
    bool showGiftConfirmation(int giftId, const QString& giftName, const QString& conversation,
                              const QString& recipient) override
    {
        _calls << QStringLiteral("showGiftConfirmation %1 %2 %3 %4").arg(giftId).arg(giftName, conversation, recipient);
        return false;
    }
    bool showGiftPopup(const QString& emoji, const QString& giftName, const QString& sender) override
    {
        _calls << QStringLiteral("showGiftPopup %1 %2 %3").arg(emoji, giftName, sender);
        return false;
    }

    // "operation arguments", oldest first.
    const QStringList& calls() const { return _calls; }

private:
    QStringList _calls;
};
