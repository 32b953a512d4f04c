#include "services/local_services.h"

#include <QDir>
#include <QNetworkDiskCache>
#include <QStandardPaths>

#include <memory>

namespace {

// A disk cache over the folder, as the QML engine's one sees it: its size
// counts the cached answers only, and clearing removes exactly those.
std::unique_ptr<QNetworkDiskCache> diskCacheOver(const QString& directory)
{
    auto cache = std::make_unique<QNetworkDiskCache>();
    cache->setCacheDirectory(directory);
    cache->setMaximumCacheSize(CacheService::kMaxBytes);
    return cache;
}

} // namespace

CacheService& CacheService::instance()
{
    static CacheService service(defaultDirectory());
    return service;
}

QString CacheService::defaultDirectory()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("images"));
}

CacheService::CacheService(QString directory)
    : _directory(std::move(directory))
{
}

void CacheService::clearCache(Done done)
{
    if (!QDir(_directory).exists()) {
        done(std::nullopt);
        return;
    }
    const auto cache = diskCacheOver(_directory);
    cache->clear();
    if (cache->cacheSize() > 0) {
        done(AsyncError::state(QStringLiteral("No se pudo vaciar la caché por completo.")));
        return;
    }
    done(std::nullopt);
}

void CacheService::getCacheSize(std::function<void(qint64)> done)
{
    // QNetworkDiskCache would create the folder just to measure it.
    if (!QDir(_directory).exists()) {
        done(0);
        return;
    }
    done(diskCacheOver(_directory)->cacheSize());
}

VideoDatabaseService& VideoDatabaseService::instance()
{
    static VideoDatabaseService service;
    return service;
}
