#include "models/video_room_url.h"

#include "config/deployment_settings.h"

#include <QUrl>

QString getVideoRoomUrl(const QString& room) { return getVideoRoomUrl(room, deployment().webHost()); }

QString getVideoRoomUrl(const QString& room, const QString& webHost)
{
    return webHost + QStringLiteral("/?guest=1#/video?room=") + QString::fromLatin1(QUrl::toPercentEncoding(room));
}
