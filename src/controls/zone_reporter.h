#pragma once

#include "app_export.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;

// Keeps the rectangle of one part of the screen reported under a zone name
// in ScreenZones: measured once laid out, again after every frame the
// window draws (cheap: an unchanged place writes nothing) and whenever the
// part moves or resizes. A part that is hidden or has no window reports
// nothing and its zone is forgotten; so is the zone when the reporter goes
// away or is given another name.
//
//   TopicBar { ZoneReporter { zone: "topic" } }          // the parent item
//   ZoneReporter { zone: "input"; target: fieldRow }     // another item
class APP_EXPORT ZoneReporter : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString zone READ zone WRITE setZone NOTIFY zoneChanged)
    // The measured part; its parent item when not set.
    Q_PROPERTY(QQuickItem* target READ target WRITE setTarget NOTIFY targetChanged)
public:
    explicit ZoneReporter(QObject* parent = nullptr);
    ~ZoneReporter() override;

    QString zone() const { return _zone; }
    void setZone(const QString& zone);
    QQuickItem* target() const { return _target; }
    void setTarget(QQuickItem* target);

    // Measures now (what a frame would do).
    Q_INVOKABLE void measure();

    void classBegin() override { }
    void componentComplete() override;

signals:
    void zoneChanged();
    void targetChanged();

private:
    void _follow(QQuickItem* item);
    void _followWindow(QQuickWindow* window);

    QString _zone;
    QPointer<QQuickItem> _target;
    QPointer<QQuickItem> _followed;
    QPointer<QQuickWindow> _window;
    bool _explicitTarget = false;
    bool _complete = false;
};
