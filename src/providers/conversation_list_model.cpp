/*
 * Mirrors the channels map into a sorted vector of rows and adds to each row the unread count and
 * typing state found under its lower-cased key. A signal that names one conversation updates that
 * row and sets a flag; the general changed() after it consumes the flag and returns, while a
 * changed() with no flag set compares all rows. This depends on the naming signal arriving before
 * its changed(). Every path keeps the rows in the order of before(), because locate() finds them
 * by binary search.
 */
#include "providers/conversation_list_model.h"

#include "providers/connection_state_providers.h"
#include "providers/provider_scope.h"

#include <algorithm>
#include <utility>

ConversationListModel::ConversationListModel(ProviderScope& scope, QObject* parent)
    : QAbstractListModel(parent)
    , _channels(&scope.read(channelsProvider))
    , _unread(&scope.read(unreadMessagesProvider))
    , _typing(&scope.read(typingIndicatorProvider))
{
    // Rows go straight into the vector without insert signals, as no view can be attached during
    // construction, and are sorted once at the end.
    for (const auto& [key, channel] : _channels->state())
        _rows.push_back(makeRow(key));
    std::sort(_rows.begin(), _rows.end(), before);

    connect(_channels, &ChannelsNotifier::channelChanged, this, &ConversationListModel::_onChannelChanged);
    connect(_channels, &NotifierBase::changed, this, &ConversationListModel::_onChannelsChanged);
    // A change that names its conversation touches one row; any other
    // change (a whole new state) is compared row by row.
    connect(_unread, &UnreadMessagesNotifier::conversationChanged, this, [this](const QString& key) {
        // Set even when no row has this key, so the changed() that follows is skipped in that case
        // too.
        _keyedUnread = true;
        _refreshRow(key);
    });
    connect(_typing, &TypingIndicatorNotifier::conversationChanged, this, [this](const QString& key) {
        _keyedTyping = true;
        _refreshRow(key);
    });
    connect(_unread, &NotifierBase::changed, this, &ConversationListModel::_onUnreadChanged);
    connect(_typing, &NotifierBase::changed, this, &ConversationListModel::_onTypingChanged);
    // The conversations entry going away empties the model.
    connect(_channels, &QObject::destroyed, this, [this] {
        // An already empty model sends neither a reset nor countChanged.
        if (_rows.empty())
            return;
        beginResetModel();
        _rows.clear();
        endResetModel();
        emit countChanged();
    });
}

bool ConversationListModel::isChannelKey(const QString& key)
{
    return key.startsWith(QLatin1Char('#'));
}

// Reads only isChannel and key, so a probe row with just those two fields can be compared. "#zeta"
// comes before "ana" because channels go first; "#Qt" and "#qt" tie without case, and the last
// comparison puts "#Qt" first.
bool ConversationListModel::before(const Row& a, const Row& b)
{
    if (a.isChannel != b.isChannel)
        return a.isChannel;
    if (const int c = QString::compare(a.key, b.key, Qt::CaseInsensitive); c != 0)
        return c < 0;
    return a.key < b.key; // keys differing only in case keep a fixed order
}

// Builds the row from the current state of all three sources. A key that is not in the channels
// map still gives a usable row, with the key as its name and 0 users, which _onChannelChanged()
// uses to find the row to remove.
ConversationListModel::Row ConversationListModel::makeRow(const QString& key) const
{
    Row row;
    row.key = key;
    row.foldedKey = key.toLower();
    row.isChannel = isChannelKey(key);
    row.displayName = key;
    if (_channels) {
        const auto& map = _channels->state();
        if (const auto it = map.find(key); it != map.end()) {
            const IRCChannel& channel = it->second;
            row.userCount = int(channel.users().size());
            if (!channel.name().isEmpty())
                row.displayName = channel.name();
            // A private conversation shows its peer as he spells his nick.
            if (!row.isChannel)
                row.displayName = channel.storedNick(key).value_or(row.displayName);
        }
    }
    if (_unread)
        row.unreadCount = _unread->state().value(row.foldedKey, 0);
    if (_typing) {
        const auto it = _typing->state().constFind(row.foldedKey);
        // An entry that exists but holds no value counts as not typing.
        row.isTyping = it != _typing->state().cend() && it->has_value();
    }
    return row;
}

// When the key is absent, the position is where it has to be inserted: with rows "#a" and "#c",
// "#b" gives { 1, false }. Correct only while _rows is sorted by before().
std::pair<int, bool> ConversationListModel::locate(const Row& row) const
{
    const auto it = std::lower_bound(_rows.begin(), _rows.end(), row, before);
    const bool found = it != _rows.end() && it->key == row.key;
    return { int(it - _rows.begin()), found };
}

// The match is case-sensitive: "#Qt" does not find a row keyed "#qt".
int ConversationListModel::indexOf(const QString& key) const
{
    Row probe;
    probe.key = key;
    probe.isChannel = isChannelKey(key);
    const auto [pos, found] = locate(probe);
    return found ? pos : -1;
}

// The caller must have checked that no row has this key; a second one would be inserted in front
// of the first.
void ConversationListModel::_insert(Row row)
{
    const int pos = locate(row).first;
    beginInsertRows({}, pos, pos);
    _rows.insert(_rows.begin() + pos, std::move(row));
    endInsertRows();
    emit countChanged();
}

void ConversationListModel::_removeAt(int pos)
{
    beginRemoveRows({}, pos, pos);
    _rows.erase(_rows.begin() + pos);
    endRemoveRows();
    emit countChanged();
}

// `fresh` must have the same key as the held row. Key, folded key and channel flag all follow from
// the key, so they are not compared. A new name reports two roles because data() answers both with
// it.
void ConversationListModel::_refreshAt(int pos, const Row& fresh)
{
    Row& held = _rows[size_t(pos)];
    QList<int> roles;
    if (held.displayName != fresh.displayName)
        roles << DisplayNameRole << Qt::DisplayRole;
    if (held.userCount != fresh.userCount)
        roles << UserCountRole;
    if (held.unreadCount != fresh.unreadCount)
        roles << UnreadCountRole;
    if (held.isTyping != fresh.isTyping)
        roles << IsTypingRole;
    if (roles.isEmpty())
        return;
    // Stored before the signal, since views read the new values back through data() while handling
    // it.
    held = fresh;
    const QModelIndex i = index(pos);
    emit dataChanged(i, i, roles);
}

void ConversationListModel::_onChannelChanged(const QString& key)
{
    // Set before any of the cases below, so the next changed() is skipped even when this event
    // alters no row.
    _singleEventPending = true;
    const bool present = _channels && _channels->state().count(key) != 0;
    Row fresh = makeRow(key);
    const auto [pos, found] = locate(fresh);
    if (present && !found)
        _insert(std::move(fresh));
    else if (!present && found)
        _removeAt(pos);
    else if (present)
        _refreshAt(pos, fresh);
}

void ConversationListModel::_onChannelsChanged()
{
    if (_singleEventPending) {
        _singleEventPending = false;
        return;
    }
    if (!_channels)
        return;
    // A full refresh: merge the sorted fresh keys into the rows held.
    std::vector<Row> fresh;
    fresh.reserve(_channels->state().size());
    for (const auto& [key, channel] : _channels->state())
        fresh.push_back(makeRow(key));
    std::sort(fresh.begin(), fresh.end(), before);

    int pos = 0;
    size_t next = 0;
    // Both lists are in before() order, so one walk is enough. Held a, c against fresh b, c: a is
    // removed, b is inserted at 0, then c meets c and is refreshed. A removal leaves pos as it is,
    // because the next row has moved into that place.
    while (pos < int(_rows.size()) || next < fresh.size()) {
        if (next == fresh.size() || (pos < int(_rows.size()) && before(_rows[size_t(pos)], fresh[next]))) {
            _removeAt(pos);
        } else if (pos == int(_rows.size()) || before(fresh[next], _rows[size_t(pos)])) {
            beginInsertRows({}, pos, pos);
            _rows.insert(_rows.begin() + pos, std::move(fresh[next]));
            endInsertRows();
            emit countChanged();
            ++pos;
            ++next;
        } else {
            // Neither row comes before the other, which under before() means that their keys are
            // equal.
            _refreshAt(pos, fresh[next]);
            ++pos;
            ++next;
        }
    }
}

// Updates only the unread count and typing state; name and user count come from the channels map
// and are left alone. Both values are written before the single signal, so its receivers see them
// together.
void ConversationListModel::_refreshRow(const QString& key)
{
    const int pos = indexOf(key);
    if (pos < 0)
        return;
    Row& row = _rows[size_t(pos)];
    const int unread = _unread ? _unread->state().value(row.foldedKey, 0) : 0;
    bool typing = false;
    if (_typing) {
        const auto it = _typing->state().constFind(row.foldedKey);
        typing = it != _typing->state().cend() && it->has_value();
    }
    QList<int> roles;
    if (unread != row.unreadCount)
        roles << UnreadCountRole;
    if (typing != row.isTyping)
        roles << IsTypingRole;
    row.unreadCount = unread;
    row.isTyping = typing;
    if (!roles.isEmpty()) {
        const QModelIndex i = index(pos);
        emit dataChanged(i, i, roles);
    }
}

void ConversationListModel::_onUnreadChanged()
{
    // Reads and clears the flag in one step, so a keyed change suppresses one full comparison and
    // no more.
    if (std::exchange(_keyedUnread, false))
        return;
    // The counts say nothing about which conversation moved: compare the
    // one number each row shows.
    for (int pos = 0; pos < int(_rows.size()); ++pos) {
        const int unread = _unread ? _unread->state().value(_rows[size_t(pos)].foldedKey, 0) : 0;
        if (unread == _rows[size_t(pos)].unreadCount)
            continue;
        _rows[size_t(pos)].unreadCount = unread;
        const QModelIndex i = index(pos);
        emit dataChanged(i, i, { UnreadCountRole });
    }
}

void ConversationListModel::_onTypingChanged()
{
    if (std::exchange(_keyedTyping, false))
        return;
    for (int pos = 0; pos < int(_rows.size()); ++pos) {
        bool typing = false;
        if (_typing) {
            const auto it = _typing->state().constFind(_rows[size_t(pos)].foldedKey);
            typing = it != _typing->state().cend() && it->has_value();
        }
        if (typing == _rows[size_t(pos)].isTyping)
            continue;
        _rows[size_t(pos)].isTyping = typing;
        const QModelIndex i = index(pos);
        emit dataChanged(i, i, { IsTypingRole });
    }
}

int ConversationListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant ConversationListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.parent().isValid() || index.row() >= int(_rows.size()))
        return {};
    const Row& row = _rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case DisplayNameRole: return row.displayName;
    case KeyRole: return row.key;
    case IsChannelRole: return row.isChannel;
    case UnreadCountRole: return row.unreadCount;
    case IsTypingRole: return row.isTyping;
    case UserCountRole: return row.userCount;
    default: return {};
    }
}

QHash<int, QByteArray> ConversationListModel::roleNames() const
{
    // Replaces the base class's names instead of extending them, so Qt::DisplayRole has no name
    // here although data() answers it.
    return {
        { KeyRole, "key" },
        { DisplayNameRole, "displayName" },
        { IsChannelRole, "isChannel" },
        { UnreadCountRole, "unreadCount" },
        { IsTypingRole, "isTyping" },
        { UserCountRole, "userCount" },
    };
}
