#pragma once

#include "app_export.h"
#include "providers/provider_scope.h"
#include "shell/requests/shell_router.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The IRC-operator views of the chat screen: while this layer is up, the
// operator menu, its command dialogs, the OPER dialog and the results window
// open here (the shell routes OpenIrcOpMenu, OpenOperDialog and OpenIrcOpResults
// here). It lives exactly
// as long as the chat screen that holds it.
class APP_EXPORT OperatorLayerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit OperatorLayerState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);
    ~OperatorLayerState() override;

    Q_INVOKABLE bool openIRCOpMenu();
    Q_INVOKABLE bool openOperDialog();
    bool openOperDialogWithName(const QString& name);
    Q_INVOKABLE bool showIRCOpResults(const QString& title);
    // The command dialog `id` of the operator menu's table.
    Q_INVOKABLE bool openCommandDialog(const QString& id);

    ProviderScope& scope() const { return _scope; }

signals:
    // What the layer's QML opens.
    void ircOpMenuRequested();
    // `name`: the operator name to prefill ("" for the own nick).
    void operDialogRequested(const QString& name);
    void resultsRequested(const QString& title);
    void commandDialogRequested(const QString& id);
    void snackBarRequested(const QString& text, int durationMs, const QString& icon, const QString& color);

private:
    // True when the own nick may use the operator tools; otherwise shows
    // the refusal and returns false.
    bool _admitted();

    ProviderScope& _scope;
    shell::Router& _shell;
};
