#pragma once

#include "app_export.h"
#include "utils/async.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// An attached file on its way to the image and video host: what it is sent
// as, and its bytes when it was picked in the platform's file picker.

// What an upload declares: a video or an image, and its MIME type.
struct UploadMediaType {
    bool isVideo = false;
    QString mimeType;

    bool operator==(const UploadMediaType&) const = default;
};

// Decided by the content's signature first (GIF, PNG, JPEG), then by the
// name's ending (any case), then by an ISO base media header ("ftyp" and its
// brand); anything else is a JPEG image. Never fails.
APP_EXPORT UploadMediaType resolveUploadMediaType(const QString& fileName, const QByteArray& bytes);

// A file chosen in the platform's file picker.
struct PickedFile {
    // The picker's own read, when it has one: calls its argument once with
    // the content, or with none when the read failed.
    std::function<void(std::function<void(std::optional<QByteArray>)>)> read;
    // Where the file lies; empty when the picker does not say.
    QString path;
};

// The most bytes a read may give, decided from the file's first bytes (at
// most kReadHeadBytes of them). Called on a worker thread: it must not touch
// anything that another thread changes.
using ReadLimit = std::function<qint64(const QByteArray& head)>;
inline constexpr qint64 kReadHeadBytes = 12;

// Called once: with an error, or with the content. When the file holds more
// than its limit, `tooLarge` is true and `bytes` is only its start.
using PathBytesDone = std::function<void(std::optional<AsyncError> error, const QByteArray& bytes, bool tooLarge)>;
// Called once: with an error, or with the content or none; `tooLarge` as above.
using PickedBytesDone
    = std::function<void(std::optional<AsyncError> error, std::optional<QByteArray> bytes, bool tooLarge)>;

// The content of the regular file at `path`, read on a worker thread so that
// a slow disk does not hold the window. Anything else (a folder, a device
// such as /dev/zero, a FIFO) is refused without being read, and never more
// than the limit plus one byte is read, however the file grows meanwhile.
// `done` is called on the caller's thread, later, never from within this
// call; nothing is called once `context` (when given) is gone.
APP_EXPORT void readBytesFromPath(const QString& path, ReadLimit limit, QObject* context, PathBytesDone done);

// The content of a picked file: what its own read gives when that is not
// empty, else the file at its path (a read error is passed on), else none;
// either is held to `limit`.
APP_EXPORT void bytesFromPlatformFile(const PickedFile& file, ReadLimit limit, QObject* context, PickedBytesDone done);
