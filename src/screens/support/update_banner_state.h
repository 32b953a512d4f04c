#pragma once

#include "app_export.h"
#include "providers/provider_scope.h"
#include "services/update_service.h"

#include <QObject>
#include <QString>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

// UpdateInfo as QML's value type "updateInfo".
struct UpdateInfoForeign {
    Q_GADGET
    QML_FOREIGN(UpdateInfo)
    QML_VALUE_TYPE(updateInfo)
};
class UpdateNotifier;

// What the update banner and dialog show of updateProvider, and their
// actions. Holds no state of its own: every change of the entry is passed
// on as changed().
class APP_EXPORT UpdateBannerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool available READ available NOTIFY changed)
    Q_PROPERTY(UpdateInfo info READ info NOTIFY changed)
    Q_PROPERTY(bool isDownloading READ isDownloading NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)

public:
    static constexpr int kSnackMs = 3000;

    explicit UpdateBannerState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);

    bool available() const;
    UpdateInfo info() const;
    bool isDownloading() const;
    // "Versión 1.2.4 • Hoy"
    QString subtitle() const;

    // "Actualizar" and "Descargar actualización".
    Q_INVOKABLE void download();
    // "Cerrar".
    Q_INVOKABLE void dismiss();

signals:
    void changed();
    void snackBarRequested(const QString& text, int durationMs);

private:
    UpdateNotifier& _notifier;
};
