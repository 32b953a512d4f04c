/*
 * Reports where a QML item sits in its window to ScreenZones. Setters, item signals and the
 * window's afterAnimating all lead to measure(), which does nothing until componentComplete() has
 * run and a zone name is set. _follow() owns the item's connections and _followWindow() the
 * window's; each drops its old ones before making new.
 */
#include "controls/zone_reporter.h"

#include "controls/screen_zones.h"

#include <QQuickWindow>

ZoneReporter::ZoneReporter(QObject* parent)
    : QObject(parent)
{
}

ZoneReporter::~ZoneReporter()
{
    if (!_zone.isEmpty())
        ScreenZones::forget(_zone);
}

void ZoneReporter::setZone(const QString& zone)
{
    if (zone == _zone)
        return;
    // Done before the name changes, because measure() only touches the current _zone and returns
    // at once when that is empty.
    if (!_zone.isEmpty())
        ScreenZones::forget(_zone);
    _zone = zone;
    emit zoneChanged();
    measure();
}

void ZoneReporter::setTarget(QQuickItem* target)
{
    // componentComplete() reads this to choose between the given target and the parent item.
    _explicitTarget = target != nullptr;
    if (target == _target)
        return;
    _follow(target);
    emit targetChanged();
}

void ZoneReporter::componentComplete()
{
    _complete = true;
    if (!_explicitTarget)
        _follow(qobject_cast<QQuickItem*>(parent()));
    else
        measure();
}

void ZoneReporter::_follow(QQuickItem* item)
{
    if (_followed)
        disconnect(_followed, nullptr, this, nullptr);
    _target = item;
    _followed = item;
    if (item) {
        for (auto signal : { &QQuickItem::xChanged, &QQuickItem::yChanged, &QQuickItem::widthChanged,
                             &QQuickItem::heightChanged, &QQuickItem::visibleChanged })
            connect(item, signal, this, &ZoneReporter::measure);
        connect(item, &QQuickItem::windowChanged, this, &ZoneReporter::_followWindow);
        // windowChanged fires only on later changes, so the present window is passed by hand; this
        // also takes the first measurement.
        _followWindow(item->window());
    } else {
        _followWindow(nullptr);
    }
}

void ZoneReporter::_followWindow(QQuickWindow* window)
{
    if (_window)
        disconnect(_window, nullptr, this, nullptr);
    _window = window;
    // After every frame's animations: an ancestor that moved is caught
    // here, as the part's own geometry did not change.
    if (window)
        connect(window, &QQuickWindow::afterAnimating, this, &ZoneReporter::measure);
    measure();
}

void ZoneReporter::measure()
{
    if (!_complete || _zone.isEmpty())
        return;
    QQuickItem* item = _target;
    if (!item || !item->window() || !item->isVisible()) {
        ScreenZones::forget(_zone);
        return;
    }
    ScreenZones::report(_zone, QRectF(item->mapToScene(QPointF(0, 0)), item->size()));
}
