#pragma once

// Effects tools that act on nothing and record what they were asked, for
// tests of the screens that call them. Install it in the scope before the
// first read of effectsToolsProvider.

#include "services/effects_tools.h"

#include <QStringList>

class RecordingEffectsTools : public EffectsTools {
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
        return answer;
    }
    bool showGiftPopup(const QString& emoji, const QString& giftName, const QString& sender) override
    {
        _calls << QStringLiteral("showGiftPopup %1 %2 %3").arg(emoji, giftName, sender);
        return answer;
    }

    // What the gift operations answer.
    bool answer = false;
    // "operation arguments", oldest first.
    const QStringList& calls() const { return _calls; }

private:
    QStringList _calls;
};
