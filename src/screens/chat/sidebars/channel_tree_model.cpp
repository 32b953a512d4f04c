/*
 * Turns the open conversations, recent names and several provider states into one flat list of
 * rows for a sidebar. Broad changes go through _rebuild(), which computes the rows afresh and
 * syncs them into the model. Frequent events, such as a new message, an unread count or a newly
 * learnt nick spelling, patch or move a single row instead. Those patches find their row through
 * _rowOfEntry and sort by _activity, both keyed by lower-case name, so these must stay in step
 * with the rows. User actions change the service and the providers, and the rows follow through
 * the signals.
 */
#include "screens/chat/sidebars/channel_tree_model.h"

#include "providers/composer_preference_providers.h"
#include "providers/connection_state_providers.h"
#include "providers/conversation_list_providers.h"
#include "providers/custom_robots_provider.h"
#include "providers/irc_provider.h"
#include "providers/messages_provider.h"
#include "providers/nick_display.h"
#include "providers/provider_scope.h"
#include "providers/remote_nick_styles.h"
#include "providers/runtime_providers.h"
#include "providers/shared_ticker_provider.h"
#include "providers/theme_provider.h"
#include "screens/chat/common/unread_badge.h"
#include "screens/chat/content/nick_presentation.h"
#include "screens/chat/message_actions/favorite_messages_model.h"
#include "screens/chat/sidebars/channel_notification_sheet.h"
#include "services/irc/irc_service.h"
#include "utils/time_source.h"

#include <algorithm>
#include <utility>

namespace {

// These strings reach the view as the kind and section roles, so delegates that compare them must
// use the same spelling. kVoice serves as both kind and section.
const QString kEntry = QStringLiteral("entry");
const QString kSection = QStringLiteral("section");
const QString kFavorites = QStringLiteral("favorites");
const QString kChannels = QStringLiteral("channels");
const QString kPrivates = QStringLiteral("privates");
const QString kArchived = QStringLiteral("archived");
const QString kVoice = QStringLiteral("voice");
const QString kRecent = QStringLiteral("recent");
// The leading FF is the alpha byte. QColor::fromRgba() reads it, so without it the colour would be
// fully transparent.
constexpr QRgb kRobotGold = 0xFFFFD700;

} // namespace

ChannelTreeModel::ChannelTreeModel(ProviderScope& scope, QObject* parent)
    : RowSyncListModel(parent)
    , _scope(scope)
    , _irc(scope.read(ircServiceProvider))
{
    // The join step that activate() runs for a channel. The service's own key for the name is used
    // for joining and for both providers, so the selection matches the conversation however the
    // name was typed.
    _join = [this](const QString& name) {
        const QString channel = _irc.channelConversationKey(name);
        _irc.joinChannel(channel);
        _scope.read(currentChannelProvider).set(channel);
        _scope.read(lastChannelProvider).set(channel);
    };
    _sheet = new ChannelNotificationSheet(scope, this);
    _favorites = new FavoriteMessagesModel(scope, this);
    connect(_sheet, &ChannelNotificationSheet::snackBarRequested, this, &ChannelTreeModel::snackBarRequested);

    const auto rebuild = [this] { _rebuild(); };
    ChannelsNotifier& channels = scope.read(channelsProvider);
    // A single conversation's event is followed by a changed() of the whole
    // entry: only a changed() on its own asks for everything to be read again.
    connect(&channels, &ChannelsNotifier::channelChanged, this, [this] { _keyedChannels = true; });
    connect(&channels, &NotifierBase::changed, this, [this] {
        // Reads and clears the mark in one step, so it excuses a single changed(). With
        // channelChanged, changed, changed, the first changed() is skipped and the second
        // rebuilds.
        if (std::exchange(_keyedChannels, false))
            return;
        _rebuild();
    });
    _irc.conversations().addChangeListener([this](const ConversationChange& change) { _onConversationChange(change); },
                                           this);
    // Each of these states feeds _computeRows(): the selection, the hidden channel of the own
    // nick, the sections, the recent names and the robots. A change may move rows between
    // sections, so nothing smaller than a rebuild will do.
    for (NotifierBase* entry : std::initializer_list<NotifierBase*> {
             &scope.read(currentChannelProvider), &scope.read(currentNicknameProvider), &scope.read(favoritesProvider),
             &scope.read(archivedPrivatesProvider), &scope.read(recentChannelsProvider),
             &scope.read(customRobotsProvider), &scope.read(emojiConfigProvider) })
        connect(entry, &NotifierBase::changed, this, rebuild);
    // The theme name decides how channel names are split into runs, so the rows are rebuilt before
    // themeChanged tells views to read the theme's own values.
    connect(&scope.read(themeProvider), &NotifierBase::changed, this, [this] {
        _rebuild();
        emit themeChanged();
    });

    UnreadMessagesNotifier& unread = scope.read(unreadMessagesProvider);
    connect(&unread, &UnreadMessagesNotifier::conversationChanged, this, &ChannelTreeModel::_onUnreadConversation);
    connect(&unread, &NotifierBase::changed, this, &ChannelTreeModel::_onUnreadChanged);

    IgnoreAllPrivatesNotifier& ignoreAll = scope.read(ignoreAllPrivatesProvider);
    // The starting value is kept so that a later changed() with the same value emits nothing.
    _lastIgnoreAll = ignoreAll.state();
    connect(&ignoreAll, &NotifierBase::changed, this, [this] {
        const bool now = ignoreAllPrivates();
        if (now != std::exchange(_lastIgnoreAll, now))
            emit ignoreAllPrivatesChanged();
    });

    // Avatar colours are read when a row is drawn; a new published style
    // only asks the view to read them again.
    connect(&scope.read(remoteNickStylesProvider), &NotifierBase::changed, this, [this] {
        // With no rows, count() - 1 would be -1 and the range would have no valid index.
        if (!_rows.empty())
            emit dataChanged(index(0), index(count() - 1), { AvatarColorRole });
    });

    MessagesNotifier& messages = scope.read(messagesProvider);
    // The range is announced before the messages are in the list, so it is kept until
    // rowsInserted, when they can be read.
    connect(&messages, &MessagesNotifier::rowsAboutToBeInserted, this, [this](int first, int last) {
        _pendingFirst = first;
        _pendingLast = last;
    });
    connect(&messages, &MessagesNotifier::rowsInserted, this, [this] {
        const QList<IRCMessage>& list = _scope.read(messagesProvider).state();
        // The clamp also covers a rowsInserted without an announced range: -1 and -1 become first
        // 0 and last -1, and the loop does not run.
        const int first = std::max(0, _pendingFirst);
        const int last = std::min(int(list.size()) - 1, _pendingLast);
        _pendingFirst = _pendingLast = -1;
        for (int i = first; i <= last; ++i)
            _noteActivity(list[i]);
    });
    // A changed message goes the same way as a new one. Since _noteActivity() ignores times that
    // are not later, an edit with the same time moves nothing.
    connect(&messages, &MessagesNotifier::rowChanged, this, [this](int row) {
        const QList<IRCMessage>& list = _scope.read(messagesProvider).state();
        if (row >= 0 && row < list.size())
            _noteActivity(list[row]);
    });
    // Single additions can only raise a conversation's time, so a reset needs the times counted
    // again. This comes before the rebuild, which sorts by them.
    connect(&messages, &MessagesNotifier::resetDone, this, [this] {
        _recomputeActivity();
        _rebuild();
    });

    // The first fill needs the same order: activity times first, then the rows sorted by them.
    _recomputeActivity();
    _rebuild();
}

ChannelTreeModel::~ChannelTreeModel() = default;

// --- decisions -------------------------------------------------------------------

ChannelTreeModel::EntryLook ChannelTreeModel::lookFor(bool selected, bool isPrivate, bool hasUnread, bool archived)
{
    // Selection outranks every other state. The three values are background opacity, border
    // opacity and border width, which data() hands out as separate roles.
    if (selected)
        return { isPrivate ? 0.20 : 0.30, 1.0, 2 };
    // An unselected channel keeps the default look even with unread messages; its count shows in
    // the unread text.
    if (!isPrivate)
        return {};
    // Unread privates get a stronger look than read ones, and archived ones a slightly denser
    // background. For example, an archived private goes from 0.18, 0.60 and 2 to 0.08, 0.30 and 1
    // once read.
    if (hasUnread)
        return { archived ? 0.18 : 0.15, 0.60, 2 };
    return { archived ? 0.08 : 0.05, 0.30, 1 };
}

QColor ChannelTreeModel::favoriteStarColorFor(QRgb background)
{
    // A luminance of exactly 0.5 counts as a light background. White has luminance 1 and takes
    // kAmber700, black has 0 and takes kAmber500.
    return QColor::fromRgba(AppTheme::relativeLuminance(background) >= 0.5 ? kAmber700 : kAmber500);
}

QString ChannelTreeModel::resolvePrivateDisplayNick(const QString& name, const ConversationStore::Map& conversations,
                                                    const QList<IRCMessage>& messages)
{
    // The spellings are keyed by lower-case nick. If none is known, the name comes back as it was
    // passed in.
    const QString folded = name.toLower();
    return spelledNicks({ folded }, conversations, messages).value(folded, name);
}

QStringList ChannelTreeModel::nameRuns(const QString& name, const QString& themeName, QStringView chanTypes)
{
    // Splits off the prefix so that it can be drawn apart from the name: "#ayuda" becomes "#" and
    // "ayuda". Other themes and private names get one run with the whole text.
    if (themeName == kLumenfallTheme && irc::isChannelName(name, chanTypes))
        return { name.left(1), name.mid(1) };
    return { name };
}

// --- state -----------------------------------------------------------------------

bool ChannelTreeModel::ignoreAllPrivates() const
{
    return _scope.read(ignoreAllPrivatesProvider).state();
}

QColor ChannelTreeModel::favoriteStarColor() const
{
    return favoriteStarColorFor(_scope.read(themeProvider).state().background());
}

QObject* ChannelTreeModel::ticker() const
{
    return &_scope.read(sharedTickerProvider);
}

qint64 ChannelTreeModel::lastActivity(const QString& conversation) const
{
    // A conversation without a known message gets kNoActivity instead of a time.
    return _activity.value(conversation.toLower(), kNoActivity);
}

qint64 ChannelTreeModel::_sortActivity(const QString& folded) const
{
    // While the order is held, sorting uses the times from the moment it was frozen, so a rebuild
    // for another reason does not shuffle the rows. A conversation missing from that snapshot uses
    // its live time.
    if (_orderHeld) {
        const auto it = _heldActivity.constFind(folded);
        if (it != _heldActivity.cend())
            return it.value();
    }
    return lastActivity(folded);
}

void ChannelTreeModel::setOrderHeld(bool held)
{
    if (held == _orderHeld)
        return;
    _orderHeld = held;
    if (held) {
        // _noteActivity() goes on updating _activity while this copy stays fixed for sorting.
        _heldActivity = _activity;
    } else {
        // The stale mark is read first so that it is cleared in either case. Comparing the times
        // also catches changes that never reached _moveForActivity(), such as a message reset.
        // _orderHeld is already false here, so the rebuild sorts by live times.
        const bool moved = std::exchange(_orderStale, false) || _heldActivity != _activity;
        _heldActivity.clear();
        if (moved)
            _rebuild();
    }
    emit orderHeldChanged();
}

int ChannelTreeModel::indexOfEntry(const QString& name) const
{
    // Gives -1 for a name without an entry row. Headings, buttons and the voice row are not in
    // this map.
    return _rowOfEntry.value(name.toLower(), -1);
}

QString ChannelTreeModel::_current() const
{
    // An empty string stands for no current conversation.
    return _scope.read(currentChannelProvider).state().value_or(QString());
}

void ChannelTreeModel::_setCurrent(const std::optional<QString>& name)
{
    _scope.read(currentChannelProvider).set(name);
}

void ChannelTreeModel::_markAsRead(const QString& name)
{
    _scope.read(unreadMessagesProvider).markAsRead(name);
}

std::optional<QString> ChannelTreeModel::_ownNickChannel() const
{
    const std::optional<QString>& own = _scope.read(currentNicknameProvider).state();
    // Without a nick there is no such channel, and _computeRows() then hides nothing.
    if (!own || own->isEmpty())
        return std::nullopt;
    // Lower-cased for comparison with folded keys: with the prefix "#", the nick "Ana" gives
    // "#ana".
    return irc::defaultChannelPrefix(_irc.chanTypes()) + own->toLower();
}

QString ChannelTreeModel::displayNickFor(const QString& name) const
{
    // A private row already holds the resolved spelling, which saves searching the user lists and
    // messages. Names without a row, and channel rows, take the full lookup.
    const auto it = _rowOfEntry.constFind(name.toLower());
    if (it != _rowOfEntry.constEnd() && _rows[std::size_t(it.value())].isPrivate)
        return _rows[std::size_t(it.value())].displayNick;
    return resolvePrivateDisplayNick(name, _irc.conversations().conversations(),
                                     _scope.read(messagesProvider).state());
}

// --- rows ------------------------------------------------------------------------

ChannelTreeModel::Row ChannelTreeModel::_entry(const EntryContext& context, const QString& section,
                                               const QString& name, bool isPrivate, bool archived, int mapOrder) const
{
    // Fills one entry from lookups that _computeRows() gathered beforehand in the context, so the
    // shared state is not read again for each row.
    Row row;
    row.kind = kEntry;
    row.section = section;
    row.name = name;
    row.title = name;
    row.folded = name.toLower();
    // Built from the folded name, so a different letter case does not give the entry a new id.
    row.id = QStringLiteral("entry:") + row.folded;
    row.isPrivate = isPrivate;
    row.archived = archived;
    // The context holds the current name in lower case, so the comparison ignores how it was
    // typed.
    row.selected = row.folded == context.current;
    row.unread = context.unread.value(row.folded, 0);
    row.favorite = context.favorites.contains(row.folded);
    // The main channel is recognised with or without its first character. kMainChannel is compared
    // with a folded name and so must be in lower case itself.
    row.official = !isPrivate && (row.folded == kMainChannel || row.folded == kMainChannel.mid(1));
    row.mapOrder = mapOrder;
    row.runs = nameRuns(name, context.themeName, _irc.chanTypes());
    if (isPrivate) {
        // The spelling is settled first because the robot test and the icon lookup below both use
        // it.
        row.displayNick = context.displayNicks.value(row.folded, name);
        row.robot = nick_presentation::isRobotPeer(row.displayNick, context.robots);
        if (row.robot)
            row.robotIcon
                = nick_presentation::getUserIcon(std::nullopt, true, row.displayNick, context.emoji, context.robots);
    }
    return row;
}

std::vector<ChannelTreeModel::Row> ChannelTreeModel::_computeRows() const
{
    // Reads the state and returns new rows without touching _rows, so _rebuild() can still sync
    // the old list against the new one.
    const ConversationStore::Map& map = _irc.conversations().conversations();
    const std::optional<QString> ownChannel = _ownNickChannel();

    // Sorting data for one open conversation: folded serves the lookups, activity sorts, and order
    // breaks ties and ends up in the row as mapOrder.
    struct Key {
        QString name;
        QString folded;
        int order;
        qint64 activity;
    };
    std::vector<Key> channels;
    std::vector<Key> privates;
    int order = 0;
    // Equal activity keeps the order the conversations were opened in.
    for (const QString& key : _irc.conversations().keysInOpenOrder()) {
        const QString folded = key.toLower();
        // The counter also advances for a channel that is then left out. That leaves gaps, which
        // do no harm because the numbers are compared for order alone.
        const Key k { key, folded, order++, _sortActivity(folded) };
        if (_irc.isChannelName(key)) {
            // The channel named after the user's own nick is kept out of the channel sections.
            if (!ownChannel || folded != *ownChannel)
                channels.push_back(k);
        } else {
            privates.push_back(k);
        }
    }
    // The strict comparison makes equal times equivalent, which lets stable_sort keep the opening
    // order. Conversations A, B and C with times 50, 90 and 50 come out as B, A, C.
    const auto newestFirst = [](const Key& a, const Key& b) { return a.activity > b.activity; };
    std::stable_sort(channels.begin(), channels.end(), newestFirst);
    std::stable_sort(privates.begin(), privates.end(), newestFirst);

    // Favourites and archived names become sets because they are tested several times for each
    // conversation below. The tests use folded names.
    const QStringList& favoriteList = _scope.read(favoritesProvider).state();
    const QSet<QString> favorites(favoriteList.begin(), favoriteList.end());
    const QStringList& archivedList = _scope.read(archivedPrivatesProvider).state();
    const QSet<QString> archived(archivedList.begin(), archivedList.end());

    QSet<QString> open;
    for (const Key& k : channels)
        open.insert(k.folded);
    for (const Key& k : privates)
        open.insert(k.folded);
    // Recent names that are empty, repeated or already listed above are dropped, and the first
    // spelling wins. With "#sala" listed, the names "Ana", "#sala", "ana" leave just "Ana".
    QStringList recentClosed;
    QSet<QString> seenRecent;
    for (const QString& name : _scope.read(recentChannelsProvider).state()) {
        const QString folded = name.toLower();
        if (!name.isEmpty() && !open.contains(folded) && !seenRecent.contains(folded)) {
            seenRecent.insert(folded);
            recentClosed << name;
        }
    }

    // Collects the private peers of the open and recent lists first, so that one spelledNicks()
    // call serves all their rows.
    QSet<QString> wanted;
    for (const Key& k : privates)
        wanted.insert(k.folded);
    for (const QString& name : recentClosed)
        if (!_irc.isChannelName(name))
            wanted.insert(name.toLower());
    // The values follow the member order of EntryContext. If there are no private peers to spell,
    // an empty list is passed in place of the messages.
    const EntryContext context {
        _current().toLower(),
        _scope.read(unreadMessagesProvider).state(),
        favorites,
        _scope.read(themeProvider).state().name(),
        _scope.read(customRobotsProvider).state(),
        _scope.read(emojiConfigProvider).state(),
        spelledNicks(wanted, map, wanted.isEmpty() ? QList<IRCMessage> {} : _scope.read(messagesProvider).state()),
    };

    std::vector<Row> rows;
    // The extra 10 covers the rows that are not entries: at most five headings, two buttons and
    // the voice row, which makes eight.
    rows.reserve(map.size() + std::size_t(recentClosed.size()) + 10);
    const auto heading = [&rows](const QString& section, const QString& title, const QString& icon) {
        Row row;
        row.id = QStringLiteral("section:") + section;
        row.kind = kSection;
        row.section = section;
        row.title = title;
        row.icon = icon;
        rows.push_back(std::move(row));
    };
    const auto button = [&rows](const QString& kind, const QString& text) {
        Row row;
        row.id = QStringLiteral("button:") + kind;
        row.kind = kind;
        row.title = text;
        rows.push_back(std::move(row));
    };

    // FAVORITOS
    const auto favoriteChannel = [&](const Key& k) { return favorites.contains(k.folded); };
    // Archived outranks favourite for a private conversation. The section tests are exclusive, so
    // a listed conversation gets exactly one row among them, as _rowOfEntry needs with its single
    // row per name.
    const auto favoritePrivate = [&](const Key& k) { return favorites.contains(k.folded) && !archived.contains(k.folded); };
    if (std::any_of(channels.begin(), channels.end(), favoriteChannel)
        || std::any_of(privates.begin(), privates.end(), favoritePrivate)) {
        heading(kFavorites, kFavoritesTitle, QStringLiteral("star"));
        // Channels come before privates within this section, so it holds two separately sorted
        // runs. _moveForActivity() relies on that when it looks for the run's ends.
        for (const Key& k : channels)
            if (favoriteChannel(k))
                rows.push_back(_entry(context, kFavorites, k.name, false, false, k.order));
        for (const Key& k : privates)
            if (favoritePrivate(k))
                rows.push_back(_entry(context, kFavorites, k.name, true, false, k.order));
    }
    // CANALES and its button
    if (!std::all_of(channels.begin(), channels.end(), favoriteChannel)) {
        // all_of is true for an empty list as well, so this heading needs at least one channel
        // that is not a favourite.
        heading(kChannels, kChannelsTitle, QStringLiteral("tag"));
        for (const Key& k : channels)
            if (!favoriteChannel(k))
                rows.push_back(_entry(context, kChannels, k.name, false, false, k.order));
    }
    // Depends on the open channels, not on the heading above: with nothing but favourite channels
    // the heading is missing but the button is there.
    if (!channels.empty())
        button(QStringLiteral("closeChannels"), kCloseChannelsText);
    // MENSAJES PRIVADOS, always, with the silence switch
    heading(kPrivates, kPrivatesTitle, QStringLiteral("person"));
    for (const Key& k : privates)
        if (!favorites.contains(k.folded) && !archived.contains(k.folded))
            rows.push_back(_entry(context, kPrivates, k.name, true, false, k.order));
    // PRIVADOS ARCHIVADOS and the privates' button
    if (std::any_of(privates.begin(), privates.end(), [&](const Key& k) { return archived.contains(k.folded); })) {
        heading(kArchived, kArchivedTitle, QStringLiteral("archive"));
        for (const Key& k : privates)
            if (archived.contains(k.folded))
                rows.push_back(_entry(context, kArchived, k.name, true, true, k.order));
    }
    // Counts the favourite and archived privates too, since closeAllPrivates() closes those as
    // well.
    if (!privates.empty())
        button(QStringLiteral("closePrivates"), kClosePrivatesText);
    // The voice rooms' own section.
    {
        // A single placeholder row without entries, added whether or not there are conversations.
        Row row;
        row.id = QStringLiteral("voice");
        row.kind = kVoice;
        row.section = kVoice;
        rows.push_back(std::move(row));
    }
    // RECIENTES
    if (!recentClosed.isEmpty()) {
        heading(kRecent, kRecentTitle, QStringLiteral("history"));
        // Recent entries keep the order of the provider's list, so they are numbered by position
        // there and not by opening order.
        int recentOrder = 0;
        for (const QString& name : recentClosed)
            rows.push_back(_entry(context, kRecent, name, !_irc.isChannelName(name), false, recentOrder++));
    }
    return rows;
}

void ChannelTreeModel::_rebuild()
{
    // Kept from before the sync, because countChanged is emitted only if the number of rows really
    // differs.
    const int before = count();
    std::vector<Row> fresh = _computeRows();
    // Remembers which store keys this rebuild saw, so that _onConversationChange() can tell a real
    // addition or removal from a replaced record.
    _openKeys.clear();
    for (const auto& [key, channel] : _irc.conversations().conversations())
        _openKeys.insert(key);
    syncRows(_rows, std::move(fresh));
    // The sync may shift rows, so positions stored earlier no longer hold.
    _reindex();
    if (count() != before)
        emit countChanged();
}

void ChannelTreeModel::_reindex()
{
    // Clearing first drops names whose rows are gone. Other kinds of row have no folded name and
    // are left out.
    _rowOfEntry.clear();
    for (int i = 0; i < count(); ++i)
        if (_rows[std::size_t(i)].kind == kEntry)
            _rowOfEntry.insert(_rows[std::size_t(i)].folded, i);
}

// --- changes ---------------------------------------------------------------------

void ChannelTreeModel::_onConversationChange(const ConversationChange& change)
{
    using Kind = ConversationChange::Kind;
    switch (change.kind) {
    // Compares what the last rebuild saw with what the store holds now. A new key gives false
    // against true and rebuilds; a record replaced under a known key gives true against true and
    // does nothing.
    case Kind::ConversationAdded:
    case Kind::ConversationRemoved:
        // A record replaced under the same key is no change of the list.
        if (_openKeys.contains(change.key) != (_irc.channel(change.key) != nullptr))
            _rebuild();
        return;
    case Kind::MemberAdded:
    case Kind::MemberRenamed: {
        // A user list now knows the letter case of a private peer whose
        // nick was only known lower-cased.
        const auto it = _rowOfEntry.constFind(change.nick.toLower());
        if (it == _rowOfEntry.constEnd())
            return;
        Row& row = _rows[std::size_t(it.value())];
        // A display nick that differs from the name means a spelling was already learnt, and it is
        // kept. With name and display nick both "ana", a member "Ana" updates the row to "Ana".
        if (!row.isPrivate || row.displayNick != row.name || row.displayNick == change.nick)
            return;
        row.displayNick = change.nick;
        const QModelIndex at = index(it.value());
        // These are the roles that data() derives from the display nick, so the view has to read
        // them together.
        emit dataChanged(at, at, { DisplayNickRole, AvatarInitialRole, AvatarColorRole });
        return;
    }
    default:
        return;
    }
}

void ChannelTreeModel::_onUnreadConversation(const QString& folded)
{
    // Set before the early returns, because the changed() that follows must be skipped even if
    // this conversation has no row or its count is the same.
    _keyedUnread = true;
    const auto it = _rowOfEntry.constFind(folded);
    if (it == _rowOfEntry.constEnd())
        return;
    Row& row = _rows[std::size_t(it.value())];
    const int unread = _scope.read(unreadMessagesProvider).state().value(folded, 0);
    if (row.unread == unread)
        return;
    row.unread = unread;
    const QModelIndex at = index(it.value());
    // The count also decides the look of a private entry through lookFor(), so the opacity and
    // border roles are reported along with the badge.
    emit dataChanged(at, at,
                     { UnreadCountRole, UnreadTextRole, BackgroundOpacityRole, BorderOpacityRole, BorderWidthRole });
}

void ChannelTreeModel::_onUnreadChanged()
{
    // Skips the changed() that belongs to a conversation already handled above. One that comes
    // alone may concern many counts, so it rebuilds.
    if (std::exchange(_keyedUnread, false))
        return;
    _rebuild();
}

void ChannelTreeModel::_noteActivity(const IRCMessage& message)
{
    // Trimmed and lower-cased just as in _recomputeActivity(), so both write to the same keys.
    const QString folded = message.channel().trimmed().toLower();
    if (folded.isEmpty())
        return;
    const qint64 time = message.time();
    auto it = _activity.find(folded);
    // Only a strictly later time counts. With 100 stored, a message at 90 or 100 moves nothing,
    // while one at 120 does.
    const bool newer = it == _activity.end() || time > it.value();
    if (newer)
        _activity.insert(folded, time);
    // The time is stored before this lookup, so a conversation without a row is sorted correctly
    // once it gets one.
    const auto rowIt = _rowOfEntry.constFind(folded);
    if (rowIt == _rowOfEntry.constEnd())
        return;
    int row = rowIt.value();
    Row& entry = _rows[std::size_t(row)];
    // The peer's own line tells the letter case of his nick.
    if (entry.isPrivate && entry.displayNick == entry.name && message.nick() != entry.displayNick
        && message.nick().compare(folded, Qt::CaseInsensitive) == 0) {
        // Reached only if the sender is the peer, because a private conversation also carries
        // lines from the user's own nick. A spelling learnt earlier is not replaced.
        entry.displayNick = message.nick();
        const QModelIndex at = index(row);
        emit dataChanged(at, at, { DisplayNickRole, AvatarInitialRole, AvatarColorRole });
    }
    // Comes last because a move puts a different entry at this position, and the reference and
    // index used above would no longer fit.
    if (newer)
        _moveForActivity(row);
}

void ChannelTreeModel::_moveForActivity(int row)
{
    // Brings one entry to the place its new time earns, by the same order _computeRows() uses,
    // without computing the whole list again.
    const Row& moving = _rows[std::size_t(row)];
    if (moving.section == kRecent)
        return; // the recent list keeps its own order
    if (_orderHeld) {
        // The move is not made now but remembered, and setOrderHeld(false) then rebuilds.
        _orderStale = true;
        return;
    }
    // The run of entries this one sorts among: same section, same kind.
    const auto sameRun = [&](int i) {
        const Row& r = _rows[std::size_t(i)];
        return r.kind == kEntry && r.section == moving.section && r.isPrivate == moving.isPrivate;
    };
    // Widens the range from the row in both directions until a heading, a button or an entry of
    // the other kind ends it.
    int first = row;
    while (first > 0 && sameRun(first - 1))
        --first;
    int last = row;
    while (last + 1 < count() && sameRun(last + 1))
        ++last;
    const qint64 mine = lastActivity(moving.folded);
    // Counts the entries that belong ahead: those with a later time, or with the same time and an
    // earlier opening. In a run at rows 3 to 6 with times 90, 70, 50 and now 80, one entry is
    // ahead of the last, so it moves to row 4.
    int before = 0;
    for (int i = first; i <= last; ++i) {
        if (i == row)
            continue;
        const Row& other = _rows[std::size_t(i)];
        const qint64 theirs = lastActivity(other.folded);
        if (theirs > mine || (theirs == mine && other.mapOrder < moving.mapOrder))
            ++before;
    }
    const int to = first + before;
    if (!moveRow(_rows, row, to))
        return;
    // Only the rows between the old and the new place have shifted. For a move from 6 to 4 these
    // are 4, 5 and 6, all entries of the same run.
    for (int i = std::min(row, to); i <= std::max(row, to); ++i)
        _rowOfEntry.insert(_rows[std::size_t(i)].folded, i);
}

void ChannelTreeModel::_recomputeActivity()
{
    // Keeps the latest time per conversation and not the last one met, so the order of the
    // messages does not matter. _heldActivity is left alone, so a held order outlives a message
    // reset.
    _activity.clear();
    for (const IRCMessage& m : _scope.read(messagesProvider).state()) {
        const QString folded = m.channel().trimmed().toLower();
        auto it = _activity.find(folded);
        if (it == _activity.end())
            _activity.insert(folded, m.time());
        else if (m.time() > it.value())
            it.value() = m.time();
    }
}

// --- input -----------------------------------------------------------------------

void ChannelTreeModel::activate(const QString& name)
{
    if (name.isEmpty())
        return;
    if (_irc.isChannelName(name)) {
        // _join sets the current and last channel itself; the private branch has to do both here.
        _join(name);
    } else {
        _setCurrent(name);
        _scope.read(lastChannelProvider).set(name);
        _scope.read(recentChannelsProvider).addRecent(name);
    }
    _markAsRead(name);
}

void ChannelTreeModel::toggleFavorite(const QString& name)
{
    if (!name.isEmpty())
        _scope.read(favoritesProvider).toggleFavorite(name);
}

void ChannelTreeModel::close(const QString& name)
{
    if (name.isEmpty())
        return;
    // Leaving a channel and dropping a private conversation are separate calls of the service, so
    // the kind of name decides.
    if (_irc.isChannelName(name))
        _irc.partChannel(name);
    else
        _irc.removePrivateConversation(name);
    _markAsRead(name);
    _scope.read(channelsProvider).updateChannels();
    // Without this the closed conversation would turn up again under the recent ones, which list
    // names that are no longer open.
    _scope.read(recentChannelsProvider).removeRecent(name);

    const QString current = _current();
    // Closing a conversation in the background leaves the one on screen alone.
    if (current.compare(name, Qt::CaseInsensitive) != 0)
        return;
    // Takes the first conversation in opening order. The closed name is skipped in case the store
    // still lists it, and if nothing else is open the selection becomes empty.
    std::optional<QString> next;
    for (const QString& key : _irc.conversations().keysInOpenOrder()) {
        if (key.compare(name, Qt::CaseInsensitive) != 0) {
            next = key;
            break;
        }
    }
    _setCurrent(next);
}

void ChannelTreeModel::closeAllChannels()
{
    // The names are copied first because parting may change the store while it is being walked.
    QStringList names;
    for (const QString& key : _irc.conversations().keysInOpenOrder())
        if (_irc.isChannelName(key))
            names << key;
    RecentChannelsNotifier& recents = _scope.read(recentChannelsProvider);
    for (const QString& name : names) {
        _irc.partChannel(name);
        recents.removeRecent(name);
        _markAsRead(name);
    }
    // One refresh after the loop serves all the channels just left.
    _scope.read(channelsProvider).updateChannels();
    // A current private conversation stays. A current channel gives way to the first open private
    // conversation, or to no selection if there is none.
    if (_irc.isChannelName(_current())) {
        std::optional<QString> next;
        for (const QString& key : _irc.conversations().keysInOpenOrder()) {
            if (!_irc.isChannelName(key)) {
                next = key;
                break;
            }
        }
        _setCurrent(next);
    }
    emit snackBarRequested(kChannelsClosedText, kBulkCloseSnackMs);
}

void ChannelTreeModel::closeAllPrivates()
{
    // Collected before the removals, which would change the map under the loop.
    QStringList keys;
    for (const auto& [key, channel] : _irc.conversations().conversations())
        if (!_irc.isChannelName(key))
            keys << key;
    // Also a copy, since removeRecent() below changes the list these names come from.
    QStringList recentPrivates;
    for (const QString& name : _scope.read(recentChannelsProvider).state())
        if (!_irc.isChannelName(name))
            recentPrivates << name;
    QSet<QString> robots;
    for (const CustomRobot& robot : _scope.read(customRobotsProvider).state())
        robots.insert(robot.nick().toLower());

    for (const QString& key : keys)
        _irc.removePrivateConversation(key);
    // Closing in bulk drops the private messages too; close() makes no such call for a single
    // conversation.
    _scope.read(messagesProvider).clearPrivateMessages();
    _scope.read(channelsProvider).updateChannels();
    for (const QString& key : keys)
        _markAsRead(key);
    // Ordinary peers stay in the recent list (and so under "RECIENTES");
    // robots leave it.
    RecentChannelsNotifier& recents = _scope.read(recentChannelsProvider);
    for (const QString& name : recentPrivates)
        if (robots.contains(name.toLower()))
            recents.removeRecent(name);
    // The counterpart of closeAllChannels(): a current private conversation gives way to the first
    // open channel, and a current channel stays.
    const QString current = _current();
    if (!current.isEmpty() && !_irc.isChannelName(current)) {
        std::optional<QString> next;
        for (const QString& key : _irc.conversations().keysInOpenOrder()) {
            if (_irc.isChannelName(key)) {
                next = key;
                break;
            }
        }
        _setCurrent(next);
    }
    emit snackBarRequested(kPrivatesClosedText, kBulkCloseSnackMs);
}

void ChannelTreeModel::openPrivateMessage(const QString& nick)
{
    // If the service does not open the conversation, the current one and the recent list stay as
    // they are.
    if (nick.isEmpty() || !_irc.openPrivateConversation(nick))
        return;
    // The providers below get the trimmed lower-case form, so " Ana " becomes "ana". The row's
    // display nick can bring back the proper spelling.
    const QString key = nick.trimmed().toLower();
    _setCurrent(key);
    _scope.read(lastChannelProvider).set(key);
    _scope.read(recentChannelsProvider).addRecent(key);
    // On screen now, so read, like any conversation one switches to.
    _markAsRead(key);
    // The channel list is refreshed after a delay, and the selection above does not wait for it.
    _scope.time().singleShot(kOpenPrivateRefreshMs, this, [this] { _scope.read(channelsProvider).updateChannels(); });
}

void ChannelTreeModel::openNotificationSheet(const QString& name)
{
    if (name.isEmpty())
        return;
    // The sheet takes the name before the view is asked to show it, so it does not appear with the
    // previous conversation.
    _sheet->open(name);
    emit notificationSheetRequested();
}

void ChannelTreeModel::openFavorites()
{
    // Reloaded before the dialog is asked for, so that it opens on the current favourites.
    _favorites->reload();
    emit favoritesDialogRequested();
}

void ChannelTreeModel::toggleIgnoreAllPrivates()
{
    IgnoreAllPrivatesNotifier& entry = _scope.read(ignoreAllPrivatesProvider);
    // The state is read after the toggle, so the service receives the new value and stays in line
    // with the provider.
    entry.toggle();
    _irc.setIgnoreAllPrivates(entry.state());
}

// --- model -----------------------------------------------------------------------

int ChannelTreeModel::rowCount(const QModelIndex& parent) const
{
    // A flat list has no children, so a valid parent gets 0, as Qt's item models expect.
    return parent.isValid() ? 0 : count();
}

QVariant ChannelTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const Row& row = _rows[std::size_t(index.row())];
    switch (role) {
    case KindRole:
        return row.kind;
    case RowIdRole:
        return row.id;
    case SectionRole:
        return row.section;
    case TitleRole:
        return row.title;
    case IconRole:
        return row.icon;
    case NameRole:
        return row.name;
    case IsPrivateRole:
        return row.isPrivate;
    case ArchivedRole:
        return row.archived;
    case SelectedRole:
        return row.selected;
    case UnreadCountRole:
        return row.unread;
    case UnreadTextRole:
        return row.unread > 0 ? UnreadBadge::textFor(row.unread) : QString();
    case FavoriteRole:
        return row.favorite;
    case FavoriteTooltipRole:
        // The tooltip names what a click would do, so a favourite gets the text for removal.
        return row.favorite ? kRemoveFavoriteTooltip : kAddFavoriteTooltip;
    case OfficialRole:
        return row.official;
    case BackgroundOpacityRole:
        // The look is worked out on reading and not stored in the row, so a patched unread count
        // is enough to change all three look roles.
        return lookFor(row.selected, row.isPrivate, row.unread > 0, row.archived).background;
    case BorderOpacityRole:
        return lookFor(row.selected, row.isPrivate, row.unread > 0, row.archived).border;
    case BorderWidthRole:
        return lookFor(row.selected, row.isPrivate, row.unread > 0, row.archived).borderWidth;
    case DisplayNickRole:
        return row.displayNick;
    case AvatarInitialRole:
        return row.isPrivate ? nick_presentation::avatarInitial(row.displayNick) : QString();
    case AvatarColorRole:
        if (!row.isPrivate)
            return QColor();
        // Other nicks get their colour at the time of drawing, which is why a newly published
        // style needs only a dataChanged and no rebuild.
        return row.robot ? QColor::fromRgba(kRobotGold) : displayColorForNick(row.displayNick, _scope);
    case IsRobotRole:
        return row.robot;
    case RobotIconRole:
        return row.robotIcon;
    case HashRunRole:
        // Filled only when nameRuns() split the name. An unsplit "#ayuda" leaves this empty and
        // comes whole from the name run.
        return row.runs.size() > 1 ? row.runs.first() : QString();
    case NameRunRole:
        // Headings, buttons and the voice row have no runs, so they fall back to the row's name.
        return row.runs.isEmpty() ? row.name : row.runs.last();
    case ShowIgnoreBadgeRole:
        return row.kind == kSection && row.section == kPrivates;
    default:
        return {};
    }
}

QHash<int, QByteArray> ChannelTreeModel::roleNames() const
{
    // QML delegates bind to these names, so renaming one breaks them without a compile error. A
    // new role needs an entry here and a case in data().
    return {
        { KindRole, "kind" },
        { RowIdRole, "rowId" },
        { SectionRole, "section" },
        { TitleRole, "title" },
        { IconRole, "icon" },
        { NameRole, "name" },
        { IsPrivateRole, "isPrivate" },
        { ArchivedRole, "archived" },
        { SelectedRole, "selected" },
        { UnreadCountRole, "unreadCount" },
        { UnreadTextRole, "unreadText" },
        { FavoriteRole, "favorite" },
        { FavoriteTooltipRole, "favoriteTooltip" },
        { OfficialRole, "official" },
        { BackgroundOpacityRole, "backgroundOpacity" },
        { BorderOpacityRole, "borderOpacity" },
        { BorderWidthRole, "borderWidth" },
        { DisplayNickRole, "displayNick" },
        { AvatarInitialRole, "avatarInitial" },
        { AvatarColorRole, "avatarColor" },
        { IsRobotRole, "isRobot" },
        { RobotIconRole, "robotIcon" },
        { HashRunRole, "hashRun" },
        { NameRunRole, "nameRun" },
        { ShowIgnoreBadgeRole, "showIgnoreBadge" },
    };
}
