#pragma once

// The support layer's answer to the shell: the main menu's "Soporte" asks
// for the support centre (shell::OpenSupportCentre) and the advanced
// settings' "Debug (Conexión)" for the connection debug window
// (shell::OpenConnectionDebug) without naming the layer that shows them;
// while the layer is up, this answers by asking it to open the sheet or a
// new window.

#include "app_export.h"
#include "providers/provider_scope.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace shell {
class Router;
}

class APP_EXPORT SupportLayerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit SupportLayerState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);
    ~SupportLayerState() override;

signals:
    // The support centre's sheet is to be shown.
    void sheetRequested();
    // A new connection debug window is to be shown over `lines`.
    void debugWindowRequested(const QStringList& lines);

private:
    shell::Router& _shell;
};
