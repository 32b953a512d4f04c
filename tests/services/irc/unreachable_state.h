#pragma once

// Puts into an engine's conversation a message that no server line and no
// public operation can produce today: a pending local copy (waiting for the
// server's echo or for its delayed send) or a temporary message without an
// id. The engine still handles such messages (confirm, edit, force-send,
// remove, expire), and those paths keep their tests through this one door.
// The same goes for the delayed send of such a held-back copy.
//
// Everything else is seeded through the intake (`handleIncomingLine`) or the
// scripted server. The append goes through the store's own writer, so its
// readers hear of it like of any other message.
//
// The store's writers are private to the engine; they are reached here
// through an explicit instantiation, where the language does not check
// access. Include this from one source file per test program only.

#include "services/irc/irc_service.h"
#include "utils/time_source.h"

namespace unreachable_state {

template <typename Tag, typename Tag::type Member>
struct Reach {
    friend typename Tag::type get(Tag) { return Member; }
};

struct StoreOf {
    using type = ConversationStore IRCService::*;
    friend type get(StoreOf);
};
template struct Reach<StoreOf, &IRCService::_store>;

struct Append {
    using type = bool (ConversationStore::*)(const QString&, const IRCMessage&, ConversationStore::Messages*);
    friend type get(Append);
};
template struct Reach<Append, &ConversationStore::appendMessage>;

// Appends `message` to the conversation `key` (which must exist).
inline bool append(IRCService& engine, const QString& key, const IRCMessage& message)
{
    ConversationStore& store = engine.*get(StoreOf {});
    return (store.*get(Append {}))(key, message, nullptr);
}

struct DelayedSendsOf {
    using type = std::map<QString, std::unique_ptr<Timer>> IRCService::*;
    friend type get(DelayedSendsOf);
};
template struct Reach<DelayedSendsOf, &IRCService::_delayedSendTimers>;

// Registers `timer` as the delayed send of the held-back copy `pendingId`.
inline void holdBack(IRCService& engine, const QString& pendingId, std::unique_ptr<Timer> timer)
{
    (engine.*get(DelayedSendsOf {}))[pendingId] = std::move(timer);
}

} // namespace unreachable_state
