#pragma once

#include "app_export.h"
#include "models/channel_info.h"
#include "screens/login/channel_directory_model.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The channel dialog's list: the directory's channels that match the search
// text (filterChannels), refreshed whenever the directory or the text change.
class APP_EXPORT ChannelFilterModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ChannelDirectoryModel* source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // Channels listed.
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // Channels in the directory, matching or not.
    Q_PROPERTY(int sourceCount READ sourceCount NOTIFY countChanged)

public:
    // The directory's roles, and the topic as a row shows it (shortTopic).
    enum Role {
        NameRole = ChannelDirectoryModel::NameRole,
        UsersRole = ChannelDirectoryModel::UsersRole,
        TopicRole = ChannelDirectoryModel::TopicRole,
        ShortTopicRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    ChannelDirectoryModel* source() const { return _source; }
    void setSource(ChannelDirectoryModel* source);
    QString query() const { return _query; }
    void setQuery(const QString& query);
    int count() const { return int(_rows.size()); }
    int sourceCount() const;

    // What Enter in the search chooses: the directory's channel of that
    // name (in any letters, with or without its '#'), else the name as
    // typed, with a '#' in front when it has none; "" when nothing is
    // typed or no channel can have that name (a blank, a comma, a
    // control character inside).
    Q_INVOKABLE QString nameToEnter(const QString& search) const;

signals:
    void sourceChanged();
    void queryChanged();
    void countChanged();

private:
    void _refilter();

    QPointer<ChannelDirectoryModel> _source;
    QString _query;
    QList<ChannelInfo> _rows;
    int _lastSourceCount = 0;
};
