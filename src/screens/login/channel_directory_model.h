#pragma once

#include "app_export.h"
#include "models/channel_info.h"
#include "views/row_list_model.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The channel directory as the login screen's channel field lists it.
class APP_EXPORT ChannelDirectoryModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The login screen's state owns the channel directory")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        UsersRole,
        TopicRole,
    };

    explicit ChannelDirectoryModel(QObject* parent = nullptr);

    // One channel's value for a role above (none for another role); shared
    // with the views that filter this list.
    static QVariant roleData(const ChannelInfo& channel, int role);

    int count() const override { return int(_channels.size()); }
    const QList<ChannelInfo>& channels() const { return _channels; }
    void setChannels(QList<ChannelInfo> channels);

signals:
    void countChanged();

private:
    QVariant rowData(int i, int role) const override;

    QList<ChannelInfo> _channels;
};

// The channels whose name or topic contains the query, ignoring case and the
// query's surrounding blanks, in their order; a blank query keeps them all.
APP_EXPORT QList<ChannelInfo> filterChannels(const QList<ChannelInfo>& channels, const QString& query);

// A topic as a directory row shows it: at most 60 characters, then "...".
APP_EXPORT QString shortTopic(const QString& topic);
inline constexpr int kMaxRowTopicChars = 60;
