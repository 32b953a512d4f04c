/*
 * Drives the scares that come by themselves with two single-shot timers, one for the small kinds
 * and one for the big clips. start() arms both; when one fires, its handler picks a kind other
 * than the last one, hands it to the scare stage and arms its own next delay. Both chains draw
 * from the same random function, so a scripted generator must supply its numbers in the order the
 * draws happen. Reduced motion is checked at start and again at each firing, and a chain that
 * meets it ends there.
 */
#include "screens/effects/scares/gloamtide_effects.h"

#include "providers/composer_preference_providers.h"
#include "providers/provider_scope.h"
#include "screens/effects/scares/gloamtide_scare.h"
#include "screens/effects/scares/scare_stage.h"
#include "utils/time_source.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <memory>

namespace {

// The generator is held by shared pointer, so copies of the returned function continue one
// sequence instead of each repeating it. A bound of zero or less gives 0 without a draw.
GloamtideEffects::Random ownGenerator()
{
    auto generator = std::make_shared<QRandomGenerator>(QRandomGenerator::global()->generate());
    return [generator](int bound) { return bound > 0 ? int(generator->bounded(bound)) : 0; };
}

} // namespace

const QList<GloamtideEffects::Kind>& GloamtideEffects::kinds()
{
    // Row order matters: picks index into lists filtered from this table, so moving a row changes
    // what a given random number selects. The names must match the strings compared in _show.
    static const QList<Kind> table {
        { "lantern", false, nullptr },
        { "stare", false, "sting" },
        { "spiderZone", false, "skitter" },
        { "roachZone", false, "skitter" },
        { "handGlass", false, "growl" },
        { "blackout", false, "growl" },
        { "boo", false, "shriek" },
        { "corridor", true, nullptr },
        { "hooded", true, nullptr },
    };
    return table;
}

QStringList GloamtideEffects::miniKinds()
{
    QStringList out;
    for (const Kind& k : kinds()) {
        if (!k.big)
            out << QString::fromLatin1(k.name);
    }
    return out;
}

QStringList GloamtideEffects::bigKinds()
{
    QStringList out;
    for (const Kind& k : kinds()) {
        if (k.big)
            out << QString::fromLatin1(k.name);
    }
    return out;
}

bool GloamtideEffects::isClipKind(const QString& kind)
{
    for (const Kind& k : kinds()) {
        if (kind == QLatin1String(k.name))
            return !k.sound;
    }
    // An unknown name is no clip, while a known kind counts as a clip exactly when it has no
    // sound.
    return false;
}

QStringList GloamtideEffects::precacheAssets()
{
    return {
        QStringLiteral("assets/img/nun_p0.webp"),
        QStringLiteral("assets/img/nun_p1.webp"),
        QStringLiteral("assets/img/nun_p2.webp"),
        QStringLiteral("assets/img/nun_p3.webp"),
        QStringLiteral("assets/img/gt_spider.png"),
        QStringLiteral("assets/img/gt_roach.png"),
        QStringLiteral("assets/img/gt_hand.jpg"),
    };
}

GloamtideEffects::GloamtideEffects(QObject* parent)
    : GloamtideEffects(ProviderScope::rootOrStart(), ownGenerator(), parent)
{
}

GloamtideEffects::GloamtideEffects(ProviderScope& scope, Random random, QObject* parent)
    : QObject(parent)
    , _scope(scope)
    , _random(std::move(random))
{
}

GloamtideEffects::~GloamtideEffects()
{
    // Effects on screen run to their end; nothing new is armed.
    if (_miniTimer)
        _miniTimer->stop();
    if (_bigTimer)
        _bigTimer->stop();
}

QStringList GloamtideEffects::precache() const
{
    // Only the images the program carries: a missing one would only warn.
    QStringList out;
    for (const QString& asset : precacheAssets()) {
        // The same resource is written two ways: ":/" for Qt's file classes, "qrc:/" for the
        // addresses handed to QML.
        if (QFileInfo(QStringLiteral(":/") + asset).isFile())
            out << QStringLiteral("qrc:/") + asset;
    }
    return out;
}

void GloamtideEffects::start()
{
    if (_started)
        return;
    // Set before the reduced motion check, so a start under reduced motion uses up the one call.
    _started = true;
    if (_reducedMotion())
        return;
    // The spread is exclusive: 8 + (0 to 13) gives 8 to 21 s, and the big clip's 180 + (0 to 239)
    // gives 180 to 419 s.
    _scheduleMini(kFirstMiniMinS + _random(kFirstMiniSpreadS));
    _scheduleBig(kBigMinS + _random(kBigSpreadS));
}

void GloamtideEffects::_scheduleMini(std::optional<int> delaySeconds)
{
    // A given delay of 0 is honoured, since the optional is tested for presence, not for its
    // value.
    const int seconds = delaySeconds ? *delaySeconds : kMiniMinS + _random(kMiniSpreadS);
    if (!_miniTimer) {
        _miniTimer = _scope.scareTime().createTimer();
        _miniTimer->setSingleShot(true);
        _miniTimer->setCallback([this] { _onMini(); });
    }
    _miniTimer->stop();
    // Widened before multiplying, so the milliseconds are computed in 64 bits.
    _miniTimer->start(qint64(seconds) * 1000);
}

void GloamtideEffects::_scheduleBig(std::optional<int> delaySeconds)
{
    const int seconds = delaySeconds ? *delaySeconds : kBigMinS + _random(kBigSpreadS);
    if (!_bigTimer) {
        _bigTimer = _scope.scareTime().createTimer();
        _bigTimer->setSingleShot(true);
        _bigTimer->setCallback([this] { _onBig(); });
    }
    _bigTimer->stop();
    _bigTimer->start(qint64(seconds) * 1000);
}

// Filters out the last pick, then draws one index. With the two big kinds, "corridor" as last
// leaves just "hooded", so the draw is _random(1) and the clips alternate.
QString GloamtideEffects::_pick(const QStringList& options, const std::optional<QString>& last)
{
    QStringList candidates;
    for (const QString& option : options) {
        if (!last || option != *last)
            candidates << option;
    }
    // Nothing is left when the list is empty or holds just the last pick; value(0) then gives the
    // first option, or an empty string for an empty list, with no draw.
    if (candidates.isEmpty())
        return options.value(0);
    return candidates.at(_random(int(candidates.size())));
}

bool GloamtideEffects::miniArmed() const { return _miniTimer && _miniTimer->isActive(); }

bool GloamtideEffects::bigArmed() const { return _bigTimer && _bigTimer->isActive(); }

void GloamtideEffects::_onMini()
{
    // Returning before _scheduleMini ends the chain, because the single-shot timer does not repeat
    // by itself.
    if (_reducedMotion())
        return;
    const QString kind = _pick(miniKinds(), _lastMini);
    _lastMini = kind;
    for (const Kind& k : kinds()) {
        if (kind == QLatin1String(k.name) && k.sound)
            GloamtideScare::playSound(_scope, QString::fromLatin1(k.sound));
    }
    _show(kind);
    _scheduleMini();
}

void GloamtideEffects::_onBig()
{
    if (_reducedMotion())
        return;
    const QString kind = _pick(bigKinds(), _lastBig);
    _lastBig = kind;
    _show(kind);
    _scheduleBig();
}

void GloamtideEffects::_show(const QString& kind)
{
    // Looked up at each showing, as the stage may have come or gone since the timer was armed.
    // Without one the kind is dropped, but the caller still arms the next.
    ScareStage* stage = _currentStage();
    if (!stage)
        return;
    if (kind == QLatin1String("lantern"))
        stage->showClip(kind, true);
    else if (kind == QLatin1String("corridor") || kind == QLatin1String("hooded"))
        stage->showClip(kind, false);
    else if (kind == QLatin1String("stare"))
        stage->showStare();
    else if (kind == QLatin1String("spiderZone"))
        stage->showZoneCritter(false);
    else if (kind == QLatin1String("roachZone"))
        stage->showZoneCritter(true);
    else if (kind == QLatin1String("handGlass"))
        stage->showHandGlass();
    else if (kind == QLatin1String("blackout"))
        stage->showBlackout();
    else
        stage->showNunSlam();
}

bool GloamtideEffects::_reducedMotion() const { return _scope.read(reduceMotionProvider).state(); }

ScareStage* GloamtideEffects::_currentStage() const
{
    return _stage ? _stage : _scope.read(scareStageSlotProvider).scareStage();
}
