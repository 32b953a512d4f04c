#pragma once

#include <QAbstractListModel>
#include <QPointer>

class MessagesNotifier;

// The message store as a plain list model, the way a view follows it: one
// row per message, in store order.
// Follows the store's row-precise change notes (an incoming line inserts
// one row, a confirmed echo changes one row), never a reset per line.
class MessageListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        NickRole = Qt::UserRole + 1,
        ChannelRole,
        MessageRole,
        TimeRole,
        MessageIdRole,
        PendingIdRole,
        IsSystemRole,
        IsPendingRole,
        IsActionRole,
        IsEditedRole,
        IsPinnedRole,
        ReplyToMessageIdRole,
    };
    Q_ENUM(Role)

    explicit MessageListModel(MessagesNotifier& store, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QPointer<MessagesNotifier> _store;
};
