/*
 * Stores named rectangles in one process-wide instance, which the static functions reach through
 * instance(). Changes that matter are announced by changed(), without naming the zone, so a
 * listener has to look up the zones it uses again.
 */
#include "controls/screen_zones.h"

#include <cmath>

namespace {

constexpr double kTolerance = 0.5;

bool near(double a, double b) { return std::abs(a - b) < kTolerance; }

} // namespace

ScreenZones& ScreenZones::instance()
{
    static ScreenZones zones;
    return zones;
}

void ScreenZones::report(const QString& name, const QRectF& rect)
{
    ScreenZones& self = instance();
    const auto stored = self._zones.constFind(name);
    // Compares with the stored rectangle, not the last reported one, so small shifts add up: after
    // 0.3 and 0.3 more pixels the second report is recorded.
    if (stored != self._zones.cend() && near(stored->left(), rect.left()) && near(stored->top(), rect.top())
        && near(stored->width(), rect.width()) && near(stored->height(), rect.height()))
        return;
    self._zones.insert(name, rect);
    emit self.changed();
}

void ScreenZones::forget(const QString& name)
{
    ScreenZones& self = instance();
    if (self._zones.remove(name) > 0)
        emit self.changed();
}

std::optional<QRectF> ScreenZones::zone(const QString& name)
{
    const ScreenZones& self = instance();
    const auto stored = self._zones.constFind(name);
    if (stored == self._zones.cend())
        return std::nullopt;
    return *stored;
}

std::optional<QRectF> ScreenZones::firstAvailable()
{
    // The order is the priority; a zone reported with no area is passed over for the next.
    for (const QString& name : { kTopic, kTopBar, kInput, kSidebar }) {
        const std::optional<QRectF> rect = zone(name);
        if (rect && rect->width() > 0 && rect->height() > 0)
            return rect;
    }
    return std::nullopt;
}

QRectF ScreenZones::topFallback(double windowWidth, double topInset)
{
    return QRectF(0, 0, windowWidth, topInset + kTopStripHeight);
}
