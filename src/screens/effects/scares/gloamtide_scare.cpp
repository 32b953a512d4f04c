/*
 * Plays the scare sounds and the jumpscare clip under process-wide spacing, and connects them to
 * the shell's scare requests. A trigger plays the scream first and then tries the clip, each
 * against its own time stamp. GloamtideEffectsTools routes outgoing and incoming scares into the
 * same trigger, so both share those stamps; incoming ones must pass the remote-effect gate first.
 */
#include "screens/effects/scares/gloamtide_scare.h"

#include "providers/composer_preference_providers.h"
#include "providers/irc_provider.h"
#include "providers/provider_scope.h"
#include "providers/service_providers.h"
#include "providers/sound_service_provider.h"
#include "screens/effects/scares/scare_stage.h"
#include "services/irc/irc_service.h"
#include "services/privacy_service.h"
#include "services/sound_service.h"
#include "shell/requests/shell_requests.h"
#include "shell/requests/shell_router.h"
#include "utils/time_source.h"

namespace {

bool reducedMotion(ProviderScope& scope) { return scope.read(reduceMotionProvider).state(); }

} // namespace

void GloamtideScare::playSound(ProviderScope& scope, const QString& name)
{
    const qint64 now = scope.time().monotonicMs();
    // A refused call leaves the stamp alone, so a burst cannot keep pushing the next sound back.
    // After a sound at 1000 ms, 1749 is refused and 1750 plays.
    if (_lastSound && now - *_lastSound < kSoundSpacingMs)
        return;
    _lastSound = now;
    try {
        scope.read(soundServiceProvider).playOnce(QStringLiteral("sounds/gt_") + name + QStringLiteral(".wav"), kSoundVolume);
    } catch (...) {
        // Not heard; nothing else happens.
    }
}

// Checks without stamping, so asking does not use up the clip's turn. After a clip at 1000 ms,
// 7499 is too early and 7500 is due.
bool GloamtideScare::_jumpscareDue(ProviderScope& scope)
{
    if (reducedMotion(scope))
        return false;
    const qint64 now = scope.time().monotonicMs();
    return !_lastFace || now - *_lastFace >= kJumpscareSpacingMs;
}

bool GloamtideScare::showJumpscare(ProviderScope& scope)
{
    if (!_jumpscareDue(scope))
        return false;
    _lastFace = scope.time().monotonicMs();
    _showClip(scope, kJumpscareClip, false);
    return true;
}

void GloamtideScare::trigger(ProviderScope& scope)
{
    playSound(scope, kTriggerSound);
    showJumpscare(scope);
}

void GloamtideScare::trigger(ProviderScope& scope, const std::function<bool()>& mayShowClip)
{
    playSound(scope, kTriggerSound);
    // The order matters: mayShowClip may count against a quota, so it is not asked for a clip that
    // the spacing or reduced motion would refuse anyway. showJumpscare then repeats the check and
    // sets the stamp.
    if (_jumpscareDue(scope) && mayShowClip())
        showJumpscare(scope);
}

void GloamtideScare::_reset()
{
    _lastSound.reset();
    _lastFace.reset();
}

void _showClip(ProviderScope& scope, const QString& clip, bool soft)
{
    if (ScareStage* stage = scope.read(scareStageSlotProvider).scareStage())
        stage->showClip(clip, soft);
}

GloamtideEffectsTools::GloamtideEffectsTools(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
    , _gate(remoteEffectGate(scope))
{
    shell::Router& router = scope.read(shellRouterProvider);
    router.handle<shell::SendMassScare>(this, [this](const auto& r) { return sendMassKiss(r.conversation); });
    router.handle<shell::ShowRemoteScare>(this, [this](const auto& r) { return showRemoteScare(r.sender); });
}

bool GloamtideEffectsTools::sendMassKiss(const QString& conversation)
{
    // Refused before anything is sent or played, so the sender gets no scare either.
    if (conversation.isEmpty() || conversation.startsWith(QLatin1Char('@')))
        return false;
    const bool sent = _scope.read(ircServiceProvider).sendMe(conversation, kMassScareText);
    // The sender is scared too, as every member of the channel will be.
    GloamtideScare::trigger(_scope);
    // Reports the sending alone; the local scare has run whichever way that went.
    return sent;
}

bool GloamtideEffectsTools::showRemoteScare(const QString& sender)
{
    if (!_gate.admitOverlay(sender, kScareKind))
        return false;
    // The full-screen gate is passed as a callback, so it is consulted after the scream and only
    // if a clip is due. A refusal there drops the clip, and the scare still counts as admitted.
    GloamtideScare::trigger(_scope, [this] { return _gate.admitFullScreenClip(); });
    return true;
}
