/*
 * Merges two sources of pinned messages into one flat list for the conversation on screen: the
 * shared pins in the IRC service's conversation record and the local pins in the notifier. A new
 * conversation, and the relevant changes either source reports, lead to _reload, which builds the
 * list anew and swaps it in under a model reset. unpin touches no row itself: it asks the source
 * that holds the pin, and the rows follow once that source reports a change.
 */
#include "screens/chat/timeline/pinned_strip_model.h"

#include "providers/conversation_list_providers.h"
#include "screens/chat/timeline/message_tile.h"
#include "screens/chat/topic/topic_bar_state.h"
#include "services/irc/irc_service.h"

#include <algorithm>

PinnedStripModel::PinnedStripModel(PinnedMessagesNotifier& pins, IRCService* irc, QObject* parent)
    : QAbstractListModel(parent)
    , _pins(pins)
    , _irc(irc)
{
    // At most a few pins per conversation: a change rebuilds the cards.
    connect(&pins, &NotifierBase::changed, this, &PinnedStripModel::_reload);
    if (!_irc)
        return;
    // A pin or unpin, by anyone, and the edit or removal of a pinned line.
    _irc->conversations().addChangeListener(
        [this](const ConversationChange& change) {
            using Kind = ConversationChange::Kind;
            // Conversation names are matched without case; changes elsewhere leave the rows alone.
            if (_conversation.isEmpty() || change.key.compare(_conversation, Qt::CaseInsensitive) != 0)
                return;
            const bool sharedShown
                = std::any_of(_rows.cbegin(), _rows.cend(), [](const Card& card) { return card.shared; });
            switch (change.kind) {
            case Kind::PinsChanged:
            case Kind::ConversationAdded:
            case Kind::ConversationRemoved:
                _reload();
                break;
            case Kind::MessageReplaced:
            case Kind::MessageRemoved:
            case Kind::MessagesReset:
                if (sharedShown)
                    _reload();
                break;
            default:
                break;
            }
        },
        this);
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
    QList<Card> next;
    if (!_conversation.isEmpty()) {
        const IRCChannel* ch
            = _irc ? TopicBarState::findRecord(_irc->conversations().conversations(), _conversation) : nullptr;
        if (ch) {
            for (const QString& id : ch->pinnedMessageIds()) {
                // An id is skipped when its message is not held in the record or is no longer
                // marked as pinned.
                const qsizetype at = ch->indexOfMessageId(id);
                if (at >= 0 && ch->messages().at(at).isPinned())
                    next.append({ ch->messages().at(at), true });
            }
            // Pins without a time count as 0 and go last: times 300, none, 500 give 500, 300,
            // none. Equal times keep the order of the id list.
            std::stable_sort(next.begin(), next.end(), [](const Card& a, const Card& b) {
                return a.message.pinnedAt().value_or(0) > b.message.pinnedAt().value_or(0);
            });
        }
        for (const IRCMessage& local : _pins.state().value(_conversation.toLower())) {
            const QString key = message_tile::localPinKey(local);
            // Only shared cards are compared, so a message pinned both ways shows once, as shared.
            const bool shown = std::any_of(next.cbegin(), next.cend(), [&](const Card& card) {
                return card.shared && message_tile::localPinKey(card.message) == key;
            });
            if (!shown)
                next.append({ local, false });
        }
    }
    // Taken before the swap, so countChanged is emitted only when the number of cards differs.
    const int before = int(_rows.size());
    beginResetModel();
    _rows = std::move(next);
    endResetModel();
    if (before != _rows.size())
        emit countChanged();
}

void PinnedStripModel::unpin(int row)
{
    if (row < 0 || row >= _rows.size())
        return;
    // A copy, because the toggle can run _reload through the changed signal and replace _rows
    // while the card is in use.
    const Card card = _rows.at(row);
    if (!card.shared) {
        // Toggling a pinned message takes its pin away.
        _pins.togglePinned(card.message);
        return;
    }
    // Without a service or a message id the call does nothing and the card stays.
    if (_irc && card.message.messageId())
        _irc->unpinMessage(card.message.channel(), *card.message.messageId());
}

int PinnedStripModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(_rows.size()); }

QVariant PinnedStripModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const Card& card = _rows.at(index.row());
    switch (role) {
    case NickRole:
        return card.message.nick();
    case TextRole:
        return card.message.message();
    case SharedRole:
        return card.shared;
    case PinnedByRole:
        return card.shared ? card.message.pinnedBy().value_or(QString()) : QString();
    default:
        return {};
    }
}

QHash<int, QByteArray> PinnedStripModel::roleNames() const
{
    return { { NickRole, "nick" }, { TextRole, "text" }, { SharedRole, "shared" }, { PinnedByRole, "pinnedBy" } };
}
