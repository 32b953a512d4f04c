#pragma once

#include "app_export.h"
#include "models/irc_message.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class ProviderScope;
struct ExportResult;

// Exporting the current conversation: the format dialog ("Exportar
// conversación"), the passphrase dialog for the encrypted file ("Clave de
// encriptación") and the snack bars that tell the outcome, failures
// included (the exporter's own Spanish message).
class APP_EXPORT ConversationExportState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The chat screen owns the export dialogs")

public:
    static inline const QString kNothingToExportText = QStringLiteral("No hay mensajes para exportar");
    static inline const QString kExportedPrefix = QStringLiteral("Conversación exportada a: ");
    static inline const QString kEncryptedDoneText
        = QStringLiteral("Logs encriptados exportados correctamente. Guarda la clave de forma segura.");
    static inline const QString kShortKeyText = QStringLiteral("La clave debe tener al menos 8 caracteres");
    static inline const QString kFailureText = QStringLiteral("No se pudo exportar la conversación.");
    static constexpr int kNothingToExportSnackMs = 4000;
    static constexpr int kExportedSnackMs = 3000;
    static constexpr int kEncryptedDoneSnackMs = 5000;
    static constexpr int kShortKeySnackMs = 4000;
    static constexpr int kFailureSnackMs = 4000;

    explicit ConversationExportState(ProviderScope& scope, QObject* parent = nullptr);

    // Takes the current conversation's messages from the store; without a
    // conversation nothing happens, without messages the person is told,
    // otherwise the format dialog is asked for.
    Q_INVOKABLE void start();
    // "txt", "html" or "encrypted" (which asks for the passphrase first).
    Q_INVOKABLE void chooseFormat(const QString& format);
    // "Exportar" or Enter in the passphrase field: the trimmed text must
    // keep at least 8 characters; false keeps the dialog open.
    Q_INVOKABLE bool confirmKey(const QString& passphrase);
    // The dialogs were dismissed: the taken messages are let go.
    Q_INVOKABLE void cancel();

    // The folder the files go to; the user's documents unless set.
    void setDirectory(const QString& directory) { _directory = directory; }

signals:
    void formatDialogRequested();
    void keyDialogRequested();
    void snackBarRequested(const QString& text, int durationMs);

private:
    void _reportFailure(const ExportResult& result);

    ProviderScope& _scope;
    QString _conversation;
    QList<IRCMessage> _messages;
    QString _directory;
};
