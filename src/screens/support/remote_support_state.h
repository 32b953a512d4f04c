#pragma once

#include "app_export.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The remote support dialog's one action: the outside remote-desktop
// service's support page, opened in the browser when the user asks. The
// program itself gives no remote access and runs nothing it is sent: that
// page asks the user's consent, shows who connects and lets them stop.
class APP_EXPORT RemoteSupportState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString pageUrl READ pageUrl CONSTANT)

public:
    static inline const QString kOpenFailedPrefix = QStringLiteral("No se pudo abrir: ");
    static constexpr int kSnackMs = 3000;

    explicit RemoteSupportState(QObject* parent = nullptr);
    QString pageUrl() const { return _pageUrl; }

    // "Abrir Chrome Remote Desktop - Soporte": asks the launcher whether it
    // can open the page and opens it; a refusal asks for the snack bar.
    Q_INVOKABLE void openSupportPage();

signals:
    void snackBarRequested(const QString& text, int durationMs);

private:
    QString _pageUrl;
};
