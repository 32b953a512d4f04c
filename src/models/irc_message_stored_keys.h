#pragma once

// The keys of a message's stored JSON form, shared by the writer, the
// general reader and the one-pass list decoder so the three never drift.

#include <QtGlobal>

#include <string_view>

namespace detail {

// In the order they are written and checked (the first fault found in this
// order is the one reported).
enum StoredKey : int {
    KeyNick,
    KeyChannel,
    KeyMessage,
    KeyTimestamp,
    KeyIsSystem,
    KeyIsPending,
    KeyPendingId,
    KeyDelaySeconds,
    KeyIsAction,
    KeyMessageId,
    KeyIsEdited,
    KeyEditedAt,
    KeyReplyToMessageId,
    KeyReactions,
    KeyReactionUsers,
    KeyIsPinned,
    KeyPinnedAt,
    KeyPinnedBy,
    KeyExpiresAt,
    KeyReadBy,
    KeyCount
};

inline constexpr std::string_view kStoredKeyNames[KeyCount] = {
    "nick",
    "channel",
    "message",
    "timestamp",
    "isSystem",
    "isPending",
    "pendingId",
    "delaySeconds",
    "isAction",
    "messageId",
    "isEdited",
    "editedAt",
    "replyToMessageId",
    "reactions",
    "reactionUsers",
    "isPinned",
    "pinnedAt",
    "pinnedBy",
    "expiresAt",
    "readBy",
};

// A time further than this from the epoch cannot be represented as a date.
inline constexpr qint64 kMaxStoredTimeMs = 8'640'000'000'000'000LL;

} // namespace detail
