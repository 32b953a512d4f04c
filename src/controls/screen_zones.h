#pragma once

#include "app_export.h"

#include <QHash>
#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

// Where the chat screen's main strips stand in the window, by name, for
// what draws along them over the screen (the scare critters crawl there).
// One registry for the whole process; it only holds rectangles (window
// scene coordinates, logical pixels) and never changes the layout. The
// views report themselves through ZoneReporter (or ZonePreferredSize), so
// the screen marks its strips without knowing who reads them.
class APP_EXPORT ScreenZones : public QObject {
    Q_OBJECT
public:
    static inline const QString kTopic = QStringLiteral("topic");
    static inline const QString kTopBar = QStringLiteral("topbar");
    static inline const QString kInput = QStringLiteral("input");
    static inline const QString kSidebar = QStringLiteral("sidebar");
    // Height of the app bar strip used when no zone is known.
    static constexpr double kTopStripHeight = 56;

    // Records `rect` under `name`, unless the stored one differs from it by
    // less than half a pixel in left, top, width and height alike (a part
    // rebuilt where it stood changes nothing).
    static void report(const QString& name, const QRectF& rect);
    // Removes the zone; nothing happens when it is absent.
    static void forget(const QString& name);
    // The first of "topic", "topbar", "input" and "sidebar" with a width and
    // a height above 0.
    static std::optional<QRectF> firstAvailable();
    // The strip across the top of a window of width `windowWidth`: where the
    // app bar sits.
    static QRectF topFallback(double windowWidth, double topInset = 0);
    static std::optional<QRectF> zone(const QString& name);

    // Emits changed() whenever a zone is added, moved or removed.
    static ScreenZones& instance();

signals:
    void changed();

private:
    ScreenZones() = default;
    QHash<QString, QRectF> _zones;
};
