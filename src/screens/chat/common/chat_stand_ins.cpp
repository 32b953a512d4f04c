#include "screens/chat/common/chat_stand_ins.h"

namespace {

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

QList<QStringList> RecordingStandIn::argumentsOf(const QString& operation) const
{
    QList<QStringList> found;
    for (const StandInCall& call : _calls) {
        if (call.operation == operation)
            found << call.arguments;
    }
    return found;
}

void RecordingStandIn::record(const QString& operation, const QStringList& arguments)
{
    _calls << StandInCall { operation, arguments };
    emit called(_calls.last());
}

void EffectsStandIn::showGiftPopup(const QString& emoji, const QString& name, const QString& sender)
{
    record(QStringLiteral("GiftPopup::show"), { emoji, name, sender });
}

void EffectsStandIn::showActionAnimation(const QString& nick, const chat_events::ActionLook& look)
{
    record(QStringLiteral("ActionAnimation::show"), { nick, look.emoji, look.text });
}

void EffectsStandIn::showPokeAnimation(const QString& nick)
{
    record(QStringLiteral("PokeAnimation::show"), { nick });
}

void EffectsStandIn::showKickAnimation(const QString& channel, const QString& reason)
{
    record(QStringLiteral("KickAnimation::show"), { channel, reason });
}

void EffectsStandIn::triggerGloamtideScare()
{
    record(QStringLiteral("GloamtideScare::trigger"));
}

void EffectsStandIn::showWerewolfIntroDialog()
{
    record(QStringLiteral("_showWerewolfIntroDialog"));
}

void CallsStandIn::startLiveKitVideoCall(const QString& room, const QString& identity, bool audioOnly, bool isOwner,
                                         bool viewerOnly)
{
    record(QStringLiteral("startLiveKitVideoCall"), { room, identity, flag(audioOnly), flag(isOwner), flag(viewerOnly) });
    emit unavailable(chat_events::kVideoCallsUnavailable);
}

void CallsStandIn::iniciarVideoconferenciaCanal(const QString& channel)
{
    record(QStringLiteral("_iniciarVideoconferenciaCanal"), { channel });
    emit unavailable(chat_events::kVideoCallsUnavailable);
}

void CallsStandIn::iniciarVideollamadaPrivada(const QString& nick)
{
    record(QStringLiteral("_iniciarVideollamadaPrivada"), { nick });
    emit unavailable(chat_events::kVideoCallsUnavailable);
}
