#pragma once

// Other users' published nick styles as a state entry, over the nick-style
// web client of services/nick_style_service.h.

#include "app_export.h"
#include "models/nick_style.h"
#include "providers/provider_scope.h"
#include "services/nick_style_service.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class IRCService;
class Timer;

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

APP_EXPORT inline const Provider<RemoteNickStyles> remoteNickStylesProvider {
    "remoteNickStylesProvider",
    [](ProviderScope& scope) { return RemoteNickStyles::create(scope); },
};
