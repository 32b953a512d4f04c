#include "screens/moderation/ban_list/ban_list_model.h"

#include "models/channel_ban.h"
#include "models/irc_channel.h"
#include "screens/moderation/ban_list/ban_list_state.h"
#include "services/irc/irc_service.h"

BanListModel::BanListModel(IRCService& engine, QObject* parent)
    : QAbstractListModel(parent)
    , _engine(engine)
{
    _engine.conversations().addChangeListener([this](const ConversationChange& change) { _onChange(change); }, this);
}

void BanListModel::setChannelKey(const QString& key)
{
    if (key == _key)
        return;
    _key = key;
    _reset();
}

int BanListModel::_held() const
{
    const IRCChannel* channel = _key.isEmpty() ? nullptr : _engine.channel(_key);
    return channel ? int(channel->bans().size()) : 0;
}

const ChannelBan* BanListModel::_ban(int row) const
{
    const IRCChannel* channel = _key.isEmpty() ? nullptr : _engine.channel(_key);
    if (!channel || row < 0 || row >= channel->bans().size())
        return nullptr;
    return &channel->bans().at(row);
}

void BanListModel::_onChange(const ConversationChange& change)
{
    using Kind = ConversationChange::Kind;
    if (_key.isEmpty() || change.key != _key)
        return;
    switch (change.kind) {
    case Kind::ConversationAdded:
    case Kind::ConversationRemoved:
        _reset();
        return;
    case Kind::BansChanged:
        break;
    default:
        return;
    }
    const int held = _held();
    const int row = int(change.index);
    if (row >= 0 && row == _rows && held == _rows + 1) {
        // The server listed one more ban: it goes last.
        beginInsertRows({}, row, row);
        _rows = held;
        endInsertRows();
        emit countChanged();
    } else if (row >= 0 && row < _rows && held == _rows) {
        // A mask listed again replaces its row.
        const QModelIndex at = index(row);
        emit dataChanged(at, at);
    } else {
        // Emptied for a new listing, or anything the rows cannot follow.
        _reset();
    }
}

void BanListModel::_reset()
{
    const int before = _rows;
    beginResetModel();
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
