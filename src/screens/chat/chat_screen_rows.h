#pragma once

// The typed rows the chat screen hands its frame: the main menu's entries
// and the server profiles offered by "Servidor / Red".

#include "app_export.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One row of the main menu: an entry the user can choose, or a divider.
class APP_EXPORT ChatMenuEntry {
    Q_GADGET
    QML_ANONYMOUS
    // "item" or "divider".
    Q_PROPERTY(QString kind MEMBER kind CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    // A second, smaller line under the label ("" for none).
    Q_PROPERTY(QString subtitle MEMBER subtitle CONSTANT)
    // What chooseMenuItem() is given when the entry is chosen.
    Q_PROPERTY(QString value MEMBER value CONSTANT)
    // The icon's name.
    Q_PROPERTY(QString icon MEMBER icon CONSTANT)
    // Drawn in the error colour ("Salir").
    Q_PROPERTY(bool danger MEMBER danger CONSTANT)
public:
    QString kind;
    QString label;
    QString subtitle;
    QString value;
    QString icon;
    bool danger = false;

    bool isDivider() const { return kind == QLatin1String("divider"); }
    bool operator==(const ChatMenuEntry&) const = default;
};

// One server profile the user may switch to.
class APP_EXPORT ServerProfileEntry {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    // Shown with a closed lock.
    Q_PROPERTY(bool useTls MEMBER useTls CONSTANT)
public:
    QString id;
    QString label;
    bool useTls = false;

    bool operator==(const ServerProfileEntry&) const = default;
};
