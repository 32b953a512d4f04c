/*
 * Keeps a cache of nick styles and fills it by two routes that both end in _merge. Lookups through
 * styleFor queue missing or ageing nicks, which _runBatch fetches together; _sync publishes the
 * own style or presence and then has _refreshVisibleNicks fetch the recent authors and the current
 * channel's users. Keys are lower-case throughout, and _fetchedAt holds monotonic stamps that
 * decide when a lookup may ask again. Going offline is written by markOffline for other users and
 * by markOwnOfflineOnDisconnect for the own nick, the latter guarded by _publishedOnline.
 */
#include "providers/remote_nick_styles.h"

#include "providers/connection_state_providers.h"
#include "providers/irc_provider.h"
#include "providers/messages_provider.h"
#include "providers/notification_settings_provider.h"
#include "providers/runtime_providers.h"
#include "services/avatar_service.h"
#include "services/irc/irc_service.h"
#include "utils/time_source.h"

#include <algorithm>
#include <utility>

namespace {

const QString kNone = QStringLiteral("none");
const QString kOffline = QStringLiteral("offline");

} // namespace

// --- RemoteNickStyles ---------------------------------------------------------

RemoteNickStyles::RemoteNickStyles(ProviderScope& scope, NickStyleService& service, IRCService& engine)
    : Notifier(QHash<QString, NickStyle> {})
    , _scope(scope)
    , _service(service)
    , _engine(engine)
{
    _batchTimer = scope.time().createTimer();
    _batchTimer->setSingleShot(true);
    _batchTimer->setCallback([this] { _runBatch(); });

    _syncTimer = scope.time().createTimer();
    _syncTimer->setSingleShot(false);
    _syncTimer->setCallback([this] { _sync(); });
    _syncTimer->start(kSyncIntervalMs);

    engine.addOfflineNickListener([this](const QString& nick) { markOffline(nick); }, this);
    engine.addDisconnectionListener([this] { markOwnOfflineOnDisconnect(); }, this);
}

RemoteNickStyles::~RemoteNickStyles()
{
    // Both timer callbacks capture this, so they are stopped before the members they use are
    // destroyed.
    _syncTimer->stop();
    _batchTimer->stop();
}

std::unique_ptr<RemoteNickStyles> RemoteNickStyles::create(ProviderScope& scope)
{
    // Only the two collaborators are read here. Reading the notification settings as well would
    // bring back the mutual construction that ownStyle() avoids by reading late.
    NickStyleService& service = scope.read(nickStyleServiceProvider);
    IRCService& engine = scope.read(ircServiceProvider);
    return std::make_unique<RemoteNickStyles>(scope, service, engine);
}

RemoteNickStyles::OwnStyle RemoteNickStyles::ownStyle() const
{
    if (_ownStyleSource)
        return _ownStyleSource();
    // Read at the moment of asking, never while this holder is being built,
    // so the two entries may read each other.
    const NotificationSettings& settings = _scope.read(notificationSettingsProvider).state();
    OwnStyle own;
    own.aura = settings.nickAura;
    own.color = settings.nickColor;
    own.gender = settings.gender;
    own.presence = settings.presenceStatus;
    return own;
}

std::optional<QString> RemoteNickStyles::_ownNick() const
{
    return _scope.read(currentNicknameProvider).state();
}

std::optional<NickStyle> RemoteNickStyles::styleFor(const QString& nick)
{
    if (nick.isEmpty())
        return std::nullopt;
    const QString key = nick.toLower();
    std::optional<NickStyle> answer;
    if (const auto it = _state.constFind(key); it != _state.cend())
        answer = *it;
    // The cached answer is returned even when it is too old; its age only decides whether a fetch
    // is queued. With a stamp of 5000, a lookup at 19999 queues nothing and one at 20000 does.
    if (const auto at = _fetchedAt.constFind(key);
        at != _fetchedAt.cend() && _scope.time().monotonicMs() - *at < kRefetchAfterMs)
        return answer;
    if (!_pendingSet.contains(key)) {
        _pendingSet.insert(key);
        _pending << key;
    }
    // A running timer is not restarted, so a steady stream of lookups cannot keep pushing the
    // batch back: nicks asked at 0 ms and 150 ms both leave at 200 ms.
    if (!_batchTimer->isActive())
        _batchTimer->start(kBatchDelayMs);
    return answer;
}

void RemoteNickStyles::invalidate(const QString& nick)
{
    // Only the stamp goes; the cached style stays, so views keep showing it until a new answer is
    // merged.
    _fetchedAt.remove(nick.toLower());
}

void RemoteNickStyles::_runBatch()
{
    // The queue is emptied before anything is sent, so a nick looked up from now on enters the
    // next batch.
    const QStringList batch = std::exchange(_pending, {});
    _pendingSet.clear();
    if (batch.isEmpty())
        return;
    const qint64 now = _scope.time().monotonicMs();
    QStringList kept;
    for (const QString& key : batch) {
        // A nick whose earlier request is still unanswered is dropped here rather than requested
        // twice.
        if (_inFlight.contains(key))
            continue;
        const auto at = _fetchedAt.constFind(key);
        // The age is checked again because a refresh or markOffline may have stamped the nick
        // while it waited in the queue.
        if (!_state.contains(key) || at == _fetchedAt.cend() || now - *at >= kRefetchAfterMs)
            kept << key;
    }
    if (kept.isEmpty())
        return;
    for (const QString& key : kept)
        _inFlight.insert(key);
    _service.fetch(
        kept,
        [this, kept](const NickStyleService::Styles& answer) {
            try {
                const qint64 t = _scope.time().monotonicMs();
                if (answer.isEmpty()) {
                    // A failing or empty service is asked again only after the refetch delay.
                    for (const QString& key : kept)
                        _fetchedAt.insert(key, t);
                } else {
                    _merge(answer, t);
                }
            } catch (...) {
            }
            // Outside the try block, so the keys are released even when merging throws; a key left
            // in _inFlight would be skipped by every later batch.
            for (const QString& key : kept)
                _inFlight.remove(key);
        },
        this);
}

void RemoteNickStyles::_merge(const NickStyleService::Styles& answer, qint64 stamp)
{
    QHash<QString, NickStyle> next = _state;
    bool changed = false;
    for (auto it = answer.cbegin(); it != answer.cend(); ++it) {
        const QString key = it.key().toLower();
        // `old` points into `next` and is compared before the insert below, which may move the
        // entries and invalidate it.
        const auto old = next.constFind(key);
        if (old == next.cend() || !(*old == it.value()))
            changed = true;
        next.insert(key, it.value());
        // Stamped even when the style is the same, since the stamp records when the service
        // answered and not when the style changed.
        _fetchedAt.insert(key, stamp);
    }
    // An answer that brings nothing new leaves the state untouched, so a periodic refresh does not
    // replace it for nothing.
    if (changed)
        set(std::move(next));
}

void RemoteNickStyles::_sync()
{
    try {
        const std::optional<QString> own = _ownNick();
        if (own && !own->trimmed().isEmpty()) {
            if (_engine.isConnected()) {
                _publishedOnline = true;
                const OwnStyle mine = ownStyle();
                const std::optional<QString> gender = genderCodeFor(std::optional<QString>(mine.gender));
                const QString hash = AvatarService::_generateAvatarHash(*own);
                const bool worthPublishing = mine.aura != kNone || mine.color || gender;
                // The _last values are written only in save()'s callback, so until that has run
                // the next tick still sees a change and saves again.
                const bool changed = _lastAura != mine.aura || _lastColor != mine.color || _lastAvatarHash != hash
                    || _lastGender != gender;
                // The service gets wall-clock seconds; the monotonic clock is used only for the
                // age of cache entries.
                const qint64 nowS = _scope.time().nowMs() / 1000;
                // With aura "none", no colour and no gender code, or with a style equal to the
                // last saved one, only the presence is sent.
                if (worthPublishing && changed) {
                    _service.save(
                        *own, mine.aura, mine.color, gender, mine.presence, hash, nowS,
                        [this, mine, gender, hash] {
                            _lastAura = mine.aura;
                            _lastColor = mine.color;
                            _lastAvatarHash = hash;
                            _lastGender = gender;
                            _lastPresence = mine.presence;
                            _refreshVisibleNicks();
                        },
                        this);
                } else {
                    _service.savePresence(
                        *own, mine.presence, nowS,
                        [this, presence = mine.presence] {
                            _lastPresence = presence;
                            _refreshVisibleNicks();
                        },
                        this);
                }
                // When connected, the refresh runs from the callbacks above, after the publishing,
                // so it must not also run below.
                return;
            }
            // Catches a disconnection that the listener could not publish, for example because no
            // own nick was set at that moment.
            if (_publishedOnline)
                markOwnOfflineOnDisconnect();
        }
        _refreshVisibleNicks();
    } catch (...) {
    }
}

void RemoteNickStyles::_refreshVisibleNicks()
{
    try {
        QStringList nicks;
        QSet<QString> seen;
        const QList<IRCMessage>& messages = _scope.read(messagesProvider).state();
        // Only the tail of the list is scanned: with 250 messages, indexes 150 to 249.
        for (qsizetype i = std::max<qsizetype>(0, messages.size() - kRefreshWindow); i < messages.size(); ++i) {
            const QString& nick = messages.at(i).nick();
            if (nick.isEmpty())
                continue;
            const QString key = nick.toLower();
            if (!seen.contains(key)) {
                seen.insert(key);
                nicks << key;
            }
        }
        // The conversation may be a nick instead of a channel; the map then has no entry for it
        // and the message authors alone are refreshed.
        if (const std::optional<QString> current = _scope.read(currentChannelProvider).state()) {
            const ChannelsNotifier::Map& channels = _scope.read(channelsProvider).state();
            if (const auto it = channels.find(current->toLower()); it != channels.end())
                for (const QString& user : it->second.users())
                    nicks << user.toLower();
        }
        if (nicks.isEmpty())
            return;
        // Authors come first in the list, so the cut falls on channel users: 30 authors leave 70
        // places for them.
        _service.fetch(
            nicks.mid(0, kRefreshWindow),
            [this](const NickStyleService::Styles& answer) {
                try {
                    // Unlike in _runBatch, an empty answer stamps nothing here, so it does not
                    // delay lookups of these nicks.
                    if (!answer.isEmpty())
                        _merge(answer, _scope.time().monotonicMs());
                } catch (...) {
                }
            },
            this);
    } catch (...) {
    }
}

void RemoteNickStyles::markOffline(const QString& nick)
{
    try {
        const QString key = nick.toLower();
        if (key.isEmpty())
            return;
        // The own presence is published by _sync and markOwnOfflineOnDisconnect, so a report about
        // the own nick, in any case, is ignored here.
        if (const std::optional<QString> own = _ownNick(); own && own->toLower() == key)
            return;
        // Nicks never cached are left alone, and one already offline stops here, which is what
        // keeps repeated reports from publishing again.
        const auto it = _state.constFind(key);
        if (it == _state.cend() || it->presence() == kOffline)
            return;
        QHash<QString, NickStyle> next = _state;
        next.insert(key, it->copyWith(kOffline));
        // A fresh stamp makes lookups answer offline for the next 15 s without queueing a fetch.
        _fetchedAt.insert(key, _scope.time().monotonicMs());
        set(std::move(next));
        _service.savePresence(nick, kOffline, _scope.time().nowMs() / 1000);
    } catch (...) {
    }
}

void RemoteNickStyles::markOwnOfflineOnDisconnect()
{
    try {
        if (!_publishedOnline)
            return;
        const std::optional<QString> own = _ownNick();
        if (!own || own->trimmed().isEmpty())
            return;
        // Cleared before sending, so the listener and the next _sync tick cannot both publish. The
        // early return above leaves it set, which lets a later tick retry once a nick is known.
        _publishedOnline = false;
        _lastPresence = kOffline;
        _service.savePresence(*own, kOffline, _scope.time().nowMs() / 1000);
    } catch (...) {
    }
}
