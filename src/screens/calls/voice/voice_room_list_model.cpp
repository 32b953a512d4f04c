/*
 * Turns the service's voice rooms and the id of the own room into list rows. setRooms stores both
 * and picks the signal: dataChanged while the ids and their order stay the same, a model reset
 * otherwise. rowData works out each role on request from the stored rooms, with _isLive and _chip
 * as its helpers, so no derived value is kept that could go stale.
 */
#include "screens/calls/voice/voice_room_list_model.h"

#include "utils/plural.h"

#include <algorithm>

// Both conditions count: a voice room is not live whatever its participants do, and a stream room
// without a streamer, or with nobody in it, gives false.
bool VoiceRoomListModel::_isLive(const VoiceRoom& room)
{
    return room.isStream()
        && std::any_of(room.participants.cbegin(), room.participants.cend(),
                       [](const VoiceParticipant& p) { return p.isStreamer(); });
}

VoiceRoomChip VoiceRoomListModel::_chip(const VoiceRoom& room, const VoiceParticipant& p)
{
    VoiceRoomChip chip;
    chip.label = p.isStreamer() ? QStringLiteral("📡 ") + p.nick : p.nick;
    // Streaming wins over a raised hand, so a streamer with a hand up keeps the streamer tint.
    chip.tint = p.isStreamer() ? kStreamerTint : p.hand ? kHandTint
                                                        : kNeutralTint;
    if (room.isStream()) {
        // In a stream room, a viewer "ana" with a hand up gives "ana (espectador) · ✋".
        chip.tooltip = p.nick + QStringLiteral(" (") + (p.isStreamer() ? QStringLiteral("streamer") : QStringLiteral("espectador"))
            + QStringLiteral(")") + (p.hand ? QStringLiteral(" · ✋") : QString());
    } else {
        chip.tooltip = p.nick;
    }
    return chip;
}

void VoiceRoomListModel::setRooms(const QList<VoiceRoom>& rooms, const std::optional<QString>& currentRoomId)
{
    // Order is part of the comparison: the same rooms in another order end in a reset.
    const auto ids = [](const QList<VoiceRoom>& list) {
        QStringList out;
        for (const VoiceRoom& r : list)
            out << r.id;
        return out;
    };
    const int before = int(_rooms.size());
    if (ids(rooms) == ids(_rooms)) {
        // The same rooms in the same order: the tiles stay, their contents
        // move (a tile held down keeps its press through a poll).
        _rooms = rooms;
        _currentRoomId = currentRoomId;
        // An empty list has no last row to name, so it sends nothing.
        if (!_rooms.isEmpty())
            emit dataChanged(index(0), index(int(_rooms.size()) - 1));
        return;
    }
    beginResetModel();
    _rooms = rooms;
    _currentRoomId = currentRoomId;
    endResetModel();
    // Swapping one room for another resets the rows but leaves the count signal out.
    if (int(_rooms.size()) != before)
        emit countChanged();
}

VoiceRoomListModel::VoiceRoomListModel(QObject* parent)
    : RowListModel({
                       { RoomIdRole, "roomId" },
                       { NameRole, "name" },
                       { IsStreamRole, "isStream" },
                       { HasPasswordRole, "hasPassword" },
                       { LiveRole, "live" },
                       { ParticipantCountRole, "participantCount" },
                       { ParticipantsTextRole, "participantsText" },
                       { IsCurrentRole, "isCurrent" },
                       { ChipsRole, "chips" },
                   },
                   parent)
{
}

QVariant VoiceRoomListModel::rowData(int i, int role) const
{
    const VoiceRoom& room = _rooms.at(i);
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return room.name;
    case RoomIdRole:
        return room.id;
    case IsStreamRole:
        return room.isStream();
    case HasPasswordRole:
        return room.hasPassword;
    case LiveRole:
        return _isLive(room);
    case ParticipantCountRole:
        return int(room.participants.size());
    case ParticipantsTextRole:
        return plural::count(room.participants.size(), u"participante", u"participantes");
    case IsCurrentRole:
        // Without a current room every row answers false.
        return _currentRoomId && *_currentRoomId == room.id;
    case ChipsRole: {
        QVariantList chips;
        for (const VoiceParticipant& p : room.participants)
            chips << QVariant::fromValue(_chip(room, p));
        return chips;
    }
    default:
        return {};
    }
}
