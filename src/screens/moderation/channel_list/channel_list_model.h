#pragma once

#include "app_export.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One channel the browser keeps from a LIST answer, with its search and sort
// texts lower-cased once when the answer arrives, so that a keystroke only
// compares.
struct ChannelListRow {
    QString channel;
    int users = 0;
    // Without formatting codes; empty when the server sent none.
    QString topic;
    QString channelLower;
    QString topicLower;
    bool isOfficial = false;
};

// The channels the browser shows, in display order. The rows live in the
// browser's state; the model reads them through the order the state keeps,
// and is only ever reset as a whole (once per filter or sort), never row by
// row.
class APP_EXPORT ChannelListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The channel browser's state owns its model")

public:
    enum Role {
        ChannelRole = Qt::UserRole + 1,
        UsersRole,
        TopicRole,
        IsOfficialRole,
    };
    Q_ENUM(Role)

    ChannelListModel(const QList<ChannelListRow>& rows, const QList<int>& order, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The state changes the rows or their order only between these two.
    void beginChange() { beginResetModel(); }
    void endChange() { endResetModel(); }

private:
    const QList<ChannelListRow>& _rows;
    const QList<int>& _order;
};
