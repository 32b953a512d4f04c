/*
 * Narrows a message list to one conversation and adds a composed display line to its rows. A new
 * conversation name reruns the filter over the source rows, while the display line is built anew
 * on each read from four source roles and stored nowhere.
 */
#include "screens/chat/conversation_messages_model.h"

#include "providers/message_list_model.h"

ConversationMessagesModel::ConversationMessagesModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
}

QString ConversationMessagesModel::displayText(const QString& nick, const QString& text, bool isSystem, bool isAction)
{
    // The order of the tests decides: an empty nick wins over both flags, and an action wins over
    // a system line, so ("ana", "waves", true, true) gives "* ana waves".
    if (nick.isEmpty())
        return text;
    if (isAction)
        return QStringLiteral("* ") + nick + QLatin1Char(' ') + text;
    if (isSystem)
        return nick + QLatin1Char(' ') + text;
    return nick + QStringLiteral(": ") + text;
}

QVariant ConversationMessagesModel::data(const QModelIndex& index, int role) const
{
    if (role != DisplayTextRole)
        return QSortFilterProxyModel::data(index, role);
    // The base call maps the proxy row to its source row, so the roles read here are the source's
    // own.
    const auto field = [&](int r) { return QSortFilterProxyModel::data(index, r); };
    return displayText(field(MessageListModel::NickRole).toString(), field(MessageListModel::MessageRole).toString(),
                       field(MessageListModel::IsSystemRole).toBool(), field(MessageListModel::IsActionRole).toBool());
}

QHash<int, QByteArray> ConversationMessagesModel::roleNames() const
{
    QHash<int, QByteArray> names = QSortFilterProxyModel::roleNames();
    names.insert(DisplayTextRole, "displayText");
    return names;
}

void ConversationMessagesModel::setConversation(const QString& name)
{
    if (name == _conversation)
        return;
    _conversation = name;
    // The name is stored first because the filter compares each row with _conversation.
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
