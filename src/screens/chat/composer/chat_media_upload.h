#pragma once

// Attaching an image or a video to a conversation: the attachment menu's
// "Seleccionar imagen o video" (the file picker) and a file dropped on the
// chat. The file is checked, read, uploaded to the media host, and its
// address posted to the conversation as a plain line; progress and outcome
// are snack bars. Nothing is kept from one upload to the next; uploads may
// overlap.

#include "app_export.h"
#include "services/media_upload_client.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

class ProviderScope;

class APP_EXPORT ChatMediaUpload : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the chat screen's composer")

public:
    static inline const QString kNoConversationText = QStringLiteral("Debes estar en un canal para enviar imágenes");
    static constexpr int kNoConversationSnackMs = 2000;
    static constexpr int kNotJoinedSnackMs = 3000;
    static constexpr int kFailureSnackMs = 5000;
    static constexpr int kSuccessSnackMs = 4000;
    static constexpr int kNotPostedSnackMs = 6000;
    static inline const QString kAttachFailurePrefix = QStringLiteral("Error al adjuntar: ");
    static inline const QString kUnreadableText = QStringLiteral("No se pudo leer el archivo seleccionado");
    static inline const QString kSeveralFilesText = QStringLiteral("Elige un solo archivo");
    // The name a picked file without one is sent under.
    static inline const QString kUnnamedFile = QStringLiteral("upload.jpg");

    ChatMediaUpload(ProviderScope& scope, QObject* parent = nullptr);

    // "Seleccionar imagen o video": checks the conversation on screen, then
    // asks the screen for the file picker (pickerRequested).
    Q_INVOKABLE void pickAndSendImage();
    // The picker's answer: the chosen files (none when it was closed).
    Q_INVOKABLE void filesPicked(const QList<QUrl>& files);
    // Files dropped on the chat: sent to the conversation on screen.
    Q_INVOKABLE void filesDropped(const QList<QUrl>& files);

    // The content of a file for `target`: sent as a video or an image.
    void handleDroppedFileBytes(const QByteArray& bytes, const QString& name, const QString& target);
    void uploadAndSendToCloudinary(const QByteArray& bytes, const QString& mimeType, const QString& target);
    void uploadAndSendVideoToCloudinary(const QByteArray& bytes, const QString& mimeType, const QString& target);
    void uploadImageToCloudinary(const QByteArray& bytes, const QString& mimeType, media_upload::UploadDone done);
    void uploadVideoToCloudinary(const QByteArray& bytes, const QString& mimeType, media_upload::UploadDone done);
    // Posts `address` alone to `target` (lower-cased); `posted` tells whether
    // the line went out and its echo arrived in time.
    void sendMediaUrlToChat(const QString& target, const QString& address, std::function<void(bool)> posted);

signals:
    // The screen opens the file picker for images and videos and answers
    // with filesPicked.
    void pickerRequested();
    // A snack bar replacing any showing: `icon` a Material icon name or "",
    // `busy` a spinner before the text.
    void snackBarRequested(const QString& text, int durationMs, const QString& icon, bool busy);

private:
    // The conversation on screen, "" when none.
    QString _current() const;
    // Refuses a channel that is not joined (its snack bar); true when refused.
    bool _refusesTarget(const QString& target, const QString& what);
    // A chosen or dropped file for `target`: checked from its size, read,
    // then handed on.
    void _attachFile(const QList<QUrl>& files, const QString& target);
    void _uploadAndSend(const media_upload::UploadKind& kind, const QByteArray& bytes, const QString& mimeType,
                        const QString& target);
    void _attachFailed(const QString& failure);

    ProviderScope& _scope;
    // Where the open picker's file goes.
    QString _pickTarget;
};
