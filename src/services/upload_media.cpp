#include "services/upload_media.h"

#include <QFile>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <utility>

namespace {

// Read per turn of the event loop.
constexpr qint64 kReadPieceBytes = 1024 * 1024;

bool startsWith(const QByteArray& bytes, std::initializer_list<unsigned char> signature)
{
    if (bytes.size() < qsizetype(signature.size()))
        return false;
    qsizetype i = 0;
    for (unsigned char b : signature)
        if (static_cast<unsigned char>(bytes[i++]) != b)
            return false;
    return true;
}

// A callback guarded by an optional context: it does nothing once a context
// it was given is gone.
class Guard {
public:
    explicit Guard(QObject* context)
        : _context(context)
        , _hasContext(context != nullptr)
    {
    }
    bool alive() const { return !_hasContext || _context; }
    QObject* context() const { return _context; }

private:
    QPointer<QObject> _context;
    bool _hasContext;
};

// Runs `fn` on a later turn of the event loop, unless the context is gone.
void later(const Guard& guard, std::function<void()> fn)
{
    if (guard.context())
        QTimer::singleShot(0, guard.context(), std::move(fn));
    else
        QTimer::singleShot(0, [guard, fn = std::move(fn)] {
            if (guard.alive())
                fn();
        });
}

struct PathRead {
    PathRead(const QString& path, PathBytesDone d, const Guard& g)
        : file(path)
        , done(std::move(d))
        , guard(g)
    {
    }
    QFile file;
    QByteArray bytes;
    PathBytesDone done;
    Guard guard;
};

void readPiece(const std::shared_ptr<PathRead>& read)
{
    if (!read->guard.alive())
        return;
    const auto fail = [&read] {
        read->done(AsyncError::state(read->file.fileName() + QStringLiteral(": ") + read->file.errorString()), {});
    };
    if (!read->file.isOpen() && !read->file.open(QIODevice::ReadOnly)) {
        fail();
        return;
    }
    const QByteArray piece = read->file.read(kReadPieceBytes);
    if (read->file.error() != QFileDevice::NoError) {
        fail();
        return;
    }
    if (piece.isEmpty()) {
        read->done(std::nullopt, read->bytes);
        return;
    }
    read->bytes += piece;
    later(read->guard, [read] { readPiece(read); });
}

} // namespace

UploadMediaType resolveUploadMediaType(const QString& fileName, const QByteArray& bytes)
{
    if (startsWith(bytes, { 0x47, 0x49, 0x46, 0x38 }))
        return { false, QStringLiteral("image/gif") };
    // A PNG signature needs its whole 8 bytes.
    if (bytes.size() >= 8 && startsWith(bytes, { 0x89, 0x50, 0x4E, 0x47 }))
        return { false, QStringLiteral("image/png") };
    if (startsWith(bytes, { 0xFF, 0xD8, 0xFF }))
        return { false, QStringLiteral("image/jpeg") };

    static const struct {
        const char* ending;
        bool isVideo;
        const char* mimeType;
    } kEndings[] = {
        { ".mp4", true, "video/mp4" },
        { ".webm", true, "video/webm" },
        { ".mov", true, "video/quicktime" },
        { ".png", false, "image/png" },
        { ".gif", false, "image/gif" },
        { ".webp", false, "image/webp" },
        { ".heic", false, "image/heic" },
        { ".heif", false, "image/heic" },
        { ".jpg", false, "image/jpeg" },
        { ".jpeg", false, "image/jpeg" },
    };
    const QString name = fileName.toLower();
    for (const auto& e : kEndings)
        if (name.endsWith(QLatin1String(e.ending)))
            return { e.isVideo, QString::fromLatin1(e.mimeType) };

    if (bytes.size() >= 12 && bytes.mid(4, 4) == "ftyp") {
        const QByteArray brand = bytes.mid(8, 4).toLower();
        if (brand.startsWith("heic") || brand.startsWith("heix") || brand.startsWith("mif1"))
            return { false, QStringLiteral("image/heic") };
        if (brand.startsWith("qt"))
            return { true, QStringLiteral("video/quicktime") };
        if (brand.startsWith("mp4") || brand.startsWith("isom"))
            return { true, QStringLiteral("video/mp4") };
    }
    return { false, QStringLiteral("image/jpeg") };
}

void readBytesFromPath(const QString& path, QObject* context, PathBytesDone done)
{
    auto read = std::make_shared<PathRead>(path, std::move(done), Guard(context));
    later(read->guard, [read] { readPiece(read); });
}

void bytesFromPlatformFile(const PickedFile& file, QObject* context, PickedBytesDone done)
{
    const Guard guard(context);
    const QString path = file.path;
    auto fallBack = [guard, path, done](std::optional<QByteArray> own) {
        if (!guard.alive())
            return;
        if (own && !own->isEmpty()) {
            done(std::nullopt, *own);
            return;
        }
        if (path.isEmpty()) {
            done(std::nullopt, std::nullopt);
            return;
        }
        readBytesFromPath(path, guard.context(), [done](std::optional<AsyncError> error, const QByteArray& bytes) {
            if (error)
                done(std::move(error), std::nullopt);
            else
                done(std::nullopt, bytes);
        });
    };
    if (!file.read) {
        later(guard, [fallBack] { fallBack(std::nullopt); });
        return;
    }
    // The picker may answer at once or later; either way `done` comes on a
    // later turn, and only once.
    auto answered = std::make_shared<bool>(false);
    file.read([guard, fallBack, answered](std::optional<QByteArray> own) {
        if (std::exchange(*answered, true))
            return;
        later(guard, [fallBack, own = std::move(own)] { fallBack(own); });
    });
}
