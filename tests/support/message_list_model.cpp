/*
 * Offers the messages of a store through Qt's item model interface without keeping a copy:
 * rowCount() and data() read the store's state at the time of the call. The constructor ties the
 * store's signals to the model's begin and end calls, so the store must announce an insert,
 * removal or reset before it changes its state and confirm it afterwards.
 */
#include "message_list_model.h"

#include "providers/messages_provider.h"

namespace {

// A missing value becomes an invalid QVariant, so it can be told from an empty string.
QVariant optionalText(const std::optional<QString>& v) { return v ? QVariant(*v) : QVariant(); }

} // namespace

MessageListModel::MessageListModel(MessagesNotifier& store, QObject* parent)
    : QAbstractListModel(parent)
    , _store(&store)
{
    connect(&store, &MessagesNotifier::rowsAboutToBeInserted, this,
            [this](int first, int last) { beginInsertRows({}, first, last); });
    connect(&store, &MessagesNotifier::rowsInserted, this, [this] { endInsertRows(); });
    connect(&store, &MessagesNotifier::rowsAboutToBeRemoved, this,
            [this](int first, int last) { beginRemoveRows({}, first, last); });
    connect(&store, &MessagesNotifier::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(&store, &MessagesNotifier::rowChanged, this, [this](int row) {
        const QModelIndex i = index(row);
        emit dataChanged(i, i);
    });
    connect(&store, &MessagesNotifier::aboutToReset, this, [this] { beginResetModel(); });
    connect(&store, &MessagesNotifier::resetDone, this, [this] { endResetModel(); });
    // The store going away empties the model.
    connect(&store, &QObject::destroyed, this, [this] {
        beginResetModel();
        // destroyed() comes from the QObject destructor, when the store's own part is already
        // gone. Dropping the pointer between the two calls makes rowCount() answer 0 from then on.
        _store.clear();
        endResetModel();
    });
}

int MessageListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a valid parent, which is a row, has no children.
    if (parent.isValid() || !_store)
        return 0;
    return int(_store->state().size());
}

QVariant MessageListModel::data(const QModelIndex& index, int role) const
{
    // An index kept from before a removal may point past the end, so the row is checked against
    // the present size.
    if (!_store || !index.isValid() || index.row() >= _store->state().size())
        return {};
    const IRCMessage& m = _store->state().at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case MessageRole: return m.message();
    case NickRole: return m.nick();
    case ChannelRole: return m.channel();
    case TimeRole: return m.time();
    case MessageIdRole: return optionalText(m.messageId());
    case PendingIdRole: return optionalText(m.pendingId());
    case IsSystemRole: return m.isSystem();
    case IsPendingRole: return m.isPending();
    case IsActionRole: return m.isAction();
    case IsEditedRole: return m.isEdited();
    case IsPinnedRole: return m.isPinned();
    case ReplyToMessageIdRole: return optionalText(m.replyToMessageId());
    default: return {};
    }
}

QHash<int, QByteArray> MessageListModel::roleNames() const
{
    return {
        { NickRole, "nick" },
        { ChannelRole, "channel" },
        { MessageRole, "message" },
        { TimeRole, "time" },
        { MessageIdRole, "messageId" },
        { PendingIdRole, "pendingId" },
        { IsSystemRole, "isSystem" },
        { IsPendingRole, "isPending" },
        { IsActionRole, "isAction" },
        { IsEditedRole, "isEdited" },
        { IsPinnedRole, "isPinned" },
        { ReplyToMessageIdRole, "replyToMessageId" },
    };
}
