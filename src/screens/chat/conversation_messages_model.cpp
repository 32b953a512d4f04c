#include "screens/chat/conversation_messages_model.h"

#include "providers/message_list_model.h"

ConversationMessagesModel::ConversationMessagesModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
}

void ConversationMessagesModel::setConversation(const QString& name)
{
    if (name == _conversation)
        return;
    _conversation = name;
    invalidateFilter();
    emit conversationChanged();
}

bool ConversationMessagesModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (_conversation.isEmpty())
        return false;
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    return index.data(MessageListModel::ChannelRole).toString().compare(_conversation, Qt::CaseInsensitive) == 0;
}
