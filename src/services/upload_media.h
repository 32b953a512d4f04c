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

// Called once: with an error, or with the content.
using PathBytesDone = std::function<void(std::optional<AsyncError> error, const QByteArray& bytes)>;
// Called once: with an error, or with the content or none.
using PickedBytesDone = std::function<void(std::optional<AsyncError> error, std::optional<QByteArray> bytes)>;

// The whole content of the file at `path`, read a piece per turn of the event
// loop so that a large file does not hold the window; `done` is called
// later, never from within this call, with the content or the read error.
// Nothing is called once `context` (when given) is gone.
APP_EXPORT void readBytesFromPath(const QString& path, QObject* context, PathBytesDone done);

// The content of a picked file: what its own read gives when that is not
// empty, else the file at its path (a read error is passed on), else none.
APP_EXPORT void bytesFromPlatformFile(const PickedFile& file, QObject* context, PickedBytesDone done);
