#pragma once

#include "app_export.h"
#include "providers/provider_scope.h"
#include "screens/effects/aura_burst.h"
#include "services/action_looks.h"
#include "services/remote_effect_gate.h"
#include "shell/requests/shell_router.h"

#include <QColor>
#include <QEasingCurve>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// One emoji that rises behind an action's big emoji.
class APP_EXPORT ActionParticle {
    Q_GADGET
    QML_VALUE_TYPE(actionParticle)
    Q_PROPERTY(QString emoji MEMBER emoji CONSTANT)
    // When it begins to rise, in ms after the overlay appears.
    Q_PROPERTY(int startMs MEMBER startMs CONSTANT)
    // px from the centre.
    Q_PROPERTY(double xOffset MEMBER xOffset CONSTANT)
    Q_PROPERTY(double scale MEMBER scale CONSTANT)
public:
    QString emoji;
    int startMs = 0;
    double xOffset = 0;
    double scale = 1;
};

// How the kick overlay looks for one kind of removal: the title, the emoji
// that drops in and the colour of the flash, the plate, the card's border
// and the countdown.
struct APP_EXPORT KickLook {
    QString title;
    QString emoji;
    QRgb color = 0;

    bool operator==(const KickLook&) const = default;
};

// The poke, action and kick overlays of one chat screen. Each kind has one
// slot: a new overlay of a kind replaces the one on screen at once, and
// kinds are independent of each other. A slot's entry is a number that
// changes with every overlay (0: none); the views restart their motion when
// it changes and name it when they are tapped, so that a late tap or end of
// an overlay that was replaced never takes the newer one away.
//
// The times (when an overlay leaves, the kick's countdown) are kept here on
// the scope's clock; the views only move, with Qt Quick animators over the
// curves below. Other people's overlays pass the remote-effect gate.
class APP_EXPORT EffectsLayerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool animate READ animate NOTIFY animateChanged)

    Q_PROPERTY(int pokeEntry READ pokeEntry NOTIFY pokeChanged)
    Q_PROPERTY(QString pokeText READ pokeText NOTIFY pokeChanged)

    Q_PROPERTY(int actionEntry READ actionEntry NOTIFY actionChanged)
    Q_PROPERTY(QString actionText READ actionText NOTIFY actionChanged)
    Q_PROPERTY(QString actionEmoji READ actionEmoji NOTIFY actionChanged)
    Q_PROPERTY(QColor actionColor READ actionColor NOTIFY actionChanged)
    Q_PROPERTY(bool actionShakes READ actionShakes NOTIFY actionChanged)
    // ActionParticle values.
    Q_PROPERTY(QVariantList actionParticles READ actionParticles NOTIFY actionChanged)

    Q_PROPERTY(int kickEntry READ kickEntry NOTIFY kickChanged)
    Q_PROPERTY(QString kickChannel READ kickChannel NOTIFY kickChanged)
    Q_PROPERTY(QString kickReason READ kickReason NOTIFY kickChanged)
    // "kick", "ban" or "expulsion".
    Q_PROPERTY(QString kickKind READ kickKind NOTIFY kickChanged)
    Q_PROPERTY(QString kickTitle READ kickTitle NOTIFY kickChanged)
    Q_PROPERTY(QString kickEmoji READ kickEmoji NOTIFY kickChanged)
    Q_PROPERTY(QColor kickColor READ kickColor NOTIFY kickChanged)
    Q_PROPERTY(int kickCountdown READ kickCountdown NOTIFY kickCountdownChanged)
    Q_PROPERTY(bool kickClosing READ kickClosing NOTIFY kickCountdownChanged)

    // The aura burst after a new nick aura was chosen in a channel.
    Q_PROPERTY(int auraEntry READ auraEntry NOTIFY auraChanged)
    // BurstParticle values.
    Q_PROPERTY(QVariantList auraParticles READ auraParticles NOTIFY auraChanged)
    Q_PROPERTY(int auraBurstMs READ auraBurstMs CONSTANT)

    // The formulas of the motion, for the animators.
    Q_PROPERTY(QEasingCurve sideShakeCurve READ sideShakeCurve CONSTANT)
    Q_PROPERTY(QEasingCurve kickShakeXCurve READ kickShakeXCurve CONSTANT)
    Q_PROPERTY(QEasingCurve kickShakeYCurve READ kickShakeYCurve CONSTANT)
    Q_PROPERTY(QEasingCurve squashXCurve READ squashXCurve CONSTANT)
    Q_PROPERTY(QEasingCurve squashYCurve READ squashYCurve CONSTANT)
    Q_PROPERTY(QEasingCurve popCurve READ popCurve CONSTANT)
    Q_PROPERTY(QEasingCurve elasticCurve READ elasticCurve CONSTANT)
public:
    static inline const QString kPokeSuffix = QStringLiteral(" te ha dado un zumbido");
    // The kinds of removal the kick overlay tells apart; the chat screen
    // passes "kick" for every kick it hears.
    static inline const QString kKickKind = QStringLiteral("kick");
    static inline const QString kBanKind = QStringLiteral("ban");
    static inline const QString kExpulsionKind = QStringLiteral("expulsion");
    // The kick overlay for one channel starts at most once in this time.
    static constexpr qint64 kKickPerChannelMs = 10'000;

    explicit EffectsLayerState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);
    ~EffectsLayerState() override;

    bool animate() const { return _gate.animate(); }

    int pokeEntry() const { return _pokeEntry; }
    QString pokeNick() const { return _pokeNick; }
    QString pokeText() const { return _pokeEntry ? _pokeNick + kPokeSuffix : QString(); }

    int actionEntry() const { return _actionEntry; }
    QString actionNick() const { return _actionNick; }
    QString actionText() const;
    QString actionEmoji() const { return _action.emoji; }
    QColor actionColor() const { return _action.color; }
    bool actionShakes() const { return _action.shake; }
    QVariantList actionParticles() const;

    int kickEntry() const { return _kickEntry; }
    QString kickChannel() const { return _kickChannel; }
    QString kickReason() const { return _kickReason; }
    QString kickKind() const { return _kickKind; }
    QString kickTitle() const { return kickLookFor(_kickKind).title; }
    QString kickEmoji() const { return kickLookFor(_kickKind).emoji; }
    QColor kickColor() const { return QColor::fromRgba(kickLookFor(_kickKind).color); }
    int kickCountdown() const { return _kickCountdown; }
    bool kickClosing() const { return _kickClosing; }

    // The look of a kind; a kind that is none of the three looks like "kick".
    static KickLook kickLookFor(const QString& kind);
    // A kind the overlay knows: `kind` itself, else "kick".
    static QString kickKindFor(const QString& kind);

    int auraEntry() const { return _auraEntry; }
    QVariantList auraParticles() const;
    int auraBurstMs() const { return aura_burst::kBurstMs; }

    QEasingCurve sideShakeCurve() const;
    QEasingCurve kickShakeXCurve() const;
    QEasingCurve kickShakeYCurve() const;
    QEasingCurve squashXCurve() const;
    QEasingCurve squashYCurve() const;
    QEasingCurve popCurve() const;
    QEasingCurve elasticCurve() const;

    // What the shell routes here (ShowPoke, ShowActionOverlay,
    // ShowKickOverlay).
    void showPokeAnimation(const QString& sender);
    void showActionAnimation(const QString& sender, const chat_events::ActionLook& look);
    void showKickAnimation(const QString& channel, const QString& reason);
    // The kick overlay of one kind ("kick", "ban" or "expulsion"), once per
    // channel in ten seconds like any kick.
    void showKick(const QString& channel, const QString& reason, const QString& kind);

    // A tap on an overlay: the poke and the action leave at once, the kick
    // begins its closing fade. `entry` names the overlay tapped.
    Q_INVOKABLE void dismissPoke(int entry);
    Q_INVOKABLE void dismissAction(int entry);
    Q_INVOKABLE void closeKick(int entry);

    // The burst of the own current aura, when a channel is on screen, the
    // aura is not "none" and motion is not reduced; it replaces a burst
    // still showing and leaves after 4.5 s.
    void _maybeShowAuraBurst();

signals:
    void animateChanged();
    void pokeChanged();
    void actionChanged();
    void kickChanged();
    void kickCountdownChanged();
    void auraChanged();

private:
    void _kickTick(int entry);
    void _onSettingsChanged();

    ProviderScope& _scope;
    shell::Router& _shell;
    RemoteEffectGate _gate;
    int _lastEntry = 0;

    int _pokeEntry = 0;
    QString _pokeNick;

    int _actionEntry = 0;
    QString _actionNick;
    chat_events::ActionLook _action;

    int _kickEntry = 0;
    QString _kickChannel;
    QString _kickReason;
    QString _kickKind = kKickKind;
    int _auraEntry = 0;
    QList<BurstParticle> _auraParticles;
    qint64 _auraNonce = 0;

    int _kickCountdown = 0;
    bool _kickClosing = false;
    // Lower-cased channel -> when its kick overlay last started.
    QHash<QString, qint64> _lastKick;
};
