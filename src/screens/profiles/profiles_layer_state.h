#pragma once

#include "app_export.h"
#include "providers/provider_scope.h"
#include "shell/requests/shell_router.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The profile views of the chat screen: while this layer is up, a person's
// profile page and the own-profile menu open here (the shell routes
// OpenUserProfile and OpenProfileMenu here). It lives exactly as long as the chat screen that
// holds it.
class APP_EXPORT ProfilesLayerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit ProfilesLayerState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);
    ~ProfilesLayerState() override;

    // A blank nick opens nothing (false).
    Q_INVOKABLE bool openUserProfile(const QString& nick);
    Q_INVOKABLE bool openProfileConfigMenu(const QString& nick);

signals:
    // What the layer's QML opens: the page goes on the screen's page stack,
    // the menu is the layer's own sheet.
    void userProfileRequested(const QString& nick);
    void profileConfigMenuRequested(const QString& nick);

private:
    shell::Router& _shell;
};
