#pragma once

// Published nick styles: the web client that fetches other users' styles and
// publishes the own one, and the in-memory cache of other users' styles that
// lookups read at once and fill in batches.

#include "app_export.h"
#include "models/nick_style.h"
#include "providers/provider_scope.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class IRCService;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class Timer;
class TimeSource;

// "M", "F" or "O" for a gender symbol or letter (trimmed); none for anything
// else.
APP_EXPORT std::optional<QString> genderCodeFor(const std::optional<QString>& gender);

// The avatar key of a nick: MD5 of the trimmed nick's UTF-8 bytes as
// lower-case hex; empty for a blank nick.
APP_EXPORT QString avatarHashForNick(const QString& nick);

// Web client of the nick-style endpoint on the deployment's nick-style host.
// Every call is asynchronous and never fails: a failed fetch answers an empty
// map, a failed publish is ignored. Answers arrive on the event loop, never
// inside the call.
class APP_EXPORT NickStyleService : public QObject {
    Q_OBJECT
public:
    using Styles = QMap<QString, NickStyle>;

    static constexpr int kMaxNicksPerFetch = 50;
    static constexpr qint64 kRequestTimeoutMs = 8'000;
    // Answers are a few bytes per nick; anything beyond this is not ours.
    static constexpr qint64 kMaxAnswerBytes = 1024 * 1024;
    static inline const QString kPath = QStringLiteral("/api/nick_style.php");

    explicit NickStyleService(TimeSource& time, QObject* parent = nullptr);
    ~NickStyleService() override;

    // Fetches the styles of the first 50 nicks whose trimmed text is not
    // empty (sent unchanged). `done` gets nick -> style as the server keyed
    // it, or an empty map for any failure; it is skipped when `context` is
    // destroyed first.
    void fetch(const QStringList& nicks, std::function<void(Styles)> done, QObject* context = nullptr);

    // Publishes the own style. `done` runs when the request ended, however
    // it ended (at once when nothing is sent: a blank nick).
    void save(const QString& nick, const QString& aura, std::optional<qint64> color,
              const std::optional<QString>& gender, const QString& presence,
              const std::optional<QString>& avatarHash = std::nullopt,
              std::optional<qint64> presenceAt = std::nullopt, std::function<void()> done = {},
              QObject* context = nullptr);

    // Publishes a presence alone; `done` as for save().
    void savePresence(const QString& nick, const QString& presence, qint64 presenceAt,
                      std::function<void()> done = {}, QObject* context = nullptr);

    // The "nicks" query value: the usable nicks joined with "," and encoded
    // as one query component (blank as "+", commas as "%2C").
    static QByteArray encodeNickList(const QStringList& nicks);
    // A 200 answer's body: nick -> style; none when the body is not a JSON
    // object or an entry has a wrongly typed field.
    static std::optional<Styles> parseFetchAnswer(const QByteArray& body);

private:
    QNetworkRequest _request(const QByteArray& pathAndQuery) const;
    // Runs `finished(reply, tooLarge)` once the reply ended; aborts it after
    // the time-out or beyond the size cap.
    void _watch(QNetworkReply* reply, std::function<void(QNetworkReply*, bool)> finished);
    void _post(const QByteArray& body, std::function<void()> done, QObject* context);

    TimeSource& _time;
    QNetworkAccessManager* _http = nullptr;
};

// Other users' published styles, keyed by lower-case nick. Lookups answer
// from memory at once and queue a fetch for nicks not asked in the last
// 15 s; queued nicks leave together after 200 ms. Every 30 s the own style
// (or just the own presence) is published and the nicks on screen are
// refreshed. Users the engine reports gone are shown offline.
class APP_EXPORT RemoteNickStyles : public Notifier<QHash<QString, NickStyle>> {
    Q_OBJECT
public:
    static constexpr qint64 kBatchDelayMs = 200;
    static constexpr qint64 kRefetchAfterMs = 15'000;
    static constexpr qint64 kSyncIntervalMs = 30'000;
    // Nicks taken from the recent messages, and entries of the refresh list.
    static constexpr int kRefreshWindow = 100;

    // What the user chose for his own published style.
    struct OwnStyle {
        QString aura = QStringLiteral("none");
        std::optional<qint64> color;
        QString gender; // symbol or letter as chosen; genderCodeFor() maps it
        QString presence = QStringLiteral("online");
    };
    using OwnStyleSource = std::function<OwnStyle()>;

    RemoteNickStyles(ProviderScope& scope, NickStyleService& service, IRCService& engine);
    ~RemoteNickStyles() override;

    static std::unique_ptr<RemoteNickStyles> create(ProviderScope& scope);

    // The cached style of `nick` (any case); may queue a fetch. None for an
    // empty nick or a nick without a published style (yet).
    std::optional<NickStyle> styleFor(const QString& nick);
    // Forgets when `nick` was last fetched, so the next lookup asks again.
    void invalidate(const QString& nick);
    // Another user left: shows him offline and publishes that once.
    void markOffline(const QString& nick);
    // The connection ended: publishes the own "offline" presence once.
    void markOwnOfflineOnDisconnect();

    // The own style is read from the notification settings when asked for;
    // a source given here is read instead.
    void setOwnStyleSource(OwnStyleSource source) { _ownStyleSource = std::move(source); }
    OwnStyle ownStyle() const;

private:
    void _runBatch();
    void _sync();
    void _refreshVisibleNicks();
    void _merge(const NickStyleService::Styles& answer, qint64 stamp);
    std::optional<QString> _ownNick() const;

    ProviderScope& _scope;
    NickStyleService& _service;
    IRCService& _engine;
    OwnStyleSource _ownStyleSource;

    QHash<QString, qint64> _fetchedAt; // monotonic ms
    QStringList _pending;
    QSet<QString> _pendingSet;
    std::unique_ptr<Timer> _batchTimer;
    QSet<QString> _inFlight;
    std::unique_ptr<Timer> _syncTimer;

    std::optional<QString> _lastAura;
    std::optional<qint64> _lastColor;
    std::optional<QString> _lastAvatarHash;
    std::optional<QString> _lastGender;
    std::optional<QString> _lastPresence;
    bool _publishedOnline = false;
};

inline const Provider<RemoteNickStyles> remoteNickStylesProvider {
    "remoteNickStylesProvider",
    [](ProviderScope& scope) { return RemoteNickStyles::create(scope); },
};
