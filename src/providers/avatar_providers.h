#pragma once

#include "app_export.h"
#include "providers/provider_scope.h"
#include "providers/stored_notifier.h"
#include "services/avatar_service.h"
#include "utils/async.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class Timer;

// --- reload stamps ------------------------------------------------------------

// Lower-cased nick to the moment (ms since the epoch) its pictures were last
// asked to reload, in the order the nicks were first stamped.
class APP_EXPORT AvatarStamps {
public:
    std::optional<qint64> stampOf(const QString& nick) const;
    // The nicks in first-stamped order.
    const QStringList& nicks() const { return _nicks; }
    qsizetype size() const { return _nicks.size(); }
    bool isEmpty() const { return _nicks.isEmpty(); }

    // A new value with the lower-cased nick stamped at `stampMs`.
    AvatarStamps stamped(const QString& nick, qint64 stampMs) const;

    bool operator==(const AvatarStamps&) const = default;

private:
    QStringList _nicks;
    QHash<QString, qint64> _stamps;
};

// Holds one reload stamp per nick. Every avatar view of a nick fetches its
// picture again when the stamp of that nick changes; `stamped` names the
// nick so a view need not look at the others. Memory only.
//
// From its creation it also runs the refresh cycle: 90 s later it stamps the
// known nicks one by one, 20 s apart, then rests 300 s and starts over; with
// no nick yet it looks again every 90 s.
class APP_EXPORT AvatarRefreshNotifier : public Notifier<AvatarStamps> {
    Q_OBJECT
public:
    static constexpr qint64 kFirstRefreshDelayMs = 90'000;
    static constexpr qint64 kEmptyRetryMs = 90'000;
    static constexpr qint64 kBetweenNicksMs = 20'000;
    static constexpr qint64 kBetweenPassesMs = 300'000;

    explicit AvatarRefreshNotifier(ProviderScope& scope);
    ~AvatarRefreshNotifier() override;

    // Stamps the lower-cased nick with the current time.
    void refreshAvatar(const QString& nick);

    // Position of the next nick the cycle stamps.
    int refreshIndex() const { return _refreshIndex; }

signals:
    void stamped(const QString& lowerNick);

private:
    void _refreshNext();

    TimeSource& _time;
    std::unique_ptr<Timer> _timer;
    int _refreshIndex = 0;
};

APP_EXPORT inline const Provider<AvatarRefreshNotifier> avatarRefreshProvider {
    "avatarRefreshProvider",
    [](ProviderScope& scope) { return std::make_unique<AvatarRefreshNotifier>(scope); },
};

// --- own animated avatar ----------------------------------------------------------

// Uploads an animated avatar for a nick. Completes once, asynchronously:
// with an error when the upload itself failed, else with its result.
class APP_EXPORT AvatarGifUploader {
public:
    using Completion = std::function<void(std::optional<AsyncError>, const UploadAvatarResult&)>;
    virtual ~AvatarGifUploader() = default;
    virtual void uploadAvatarGif(const QString& nick, const QByteArray& gif, Completion done) = 0;
};

// The user's own animated avatar: a "data:image/gif;base64," address while
// it waits to be uploaded, then the web address the upload gave. Stored
// under "global_avatar_gif"; the key is absent when there is none.
class APP_EXPORT GlobalAvatarGifNotifier : public StoredNotifier<std::optional<QString>> {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("global_avatar_gif");
    static inline const QString kDataPrefix = QStringLiteral("data:image/gif;base64,");

    explicit GlobalAvatarGifNotifier(ProviderScope& scope);
    ~GlobalAvatarGifNotifier() override;

    // Installs the value and stores it; none or empty removes the key.
    void setGlobalAvatarGif(const std::optional<QString>& value);
    void clear();
    // Uploads an avatar that still waits as a data address, for the trimmed
    // nick, and keeps the web address it gives. Returns at once.
    void syncGifToServer(const QString& nick);

    // Where uploads go; the default is the network's upload
    // (AvatarService::uploadAvatarGif). Not owned; none restores the default.
    void setUploader(AvatarGifUploader* uploader);

private:
    std::unique_ptr<AvatarGifUploader> _network;
    AvatarGifUploader* _uploader = nullptr;
};

APP_EXPORT inline const Provider<GlobalAvatarGifNotifier> globalAvatarGifProvider {
    "globalAvatarGifProvider",
    [](ProviderScope& scope) { return std::make_unique<GlobalAvatarGifNotifier>(scope); },
};
