// Chat-history pages: the CHATHISTORY request and the BATCH that answers it.

#include "services/irc/irc_service.h"

#include "services/irc/irc_line_parser.h"

#include <algorithm>

// Asks the server for a page of older messages and merges the reply into the stored conversation.
// requestHistory only sends; the answer comes between two BATCH lines, which _handleBatchCommand
// turns into an open and a flush. The flush sorts the collected messages, removes duplicates,
// stores the new ones and then fires chathistoryListeners. One batch is tracked at a time, in the
// _chathistoryBatch fields.
bool IRCService::requestHistory(const QString& target, std::optional<QString> beforeMsgId)
{
    if (!hasCap(QStringLiteral("draft/chathistory")) || !_isRegistered)
        return false;
    const QString page = QString::number(kHistoryPageSize);
    if (beforeMsgId && !beforeMsgId->isEmpty())
        return trySendCommand(QStringLiteral("CHATHISTORY BEFORE ") + target + QStringLiteral(" msgid=") + *beforeMsgId
                              + QLatin1Char(' ') + page);
    return trySendCommand(QStringLiteral("CHATHISTORY LATEST ") + target + QStringLiteral(" * ") + page);
}

void IRCService::_handleBatchCommand(const IrcLine& p)
{
    if (p.paramCount() < 1)
        return;
    // Any parameter may come as the trailing one (":-ref", ":#chan").
    QStringView first = p.param(0);
    if (first.startsWith(u':'))
        first = first.mid(1);
    // A sign and at least one character of reference are needed: "+a1" opens batch "a1" and "-a1"
    // closes it.
    if (first.size() < 2)
        return;
    const QString ref = first.mid(1).toString();
    if (first.startsWith(u'+')) {
        const QStringView type = p.param(1);
        if (p.paramCount() >= 3 && (type == u"chathistory" || type == u"draft/chathistory-target")) {
            _chathistoryBatchRef = ref;
            // The target may come as the trailing parameter (":#chan").
            QStringView target = p.param(2);
            if (target.startsWith(u':'))
                target = target.mid(1);
            _chathistoryBatchTarget = target.toString();
            _chathistoryBatchOpen = true;
            // A second opening line replaces a batch still open, and what that one had collected
            // is dropped.
            _chathistoryBatchMessages.clear();
        }
        return;
    }
    // Batches of other types close with references that were not recorded, and are ignored here.
    if (_chathistoryBatchRef && ref == *_chathistoryBatchRef)
        _flushChathistoryBatch();
}

// Forgets the open batch without storing its messages or telling the listeners.
void IRCService::_discardOpenBatch()
{
    _chathistoryBatchOpen = false;
    _chathistoryBatchRef.reset();
    _chathistoryBatchTarget.reset();
    _chathistoryBatchMessages.clear();
}

void IRCService::_flushChathistoryBatch()
{
    _chathistoryBatchOpen = false;
    const QString target = _chathistoryBatchTarget.value_or(QString());
    _chathistoryBatchRef.reset();
    _chathistoryBatchTarget.reset();
    // The batch state is emptied before any listener runs, so a new batch can start from a clean
    // slate.
    QList<IRCMessage> collected = std::exchange(_chathistoryBatchMessages, {});
    if (target.isEmpty())
        return;

    auto byTime = [](const IRCMessage& a, const IRCMessage& b) { return a.time() < b.time(); };
    // Stable, so messages with equal times keep their order of arrival.
    std::stable_sort(collected.begin(), collected.end(), byTime);
    // One message per id, the later in time winning.
    QList<IRCMessage> page;
    QHash<QString, qsizetype> slot;
    for (const IRCMessage& m : collected) {
        const auto id = m.messageId();
        if (id && !id->isEmpty()) {
            const auto it = slot.constFind(*id);
            if (it != slot.cend()) {
                // The later copy takes the slot of the earlier one, which can break the time
                // order. With x at 10, y at 20 and x again at 30, the page reads x30, y20 until
                // the second sort below.
                page[*it] = m;
                continue;
            }
            slot.insert(*id, page.size());
        }
        page.append(m);
    }
    std::stable_sort(page.begin(), page.end(), byTime);

    // A private conversation keeps the peer's nick as its key.
    const QString key = isChannelName(target) ? channelConversationKey(target) : target.toLower();
    if (const IRCChannel* ch = channel(key); ch && !page.isEmpty()) {
        QList<IRCMessage> fresh;
        for (const IRCMessage& m : page) {
            const auto id = m.messageId();
            // A message already stored is left as it is. One without an id cannot be compared, so
            // it counts as new.
            if (!id || id->isEmpty() || ch->indexOfMessageId(*id) < 0)
                fresh.append(m);
        }
        if (!fresh.isEmpty()) {
            QList<IRCMessage> merged = ch->messages();
            merged.append(fresh);
            std::stable_sort(merged.begin(), merged.end(), byTime);
            _store.setMessages(key, merged);
        }
    }
    // Runs after the merge, so the pinned handling finds the new messages in the store. Both this
    // and the listeners are reached for an empty page too, which lets a listener see that nothing
    // came.
    _afterHistoryPage(key);
    chathistoryListeners.fire(key, page);
}

void IRCService::_afterHistoryPage(const QString& key)
{
    _ensurePinnedFromHistory(key);
    _applyPinnedFromHistory(key);
}
