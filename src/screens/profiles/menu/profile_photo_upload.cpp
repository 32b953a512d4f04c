/*
 * Takes a picked image through checking, optional shrinking and a multipart POST, then turns the
 * reply into a snack bar. uploadFile and uploadBytes both end in _sendPrepared, which calls
 * preparePhoto and hands the request to NetworkHttp. The reply arrives later in a lambda that may
 * outlive this object, so it works on its own copies of the scope pointer and the nick. On success
 * it drops the cached avatar and triggers a refresh through avatarRefreshProvider.
 */
#include "screens/profiles/menu/profile_photo_upload.h"

#include "providers/avatar_providers.h"
#include "providers/provider_scope.h"
#include "services/avatar_service.h"
#include "services/network_http.h"
#include "services/network_web_api.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QPainter>
#include <QPointer>

namespace api = network_web_api;

namespace {

// Why no answer came, for the person.
QString outcomeReason(const NetworkHttp::Response& r)
{
    // Called for replies that are not answered. Failed shares the general text after the switch,
    // and Answered is listed so that the switch names that outcome too.
    switch (r.outcome) {
    case NetworkHttp::Outcome::TimedOut:
        return QStringLiteral("tiempo de espera agotado");
    case NetworkHttp::Outcome::TooLarge:
        return QStringLiteral("respuesta demasiado grande del servidor");
    case NetworkHttp::Outcome::Refused:
        return QStringLiteral("dirección del servidor no válida");
    case NetworkHttp::Outcome::Failed:
    case NetworkHttp::Outcome::Answered:
        break;
    }
    return QStringLiteral("no se pudo conectar con el servidor de forma segura");
}

} // namespace

ProfilePhotoUpload::ProfilePhotoUpload(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
{
}

QString ProfilePhotoUpload::imageTypeOf(const QString& path, const QByteArray& bytes)
{
    // Without a dot the whole path is taken as the extension, so a file named just "png" counts as
    // PNG. A dot in a folder name, as in "/a.b/photo", yields "b/photo", which matches nothing and
    // leaves the decision to the bytes.
    const qsizetype dot = path.lastIndexOf(u'.');
    const QString ext = (dot < 0 ? path : path.mid(dot + 1)).toLower();
    // startsWith reads bytes 0 and 1 unchecked, so it may run only behind this length test.
    const bool sniff = bytes.size() > 4;
    const auto startsWith = [&bytes](unsigned char a, unsigned char b) {
        return static_cast<unsigned char>(bytes.at(0)) == a && static_cast<unsigned char>(bytes.at(1)) == b;
    };
    // Either the extension or the leading bytes are enough, and GIF is tested first: a file named
    // x.png that starts with the GIF bytes is treated as a GIF.
    if (ext == QLatin1String("gif") || (sniff && startsWith(0x47, 0x49)))
        return QStringLiteral("gif");
    if (ext == QLatin1String("png") || (sniff && startsWith(0x89, 0x50)))
        return QStringLiteral("png");
    // This is the fallback when neither test matched, not a finding about the content.
    return QStringLiteral("jpg");
}

QByteArray ProfilePhotoUpload::contentTypeOf(const QString& type)
{
    // "jpg" needs its own case because the registered name is image/jpeg; the others follow the
    // pattern, so "png" gives "image/png".
    return type == QLatin1String("jpg") ? QByteArrayLiteral("image/jpeg") : QByteArrayLiteral("image/") + type.toLatin1();
}

std::optional<ProfilePhotoUpload::Photo> ProfilePhotoUpload::preparePhoto(const QString& path, const QByteArray& bytes,
                                                                          QString* error)
{
    const auto refuse = [error](const QString& reason) -> std::optional<Photo> {
        // Callers may pass a null error when they do not need the reason.
        if (error)
            *error = reason;
        return std::nullopt;
    };
    if (bytes.isEmpty())
        return refuse(QStringLiteral("el archivo está vacío"));
    // The limit is inclusive: exactly 10,485,760 bytes still pass. For uploadBytes this is the
    // only size check, as uploadFile's own comes before reading.
    if (bytes.size() > kMaxFileBytes)
        return refuse(QStringLiteral("la imagen ocupa más de 10 MB"));

    const QString type = imageTypeOf(path, bytes);
    // An animated picture keeps its frames: it goes as it is.
    if (type == QLatin1String("gif"))
        return Photo { bytes, type };

    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the file while decoding, so a photo taken sideways is
    // upright in the pixels of the new JPEG.
    reader.setAutoTransform(true);
    // Asks for the dimensions without decoding the pixels. A picture whose size the reader cannot
    // tell is refused below.
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid() || size.isEmpty())
        return refuse(QStringLiteral("el archivo no es una imagen válida"));
    // Both sides must fit: 512 × 512 goes out untouched, while 600 × 100 is scaled.
    if (size.width() <= kMaxSide && size.height() <= kMaxSide)
        return Photo { bytes, type };

    // Decoded straight at the smaller size, so a huge picture never needs
    // its full size in memory.
    reader.setScaledSize(size.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio));
    // A 4000 × 3000 picture comes out at 512 × 384. If the stored orientation turns it by a
    // quarter it becomes 384 × 512, which still fits. Decoding can fail here although canRead
    // succeeded, for instance on damaged data, hence the null check.
    QImage image = reader.read();
    if (image.isNull())
        return refuse(QStringLiteral("el archivo no es una imagen válida"));
    if (image.hasAlphaChannel()) {
        // JPEG has no transparency: transparent parts become white.
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        // The painter is a temporary, so painting has ended before flat is assigned to image.
        QPainter(&flat).drawImage(0, 0, image);
        image = flat;
    }
    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, "jpeg");
    writer.setQuality(kJpegQuality);
    if (!writer.write(image))
        return refuse(QStringLiteral("no se pudo preparar la imagen"));
    // The type changes along with the bytes: a large PNG leaves as "jpg", and the file name and
    // content type built from it follow.
    return Photo { jpeg, QStringLiteral("jpg") };
}

void ProfilePhotoUpload::uploadFile(const QUrl& file, const QString& nick)
{
    // The picker gave nothing: nothing to say.
    if (file.isEmpty())
        return;
    emit snackBarRequested(kUploadingText, kUploadingSnackMs, QString(), QString());
    // An address that is not a local file is passed to QFile as its full text.
    const QString path = file.isLocalFile() ? file.toLocalFile() : file.toString();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        _fail(QStringLiteral("no se pudo leer el archivo"));
        return;
    }
    // Checked before reading, so a huge file is never loaded whole.
    if (f.size() > kMaxFileBytes) {
        _fail(QStringLiteral("la imagen ocupa más de 10 MB"));
        return;
    }
    // Asks for one byte beyond the limit, so a file that grew after the size check is refused by
    // preparePhoto instead of being cut off and sent.
    const QByteArray bytes = f.read(kMaxFileBytes + 1);
    _sendPrepared(path, bytes, nick);
}

void ProfilePhotoUpload::uploadBytes(const QString& path, const QByteArray& bytes, const QString& nick)
{
    emit snackBarRequested(kUploadingText, kUploadingSnackMs, QString(), QString());
    _sendPrepared(path, bytes, nick);
}

void ProfilePhotoUpload::_sendPrepared(const QString& path, const QByteArray& bytes, const QString& nick)
{
    // The trimmed nick is used for the key, the form field and the later cache refresh, so all
    // three agree.
    const QString username = nick.trimmed();
    if (username.isEmpty()) {
        _fail(QStringLiteral("no hay nick"));
        return;
    }
    QString error;
    const std::optional<Photo> photo = preparePhoto(path, bytes, &error);
    if (!photo) {
        _fail(error);
        return;
    }
    const QString hash = AvatarService::_generateAvatarHash(username);

    NetworkHttp::Request post;
    post.method = "POST";
    post.url = QUrl(api::avatarUploadUrl());
    post.formFields = { { api::kHashField, hash }, { api::kUsernameField, username } };
    // File name and content type both derive from photo->type, so they cannot contradict each
    // other.
    post.file = NetworkHttp::FilePart { api::kAvatarFileField, hash + u'.' + photo->type, contentTypeOf(photo->type),
                                        photo->bytes };
    post.timeoutMs = _timeoutMs;

    // The upload and the refresh complete even when the chat screen has
    // gone (the scope outlives it); only the snack bar needs this object.
    const QPointer<ProfilePhotoUpload> self(this);
    // Copied out because the lambda must not reach _scope through an object that may be gone.
    ProviderScope* scope = &_scope;
    NetworkHttp::instance().send(post, scope, [self, scope, username](const NetworkHttp::Response& r) {
        if (!r.isAnswered()) {
            if (self)
                self->_fail(outcomeReason(r));
            return;
        }
        // Other success codes, such as 201 or 204, are reported as HTTP errors too.
        if (r.status != 200) {
            if (self)
                emit self->snackBarRequested(kHttpPrefix + QString::number(r.status), kResultSnackMs,
                                             QStringLiteral("error"), kRed);
            return;
        }
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(r.body, &parseError);
        // Catches unparsable text as well as valid JSON of another shape, such as an array.
        if (!doc.isObject()) {
            if (self)
                self->_fail(QStringLiteral("respuesta no válida del servidor (") + parseError.errorString() + u')');
            return;
        }
        const QJsonObject answer = doc.object();
        // Requires the JSON value true; a 1 or the string "true" counts as a refusal.
        if (answer.value(QLatin1String("success")) == QJsonValue(true)) {
            // The cached picture goes first, so that a view reloading on the refresh does not find
            // the old one.
            AvatarService::invalidateCache(username);
            scope->read(avatarRefreshProvider).refreshAvatar(username);
            if (self)
                emit self->snackBarRequested(kDoneText, kResultSnackMs, QStringLiteral("check_circle"), kGreen);
            return;
        }
        // A message that is absent, not a string or blank is replaced by kUnknownReason.
        const QJsonValue message = answer.value(QLatin1String("message"));
        const QString reason = message.isString() && !message.toString().trimmed().isEmpty() ? message.toString()
                                                                                             : kUnknownReason;
        if (self)
            emit self->snackBarRequested(kRefusedPrefix + reason, kResultSnackMs, QStringLiteral("error"), kRed);
    });
}

void ProfilePhotoUpload::_fail(const QString& reason)
{
    emit snackBarRequested(kFailedPrefix + reason, kResultSnackMs, QStringLiteral("error"), kRed);
}
