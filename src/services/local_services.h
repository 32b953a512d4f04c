#pragma once

// Local services that keep nothing on the desktop: the settings screen's
// cache and backup sections and the video features' local database answer
// at once with an empty result, which their callers show as an empty cache
// or a failure.

#include "app_export.h"
#include "models/user_profile.h"
#include "utils/async.h"

#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

class APP_EXPORT CacheService {
public:
    static CacheService& instance();

    void initialize(Done done) { done(std::nullopt); }
    void clearCache(Done done) { done(std::nullopt); }
    // Always 0: nothing measurable is cached.
    void getCacheSize(std::function<void(qint64)> done) { done(0); }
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
