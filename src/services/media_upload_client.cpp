/*
 * Sends one image or video as a multipart POST and turns whatever comes back into an address or a
 * failure text. uploadMedia takes its limits and texts from the UploadKind it is given, names and
 * types the file part through uploadExtension and uploadContentType, and hands an answer that has
 * an HTTP status to readUploadAnswer. An oversized file, a time-out and a network error end in
 * uploadMedia itself. Each upload has its own network manager, reply and flags, so parallel
 * uploads do not touch each other's state.
 */
#include "services/media_upload_client.h"

#include "config/deployment_settings.h"
#include "config/tls_trust.h"
#include "utils/time_source.h"

#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace media_upload {

const UploadKind& imageKind()
{
    // The values are positional and must follow the member order of UploadKind. The two 30000 are
    // timeoutMs and then progressMs, both int, so a swap would still compile. The limit is 10 *
    // 1024 * 1024 bytes. The static is built on the first call and the returned reference stays
    // valid afterwards.
    static const UploadKind kind {
        false,
        10485760,
        QStringLiteral("Imagen demasiado grande (máximo 10MB)"),
        QStringLiteral("image"),
        { QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("gif"),
          QStringLiteral("webp"), QStringLiteral("heic"), QStringLiteral("heif") },
        QStringLiteral("jpg"),
        QStringLiteral("image"),
        30000,
        QStringLiteral("Timeout al subir imagen a Cloudinary"),
        30000,
        QStringLiteral("Subiendo imagen a Cloudinary..."),
        QStringLiteral("Enviando imagen al canal..."),
        QStringLiteral("Imagen subida y URL enviada"),
        QStringLiteral("Imagen subida, pero no se pudo enviar al chat. Comprueba la conexión e inténtalo de nuevo."),
        QStringLiteral("Error al subir imagen: "),
    };
    return kind;
}

const UploadKind& videoKind()
{
    // Same member order as the image kind; the limit is 100 * 1024 * 1024 bytes.
    static const UploadKind kind {
        true,
        104857600,
        QStringLiteral("Video demasiado grande (máximo 100MB)"),
        QStringLiteral("video"),
        { QStringLiteral("mp4"), QStringLiteral("webm"), QStringLiteral("mov"), QStringLiteral("avi"),
          QStringLiteral("mkv") },
        QStringLiteral("mp4"),
        QStringLiteral("video"),
        120000,
        QStringLiteral("Timeout al subir video a Cloudinary"),
        60000,
        QStringLiteral("Subiendo video a Cloudinary..."),
        QStringLiteral("Enviando video al canal..."),
        QStringLiteral("Video subido y URL enviada"),
        QStringLiteral("Video subido, pero no se pudo enviar al chat. Comprueba la conexión e inténtalo de nuevo."),
        QStringLiteral("Error al subir video: "),
    };
    return kind;
}

QString exceptionText(const QString& message) { return QStringLiteral("Exception: ") + message; }

QString timeoutText(const QString& message) { return QStringLiteral("TimeoutException: ") + message; }

// Only the comparison is lower-cased, so the result keeps the caller's letter case: "image/PNG"
// gives "PNG". A subtype outside the list falls back: "video/quicktime" gives "mp4".
QString uploadExtension(const UploadKind& kind, const QString& mimeType)
{
    const qsizetype slash = mimeType.indexOf(u'/');
    if (slash < 0)
        return kind.fallbackExtension;
    QString extension = mimeType.mid(slash + 1);
    // indexOf gives -1 when the separator is absent, and left(-1) returns the whole string, so
    // both cuts leave a plain subtype as it is. "video/mp4;codecs=x" passes the first cut
    // unchanged and the second leaves "mp4".
    extension = extension.left(extension.indexOf(u'/'));
    extension = extension.left(extension.indexOf(u';'));
    return kind.allowedExtensions.contains(extension.toLower()) ? extension : kind.fallbackExtension;
}

QString uploadContentType(const QString& mimeType)
{
    // Parameters go before the split, so a slash inside one is not counted: "image/png; a=b/c"
    // gives "image/png". "image" (one piece) and "a/b/c" (three) give an empty string, and
    // uploadMedia then sets no content type on the file part.
    const QStringList pieces = mimeType.section(u';', 0, 0).trimmed().split(u'/');
    return pieces.size() == 2 ? pieces.join(u'/') : QString();
}

QString uploadPath(const UploadKind& kind, const QString& account)
{
    return QStringLiteral("/v1_1/") + account + u'/' + kind.pathKind + QStringLiteral("/upload");
}

namespace {

// The host's "error" member as a line of text: its "message" when it is an
// object that has one, else its JSON.
QString errorMemberText(const QJsonValue& error)
{
    if (error.isString())
        return error.toString();
    if (error.isObject() && error.toObject().value(QStringLiteral("message")).isString())
        return error.toObject().value(QStringLiteral("message")).toString();
    if (error.isObject())
        return QString::fromUtf8(QJsonDocument(error.toObject()).toJson(QJsonDocument::Compact));
    if (error.isArray())
        return QString::fromUtf8(QJsonDocument(error.toArray()).toJson(QJsonDocument::Compact));
    // Numbers and booleans become their text, a JSON null an empty string.
    return error.toVariant().toString();
}

QString parseFailure(const QString& description)
{
    return exceptionText(QStringLiteral("Error parseando respuesta de Cloudinary: ") + description);
}

} // namespace

UploadResult readUploadAnswer(int status, const QByteArray& body, const QString& preset)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    // Needed for the statuses other than 200, where a body that is not JSON is acceptable and gets
    // quoted as text.
    const bool isObject = parseError.error == QJsonParseError::NoError && document.isObject();

    if (status == 200) {
        if (parseError.error != QJsonParseError::NoError)
            return UploadResult::failed(parseFailure(parseError.errorString()));
        if (!document.isObject())
            return UploadResult::failed(parseFailure(QStringLiteral("la respuesta no es un objeto JSON")));
        const QJsonObject answer = document.object();
        const QJsonValue address = answer.value(QStringLiteral("secure_url"));
        // A 200 without an address still counts as a failure, and the answer's "error" member,
        // when present, supplies the reason.
        if (address.isUndefined() || address.isNull()) {
            const QJsonValue error = answer.value(QStringLiteral("error"));
            const QString why = error.isUndefined() ? QStringLiteral("Error desconocido") : errorMemberText(error);
            return UploadResult::failed(exceptionText(QStringLiteral("Error de Cloudinary: ") + why));
        }
        if (!address.isString())
            return UploadResult::failed(parseFailure(QStringLiteral("\"secure_url\" no es un texto")));
        return UploadResult::ok(address.toString());
    }

    // The body is ignored here: the text names the preset that was sent instead.
    if (status == 401)
        return UploadResult::failed(exceptionText(
            QStringLiteral("Error de autenticación (401): El upload preset \"") + preset
            + QStringLiteral("\" no existe o no está configurado correctamente en Cloudinary. Verifica que el preset "
                             "exista y esté habilitado en tu cuenta de Cloudinary.")));

    const QString code = QString::number(status);
    // Stays in place when the body is empty or is an object without "error". A body that is not a
    // JSON object is quoted whole. Status 400 with {"error":{"message":"bad"}} ends as "Exception:
    // Error HTTP 400: bad".
    QString message = QStringLiteral("Error HTTP ") + code;
    if (isObject) {
        const QJsonValue error = document.object().value(QStringLiteral("error"));
        if (!error.isUndefined())
            message = errorMemberText(error);
    } else if (!body.isEmpty()) {
        message = QString::fromUtf8(body);
    }
    return UploadResult::failed(exceptionText(QStringLiteral("Error HTTP ") + code + QStringLiteral(": ") + message));
}

void uploadMedia(TimeSource& time, const UploadKind& kind, const QByteArray& bytes, const QString& mimeType,
                 UploadDone done)
{
    // A file of exactly the limit passes. The refusal goes through a zero timer so that `done`
    // runs after this call has returned, as it does on the network path.
    if (bytes.size() > kind.limitBytes) {
        const QString failure = exceptionText(kind.limitMessage);
        QTimer::singleShot(0, [done, failure] { done(UploadResult::failed(failure)); });
        return;
    }

    const DeploymentSettings& settings = deployment();
    const QString preset = settings.uploadPreset();

    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart file;
    QString disposition = QStringLiteral("form-data; name=\"file\"; filename=\"") + kind.fileStem + u'.'
        + uploadExtension(kind, mimeType) + u'"';
    file.setHeader(QNetworkRequest::ContentDispositionHeader, disposition);
    const QString contentType = uploadContentType(mimeType);
    if (!contentType.isEmpty())
        file.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    file.setBody(bytes);
    multipart->append(file);
    QHttpPart presetField;
    presetField.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"upload_preset\""));
    presetField.setBody(preset.toUtf8());
    multipart->append(presetField);

    QNetworkRequest request(QUrl(settings.uploadApiHost() + uploadPath(kind, settings.uploadAccount())));
    QSslConfiguration tls = trustedTlsConfiguration();
    request.setSslConfiguration(tls);

    // One client per upload, gone with its answer: the upload does not
    // depend on the screen that started it.
    auto* http = new QNetworkAccessManager();
    QNetworkReply* reply = http->post(request, multipart);
    // post() does not take ownership of the multipart, which must outlive the sending; as a child
    // of the reply it is deleted together with it.
    multipart->setParent(reply);

    struct State {
        bool statusArrived = false;
        bool timedOut = false;
    };
    // Shared ownership, because the three handlers below run after this function has returned.
    auto state = std::make_shared<State>();
    // Once a status is known the timer below no longer aborts, so a slow body is not cut off.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, state] {
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            state->statusArrived = true;
    });
    QPointer<QNetworkReply> guard(reply);
    time.singleShot(kind.timeoutMs, reply, [guard, state] {
        if (guard && guard->isRunning() && !state->statusArrived) {
            // Must be set before abort(), which emits finished synchronously: the handler below
            // reads the flag to report a time-out instead of a cancelled request.
            state->timedOut = true;
            guard->abort();
        }
    });
    // `preset` and `kind` are captured as copies, so the handler does not depend on the caller's
    // objects.
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, http, state, done, preset, kind] {
        // Deletion is deferred because this handler runs inside a signal of the reply, which is
        // still read below.
        reply->deleteLater();
        http->deleteLater();
        if (state->timedOut) {
            done(UploadResult::failed(timeoutText(kind.timeoutMessage)));
            return;
        }
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // No status means that no HTTP answer came, and Qt's error text is passed on without the
        // "Exception: " prefix. An answer such as 404 has a status and goes on to
        // readUploadAnswer.
        if (!status.isValid()) {
            done(UploadResult::failed(reply->errorString()));
            return;
        }
        done(readUploadAnswer(status.toInt(), reply->readAll(), preset));
    });
}

} // namespace media_upload
