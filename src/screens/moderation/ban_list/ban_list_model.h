#pragma once

#include "app_export.h"
#include "screens/moderation/channel_record_model.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

class ChannelBan;

// The ban list of one channel as the engine holds it. The model keeps no
// copy of the bans: it reads the channel's record on every request and
// follows the store's announcements row by row (one inserted row per ban
// the server lists, a changed row for a repeated mask, a reset when the
// list is emptied or the channel comes or goes).
class APP_EXPORT BanListModel : public ChannelRecordModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The ban list's state owns its model")

public:
    enum Role {
        MaskRole = Qt::UserRole + 1,
        SetByRole,    // "" when the server named nobody
        SubtitleRole, // BanListState::_banSubtitle, in the local time zone
    };
    Q_ENUM(Role)

    explicit BanListModel(IRCService& engine, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    // The number of rows changed.
    void countChanged();

private:
    void _channelReplaced() override { _reset(); }
    void _channelChanged(const ConversationChange& change) override;
    void _reset();
    const ChannelBan* _ban(int row) const;
    int _held() const;

    // The rows the view was told of; the bans themselves stay in the engine.
    int _rows = 0;
};
