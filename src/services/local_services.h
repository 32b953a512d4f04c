#pragma once

// Local services of the settings screen and the video features. The cache
// section works on the one cache the application keeps on disk: the QML
// engine's network disk cache behind the images the views load. Backups and
// the video features' local database keep nothing on the desktop and answer
// at once with an empty result, which their callers show as a failure.

#include "app_export.h"
#include "models/user_profile.h"
#include "utils/async.h"

#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

class APP_EXPORT CacheService {
public:
    // Limit of the image cache on disk.
    static constexpr qint64 kMaxBytes = 52'428'800;

    // Over defaultDirectory().
    static CacheService& instance();
    // The image cache's folder: "images" in the platform's cache location.
    static QString defaultDirectory();

    // Over a cache folder of a network disk cache (tests).
    explicit CacheService(QString directory);

    // The folder the QML engine's network disk cache uses.
    const QString& directory() const { return _directory; }

    // Nothing to prepare; done at once.
    void initialize(Done done) { done(std::nullopt); }
    // Removes every cached answer; done at once, with an error when some
    // could not be removed.
    void clearCache(Done done);
    // Bytes the cached answers take on disk; at once.
    void getCacheSize(std::function<void(qint64)> done);

private:
    QString _directory;
};

class APP_EXPORT BackupService {
public:
    static BackupService& instance();

    // No backup file is made: none.
    void createBackup(std::function<void(std::optional<QString>)> done) { done(std::nullopt); }
    // Nothing is restored: false.
    void restoreBackup(const QString& path, std::function<void(bool)> done)
    {
        Q_UNUSED(path);
        done(false);
    }
};

class APP_EXPORT UnsupportedOperation : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class APP_EXPORT VideoDatabaseService {
public:
    static VideoDatabaseService& instance();

    // No profile is stored: none.
    void getUserProfile(std::function<void(std::optional<UserProfile>)> done) { done(std::nullopt); }
    // There is no local database; asking for it throws UnsupportedOperation.
    [[noreturn]] void database() const;
};
