#pragma once

#include "app_export.h"
#include "providers/provider_scope.h"
#include "screens/network_services/menus/services_menu_model.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// "Servicios" (the three service flows) or, with `advanced`, "Ajustes
// Avanzados" (the same and two support actions). A tap closes the menu
// first; its action runs once the menu has gone, so that what it opens
// stands alone over the chat, and closing that returns to the chat.
// ServicesMenu.qml and AdvancedSettingsDialog.qml draw it.
class APP_EXPORT ServicesMenuState : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // Set once, by the menu that holds it.
    Q_PROPERTY(bool advanced READ advanced WRITE setAdvanced NOTIFY advancedChanged)
    Q_PROPERTY(QString title READ title NOTIFY advancedChanged)
    Q_PROPERTY(ServicesMenuModel* rows READ rows NOTIFY advancedChanged)

public:
    explicit ServicesMenuState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);

    bool advanced() const { return _advanced; }
    void setAdvanced(bool advanced);
    QString title() const;
    ServicesMenuModel* rows() const { return _rows; }

    // A row was tapped: the menu is asked to close; the action waits for
    // closed(). An unknown key does nothing.
    Q_INVOKABLE void choose(const QString& action);
    // The menu has gone: the chosen action runs, once.
    Q_INVOKABLE void closed();

signals:
    void advancedChanged();
    void closeRequested();
    void snackBarRequested(const QString& text, int durationMs, const QString& icon, const QString& color);

private:
    void _run(const QString& action);

    ProviderScope& _scope;
    bool _advanced = false;
    ServicesMenuModel* _rows;
    QString _pending;
};
