/*
 * Presents one channel's modes as list rows, joining the fixed table from
 * `ChannelModesDialogState::_modeInfo()` with the on/off state read from the channel's record.
 * Changes arrive through the base class's two hooks, and both lead to `_refresh`, which compares
 * the record with `_shown` and announces the rows that differ. Views read the switch from
 * `_shown`, while `isOn` and `modeString` ask the record directly.
 */
#include "screens/moderation/channel_modes/channel_modes_model.h"

#include "models/irc_channel.h"
#include "screens/moderation/channel_modes/channel_modes_dialog_state.h"
#include "services/irc/irc_service.h"

// `_shown` starts with one false per entry of the mode table, so a row number can index both
// lists.
ChannelModesModel::ChannelModesModel(IRCService& engine, QObject* parent)
    : ChannelRecordModel(engine, parent)
    , _shown(ChannelModesDialogState::_modeInfo().size(), false)
{
}

bool ChannelModesModel::isOn(const QString& letter) const
{
    const IRCChannel* channel = _channel();
    return channel && channel->hasChannelMode(letter);
}

QString ChannelModesModel::modeString() const
{
    const IRCChannel* channel = _channel();
    return channel ? channel->modeString() : QString();
}

QList<bool> ChannelModesModel::_states() const
{
    QList<bool> out;
    for (const ChannelModesDialogState::ModeInfo& info : ChannelModesDialogState::_modeInfo())
        out << isOn(info.letter);
    return out;
}

void ChannelModesModel::_channelChanged(const ConversationChange& change)
{
    // Other announcements about the channel, which cannot move a switch, are dropped here.
    if (change.kind == ConversationChange::Kind::ModesChanged)
        _refresh();
}

void ChannelModesModel::_refresh()
{
    const QList<bool> now = _states();
    for (int row = 0; row < now.size(); ++row) {
        if (now.at(row) == _shown.at(row))
            continue;
        // Stored before the signal, because a view answers `dataChanged` by calling `data`, which
        // reads `_shown`.
        _shown[row] = now.at(row);
        const QModelIndex at = index(row);
        emit dataChanged(at, at, { OnRole });
    }
    // Sent even when no row moved, since `modeString` comes from the record and not from the rows.
    emit modesChanged();
}

int ChannelModesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(ChannelModesDialogState::_modeInfo().size());
}

QVariant ChannelModesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ChannelModesDialogState::ModeInfo& info = ChannelModesDialogState::_modeInfo().at(index.row());
    switch (role) {
    case LetterRole:
        return info.letter;
    case Qt::DisplayRole:
    case LabelRole:
        return info.label;
    case IconRole:
        return info.icon;
    case DescriptionRole:
        return info.description;
    case OnRole:
        return _shown.at(index.row());
    default:
        return {};
    }
}

QHash<int, QByteArray> ChannelModesModel::roleNames() const
{
    return { { LetterRole, "letter" },
             { LabelRole, "label" },
             { IconRole, "icon" },
             { DescriptionRole, "description" },
             { OnRole, "on" } };
}
