#pragma once

// The user's own lists about conversations and messages: favourite channels,
// favourite messages, locally pinned messages per channel, archived private
// conversations and the recently used conversations.
//
// Names are compared and keyed lower-cased (nothing trimmed, no "#" added).
// Sets keep their insertion order (QStringList without repeats), because that
// order is the order they are stored in.
//
// Every stored holder reads its keys on the next turn of the event loop.
// An operation called before that read has run first folds in what is
// stored, so the change both keeps the stored entries and is not undone by
// the read afterwards.

#include "app_export.h"
#include "models/irc_message.h"
#include "providers/provider_scope.h"
#include "providers/stored_notifier.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// --- favourite channels -----------------------------------------------------------

class APP_EXPORT FavoritesNotifier : public StoredNotifier<QStringList> {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("favorite_channels");
    static inline const QString kExcludedKey = QStringLiteral("favorite_channels_excluded");

    explicit FavoritesNotifier(ProviderScope& scope);

    // Adds the channel to the favourites, or removes it and remembers it as
    // removed by the user; saves both lists.
    void toggleFavorite(const QString& channel);
    // Removes both stored lists and empties the favourites. Failures are
    // swallowed; what was done before one stays done.
    void clearAllFavorites();

protected:
    void _afterLoad() override;

private:
    std::optional<QStringList> _load(const PreferenceStore& prefs);

    // Channels the user removed from the favourites (lower-cased).
    QStringList _excluded;
    bool _writeBackPending = false;
};

// --- favourite messages -----------------------------------------------------------

class APP_EXPORT FavoriteMessagesNotifier : public StoredNotifier<QStringList> {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("favorite_messages_v1");

    explicit FavoriteMessagesNotifier(ProviderScope& scope);

    // The message id when there is one; otherwise channel, nick, text and
    // time (ms since the epoch) joined with "_".
    static QString keyFor(const IRCMessage& message);

    // Adds or removes the message's key and saves the set.
    void toggleFavorite(const IRCMessage& message);

private:
    static std::optional<QStringList> _load(const PreferenceStore& prefs);
    void _saveToPrefs(PreferenceStore& prefs);
};

// --- locally pinned messages --------------------------------------------------------

// Lower-cased channel name -> its pins, newest first.
using PinnedMessages = QMap<QString, QList<IRCMessage>>;

class APP_EXPORT PinnedMessagesNotifier : public StoredNotifier<PinnedMessages> {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("pinned_messages_v1");
    static constexpr qsizetype kMaxPinsPerChannel = 5;

    explicit PinnedMessagesNotifier(ProviderScope& scope);

    // Removes the message from its channel's pins when it is there, else puts
    // it first (keeping at most kMaxPinsPerChannel); saves the map.
    void togglePinned(const IRCMessage& message);

private:
    // Same nick (exact), channel ignoring case, text and time.
    static bool _isSameMessage(const IRCMessage& a, const IRCMessage& b);
    std::optional<PinnedMessages> _load(const PreferenceStore& prefs) const;
    void _saveToPrefs(PreferenceStore& prefs);
};

// --- archived private conversations -------------------------------------------------

class APP_EXPORT ArchivedPrivatesNotifier : public StoredNotifier<QStringList> {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("archived_privates_v1");

    explicit ArchivedPrivatesNotifier(ProviderScope& scope);

    void toggle(const QString& nick);
    // Each saves only when it changed the set.
    void archive(const QString& nick);
    void unarchive(const QString& nick);

private:
    static std::optional<QStringList> _load(const PreferenceStore& prefs);
    void _saveToPrefs(PreferenceStore& prefs);
};

// --- recently used conversations ----------------------------------------------------

// The list itself lives in memory only (most recent first); the names the
// user removed from it are stored and never come back.
class APP_EXPORT RecentChannelsNotifier : public StoredNotifier<QStringList> {
    Q_OBJECT
public:
    static inline const QString kExcludedKey = QStringLiteral("recent_channels_excluded");
    static constexpr qsizetype kMaxRecents = 20;

    explicit RecentChannelsNotifier(ProviderScope& scope);

    // Puts the conversation first, in the letter case given now.
    void addRecent(const QString& name);
    // Takes the conversation out and keeps it out from now on.
    void removeRecent(const QString& name);

private:
    void _ensureExcludedLoaded();
    void _saveExcludedChannels(PreferenceStore& prefs);

    // Conversations the user removed from the recents (lower-cased).
    QStringList _excluded;
    bool _excludedLoaded = false;
};

// --- tokens --------------------------------------------------------------------------

APP_EXPORT inline const Provider<FavoritesNotifier> favoritesProvider {
    "favoritesProvider",
    [](ProviderScope& scope) { return std::make_unique<FavoritesNotifier>(scope); },
};
APP_EXPORT inline const Provider<FavoriteMessagesNotifier> favoriteMessagesProvider {
    "favoriteMessagesProvider",
    [](ProviderScope& scope) { return std::make_unique<FavoriteMessagesNotifier>(scope); },
};
APP_EXPORT inline const Provider<PinnedMessagesNotifier> pinnedMessagesProvider {
    "pinnedMessagesProvider",
    [](ProviderScope& scope) { return std::make_unique<PinnedMessagesNotifier>(scope); },
};
APP_EXPORT inline const Provider<ArchivedPrivatesNotifier> archivedPrivatesProvider {
    "archivedPrivatesProvider",
    [](ProviderScope& scope) { return std::make_unique<ArchivedPrivatesNotifier>(scope); },
};
APP_EXPORT inline const Provider<RecentChannelsNotifier> recentChannelsProvider {
    "recentChannelsProvider",
    [](ProviderScope& scope) { return std::make_unique<RecentChannelsNotifier>(scope); },
};
