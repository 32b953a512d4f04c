#pragma once

// The network's own web API: the endpoints on its web host and its avatar
// host, their query keys and form fields, and the addresses made from the
// deployment's host settings (scheme included, no trailing '/'). Requests to
// them go through NetworkHttp.
//
// Web host:
//   HEAD/GET /api/avatar_image_proxy.php?hash=&v=[&img=.gif]
//       200 with "x-avatar-exists: true": the nick has an uploaded picture,
//       and a GET of the same address yields it.
//   POST     /api/avatar_upload_proxy.php   multipart: hash, username, file avatar
//   POST     /api/report_error.php          text/plain JSON object
// Avatar host:
//   GET      /generate-default-avatar.php?username=&size=400&format=png&t=
//   POST     /upload-default-avatar.php     multipart: hash, username, file avatar
//   (page)   /webchat-avatar.html?nick=     opened in the browser

#include "config/deployment_settings.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace network_web_api {

// Paths.
inline const QString kAvatarProxyPath = QStringLiteral("/api/avatar_image_proxy.php");
inline const QString kAvatarUploadPath = QStringLiteral("/api/avatar_upload_proxy.php");
inline const QString kErrorReportPath = QStringLiteral("/api/report_error.php");
inline const QString kDefaultAvatarPath = QStringLiteral("/generate-default-avatar.php");
inline const QString kDefaultAvatarUploadPath = QStringLiteral("/upload-default-avatar.php");
inline const QString kAvatarPagePath = QStringLiteral("/webchat-avatar.html");

// Query keys.
inline const QString kHashKey = QStringLiteral("hash");
inline const QString kStampKey = QStringLiteral("v");
inline const QString kImageKey = QStringLiteral("img");
inline const QString kUsernameKey = QStringLiteral("username");
inline const QString kSizeKey = QStringLiteral("size");
inline const QString kFormatKey = QStringLiteral("format");
inline const QString kTimeKey = QStringLiteral("t");
inline const QString kNickKey = QStringLiteral("nick");

// The proxy's answer header telling an uploaded picture exists ("true").
inline constexpr char kAvatarExistsHeader[] = "x-avatar-exists";
inline constexpr char kAvatarExistsValue[] = "true";

// Form fields of both avatar uploads: the texts in this order, then the file.
inline constexpr char kHashField[] = "hash";
inline constexpr char kUsernameField[] = "username";
inline constexpr char kAvatarFileField[] = "avatar";

// The error report's body type.
inline constexpr char kErrorReportContentType[] = "text/plain;charset=UTF-8";

inline QString encoded(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// The proxy address of a key's picture, stamped with `nowMs` so no cache
// between here and the host serves an old one.
inline QString avatarProxyUrl(const QString& hash, qint64 nowMs, bool asGif = false)
{
    return deployment().webHost() + kAvatarProxyPath + u'?' + kHashKey + u'=' + encoded(hash) + u'&' + kStampKey + u'='
        + QString::number(nowMs) + (asGif ? QString(u'&' + kImageKey + QStringLiteral("=.gif")) : QString());
}

// The generated default picture of a nick (used as given).
inline QString defaultAvatarUrl(const QString& nick, qint64 nowMs)
{
    return deployment().avatarHost() + kDefaultAvatarPath + u'?' + kUsernameKey + u'=' + encoded(nick) + u'&' + kSizeKey
        + QStringLiteral("=400&") + kFormatKey + QStringLiteral("=png&") + kTimeKey + u'=' + QString::number(nowMs);
}

inline QString defaultAvatarUploadUrl()
{
    return deployment().avatarHost() + kDefaultAvatarUploadPath;
}

inline QString avatarUploadUrl()
{
    return deployment().webHost() + kAvatarUploadPath;
}

inline QString errorReportUrl()
{
    return deployment().webHost() + kErrorReportPath;
}

// The avatar generator page, opened in the browser.
inline QString avatarPageUrl(const QString& nick)
{
    return deployment().avatarHost() + kAvatarPagePath + u'?' + kNickKey + u'=' + encoded(nick);
}

} // namespace network_web_api
