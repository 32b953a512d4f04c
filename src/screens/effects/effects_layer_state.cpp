/*
 * Turns shell requests and settings changes into the state that the overlay views bind to. Each
 * show path first passes its checks (the gate for pokes and actions, a per-channel interval for
 * kicks, the open conversation for aura bursts), then takes the next number from _lastEntry, fills
 * its slot, emits the slot's signal and starts a timer that carries the number. Timers are not
 * cancelled: one that fires late finds another number in the slot and does nothing. Fields are set
 * before the signal, because listeners may read them during the emit.
 */
#include "screens/effects/effects_layer_state.h"

#include "models/nick_aura.h"
#include "providers/composer_preference_providers.h"
#include "providers/irc_provider.h"
#include "providers/notification_settings_provider.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "providers/service_providers.h"
#include "screens/effects/overlay_curves.h"
#include "services/irc/irc_service.h"
#include "services/privacy_service.h"
#include "shell/requests/shell_requests.h"
#include "utils/time_source.h"

using namespace overlay_curves;

namespace {

// The kinds the gate keeps apart: every received action is its own kind.
const QString kPokeKind = QStringLiteral("poke");
// The emoji is appended, so two actions with the same emoji share one kind at the gate.
const QString kActionKindPrefix = QStringLiteral("action:");

} // namespace

EffectsLayerState::EffectsLayerState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
    , _shell(scope.read(shellRouterProvider))
    , _gate(remoteEffectGate(scope))
{
    connect(&scope.read(reduceMotionProvider), &NotifierBase::changed, this, &EffectsLayerState::animateChanged);
    auto& settings = scope.read(notificationSettingsProvider);
    // Taken before connecting, so that the number already stored counts as seen and does not start
    // a burst.
    _auraNonce = settings.state().auraChangeNonce;
    connect(&settings, &NotifierBase::changed, this, &EffectsLayerState::_onSettingsChanged);
    _shell.handleAlways<shell::ShowPoke>(this, [this](const auto& r) { showPokeAnimation(r.sender); });
    _shell.handleAlways<shell::ShowActionOverlay>(this, [this](const auto& r) { showActionAnimation(r.sender, r.look); });
    _shell.handleAlways<shell::ShowKickOverlay>(this, [this](const auto& r) { showKickAnimation(r.channel, r.reason); });
}

// The handlers capture this, so the router must let go of them before the object is gone.
EffectsLayerState::~EffectsLayerState() { _shell.release(this); }

QString EffectsLayerState::actionText() const
{
    return _actionEntry ? _actionNick + QLatin1Char(' ') + _action.text : QString();
}

QVariantList EffectsLayerState::actionParticles() const
{
    QVariantList out;
    // Under reduced motion nothing floats.
    if (!_actionEntry || !animate())
        return out;
    // The namespace is spelled out because this method has the same name and would hide the free
    // function.
    for (const Particle& p : overlay_curves::actionParticles(_action.particles))
        out << QVariant::fromValue(ActionParticle { p.emoji, p.startMs, p.xOffset, p.scale });
    return out;
}

QVariantList EffectsLayerState::auraParticles() const
{
    QVariantList out;
    for (const BurstParticle& p : _auraParticles)
        out << QVariant::fromValue(p);
    return out;
}

QEasingCurve EffectsLayerState::sideShakeCurve() const { return curve(sideShake); }
QEasingCurve EffectsLayerState::kickShakeXCurve() const { return curve(kickShakeX); }
QEasingCurve EffectsLayerState::kickShakeYCurve() const { return curve(kickShakeY); }
QEasingCurve EffectsLayerState::squashXCurve() const { return curve(squashX); }
QEasingCurve EffectsLayerState::squashYCurve() const { return curve(squashY); }
QEasingCurve EffectsLayerState::popCurve() const { return curve(popScale); }
QEasingCurve EffectsLayerState::elasticCurve() const { return curve(elasticOut); }

// --- the overlays ----------------------------------------------------------------------

void EffectsLayerState::showPokeAnimation(const QString& sender)
{
    if (sender.isEmpty() || !_gate.admitOverlay(sender, kPokeKind))
        return;
    // One counter serves all slots, so a number is not reused between kinds. With poke 1, action 2
    // and poke 3, the timer of poke 1 finds 3 in its slot and leaves it alone.
    const int entry = ++_lastEntry;
    _pokeEntry = entry;
    _pokeNick = sender;
    emit pokeChanged();
    _scope.time().singleShot(kPokeTotalMs, this, [this, entry] { dismissPoke(entry); });
}

void EffectsLayerState::showActionAnimation(const QString& sender, const chat_events::ActionLook& look)
{
    if (sender.isEmpty() || !_gate.admitOverlay(sender, kActionKindPrefix + look.emoji))
        return;
    const int entry = ++_lastEntry;
    _actionEntry = entry;
    _actionNick = sender;
    _action = look;
    emit actionChanged();
    _scope.time().singleShot(kActionTotalMs, this, [this, entry] { dismissAction(entry); });
}

KickLook EffectsLayerState::kickLookFor(const QString& kind)
{
    if (kind == kBanKind)
        return { QStringLiteral("BANEADO"), QStringLiteral("🚫"), 0xFFF44336 };
    if (kind == kExpulsionKind)
        return { QStringLiteral("EXPULSADO"), QStringLiteral("⛔"), 0xFFEF6C00 };
    return { QStringLiteral("KICKEADO"), QStringLiteral("👢"), 0xFFFFA000 };
}

QString EffectsLayerState::kickKindFor(const QString& kind)
{
    return kind == kBanKind || kind == kExpulsionKind ? kind : kKickKind;
}

void EffectsLayerState::showKickAnimation(const QString& channel, const QString& reason)
{
    showKick(channel, reason, kKickKind);
}

void EffectsLayerState::showKick(const QString& channel, const QString& reason, const QString& kind)
{
    // Lower-cased so that "#Chat" and "#chat" share one interval.
    const QString key = channel.toLower();
    const qint64 now = _scope.time().monotonicMs();
    const auto last = _lastKick.constFind(key);
    // A kick dropped here does not renew the stamp: after one shown at 0 ms, one at 9,999 is
    // dropped and one at 10,000 is shown.
    if (last != _lastKick.cend() && now - *last < kKickPerChannelMs)
        return;
    // Expired stamps are erased before the new one goes in, so the hash holds only channels shown
    // within the last interval. erase() returns the next iterator, hence no increment in the loop
    // header.
    for (auto it = _lastKick.begin(); it != _lastKick.end();) {
        if (now - *it >= kKickPerChannelMs)
            it = _lastKick.erase(it);
        else
            ++it;
    }
    _lastKick.insert(key, now);

    const int entry = ++_lastEntry;
    _kickEntry = entry;
    _kickChannel = channel;
    _kickReason = reason;
    // Stored in its normalised form, so the kind that views read matches the look they get.
    _kickKind = kickKindFor(kind);
    _kickCountdown = kKickCountdownFrom;
    // The kick being replaced may be in its closing fade; a flag left set would stop the new
    // countdown at its first tick.
    _kickClosing = false;
    emit kickChanged();
    emit kickCountdownChanged();
    // The first number stays for one full tick after the countdown starts, hence the sum of both
    // times.
    _scope.time().singleShot(kKickCountdownStartMs + kKickTickMs, this, [this, entry] { _kickTick(entry); });
}

void EffectsLayerState::_onSettingsChanged()
{
    // Only a greater number means a different aura was chosen.
    const qint64 nonce = _scope.read(notificationSettingsProvider).state().auraChangeNonce;
    // With 3 stored, a change to some other setting still reads 3 and shows nothing, while 4
    // starts a burst. A lower number becomes the new baseline, so the next rise is measured from
    // there.
    const bool raised = nonce > _auraNonce;
    _auraNonce = nonce;
    if (raised)
        _maybeShowAuraBurst();
}

void EffectsLayerState::_maybeShowAuraBurst()
{
    const std::optional<QString> conversation = _scope.read(currentChannelProvider).state();
    if (!conversation || !_scope.read(ircServiceProvider).isChannelName(*conversation))
        return;
    const QString emoji
        = NickAura::fromId(_scope.read(notificationSettingsProvider).state().nickAura).emoji();
    // Returning before the slot is touched leaves a burst already on screen to run out.
    if (emoji.isEmpty() || !animate())
        return;
    const int entry = ++_lastEntry;
    _auraEntry = entry;
    _auraParticles = aura_burst::makeParticles(emoji);
    emit auraChanged();
    _scope.time().singleShot(aura_burst::kRemoveMs, this, [this, entry] {
        if (entry != _auraEntry)
            return;
        _auraEntry = 0;
        _auraParticles.clear();
        emit auraChanged();
    });
}

void EffectsLayerState::_kickTick(int entry)
{
    // Ends the chain of ticks for a kick that was replaced or is closing, so only the current
    // entry keeps counting.
    if (entry != _kickEntry || _kickClosing)
        return;
    --_kickCountdown;
    emit kickCountdownChanged();
    if (_kickCountdown <= 0)
        closeKick(entry);
    else
        _scope.time().singleShot(kKickTickMs, this, [this, entry] { _kickTick(entry); });
}

void EffectsLayerState::dismissPoke(int entry)
{
    // An empty slot also holds 0, so without the first test a call with 0 would match it and emit
    // for nothing.
    if (entry == 0 || entry != _pokeEntry)
        return;
    _pokeEntry = 0;
    _pokeNick.clear();
    emit pokeChanged();
}

void EffectsLayerState::dismissAction(int entry)
{
    if (entry == 0 || entry != _actionEntry)
        return;
    _actionEntry = 0;
    _actionNick.clear();
    _action = {};
    emit actionChanged();
}

void EffectsLayerState::closeKick(int entry)
{
    // The closing flag keeps a second tap, or the last tick after a tap, from starting a second
    // fade timer.
    if (entry == 0 || entry != _kickEntry || _kickClosing)
        return;
    _kickClosing = true;
    // kickClosing shares this notify signal with the countdown.
    emit kickCountdownChanged();
    // The entry and its texts stay in place during the fade so that the card keeps its content;
    // they are cleared only when it ends.
    _scope.time().singleShot(kKickFadeMs, this, [this, entry] {
        // A new kick during the fade has taken the slot with its own entry, and clearing here
        // would remove it.
        if (entry != _kickEntry)
            return;
        _kickEntry = 0;
        _kickChannel.clear();
        _kickReason.clear();
        _kickKind = kKickKind;
        _kickClosing = false;
        emit kickChanged();
        emit kickCountdownChanged();
    });
}
