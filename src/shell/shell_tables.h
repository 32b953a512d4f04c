#pragma once

// The shell's tables of QML files by name (shell_features.h) for QML that
// has no chat screen's shell at hand: the login screen, before any chat,
// pushes the rules page; the settings push the privacy and robots pages;
// a view loads what another feature lends it. Reading the tables needs no
// scope and no router, so the asker never names the module that answers.

#include "app_export.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class APP_EXPORT ShellTables : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // The URL of the page registered as `name` (over the chat or on a
    // screen's own stack), to push; "" for a name no feature registered.
    Q_INVOKABLE QString pageUrl(const QString& name) const;
    // The URL of the file a feature lends under `name`, to load; "" when
    // none does.
    Q_INVOKABLE QString slotUrl(const QString& name) const;

    // Where the QML engine finds a file named from the modules' top folder
    // ("Rules/RulesScreen.qml"), as the tables name them; "" for "".
    Q_INVOKABLE QString fileUrl(const QString& source) const;
};
