#pragma once

#include "app_export.h"
#include "providers/provider_scope.h"
#include "services/remote_effect_gate.h"

#include <QString>

#include <memory>
#include <optional>

class ProviderScope;

// The local scare and its two halves, as static operations with
// process-wide spacing: a scare sound at most every kSoundSpacingMs, the
// jumpscare clip at most every kJumpscareSpacingMs. The two spacings are
// independent: a trigger soon after another screams again without a
// second clip. Each stamp is set before the sound starts or the clip
// shows, so a second call in the same turn is already refused. Times are
// the scope's monotonic clock.
class APP_EXPORT GloamtideScare {
public:
    static constexpr qint64 kSoundSpacingMs = 750;
    static constexpr qint64 kJumpscareSpacingMs = 6500;
    static constexpr double kSoundVolume = 0.9;
    static inline const QString kTriggerSound = QStringLiteral("scream");
    static inline const QString kJumpscareClip = QStringLiteral("hooded");

    // "sounds/gt_" + name + ".wav" on a player of its own; a sound that
    // cannot be played is simply not heard.
    static void playSound(ProviderScope& scope, const QString& name);
    // The full-screen "hooded" clip; none under reduced motion. Whether it
    // was shown.
    static bool showJumpscare(ProviderScope& scope);
    // The scream, then the jumpscare.
    static void trigger(ProviderScope& scope);
    // The scream, and the jumpscare only when it is due and `mayShowClip`
    // agrees (asked only then).
    static void trigger(ProviderScope& scope, const std::function<bool()>& mayShowClip);

    // Back to "never": for tests, which each start their own clock.
    static void _reset();

private:
    static bool _jumpscareDue(ProviderScope& scope);

    static inline std::optional<qint64> _lastSound;
    static inline std::optional<qint64> _lastFace;
};

// Puts one clip on the scope's scare stage (the clip slot of the top-level
// overlay), replacing the clip shown; nothing while no stage is up.
APP_EXPORT void _showClip(ProviderScope& scope, const QString& clip, bool soft);

// The scares of a chat screen's scope, which answer the shell's
// SendMassScare and ShowRemoteScare: the mass scare goes out as
// "🎃" on the engine, and scares from others pass the remote-effect gate
// (blocked or ignored senders, one per sender every 10 s, the overlay
// quota, and at most one full-screen clip from others every minute).
class APP_EXPORT GloamtideEffectsTools final : public QObject {
    Q_OBJECT
public:
    static inline const QString kMassScareText = QStringLiteral("🎃");
    static inline const QString kScareKind = QStringLiteral("scare");

    explicit GloamtideEffectsTools(ProviderScope& scope, QObject* parent = nullptr);

    // Sends "🎃" as an action to `conversation` and scares the own user
    // too; false when the line did not go out.
    bool sendMassKiss(const QString& conversation);
    bool showRemoteScare(const QString& sender);

private:
    ProviderScope& _scope;
    RemoteEffectGate _gate;
};

// Made by the scare stage of the chat screen; it then answers the shell.
APP_EXPORT inline const Provider<GloamtideEffectsTools> gloamtideScaresProvider {
    "gloamtideScaresProvider",
    [](ProviderScope& scope) { return std::make_unique<GloamtideEffectsTools>(scope); },
};
