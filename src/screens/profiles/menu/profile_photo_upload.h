#pragma once

#include "app_export.h"
#include "providers/provider_scope.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

// "Cambiar Foto de Perfil": the picked image goes to the network's web API
// as the nick's profile photo (a multipart POST of its key, the nick and
// the file), and every avatar view of the nick reloads once the host took
// it. Stills larger than 512 × 512 are scaled down to fit and sent as JPEG
// at quality 90; GIFs go as they are. Every outcome ends in one snack bar,
// shown only while this object (the chat screen's) still exists; the
// avatar refresh happens either way.
class APP_EXPORT ProfilePhotoUpload : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    static constexpr int kMaxSide = 512;
    static constexpr int kJpegQuality = 90;
    static constexpr qint64 kMaxFileBytes = 10 * 1024 * 1024;
    static constexpr qint64 kTimeoutMs = 15'000;
    static constexpr int kUploadingSnackMs = 2000;
    static constexpr int kResultSnackMs = 4000;
    static inline const QString kUploadingText = QStringLiteral("Subiendo foto...");
    static inline const QString kDoneText = QStringLiteral("Foto de perfil actualizada");
    static inline const QString kRefusedPrefix = QStringLiteral("Error: ");
    static inline const QString kUnknownReason = QStringLiteral("desconocido");
    static inline const QString kHttpPrefix = QStringLiteral("Error HTTP ");
    static inline const QString kFailedPrefix = QStringLiteral("Error al subir foto: ");
    static inline const QString kGreen = QStringLiteral("#2E7D32");
    static inline const QString kRed = QStringLiteral("#C62828");

    // What goes in the form's file part.
    struct Photo {
        QByteArray bytes;
        QString type; // "jpg", "png" or "gif"
    };

    explicit ProfilePhotoUpload(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);

    // The image type of a file from its path's extension and its first
    // bytes: "gif", "png" or "jpg".
    static QString imageTypeOf(const QString& path, const QByteArray& bytes);
    // The content type of an image type ("jpg" → "image/jpeg").
    static QByteArray contentTypeOf(const QString& type);
    // The picture as it is sent: the original bytes and type, or a large
    // still scaled to fit kMaxSide as JPEG. None (with the reason in
    // `error`) for data that is no picture.
    static std::optional<Photo> preparePhoto(const QString& path, const QByteArray& bytes, QString* error);

    // The file the picker gave (a local file address) about `nick`.
    Q_INVOKABLE void uploadFile(const QUrl& file, const QString& nick);
    // The same from a path and bytes already read.
    void uploadBytes(const QString& path, const QByteArray& bytes, const QString& nick);

    // Tests shorten the wait for the answer.
    void setTimeoutMs(qint64 ms) { _timeoutMs = ms; }

signals:
    void snackBarRequested(const QString& text, int durationMs, const QString& icon, const QString& color);

private:
    void _sendPrepared(const QString& path, const QByteArray& bytes, const QString& nick);
    void _fail(const QString& reason);

    ProviderScope& _scope;
    qint64 _timeoutMs = kTimeoutMs;
};
