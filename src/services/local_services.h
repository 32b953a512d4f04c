#pragma once

// Local services of the settings screen and the video features. The cache
// section works on the one cache the application keeps on disk: the QML
// engine's network disk cache behind the images the views load. The video
// features' local profile store keeps nothing on the desktop and answers at
// once with an empty result.

#include "app_export.h"
#include "models/user_profile.h"
#include "utils/async.h"

#include <QString>

#include <functional>
#include <optional>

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

    // Removes every cached answer; done at once, with an error when some
    // could not be removed.
    void clearCache(Done done);
    // Bytes the cached answers take on disk; at once.
    void getCacheSize(std::function<void(qint64)> done);

private:
    QString _directory;
};

class APP_EXPORT VideoDatabaseService {
public:
    static VideoDatabaseService& instance();

    VideoDatabaseService() = default;
    virtual ~VideoDatabaseService() = default;
    VideoDatabaseService(const VideoDatabaseService&) = delete;
    VideoDatabaseService& operator=(const VideoDatabaseService&) = delete;

    // No profile is stored: none.
    virtual void getUserProfile(std::function<void(std::optional<UserProfile>)> done) { done(std::nullopt); }
    // Sets the stored profile's reputation (0 to 100) with the reason of the
    // change. With no profile stored there is nothing to change: done at once.
    virtual void updateReputation(int reputation, const QString& reason, std::function<void()> done)
    {
        Q_UNUSED(reputation);
        Q_UNUSED(reason);
        done();
    }
};
