#pragma once

// The support layer's answer to the shell: the main menu's "Soporte" asks
// for the support centre (shell::OpenSupportCentre) without naming the
// layer that shows it; while the layer is up, this answers by asking its
// sheet to open.

#include "app_export.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class ProviderScope;
namespace shell {
class Router;
}

class APP_EXPORT SupportLayerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit SupportLayerState(QObject* parent = nullptr);
    explicit SupportLayerState(ProviderScope& scope, QObject* parent = nullptr);
    ~SupportLayerState() override;

signals:
    // The support centre's sheet is to be shown.
    void sheetRequested();

private:
    shell::Router& _shell;
};
