#pragma once

#include "app_export.h"
#include "models/irc_message.h"
#include "utils/channel_names.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class TimeSource;

namespace detail {
class FileChatHistoryBackend;
}

// The per-conversation chat-history files: one JSON array of messages per
// server and conversation under "<application support>/chat_history", named
// by the URI component encoding of "server|target" plus ".json", at most 500
// messages each, oldest first.
//
// Saves work on an in-memory copy and are written together 800 ms after the
// last change (and at the latest 5 s after the first unwritten one, so a
// steadily busy network still reaches the disk). Each file is replaced
// atomically, so a crash leaves either the old or the new content. A file
// that cannot be read as history is renamed aside with ".corrupt" appended
// and never overwritten. Nothing here fails towards its caller: file-system
// trouble means fewer results or a write left for later (a private
// conversation's deletion says whether its files are gone).
//
// One process-wide instance (instance()); tests build their own with a
// folder and a clock of their choosing.
class APP_EXPORT ChatHistoryService {
public:
    static constexpr int kMaxMessagesPerConversation = 500;
    static constexpr qint64 kFlushDelayMs = 800;
    static constexpr qint64 kMaxFlushDelayMs = 5000;

    // Optional filters of searchMessages. Nick and text are case-insensitive
    // substring tests (an empty one matches all); from/to are inclusive UTC
    // ms bounds; channel restricts the search to that one conversation
    // (target as stored, case kept).
    struct SearchFilters {
        std::optional<QString> text;
        std::optional<QString> nick;
        std::optional<QString> channel;
        std::optional<qint64> from;
        std::optional<qint64> to;
    };

    // The process's instance, created on first use over the platform's
    // application-support directory and the system clock. It writes what is
    // pending when the application quits.
    static ChatHistoryService& instance();

    // A service whose history folder is `supportDir` + "/chat_history"; an
    // empty `supportDir` means none can be had (memory only).
    ChatHistoryService(const QString& supportDir, TimeSource& time);
    // Writes what is still pending.
    ~ChatHistoryService();

    ChatHistoryService(const ChatHistoryService&) = delete;
    ChatHistoryService& operator=(const ChatHistoryService&) = delete;

    // Appends the message to its conversation (its channel field) under
    // `server`. Nothing happens for an empty server or a pending local copy.
    void saveMessage(const IRCMessage& message, const QString& server);

    // Replaces every stored message of the conversation whose id is
    // `oldMessageId` by `message` (a local echo that now carries the
    // server's id); appends it when none has that id. Same guards as
    // saveMessage.
    void replaceMessage(const QString& oldMessageId, const IRCMessage& message, const QString& server);

    // Deletes every private conversation (target not beginning with one of
    // `chanTypes`, that server's channel prefixes) of `server`, on disk and
    // in memory. Returns why some could not be deleted (a file that stayed,
    // an error on the way), none when every one of them is gone.
    std::optional<QString> deletePrivateMessages(const QString& server, QStringView chanTypes = irc::kDefaultChanTypes);
    // Deletes the private conversation with `nick` under `server`, whatever
    // the letter case it was stored with. False when a file of it is still
    // there afterwards (it could not be removed).
    bool deletePrivateHistory(const QString& nick, const QString& server,
                              QStringView chanTypes = irc::kDefaultChanTypes);
    // Deletes the conversation of `channel` (as stored) under `server`.
    void deleteChannelHistory(const QString& channel, const QString& server);

    // Decides, per conversation target, whether its lines may be kept at all
    // (the user's privacy choices). Refused lines are neither written nor
    // kept in memory; what is already stored stays. None keeps everything.
    using SaveGate = std::function<bool(const QString& target)>;
    void setSaveGate(SaveGate gate) { _saveGate = std::move(gate); }
    // Whether lines of `target` may be kept now.
    bool keepsConversation(const QString& target) const { return !_saveGate || _saveGate(target); }

    // Matching messages of `server`, newest first, at most `limit`.
    QList<IRCMessage> searchMessages(const QString& server, int limit, const SearchFilters& filters = {});

    // The servers that hold any conversation, in memory or on disk.
    QStringList serverKeys();

    // Writes every pending change now (on quit).
    void flushAll();

    // The file name (without folder) of a conversation key ("server|target").
    static QString fileNameForKey(const QString& key);
    // The key of a file name; none unless it ends in ".json" and its escapes
    // decode to valid UTF-8.
    static std::optional<QString> keyForFileName(const QString& fileName);

private:
    std::unique_ptr<detail::FileChatHistoryBackend> _backend;
    SaveGate _saveGate;
};
