#pragma once

// Finds, copies, uploads and forgets the network's avatars. Every nick's
// picture lives on the network's web host under a key made from the nick
// (the MD5 of the trimmed nick, case kept); a nick without one gets the
// picture the avatar host generates for it. Process-wide and static: the
// caches below are shared by every avatar view.
//
// All on the UI thread. Every answer arrives later on the event loop, never
// inside the call, and only while its `context` lives.

#include "app_export.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class TimeSource;

// The outcome of an animated-avatar upload.
struct UploadAvatarResult {
    bool success = false;
    // The server's message, or why the upload failed.
    std::optional<QString> message;
    // On success, the proxy address of the uploaded GIF.
    std::optional<QString> url;
};

class APP_EXPORT AvatarService {
public:
    using UrlDone = std::function<void(const std::optional<QString>&)>;
    using UploadDone = std::function<void(const UploadAvatarResult&)>;

    static constexpr qint64 kCacheMs = 60'000;
    static constexpr qint64 kProxyTimeoutMs = 12'000;
    static constexpr qint64 kDefaultGetTimeoutMs = 10'000;
    static constexpr qint64 kUploadTimeoutMs = 15'000;
    // After a default-avatar copy for a nick starts, no other starts for it
    // within this time.
    static constexpr qint64 kDefaultCopyRestMs = 10 * 60'000;

    AvatarService() = delete;

    // The avatar key: "" for an empty nick; the lower-case hex MD5 of the
    // trimmed nick's UTF-8 bytes otherwise (a blank nick: the key of "").
    static QString _generateAvatarHash(const QString& nick);
    // The web host's address of a key's picture, stamped with the time.
    static QString _proxyAvatarUrl(const QString& hash, bool asGif = false);
    // Whether the web host has an uploaded picture for the key: its address
    // when a HEAD answers 200 with "x-avatar-exists: true", else none.
    static void _findProxyAvatar(const QString& hash, QObject* context, UrlDone done);

    // The address of the picture the avatar host generates for a nick.
    static QString getDefaultAvatarUrl(const QString& nick);
    // Copies the generated picture of a nick without one to the avatar
    // host, in the background; never fails outward. At most one copy per
    // nick is under way, and none again for it within kDefaultCopyRestMs.
    static void saveDefaultAvatarToServer(const QString& nick);
    // Uploads the user's animated avatar; the result always arrives (a
    // failure as success false with a Spanish reason).
    static void uploadAvatarGif(const QString& nick, const QByteArray& bytes, QObject* context, UploadDone done);
    // What the web host's answer to an upload says (`hash`: the uploaded
    // key): any status but 200 fails with the status and the body; a 200
    // succeeds unless its JSON object's "success" is not true.
    static UploadAvatarResult _readUploadAnswer(int status, const QByteArray& body, const QString& hash);

    // The address showing a nick's uploaded picture, or none: cached for
    // kCacheMs per nick (any case) and preference, one lookup per key in
    // flight.
    static void getBestAvatarUrl(const QString& nick, bool preferAnimated, QObject* context, UrlDone done);
    // The lookup of getBestAvatarUrl for a cache key ("<lower nick>#anim" or
    // "#static"): asks the proxy, caches the answer, hands it to everyone
    // waiting for the key.
    static void _doGetBestAvatar(const QString& key, const QString& hash);
    // Caches a lookup's answer (none too), stamped on the service's clock.
    static void _setCache(const QString& key, const std::optional<QString>& value);

    // Forgets the cached lookups of every key beginning with the
    // lower-cased nick.
    static void invalidateCache(const QString& nick);
    static void invalidateAllCache();
    // Forgets the nick's lookups; false for a blank nick. Local only.
    static bool deleteCustomAvatar(const QString& nick);

    // Tests: the clock of the cache (none: the root scope's, else the
    // system's); forgets every cache and pending copy.
    static void setTimeSourceForTests(TimeSource* time);
    // Whether a cache key ("ana#static") holds an answer, expired or not.
    static bool hasCacheEntryForTests(const QString& key);
    static void resetForTests();
};
