/*
 * Presents a channel's bans as rows, reading each ban from the channel and keeping only _rows, the
 * count last announced to the views. _channelChanged() turns a BansChanged range into updates and
 * inserts, or falls back to _reset(). The channel can already hold more bans than _rows, so
 * rowCount() and data() go by _rows.
 */
#include "screens/moderation/ban_list/ban_list_model.h"

#include "models/channel_ban.h"
#include "models/irc_channel.h"
#include "screens/moderation/ban_list/ban_list_state.h"
#include "services/irc/irc_service.h"

#include <algorithm>

BanListModel::BanListModel(IRCService& engine, QObject* parent)
    : ChannelRecordModel(engine, parent)
{
}

int BanListModel::_held() const
{
    const IRCChannel* channel = _channel();
    return channel ? int(channel->bans().size()) : 0;
}

// The pointer leads into the channel's own list: use it at once and do not keep it across a
// change.
const ChannelBan* BanListModel::_ban(int row) const
{
    const IRCChannel* channel = _channel();
    if (!channel || row < 0 || row >= channel->bans().size())
        return nullptr;
    return &channel->bans().at(row);
}

void BanListModel::_channelChanged(const ConversationChange& change)
{
    if (change.kind != ConversationChange::Kind::BansChanged)
        return;
    const int held = _held();
    // With 5 rows shown, 7 bans held and a range of 4 to 6, row 4 is refreshed and rows 5 and 6
    // are inserted. A range ending at 5 would leave ban 6 unexplained, so that resets.
    const int first = int(change.index);
    const int last = int(change.lastIndex);
    // Bans are only added at the end or replaced in place: the rows from
    // `first` to `last` that were shown changed, those past them are new.
    if (first < 0 || last < first || held < _rows || (held > _rows && last != held - 1)) {
        // Emptied for a new listing, or anything the rows cannot follow.
        _reset();
        return;
    }
    if (first < _rows)
        emit dataChanged(index(first), index(std::min(last, _rows - 1)));
    if (held > _rows) {
        // The server listed more bans: they go last.
        beginInsertRows({}, _rows, held - 1);
        // Must change between the begin and end calls, as rowCount() answers from it.
        _rows = held;
        endInsertRows();
        emit countChanged();
    }
}

void BanListModel::_reset()
{
    const int before = _rows;
    beginResetModel();
    // Without a channel this gives 0, which empties the list.
    _rows = _held();
    endResetModel();
    if (_rows != before)
        emit countChanged();
}

int BanListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : _rows; }

QVariant BanListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= _rows)
        return {};
    // Null when the channel is gone or has fewer bans than the rows still announced.
    const ChannelBan* ban = _ban(index.row());
    if (!ban)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case MaskRole:
        return ban->mask();
    case SetByRole:
        return ban->setBy();
    case SubtitleRole:
        return BanListState::_banSubtitle(*ban, QTimeZone::systemTimeZone());
    default:
        return {};
    }
}

QHash<int, QByteArray> BanListModel::roleNames() const
{
    return { { MaskRole, "mask" }, { SetByRole, "setBy" }, { SubtitleRole, "subtitle" } };
}
