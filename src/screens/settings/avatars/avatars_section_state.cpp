/*
 * Carries a picked GIF from the file picker to the stored own avatar and its upload, and handles
 * resetting, removal and the default away text. A GIF goes through filesPicked, gifRead and the
 * confirmation signal, then to useGif or cancelGif; until that answer it is held in the pending
 * fields. Settings are read from the scope at the moment they are asked for, and the holders'
 * change signals are passed on, so no copy can go stale here. The upload runs against the scope
 * and not this object, while results reach the user through snackBarRequested.
 */
#include "screens/settings/avatars/avatars_section_state.h"

#include "platform/url_launcher.h"
#include "providers/avatar_providers.h"
#include "providers/avatar_removal.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "services/avatar_service.h"
#include "services/network_web_api.h"
#include "services/upload_media.h"
#include "utils/time_source.h"

#include <QFileInfo>

#include <functional>
#include <utility>

namespace {

// Whether the bytes begin as a GIF does ("GIF87a" or "GIF89a") and hold
// more than the signature.
bool looksLikeGif(const QByteArray& bytes)
{
    // Four bytes are compared and the size covers the rest: a file of just the six bytes "GIF89a"
    // is refused, one of seven bytes with that start passes.
    return bytes.size() > 6 && bytes.startsWith("GIF8");
}

// Uploads the GIF for the nick; a failed first attempt is tried once more
// after the retry delay. On success every view of the own avatar reloads.
// Runs against the scope, so it completes after the section is gone;
// `finished` is called with the last result.
void uploadOwnGif(ProviderScope& scope, const QString& nick, const QByteArray& bytes, bool retried,
                  std::function<void(const UploadAvatarResult&)> finished)
{
    // Nick and bytes are copied into both lambdas, so the retry sends the same GIF for the same
    // nick even if the current nick has changed in the meantime.
    AvatarService::uploadAvatarGif(
        nick, bytes, &scope,
        [&scope, nick, bytes, retried, finished = std::move(finished)](const UploadAvatarResult& result) mutable {
            // The flag bounds the attempts: the first call comes with false, so a failure
            // schedules a second call with true, and a failure there falls through to `finished`.
            // The return matters, since `finished` has been moved into the timer's lambda and must
            // not be called here.
            if (!result.success && !retried) {
                scope.time().singleShot(AvatarsSectionState::kRetryDelayMs, &scope,
                                        [&scope, nick, bytes, finished = std::move(finished)]() mutable {
                                            uploadOwnGif(scope, nick, bytes, true, std::move(finished));
                                        });
                return;
            }
            if (result.success) {
                // The cached picture goes before the refresh is announced, so that views reloading
                // on it do not pick up the old one.
                AvatarService::invalidateCache(nick);
                scope.read(avatarRefreshProvider).refreshAvatar(nick);
            }
            finished(result);
        });
}

} // namespace

AvatarsSectionState::AvatarsSectionState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
{
    // The getters read the holders directly, so forwarding the signal is enough for bindings to
    // follow. The avatar's signal also serves hasAvatarGif, which is derived from the same entry.
    connect(&scope.read(globalAvatarGifProvider), &NotifierBase::changed, this, &AvatarsSectionState::avatarGifChanged);
    connect(&scope.read(currentNicknameProvider), &NotifierBase::changed, this, &AvatarsSectionState::hasNickChanged);
    connect(&scope.read(defaultAwayMessageProvider), &NotifierBase::changed, this,
            &AvatarsSectionState::awayTextChanged);
}

AvatarsSectionState::~AvatarsSectionState() = default;

QString AvatarsSectionState::avatarGif() const
{
    return _scope.read(globalAvatarGifProvider).state().value_or(QString());
}

QString AvatarsSectionState::awayText() const
{
    return _scope.read(defaultAwayMessageProvider).state().value_or(QString());
}

QString AvatarsSectionState::_ownNick() const
{
    // An unknown nick and one made of blanks both come out empty, which is the single test the
    // other methods use for "no nick".
    return _scope.read(currentNicknameProvider).state().value_or(QString()).trimmed();
}

std::optional<QString> AvatarsSectionState::awayMessageOf(const QString& typed)
{
    QString line = typed;
    // The pair has to be replaced before the single characters: "a\r\nb" becomes "a b", whereas
    // starting with '\r' would leave two blanks.
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // A NUL cannot travel in a command line at all.
    line.remove(QChar(u'\0'));
    // Trimmed after the replacements, so that input made of line breaks alone, by now blanks,
    // counts as empty and gives none.
    line = line.trimmed();
    if (line.isEmpty())
        return std::nullopt;
    return line;
}

QString AvatarsSectionState::gifDataUri(const QByteArray& bytes)
{
    // Base64 is plain ASCII, so fromLatin1 loses nothing. The text is a third longer than the
    // bytes: a GIF at the 8 MB limit takes about 11.2 million characters.
    return GlobalAvatarGifNotifier::kDataPrefix + QString::fromLatin1(bytes.toBase64());
}

QString AvatarsSectionState::uploadOutcomeText(const UploadAvatarResult& result)
{
    if (result.success)
        return kUploadedText;
    // A missing message and an empty one are treated alike: the bar then ends in "No se pudo
    // subir: error." A message of 300 characters is shown whole, one of 301 becomes its first 300
    // and an ellipsis.
    QString message = result.message.value_or(QString());
    if (message.isEmpty())
        message = QStringLiteral("error");
    // A server may answer a whole page; the bar shows its beginning.
    if (message.size() > kMaxShownMessage)
        message = message.left(kMaxShownMessage) + QChar(0x2026);
    return kUploadFailedPrefix + message + u'.';
}

void AvatarsSectionState::_snack(const QString& text, int durationMs, const QString& tone)
{
    emit snackBarRequested(text, durationMs, tone);
}

void AvatarsSectionState::_setPending(const QByteArray& bytes, const QString& dataUri, const QString& fileName)
{
    // The fields change together before the one signal they share, so a handler sees an address
    // and a file name that belong to the same GIF.
    _pendingBytes = bytes;
    _pendingDataUri = dataUri;
    _pendingFileName = fileName;
    emit pendingGifChanged();
}

// --- the GIF -----------------------------------------------------------------

void AvatarsSectionState::pickGif()
{
    emit pickerRequested();
}

void AvatarsSectionState::filesPicked(const QList<QUrl>& files)
{
    // An empty list is a picker closed without a choice and passes silently. Otherwise the first
    // file alone counts, and an address that is not a local file gives an empty path and is
    // reported as unreadable.
    if (files.isEmpty())
        return;
    const QString path = files.first().toLocalFile();
    if (path.isEmpty()) {
        _snack(kUnreadableGifText, kSnackMs);
        return;
    }
    const QString name = QFileInfo(path).fileName();
    readBytesFromPath(
        path, [](const QByteArray&) { return kMaxGifBytes; }, this,
        [this, name](std::optional<AsyncError> error, const QByteArray& bytes, bool tooLarge) {
            if (error) {
                _snack(kUnreadableGifText, kSnackMs);
                return;
            }
            if (tooLarge) {
                _snack(kGifTooLargeText, kSnackMs);
                return;
            }
            gifRead(bytes, name);
        });
}

void AvatarsSectionState::gifRead(const QByteArray& bytes, const QString& fileName)
{
    if (!looksLikeGif(bytes)) {
        _snack(kUnreadableGifText, kSnackMs);
        return;
    }
    _showAvatarGifConfirmDialog(gifDataUri(bytes), bytes, fileName);
}

void AvatarsSectionState::_showAvatarGifConfirmDialog(const QString& dataUri, const QByteArray& bytes,
                                                      const QString& fileName)
{
    // Held before the signal, so the dialog already finds the picture and name when it opens.
    _setPending(bytes, dataUri, fileName);
    emit gifConfirmRequested();
}

void AvatarsSectionState::cancelGif()
{
    _setPending({}, {}, {});
}

void AvatarsSectionState::useGif()
{
    // Nothing is pending after a cancel or a first confirmation, so a repeated click neither
    // stores nor uploads again.
    if (_pendingBytes.isEmpty())
        return;
    // Both values are taken out before _setPending empties the fields; the steps below work on
    // these locals.
    const QByteArray bytes = std::exchange(_pendingBytes, QByteArray());
    const QString dataUri = _pendingDataUri;
    _setPending({}, {}, {});

    // Stored before the nick is looked at, so the choice is kept when there is nobody to upload it
    // for yet.
    _scope.read(globalAvatarGifProvider).setGlobalAvatarGif(dataUri);
    const QString nick = _ownNick();
    if (nick.isEmpty()) {
        // The login sequence uploads it at the next connection.
        _snack(kSavedOfflineText, kSnackMs);
        return;
    }
    // The pointer turns null when the section is destroyed, so a late result then just shows no
    // snack bar.
    QPointer<AvatarsSectionState> self(this);
    uploadOwnGif(_scope, nick, bytes, false, [self](const UploadAvatarResult& result) {
        if (self)
            self->_snack(uploadOutcomeText(result), kSnackMs);
    });
}

void AvatarsSectionState::removeGif()
{
    _scope.read(globalAvatarGifProvider).clear();
    _snack(kGifRemovedText, kSnackMs);
}

// --- the avatar ----------------------------------------------------------------

void AvatarsSectionState::openGenerator()
{
    const QString nick = _ownNick();
    if (nick.isEmpty()) {
        _snack(kNoNickText, kShortSnackMs);
        return;
    }
    openAddressWith(urlLauncher(), network_web_api::avatarPageUrl(nick));
}

void AvatarsSectionState::regenerate()
{
    const QString nick = _ownNick();
    if (nick.isEmpty()) {
        _snack(kNoNickText, kShortSnackMs);
        return;
    }
    // Caches and the stored GIF are cleared first and the refresh comes last, so the reload it
    // sets off starts from the cleared state.
    AvatarService::invalidateCache(nick);
    AvatarService::invalidateAllCache();
    _scope.read(globalAvatarGifProvider).clear();
    _scope.read(avatarRefreshProvider).refreshAvatar(nick);
    _snack(kRegeneratedText, kShortSnackMs);
}

void AvatarsSectionState::askRemoveAvatar()
{
    if (_ownNick().isEmpty()) {
        _snack(kNoNickText, kShortSnackMs);
        return;
    }
    emit removeAvatarConfirmRequested();
}

void AvatarsSectionState::removeAvatar()
{
    // Read again here because the nick may have gone or changed while the confirmation was open.
    const QString nick = _ownNick();
    if (nick.isEmpty()) {
        _snack(kNoNickText, kShortSnackMs);
        return;
    }
    if (removeOwnCustomAvatar(_scope, nick))
        _snack(kAvatarRemovedText, kShortSnackMs, kSuccessTone);
    else
        _snack(kAvatarNotRemovedText, kShortSnackMs, kPrimaryTone);
}

// --- away text -----------------------------------------------------------------

void AvatarsSectionState::setAwayText(const QString& typed)
{
    const std::optional<QString> message = awayMessageOf(typed);
    // The cleaned text is compared, not the typed one: adding a blank after "comiendo" yields the
    // same message, so that keystroke writes nothing. An emptied field equals a missing entry in
    // the same way.
    if (message == _scope.read(defaultAwayMessageProvider).state())
        return;
    _scope.read(defaultAwayMessageProvider).setMessage(message);
}
