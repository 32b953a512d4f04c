#include "services/avatar_service.h"

#include "config/deployment_settings.h"
#include "providers/avatar_providers.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QTimer>
#include <QUrl>

// Lookups find nothing until the web host is asked; the views then show
// their glyph.

QString AvatarService::_generateAvatarHash(const QString& nick)
{
    if (nick.isEmpty())
        return {};
    return QString::fromLatin1(QCryptographicHash::hash(nick.trimmed().toUtf8(), QCryptographicHash::Md5).toHex());
}

QString AvatarService::_proxyAvatarUrl(const QString& hash, bool asGif)
{
    return deployment().webHost() + QStringLiteral("/api/avatar_image_proxy.php?hash=") + hash + QStringLiteral("&v=")
        + QString::number(QDateTime::currentMSecsSinceEpoch()) + (asGif ? QStringLiteral("&img=.gif") : QString());
}

void AvatarService::_findProxyAvatar(const QString&, QObject* context, UrlDone done)
{
    QTimer::singleShot(0, context, [done = std::move(done)] { done(std::nullopt); });
}

QString AvatarService::getDefaultAvatarUrl(const QString& nick)
{
    return deployment().avatarHost() + QStringLiteral("/generate-default-avatar.php?username=")
        + QString::fromUtf8(QUrl::toPercentEncoding(nick)) + QStringLiteral("&size=400&format=png&t=")
        + QString::number(QDateTime::currentMSecsSinceEpoch());
}

void AvatarService::saveDefaultAvatarToServer(const QString&) { }

void AvatarService::uploadAvatarGif(const QString&, const QByteArray&, QObject* context, UploadDone done)
{
    QTimer::singleShot(0, context, [done = std::move(done)] {
        done(UploadAvatarResult { false, QStringLiteral("no disponible"), std::nullopt });
    });
}

void AvatarService::getBestAvatarUrl(const QString&, bool, QObject* context, UrlDone done)
{
    QTimer::singleShot(0, context, [done = std::move(done)] { done(std::nullopt); });
}

void AvatarService::invalidateCache(const QString&) { }

void AvatarService::invalidateAllCache() { }

bool AvatarService::deleteCustomAvatar(const QString& nick)
{
    return !nick.trimmed().isEmpty();
}

void AvatarService::setTimeSourceForTests(TimeSource*) { }

void AvatarService::resetForTests() { }
