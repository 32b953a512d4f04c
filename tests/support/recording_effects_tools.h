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
    bool showRemoteScare(const QString& sender) override
    {
        _calls << QStringLiteral("showRemoteScare ") + sender;
        return answer;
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

    bool showPokeAnimation(const QString& sender) override
    {
        _calls << QStringLiteral("PokeAnimation::show ") + sender;
        return answer;
    }
    bool showActionAnimation(const QString& sender, const chat_events::ActionLook& look) override
    {
        _calls << QStringLiteral("ActionAnimation::show %1 %2 %3").arg(sender, look.emoji, look.text);
        return answer;
    }
    bool showKickAnimation(const QString& channel, const QString& reason) override
    {
        _calls << QStringLiteral("KickAnimation::show %1 %2").arg(channel, reason);
        return answer;
    }
    // The calls of one operation ("PokeAnimation::show"), their arguments
    // as one text each.
    QStringList argumentsOf(const QString& operation) const
    {
        QStringList out;
        for (const QString& call : _calls) {
            if (call.startsWith(operation + QLatin1Char(' ')))
                out << call.mid(operation.size() + 1);
        }
        return out;
    }

    // What the gift and overlay operations answer.
    bool answer = false;
    // "operation arguments", oldest first.
    const QStringList& calls() const { return _calls; }

private:
    QStringList _calls;
};
