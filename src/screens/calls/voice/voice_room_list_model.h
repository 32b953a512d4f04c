#pragma once

// The rooms of the voice rooms section as tiles: what each tile shows,
// decided here from the service's list, the own room and nick.

#include "app_export.h"
#include "models/voice_channel.h"
#include "views/row_list_model.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

// One participant's chip under a tile.
class APP_EXPORT VoiceRoomChip {
    Q_GADGET
    QML_VALUE_TYPE(voiceRoomChip)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    // "streamer" (purple), "hand" (amber) or "neutral".
    Q_PROPERTY(QString tint MEMBER tint CONSTANT)
    Q_PROPERTY(QString tooltip MEMBER tooltip CONSTANT)
public:
    QString label;
    QString tint;
    QString tooltip;
    bool operator==(const VoiceRoomChip&) const = default;
};

class APP_EXPORT VoiceRoomListModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The voice rooms section owns its room list")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        RoomIdRole = Qt::UserRole + 1,
        NameRole,
        IsStreamRole,
        HasPasswordRole,
        // A stream room with somebody streaming: the "EN VIVO" badge.
        LiveRole,
        ParticipantCountRole,
        // The count in words: "1 participante", "3 participantes".
        ParticipantsTextRole,
        // The room this client is in.
        IsCurrentRole,
        // A list of VoiceRoomChip, one per participant in list order.
        ChipsRole,
    };
    Q_ENUM(Role)

    static inline const QString kStreamerTint = QStringLiteral("streamer");
    static inline const QString kHandTint = QStringLiteral("hand");
    static inline const QString kNeutralTint = QStringLiteral("neutral");

    explicit VoiceRoomListModel(QObject* parent = nullptr);

    // The service's list and the own room; rows kept when only their
    // contents changed.
    void setRooms(const QList<VoiceRoom>& rooms, const std::optional<QString>& currentRoomId);
    const QList<VoiceRoom>& rooms() const { return _rooms; }

    // --- rules, for the view and the tests --------------------------------
    static bool _isLive(const VoiceRoom& room);
    static VoiceRoomChip _chip(const VoiceRoom& room, const VoiceParticipant& participant);

    int count() const override { return int(_rooms.size()); }

signals:
    void countChanged();

private:
    QVariant rowData(int i, int role) const override;

    QList<VoiceRoom> _rooms;
    std::optional<QString> _currentRoomId;
};
