#pragma once

#include "app_export.h"
#include "screens/effects/scares/scare_stage.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The one clip of the top-level overlay. A new clip replaces the one on
// screen at once; its entry is a number that changes with every clip (0:
// none), so that a late end or tap of a replaced clip takes nothing away.
class APP_EXPORT ClipSlot : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int entry READ entry NOTIFY changed)
    Q_PROPERTY(QString clip READ clip NOTIFY changed)
    Q_PROPERTY(bool soft READ soft NOTIFY changed)
public:
    using QObject::QObject;

    int entry() const { return _entry; }
    QString clip() const { return _entry ? _clip : QString(); }
    bool soft() const { return _entry && _soft; }

    // `clip` is one of the program's clip names (lower-case letters only;
    // anything else is ignored).
    Q_INVOKABLE void show(const QString& clip, bool soft);
    // The clip of `entry` is over; only the clip still shown leaves.
    Q_INVOKABLE void done(int entry);

signals:
    void changed();

private:
    int _entry = 0;
    int _lastEntry = 0;
    QString _clip;
    bool _soft = false;
};
