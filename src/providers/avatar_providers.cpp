/*
 * Keeps a reload stamp per nick and holds the user's own animated avatar, uploading it when it is
 * still inline data. The stamps are an immutable value: each refresh builds a stamped copy, sets
 * it as the new state and then emits a signal, while a single-shot timer walks the known nicks one
 * at a time. The avatar half loads and saves a string through the preference store, and a sync
 * decodes that string, hands the bytes to the current uploader and replaces the state with the
 * returned URL.
 */
#include "providers/avatar_providers.h"

#include "utils/log_categories.h"
#include "utils/time_source.h"

#include <QPointer>

// --- reload stamps ------------------------------------------------------------

std::optional<qint64> AvatarStamps::stampOf(const QString& nick) const
{
    const auto it = _stamps.constFind(nick.toLower());
    return it == _stamps.cend() ? std::nullopt : std::optional<qint64>(*it);
}

// Returns a changed copy and leaves this object as it was. Nicks are keyed in lower case and
// listed in order of first stamping, so stamping "Ana" at 100 and "ana" at 200 leaves one entry,
// "ana", with stamp 200.
AvatarStamps AvatarStamps::stamped(const QString& nick, qint64 stampMs) const
{
    AvatarStamps copy = *this;
    const QString lower = nick.toLower();
    if (!copy._stamps.contains(lower))
        copy._nicks.append(lower);
    copy._stamps.insert(lower, stampMs);
    return copy;
}

AvatarRefreshNotifier::AvatarRefreshNotifier(ProviderScope& scope)
    : Notifier<AvatarStamps>(AvatarStamps {})
    , _time(scope.time())
    , _timer(scope.time().createTimer())
{
    _timer->setSingleShot(true);
    _timer->setCallback([this] { _refreshNext(); });
    _timer->start(kFirstRefreshDelayMs);
}

AvatarRefreshNotifier::~AvatarRefreshNotifier() = default;

void AvatarRefreshNotifier::refreshAvatar(const QString& nick)
{
    // A copy of its own, because `nick` may come out of the state that the next line replaces.
    const QString lower = nick.toLower();
    set(state().stamped(lower, _time.nowMs()));
    emit stamped(lower);
}

// Refreshes one nick per tick. The timer is single-shot, so every path has to start it again or
// the rotation ends. With three nicks the index goes 0, 1, 2 with the short wait between them,
// then returns to 0 after the wait between passes.
void AvatarRefreshNotifier::_refreshNext()
{
    if (state().isEmpty()) {
        _timer->start(kEmptyRetryMs);
        return;
    }
    if (_refreshIndex >= state().size())
        _refreshIndex = 0;
    refreshAvatar(state().nicks().at(_refreshIndex));
    ++_refreshIndex;
    if (_refreshIndex >= state().size()) {
        _refreshIndex = 0;
        _timer->start(kBetweenPassesMs);
    } else {
        _timer->start(kBetweenNicksMs);
    }
}

// --- own animated avatar ----------------------------------------------------------

namespace {

// Uploads through the network's avatar upload; its failures arrive as a
// result, never as an error.
class NetworkAvatarGifUploader final : public AvatarGifUploader {
public:
    explicit NetworkAvatarGifUploader(QObject* context)
        : _context(context)
    {
    }

    void uploadAvatarGif(const QString& nick, const QByteArray& gif, Completion done) override
    {
        AvatarService::uploadAvatarGif(nick, gif, _context, [done = std::move(done)](const UploadAvatarResult& result) {
            done(std::nullopt, result);
        });
    }

private:
    QObject* _context;
};

} // namespace

GlobalAvatarGifNotifier::GlobalAvatarGifNotifier(ProviderScope& scope)
    : StoredNotifier<std::optional<QString>>(scope, std::nullopt,
                                             [](const PreferenceStore& store) -> std::optional<std::optional<QString>> {
                                                 // The outer optional says whether anything was
                                                 // stored, the inner one is the state itself; an
                                                 // empty string counts as nothing stored.
                                                 const std::optional<QString> stored = store.getString(kKey);
                                                 if (!stored || stored->isEmpty())
                                                     return std::nullopt;
                                                 return std::optional<std::optional<QString>>(std::in_place, stored);
                                             })
    , _network(std::make_unique<NetworkAvatarGifUploader>(this))
    , _uploader(_network.get())
{
}

GlobalAvatarGifNotifier::~GlobalAvatarGifNotifier() = default;

void GlobalAvatarGifNotifier::setUploader(AvatarGifUploader* uploader)
{
    // Null brings back the built-in network uploader. A replacement is held as a plain pointer and
    // not owned, so it must outlive its use here.
    _uploader = uploader ? uploader : _network.get();
}

void GlobalAvatarGifNotifier::setGlobalAvatarGif(const std::optional<QString>& value)
{
    _change(value, [&value](PreferenceStore& store) {
        if (value && !value->isEmpty())
            store.setString(kKey, *value);
        else
            store.remove(kKey);
    });
}

void GlobalAvatarGifNotifier::clear()
{
    setGlobalAvatarGif(std::nullopt);
}

void GlobalAvatarGifNotifier::syncGifToServer(const QString& nick)
{
    const QString n = nick.trimmed();
    if (n.isEmpty())
        return;
    const std::optional<QString> gif = state();
    // Only inline data is uploaded; a state without the prefix, such as a plain web URL left by an
    // earlier sync, ends here.
    if (!gif || gif->isEmpty() || !gif->startsWith(kDataPrefix))
        return;
    // Takes what follows the first comma: with the comma at index 4 the text starts at 5. Without
    // a comma indexOf gives -1, so the whole string goes to the decoder, which stops at the first
    // character that is not base64.
    const QString encoded = gif->mid(gif->indexOf(QLatin1Char(',')) + 1);
    const QByteArray::FromBase64Result decoded
        = QByteArray::fromBase64Encoding(encoded.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return;

    // The answer may come after this notifier is gone, so the callback checks a guarded pointer
    // before touching it.
    QPointer<GlobalAvatarGifNotifier> self(this);
    const QString uploaded = *gif;
    _uploader->uploadAvatarGif(n, decoded.decoded,
                               [self, uploaded](std::optional<AsyncError> error, const UploadAvatarResult& result) {
                                   if (!self)
                                       return;
                                   if (error) {
                                       WL_DEBUG(lcWeb) << QStringLiteral("[AVATAR] Excepción en subida automática GIF: ")
                                                       << error->message;
                                       return;
                                   }
                                   if (!result.success) {
                                       WL_DEBUG(lcWeb) << QStringLiteral("🖼️ [AVATAR] Subida automática GIF falló: ")
                                                       << result.message.value_or(QString());
                                       return;
                                   }
                                   // A success without a URL keeps the inline data, so a later
                                   // sync can upload it again.
                                   if (!result.url || result.url->isEmpty())
                                       return;
                                   // The user may have chosen or removed the
                                   // avatar while this one was uploading; the
                                   // newer choice stays.
                                   if (self->state() != uploaded)
                                       return;
                                   self->setGlobalAvatarGif(result.url);
                               });
}
