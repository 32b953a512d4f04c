#pragma once

#include "app_export.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TimeSource;
class QObject;

// Unsigned uploads of attached images and videos to the deployment's media
// host: a multipart POST of the file and the upload preset; the answer's
// HTTPS address of the stored file is the result.
namespace media_upload {

// What differs between an image and a video upload.
struct UploadKind {
    bool isVideo = false;
    qint64 limitBytes = 0; // larger is refused
    QString limitMessage;
    QString pathKind; // "image" or "video" in the upload path
    QStringList allowedExtensions;
    QString fallbackExtension;
    QString fileStem; // the file name sent is stem + "." + extension
    int timeoutMs = 0;
    QString timeoutMessage;
    int progressMs = 0; // how long the progress snack bars show
    QString firstProgressText;
    QString secondProgressText;
    QString successText;
    QString notPostedText;
    QString failurePrefix;
};

APP_EXPORT const UploadKind& imageKind();
APP_EXPORT const UploadKind& videoKind();
inline const UploadKind& uploadKind(bool isVideo) { return isVideo ? videoKind() : imageKind(); }

// A failure raised by the upload itself reads "Exception: " + message.
APP_EXPORT QString exceptionText(const QString& message);
// A request that ran out of time.
APP_EXPORT QString timeoutText(const QString& message);

// The extension of the file name sent: the MIME subtype (cut at ";") when it
// is one of the kind's, else the kind's fallback.
APP_EXPORT QString uploadExtension(const UploadKind& kind, const QString& mimeType);
// The file part's content type: "type/subtype" of the MIME type, or empty
// when it is not made of exactly two pieces.
APP_EXPORT QString uploadContentType(const QString& mimeType);
// "/v1_1/<account>/<image|video>/upload".
APP_EXPORT QString uploadPath(const UploadKind& kind, const QString& account);

// An upload's end: the stored file's address, or the failure's text (what
// follows the kind's failure prefix).
struct UploadResult {
    std::optional<QString> address;
    QString failure;

    static UploadResult ok(const QString& address) { return { address, {} }; }
    static UploadResult failed(const QString& text) { return { std::nullopt, text }; }
};

// What the host's answer (an HTTP status and its body) means.
APP_EXPORT UploadResult readUploadAnswer(int status, const QByteArray& body, const QString& preset);

using UploadDone = std::function<void(const UploadResult&)>;

// Uploads `bytes` to the deployment's media host. `done` is called once, on
// a later turn of the event loop, even when this call's caller is gone: a
// file on its way is not abandoned with the screen that sent it. The time-out
// covers the sending and the arrival of the answer's status line, not the
// reading of its body; it runs on `time`.
APP_EXPORT void uploadMedia(TimeSource& time, const UploadKind& kind, const QByteArray& bytes,
                            const QString& mimeType, UploadDone done);

} // namespace media_upload
