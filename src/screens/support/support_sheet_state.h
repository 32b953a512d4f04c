#pragma once

// The support centre sheet's four actions. The sheet keeps nothing of its
// own: it asks the chat screen that opened it to join the help channel,
// opens the browser (the ticket site) and asks for the two dialogs.

#include "app_export.h"
#include "providers/provider_scope.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class APP_EXPORT SupportSheetState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The chat screen that opened the sheet; its life decides whether the
    // remote support dialog still opens.
    Q_PROPERTY(QObject* chat READ chat WRITE setChat NOTIFY chatChanged)

public:
    static inline const QString kHelpChannel = QStringLiteral("Ayuda");
    static inline const QString kJoiningText = QStringLiteral("Uniéndote al canal #Ayuda...");
    static constexpr int kJoiningSnackMs = 2000;
    static inline const QString kTicketFailedText = QStringLiteral("No se pudo abrir la página de soporte");
    static constexpr int kTicketSnackMs = 3000;
    static inline const QString kGoToHelpText
        = QStringLiteral("Puedes unirte manualmente a #Ayuda o #cau desde la lista de canales");
    static constexpr int kGoToHelpSnackMs = 3000;
    static constexpr int kRemoteDelayMs = 100;
    static inline const QString kSettingKey = QStringLiteral("hosts/ticket_site");

    explicit SupportSheetState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);

    QObject* chat() const { return _chat; }
    void setChat(QObject* chat);

    // The ticket site's root page.
    static QString ticketSiteUrl();

    // "Entrar en #Ayuda": the sheet closes, the chat screen is asked to
    // join or select the help channel, and the snack bar says so.
    Q_INVOKABLE void joinHelp();
    // "Soporte Remoto (Chrome)": the sheet closes; the remote support dialog
    // opens 100 ms later, unless the chat screen went away meanwhile.
    Q_INVOKABLE void openRemoteSupport();
    // The remote support dialog's "Ir a #ayuda": a hint, nothing joined.
    Q_INVOKABLE void goToHelp();
    // "Enviar ticket en la web": the sheet stays open.
    Q_INVOKABLE void openTicketSite();
    // "Enviar un error": the sheet closes; the report dialog opens with the
    // own nick as it is now ("" for none).
    Q_INVOKABLE void reportError();

signals:
    void chatChanged();
    void closeRequested();
    void joinChannelRequested(const QString& name);
    void snackBarRequested(const QString& text, int durationMs);
    void remoteSupportDialogRequested();
    void errorReportDialogRequested(const QString& nick);

private:
    ProviderScope& _scope;
    QPointer<QObject> _chat;
};
