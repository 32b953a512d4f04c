/*
 * Mirrors the pins of one conversation as list rows. Both a new conversation and the notifier's
 * change signal lead to _reload, which replaces all rows; unpin leaves the rows alone and relies
 * on that signal.
 */
#include "screens/chat/pinned_strip_model.h"

#include "providers/conversation_list_providers.h"

PinnedStripModel::PinnedStripModel(PinnedMessagesNotifier& pins, QObject* parent)
    : QAbstractListModel(parent)
    , _pins(pins)
{
    // At most a few pins per conversation: a change rebuilds the cards.
    connect(&pins, &NotifierBase::changed, this, &PinnedStripModel::_reload);
}

void PinnedStripModel::setConversation(const QString& conversation)
{
    if (conversation == _conversation)
        return;
    _conversation = conversation;
    _reload();
}

void PinnedStripModel::_reload()
{
    // Pins are looked up by lower-cased name, so "#Chat" finds the entry "#chat"; a name without
    // an entry gives an empty list.
    const QList<IRCMessage> next
        = _conversation.isEmpty() ? QList<IRCMessage> {} : _pins.state().value(_conversation.toLower());
    const int before = int(_rows.size());
    beginResetModel();
    _rows = next;
    endResetModel();
    // Sent after the reset, so listeners read the new count. Going from three pins to three others
    // resets the rows without this signal.
    if (before != _rows.size())
        emit countChanged();
}

void PinnedStripModel::unpin(int row)
{
    if (row < 0 || row >= _rows.size())
        return;
    // Toggling a pinned message takes its pin away.
    _pins.togglePinned(_rows.at(row));
}

int PinnedStripModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(_rows.size()); }

QVariant PinnedStripModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const IRCMessage& m = _rows.at(index.row());
    switch (role) {
    case NickRole:
        return m.nick();
    case TextRole:
        return m.message();
    default:
        return {};
    }
}

QHash<int, QByteArray> PinnedStripModel::roleNames() const { return { { NickRole, "nick" }, { TextRole, "text" } }; }
