#pragma once

#include "app_export.h"
#include "screens/moderation/channel_record_model.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

// The seven simple modes of one channel as rows, in the order of the
// dialog, each on when the engine's record of the channel holds its letter.
// The model keeps no copy of the modes: it reads the record on every
// request and announces the rows whose switch moved when the engine reports
// a change of the channel's modes, or the channel coming or going.
class APP_EXPORT ChannelModesModel : public ChannelRecordModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The channel modes dialog's state owns its model")

public:
    enum Role {
        LetterRole = Qt::UserRole + 1,
        LabelRole,
        IconRole,        // Material icon name
        DescriptionRole, // the row's tooltip
        OnRole,
    };
    Q_ENUM(Role)

    // Without a channel key every row is off.
    explicit ChannelModesModel(IRCService& engine, QObject* parent = nullptr);

    // Whether the channel's record holds `letter`.
    bool isOn(const QString& letter) const;
    // "+" and the record's sorted letters; "" when unknown or without modes.
    QString modeString() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    // The channel's modes (or the channel) changed: the mode text may differ.
    void modesChanged();

private:
    void _channelReplaced() override { _refresh(); }
    void _channelChanged(const ConversationChange& change) override;
    void _refresh();
    QList<bool> _states() const;

    // What the view was last told each switch shows.
    QList<bool> _shown;
};
