#pragma once

#include "app_export.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class ProviderScope;
class ScareStage;
class Timer;

// The scares that come by themselves while the chat screen is up: a small
// one ("mini") every 14 to 40 s, the first 8 to 21 s after start, and a
// full-screen clip ("big") every 180 to 419 s. No mini kind comes twice in
// a row, so the two big clips alternate after the first. Each non-clip
// mini plays its scare sound first. Under reduced motion nothing is ever
// scheduled (and a timer that fires after the setting was turned on shows
// nothing and arms nothing); the images are precached either way.
//
// Times are the scope's scare clock, the random whole numbers the injected
// generator's. What shows goes to the scare stage: the one given, else the
// one the screen put behind the effects tools.
class APP_EXPORT GloamtideEffects : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The images of the bodies, as addresses, for the layer to keep decoded.
    Q_PROPERTY(QStringList precache READ precache CONSTANT)
public:
    // A whole number from 0 to bound - 1.
    using Random = std::function<int(int bound)>;

    struct Kind {
        const char* name;
        bool big;
        // The scare sound played before it; none for the clips.
        const char* sound;
    };
    static const QList<Kind>& kinds();
    static QStringList miniKinds();
    static QStringList bigKinds();
    static bool isClipKind(const QString& kind);
    // The asset names ("assets/img/...") of the images precached at start.
    static QStringList precacheAssets();

    static constexpr int kFirstMiniMinS = 8;
    static constexpr int kFirstMiniSpreadS = 14;
    static constexpr int kMiniMinS = 14;
    static constexpr int kMiniSpreadS = 27;
    static constexpr int kBigMinS = 180;
    static constexpr int kBigSpreadS = 240;

    explicit GloamtideEffects(QObject* parent = nullptr);
    GloamtideEffects(ProviderScope& scope, Random random, QObject* parent = nullptr);
    ~GloamtideEffects() override;

    // Replaces the effects tools' stage (tests).
    void setStage(ScareStage* stage) { _stage = stage; }

    QStringList precache() const;

    // After the first frame: arms the first mini and the first big clip,
    // unless reduced motion is on. Once.
    Q_INVOKABLE void start();

    // Re-arms the mini timer: after `delaySeconds`, else 14 to 40 s.
    void _scheduleMini(std::optional<int> delaySeconds = std::nullopt);
    // Re-arms the big timer: after `delaySeconds`, else 180 to 419 s.
    void _scheduleBig(std::optional<int> delaySeconds = std::nullopt);
    // One of `options` other than `last`, uniformly (any when no last).
    QString _pick(const QStringList& options, const std::optional<QString>& last);

    bool miniArmed() const;
    bool bigArmed() const;
    std::optional<QString> lastMini() const { return _lastMini; }
    std::optional<QString> lastBig() const { return _lastBig; }

private:
    void _onMini();
    void _onBig();
    void _show(const QString& kind);
    bool _reducedMotion() const;
    ScareStage* _currentStage() const;

    ProviderScope& _scope;
    Random _random;
    ScareStage* _stage = nullptr;
    bool _started = false;
    std::unique_ptr<Timer> _miniTimer;
    std::unique_ptr<Timer> _bigTimer;
    std::optional<QString> _lastMini;
    std::optional<QString> _lastBig;
};
