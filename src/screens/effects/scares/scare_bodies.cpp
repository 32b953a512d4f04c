/*
 * Keeps the list of scare bodies now on screen as a row model and computes how each looks at a
 * given moment. A show call appends an entry and starts a timer for its duration; the timer or an
 * earlier tap removes it again. Entries are addressed by a number of their own, not by row,
 * because rows shift as others leave. The frame and curve methods hold no state and hand over to
 * the functions and tables of scare_bodies.
 */
#include "screens/effects/scares/scare_bodies.h"

#include "controls/screen_zones.h"
#include "providers/composer_preference_providers.h"
#include "providers/provider_scope.h"
#include "screens/effects/scares/bodies/scare_body_curves.h"
#include "utils/time_source.h"

#include <QPointF>
#include <QRandomGenerator>

#include <algorithm>

using namespace scare_bodies;

namespace {

double at(int ms, int durationMs) { return progressAt(ms, durationMs); }

} // namespace

ScareBodies::ScareBodies(ProviderScope& scope, QObject* parent)
    : RowListModel({ { EntryRole, "entry" },
                     { KindRole, "kind" },
                     { RoachRole, "roach" },
                     { ReverseRole, "reverse" },
                     { DurationRole, "durationMs" } },
                   parent)
    , _scope(scope)
    , _coin([] { return QRandomGenerator::global()->bounded(2) == 1; })
{
    // animate() reads the setting on demand and stores nothing, so this forwarded signal is what
    // makes bindings read it again.
    connect(&scope.read(reduceMotionProvider), &NotifierBase::changed, this, &ScareBodies::animateChanged);
    // Forwarded so that users of critterZone() know to ask again; that method has no notifying
    // property of its own.
    connect(&ScreenZones::instance(), &ScreenZones::changed, this, &ScareBodies::zonesChanged);
}

bool ScareBodies::animate() const { return !_scope.read(reduceMotionProvider).state(); }

void ScareBodies::setSeekMs(int ms)
{
    // All negative values fold into -1, the one value for "not frozen". Going from -1 to -20 is
    // therefore no change and emits nothing.
    ms = std::max(ms, -1);
    if (ms == _seekMs)
        return;
    _seekMs = ms;
    emit seekMsChanged();
}

// The index must be a valid row, since at() does not tolerate one out of range. An unknown role
// gives an invalid QVariant.
QVariant ScareBodies::rowData(int i, int role) const
{
    const Entry& e = _entries.at(i);
    switch (role) {
    case EntryRole:
        return e.entry;
    case KindRole:
        return e.kind;
    case RoachRole:
        return e.roach;
    case ReverseRole:
        return e.reverse;
    case DurationRole:
        return e.durationMs;
    default:
        return {};
    }
}

void ScareBodies::showNunSlam() { _add(kNunSlam, kNunSlamMs); }
void ScareBodies::showStare() { _add(kStare, kStareMs); }
// The coin is tossed here and its result stored in the row, so a critter keeps its direction for
// its whole run. The namespace is spelled out because the member critterLook would otherwise hide
// the function that returns the duration.
void ScareBodies::showZoneCritter(bool roach) { _add(kCritter, scare_bodies::critterLook(roach).durationMs, roach, _coin()); }
void ScareBodies::showHandGlass() { _add(kHandGlass, kHandGlassMs); }
void ScareBodies::showBlackout() { _add(kBlackout, kBlackoutMs); }

void ScareBodies::_add(const QString& kind, int durationMs, bool roach, bool reverse)
{
    // Numbers start at 1 and are not reused, so a late timer or tap cannot hit a newer entry.
    const int entry = ++_lastEntry;
    // The newest on top: the layer stacks the rows in order.
    const int row = int(_entries.size());
    // The begin and end calls must enclose the append, or attached views lose step with the rows.
    beginInsertRows({}, row, row);
    _entries.append({ entry, kind, roach, reverse, durationMs });
    endInsertRows();
    emit countChanged();
    // Captures the entry number, not the row: with entries 1, 2, 3 in rows 0, 1, 2, the removal of
    // 1 moves 2 to row 0. The duration is the same under reduced motion.
    _scope.time().singleShot(durationMs, this, [this, entry] { _remove(entry); });
}

// An entry already gone is a normal case: a tap removes it first and its timer still fires later,
// finds no match and changes nothing.
void ScareBodies::_remove(int entry)
{
    for (int row = 0; row < _entries.size(); ++row) {
        if (_entries.at(row).entry != entry)
            continue;
        beginRemoveRows({}, row, row);
        _entries.removeAt(row);
        endRemoveRows();
        emit countChanged();
        // Leaves at once, as numbers are unique and the rows behind the removed one have moved.
        return;
    }
}

QString ScareBodies::kindOf(int entry) const
{
    for (const Entry& e : _entries) {
        if (e.entry == entry)
            return e.kind;
    }
    return {};
}

// An entry that has already left yields an empty kind from kindOf, matches neither name and so
// returns false, letting the tap pass on.
bool ScareBodies::tap(int entry)
{
    const QString kind = kindOf(entry);
    if (kind != kStare && kind != kHandGlass)
        return false;
    _remove(entry);
    return true;
}

QRectF ScareBodies::critterZone(double windowWidth) const
{
    return ScreenZones::firstAvailable().value_or(ScreenZones::topFallback(windowWidth));
}

QRectF ScareBodies::coverRect(const QSizeF& area, const QSizeF& picture, double ax, double ay) const
{
    // The qualifier is needed: without it the name would resolve to this method, which would call
    // itself.
    return scare_bodies::coverRect(area, picture, ax, ay);
}

QVariantMap ScareBodies::nunSlamFrame(int ms) const
{
    // The sign of ms chooses the branch: -1 gives the still look, while 0 is already the first
    // moment of the moving run. The other frame methods follow the same rule.
    const NunSlamFrame f = ms < 0 ? nunSlamStill() : nunSlamAt(at(ms, kNunSlamMs));
    return { { QStringLiteral("scale"), f.scale }, { QStringLiteral("flash"), f.flash }, { QStringLiteral("shakeX"), f.shakeX }, { QStringLiteral("shakeY"), f.shakeY }, { QStringLiteral("fade"), f.fade }, { QStringLiteral("frame"), f.frame } };
}

QVariantMap ScareBodies::stareFrame(int ms) const
{
    const StareFrame f = ms < 0 ? stareStill() : stareAt(at(ms, kStareMs));
    return { { QStringLiteral("frame"), f.frame }, { QStringLiteral("scale"), f.scale }, { QStringLiteral("blink"), f.blink }, { QStringLiteral("opacity"), f.opacity }, { QStringLiteral("backdrop"), f.backdrop } };
}

QVariantMap ScareBodies::critterFrame(bool roach, bool reverse, const QRectF& zone, int ms) const
{
    // Progress is measured against the critter's own duration, the same value showZoneCritter
    // gives the row, so frame and removal agree on when the run ends.
    const CritterFrame f = ms < 0 ? critterStill(roach, reverse, zone)
                                  : critterAt(roach, reverse, zone, at(ms, scare_bodies::critterLook(roach).durationMs));
    return { { QStringLiteral("x"), f.topLeft.x() }, { QStringLiteral("y"), f.topLeft.y() }, { QStringLiteral("angle"), f.angle }, { QStringLiteral("opacity"), f.opacity }, { QStringLiteral("mirrored"), f.mirrored } };
}

QVariantMap ScareBodies::handGlassFrame(int ms) const
{
    const HandGlassFrame f = ms < 0 ? handGlassStill() : handGlassAt(at(ms, kHandGlassMs));
    return { { QStringLiteral("opacity"), f.opacity }, { QStringLiteral("scale"), f.scale } };
}

QVariantMap ScareBodies::blackoutFrame(int ms) const
{
    const BlackoutFrame f = ms < 0 ? blackoutStill() : blackoutAt(at(ms, kBlackoutMs));
    return { { QStringLiteral("darkness"), f.darkness }, { QStringLiteral("glow"), f.glow } };
}

QVariantMap ScareBodies::critterLook(bool roach) const
{
    const CritterLook look = scare_bodies::critterLook(roach);
    // The tilt is the same for both critters and is converted from radians, as Qt Quick rotates in
    // degrees; 0.1 rad would become about 5.73.
    return { { QStringLiteral("width"), look.width }, { QStringLiteral("height"), look.height }, { QStringLiteral("wobble"), look.wobbleAmplitude }, { QStringLiteral("tiltDegrees"), kCritterTiltRadians * 180 / 3.14159265358979323846 } };
}

QEasingCurve ScareBodies::nunFrameCurve(int frame) const { return scare_bodies::nunFrameCurve(frame); }
QEasingCurve ScareBodies::stareFrameCurve(int frame) const { return scare_bodies::stareFrameCurve(frame); }
// The roach flag must be the one stored in the row, or the critter would sway with the other one's
// wave.
QEasingCurve ScareBodies::critterWobbleCurve(bool roach) const { return curve(roach ? roachWobble : spiderWobble); }
QEasingCurve ScareBodies::critterTiltCurve(bool roach) const { return curve(roach ? roachTilt : spiderTilt); }

// The getters from here on back CONSTANT properties: QML reads them without expecting a change
// signal, so each must keep returning the same curve.
QEasingCurve ScareBodies::nunScaleCurve() const { return curve(nunScale); }
QEasingCurve ScareBodies::nunFlashCurve() const { return curve(nunFlash); }
QEasingCurve ScareBodies::nunShakeXCurve() const { return curve(nunShakeX); }
QEasingCurve ScareBodies::nunShakeYCurve() const { return curve(nunShakeY); }
QEasingCurve ScareBodies::nunFadeCurve() const { return curve(nunFade); }
QEasingCurve ScareBodies::nunBackdropCurve() const { return curve(nunBackdrop); }
QEasingCurve ScareBodies::stareScaleCurve() const { return curve(stareScale); }
QEasingCurve ScareBodies::stareBlinkCurve() const { return curve(stareBlink); }
QEasingCurve ScareBodies::stareOpacityCurve() const { return curve(stareOpacity); }
QEasingCurve ScareBodies::stareBackdropCurve() const { return curve(stareBackdrop); }
QEasingCurve ScareBodies::critterProgressCurve() const { return curve(critterProgress); }
QEasingCurve ScareBodies::critterOpacityCurve() const { return curve(critterOpacity); }
QEasingCurve ScareBodies::handOpacityCurve() const { return curve(handOpacity); }
QEasingCurve ScareBodies::handScaleCurve() const { return curve(handScale); }
QEasingCurve ScareBodies::blackoutDarknessCurve() const { return curve(blackoutDarkness); }
QEasingCurve ScareBodies::blackoutGlowCurve() const { return curve(blackoutGlow); }
