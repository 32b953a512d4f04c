/*
 * Takes a picked or dropped file to a posted address: the target conversation is settled first,
 * the file is read in the background, its type is resolved from its name and content, the bytes
 * are uploaded, and the resulting address goes out as an ordinary line. Picking and dropping meet
 * in _attachFile; after the read, handleDroppedFileBytes chooses between image and video and
 * _uploadAndSend runs the upload and the posting. The steps are chained by callbacks that carry
 * the name and target along, so switching conversation meanwhile does not redirect the file.
 * Between calls just _pickTarget is remembered, set when the picker is requested and consumed by
 * its answer.
 */
#include "screens/chat/composer/chat_media_upload.h"

#include "providers/irc_provider.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "services/irc/irc_service.h"
#include "services/upload_media.h"

#include <QFileInfo>
#include <QPointer>

using namespace media_upload;

namespace {

// The address alone, to a channel or a private conversation.
void postAddress(IRCService& irc, const QString& target, const QString& address, std::function<void(bool)> posted)
{
    const QString lower = target.toLower();
    // Only one of the two branches runs, so `posted` is moved from once.
    if (irc.isChannelName(lower))
        irc.sendMessageAwaitingEcho(lower, address, std::move(posted));
    else
        irc.sendPrivateMessageAwaitingEcho(lower, address, std::move(posted));
}

} // namespace

ChatMediaUpload::ChatMediaUpload(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
{
}

QString ChatMediaUpload::_current() const
{
    // No conversation and an empty one both come out as "", so callers need a single isEmpty()
    // test.
    return _scope.read(currentChannelProvider).state().value_or(QString());
}

bool ChatMediaUpload::_refusesTarget(const QString& target, const QString& what)
{
    const QString lower = target.toLower();
    // A private conversation has nothing to join, so it passes; a channel is refused when it is
    // not joined at this moment.
    if (!_scope.read(ircServiceProvider).isChannelName(lower) || _scope.read(ircServiceProvider).isChannelJoined(lower))
        return false;
    emit snackBarRequested(QStringLiteral("No estás en ") + target + QStringLiteral(". No puedes enviar ") + what
                               + u'.',
                           kNotJoinedSnackMs, QString(), false);
    return true;
}

void ChatMediaUpload::pickAndSendImage()
{
    const QString conversation = _current();
    if (conversation.isEmpty()) {
        emit snackBarRequested(kNoConversationText, kNoConversationSnackMs, QString(), false);
        return;
    }
    if (_refusesTarget(conversation, QStringLiteral("imágenes")))
        return;
    // The target is fixed before the picker opens: the user may switch conversation while
    // choosing, and the file still goes where it was started.
    _pickTarget = conversation;
    emit pickerRequested();
}

void ChatMediaUpload::filesPicked(const QList<QUrl>& files)
{
    // Emptied even when the picker was closed without a file, so an answer that no new request
    // preceded finds no target and sends nothing.
    const QString target = std::exchange(_pickTarget, QString());
    if (files.isEmpty() || target.isEmpty())
        return;
    _attachFile(files, target);
}

void ChatMediaUpload::filesDropped(const QList<QUrl>& files)
{
    if (files.isEmpty())
        return;
    // A drop has no waiting step before it, so the conversation on screen at that moment is the
    // target and _pickTarget stays untouched.
    const QString conversation = _current();
    if (conversation.isEmpty()) {
        emit snackBarRequested(kNoConversationText, kNoConversationSnackMs, QString(), false);
        return;
    }
    _attachFile(files, conversation);
}

void ChatMediaUpload::_attachFailed(const QString& failure)
{
    emit snackBarRequested(kAttachFailurePrefix + failure, kFailureSnackMs, QString(), false);
}

void ChatMediaUpload::_attachFile(const QList<QUrl>& files, const QString& target)
{
    // Several files are refused as a whole; the first is not sent on its own. Both callers have
    // already returned on an empty list, which first() below relies on.
    if (files.size() > 1) {
        _attachFailed(exceptionText(kSeveralFilesText));
        return;
    }
    // toLocalFile() gives "" for a URL that is not a local file, so such a drop ends at the
    // empty-path check with the unreadable-file message.
    const QString path = files.first().toLocalFile();
    const QString name = QFileInfo(path).fileName();
    if (_refusesTarget(target, QStringLiteral("archivos")))
        return;

    if (path.isEmpty()) {
        _attachFailed(exceptionText(kUnreadableText));
        return;
    }

    // The file is read on a worker, regular files only and never past its
    // kind's limit: a file over the limit is refused from its size, and one
    // that grows while it is read from what was read.
    const ReadLimit limit = [name](const QByteArray& head) {
        return uploadKind(resolveUploadMediaType(name, head).isVideo).limitBytes;
    };
    // The answer can arrive after this object is gone. The guarded pointer is then null, and the
    // name and target are captured as copies because the arguments do not live that long.
    QPointer<ChatMediaUpload> self(this);
    bytesFromPlatformFile(
        PickedFile { {}, path }, limit, this,
        [self, name, target](std::optional<AsyncError> error, std::optional<QByteArray> bytes, bool tooLarge) {
            if (!self)
                return;
            if (error) {
                self->_attachFailed(error->message);
                return;
            }
            if (!bytes || bytes->isEmpty()) {
                self->_attachFailed(exceptionText(kUnreadableText));
                return;
            }
            // Comes after the empty check because the kind, and with it the prefix and limit
            // message, is resolved from the bytes that were read.
            if (tooLarge) {
                const UploadKind& kind = uploadKind(resolveUploadMediaType(name, *bytes).isVideo);
                emit self->snackBarRequested(kind.failurePrefix + exceptionText(kind.limitMessage), kFailureSnackMs,
                                             QString(), false);
                return;
            }
            self->handleDroppedFileBytes(*bytes, name.isEmpty() ? kUnnamedFile : name, target);
        });
}

void ChatMediaUpload::handleDroppedFileBytes(const QByteArray& bytes, const QString& name, const QString& target)
{
    // Membership is tested again here because the channel may have been left while the file was
    // being read.
    if (_refusesTarget(target, QStringLiteral("archivos")))
        return;
    const UploadMediaType type = resolveUploadMediaType(name, bytes);
    if (type.isVideo)
        uploadAndSendVideoToCloudinary(bytes, type.mimeType, target.toLower());
    else
        uploadAndSendToCloudinary(bytes, type.mimeType, target.toLower());
}

void ChatMediaUpload::uploadAndSendToCloudinary(const QByteArray& bytes, const QString& mimeType,
                                                const QString& target)
{
    _uploadAndSend(imageKind(), bytes, mimeType, target);
}

void ChatMediaUpload::uploadAndSendVideoToCloudinary(const QByteArray& bytes, const QString& mimeType,
                                                     const QString& target)
{
    _uploadAndSend(videoKind(), bytes, mimeType, target);
}

// Uploads without snack bars and without posting anything: the outcome goes to `done` alone. The
// same holds for the video variant.
void ChatMediaUpload::uploadImageToCloudinary(const QByteArray& bytes, const QString& mimeType, UploadDone done)
{
    uploadMedia(_scope.time(), imageKind(), bytes, mimeType, std::move(done));
}

void ChatMediaUpload::uploadVideoToCloudinary(const QByteArray& bytes, const QString& mimeType, UploadDone done)
{
    uploadMedia(_scope.time(), videoKind(), bytes, mimeType, std::move(done));
}

void ChatMediaUpload::_uploadAndSend(const UploadKind& kind, const QByteArray& bytes, const QString& mimeType,
                                     const QString& target)
{
    emit snackBarRequested(kind.firstProgressText, kind.progressMs, QString(), true);
    // The snack bars need the screen; the posting does not: an upload that
    // outlives the screen still posts its address.
    QPointer<ChatMediaUpload> self(this);
    QPointer<IRCService> irc(&_scope.read(ircServiceProvider));
    const QString lower = target.toLower();
    // `kind` is captured by reference, here and in `posted` below, so it must stay alive until the
    // posting has been reported. The target is captured as a lower-cased copy.
    uploadMedia(_scope.time(), kind, bytes, mimeType, [self, irc, &kind, lower](const UploadResult& result) {
        if (!result.address) {
            if (self)
                emit self->snackBarRequested(kind.failurePrefix + result.failure, kFailureSnackMs, QString(), false);
            return;
        }
        if (self)
            emit self->snackBarRequested(kind.secondProgressText, kind.progressMs, QString(), true);
        auto posted = [self, &kind](bool ok) {
            if (!self)
                return;
            if (ok)
                emit self->snackBarRequested(kind.successText, kSuccessSnackMs, QStringLiteral("check_circle"), false);
            else
                emit self->snackBarRequested(kind.notPostedText, kNotPostedSnackMs, QString(), false);
        };
        // The service can disappear during the upload. Reporting false here replaces the busy
        // snack bar with the not-posted text instead of leaving the progress message as the last
        // word.
        if (!irc) {
            posted(false);
            return;
        }
        postAddress(*irc, lower, *result.address, posted);
    });
}

void ChatMediaUpload::sendMediaUrlToChat(const QString& target, const QString& address,
                                         std::function<void(bool)> posted)
{
    postAddress(_scope.read(ircServiceProvider), target, address, std::move(posted));
}
