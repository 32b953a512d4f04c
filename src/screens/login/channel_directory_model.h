#pragma once

#include "app_export.h"
#include "models/channel_info.h"

#include <QAbstractListModel>
#include <QList>

// The channel directory as the login screen's channel field lists it.
class APP_EXPORT ChannelDirectoryModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        UsersRole,
        TopicRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(_channels.size()); }
    const QList<ChannelInfo>& channels() const { return _channels; }
    void setChannels(QList<ChannelInfo> channels);

signals:
    void countChanged();

private:
    QList<ChannelInfo> _channels;
};
