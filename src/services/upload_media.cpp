#include "services/upload_media.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <utility>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Read per step of the worker.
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

// What the worker found.
struct BoundedRead {
    std::optional<AsyncError> error;
    QByteArray bytes;
    bool tooLarge = false;
};

AsyncError readFailure(const QString& text, const QString& name)
{
    return AsyncError::state(text.arg(name));
}

// Opens `path` for reading only when it is a regular file. The open does not
// wait: a FIFO without a writer would otherwise hold the thread for good.
bool openRegularFile(const QString& path, QFile& file, qint64& size, std::optional<AsyncError>& error)
{
    const QString name = QFileInfo(path).fileName();
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = readFailure(QStringLiteral("No se pudo abrir «%1»"), name);
        return false;
    }
    struct stat info { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        error = readFailure(QStringLiteral("«%1» no es un archivo normal"), name);
        return false;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        error = readFailure(QStringLiteral("No se pudo abrir «%1»"), name);
        return false;
    }
    size = info.st_size;
    return true;
#else
    file.setFileName(path);
    if (!QFileInfo(path).isFile()) {
        error = readFailure(QStringLiteral("«%1» no es un archivo normal"), name);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly) || file.isSequential()) {
        error = readFailure(QStringLiteral("No se pudo abrir «%1»"), name);
        return false;
    }
    size = file.size();
    return true;
#endif
}

// Runs on a worker thread. Stops early once `cancelled` is set.
BoundedRead readBounded(const QString& path, const ReadLimit& limitFor, const std::atomic<bool>& cancelled)
{
    QFile file;
    BoundedRead out;
    qint64 size = 0;
    if (!openRegularFile(path, file, size, out.error))
        return out;
    const auto failed = [&] {
        out.error = readFailure(QStringLiteral("No se pudo leer «%1»"), QFileInfo(path).fileName());
        out.bytes.clear();
        return out;
    };
    out.bytes = file.read(kReadHeadBytes);
    if (file.error() != QFileDevice::NoError)
        return failed();
    const qint64 limit = std::max<qint64>(0, limitFor ? limitFor(out.bytes) : std::numeric_limits<qint64>::max() - 1);
    // The size told at the open is only a first answer: the file may still
    // grow, so the read itself stops one byte past the limit.
    if (size > limit) {
        out.tooLarge = true;
        return out;
    }
    while (out.bytes.size() <= limit) {
        if (cancelled.load())
            return {};
        const qint64 wanted = std::min<qint64>(kReadPieceBytes, limit + 1 - out.bytes.size());
        const QByteArray piece = file.read(wanted);
        if (file.error() != QFileDevice::NoError)
            return failed();
        if (piece.isEmpty())
            break;
        out.bytes += piece;
    }
    if (out.bytes.size() > limit) {
        out.tooLarge = true;
        out.bytes.truncate(kReadHeadBytes);
    }
    return out;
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

void readBytesFromPath(const QString& path, ReadLimit limit, QObject* context, PathBytesDone done)
{
    // The answer goes through an object of the caller's thread that only
    // this read owns, so the worker never looks at `context` itself.
    auto* receiver = new QObject;
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    // Held by pointer: the worker passes it on without copying the guard.
    auto guard = std::make_shared<const Guard>(context);
    if (context)
        QObject::connect(context, &QObject::destroyed, receiver, [cancelled] { cancelled->store(true); });
    QThreadPool::globalInstance()->start([path, limit = std::move(limit), cancelled, receiver,
                                          guard = std::move(guard), done = std::move(done)]() mutable {
        BoundedRead result = readBounded(path, limit, *cancelled);
        QMetaObject::invokeMethod(
            receiver,
            [receiver, guard = std::move(guard), done = std::move(done), result = std::move(result)] {
                receiver->deleteLater();
                if (guard->alive())
                    done(result.error, result.bytes, result.tooLarge);
            },
            Qt::QueuedConnection);
    });
}

void bytesFromPlatformFile(const PickedFile& file, ReadLimit limit, QObject* context, PickedBytesDone done)
{
    const Guard guard(context);
    const QString path = file.path;
    auto fallBack = [guard, path, limit, done](std::optional<QByteArray> own) {
        if (!guard.alive())
            return;
        if (own && !own->isEmpty()) {
            const qint64 max = limit ? limit(own->left(kReadHeadBytes)) : std::numeric_limits<qint64>::max();
            if (own->size() > max)
                done(std::nullopt, own->left(kReadHeadBytes), true);
            else
                done(std::nullopt, *own, false);
            return;
        }
        if (path.isEmpty()) {
            done(std::nullopt, std::nullopt, false);
            return;
        }
        readBytesFromPath(path, limit, guard.context(),
                          [done](std::optional<AsyncError> error, const QByteArray& bytes, bool tooLarge) {
                              if (error)
                                  done(std::move(error), std::nullopt, false);
                              else
                                  done(std::nullopt, bytes, tooLarge);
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
