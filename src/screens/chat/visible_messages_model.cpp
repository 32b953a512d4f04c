// Placeholder implementation: replaced by the real one.
#include "screens/chat/visible_messages_model.h"

struct VisibleMessagesModel::Impl {
    QList<IRCMessage> rows;
};

VisibleMessagesModel::VisibleMessagesModel(QObject* parent)
    : QAbstractListModel(parent)
    , _impl(std::make_unique<Impl>())
{
}
// Defaulted here, after Impl is complete, because std::unique_ptr needs the full type to delete
// it.
VisibleMessagesModel::~VisibleMessagesModel() = default;
void VisibleMessagesModel::setSources(MessagesNotifier*, TimeSource*, BlockedTest, RegistrationTest) { }
void VisibleMessagesModel::setConversation(const QString& conversation, const QList<IRCMessage>&) { _conversation = conversation; }
void VisibleMessagesModel::refresh() { }
// The reference points into the stored list, so it holds only while that list is unchanged. row
// must lie in 0 to size - 1.
const IRCMessage& VisibleMessagesModel::messageAt(int row) const { return _impl->rows.at(row); }
// A valid parent is itself a row of this flat list and has no children; only the invalid root
// index counts the rows.
int VisibleMessagesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(_impl->rows.size()); }
QVariant VisibleMessagesModel::data(const QModelIndex&, int) const { return {}; }
QHash<int, QByteArray> VisibleMessagesModel::roleNames() const { return {}; }
bool VisibleMessagesModel::isNickServMessage(const IRCMessage&) { return false; }
QString VisibleMessagesModel::dedupKey(const IRCMessage&) { return {}; }
QString VisibleMessagesModel::displayText(const IRCMessage&) { return {}; }
