#pragma once

// How the rows of the message list are grouped and told apart, decided
// without a window: one display record per visible message (does it
// continue the sender's group, is it a hidden member of a collapsed run of
// join or offline notices), the key that keeps a row's identity while lines
// arrive around it, and which highlight a row wears.
//
// The records are kept incrementally as lines arrive (DisplayRecords): an
// appended message changes only its own record and, when it lengthens a
// run of notices, the records of that run, which are read through the run
// in O(1) rather than rewritten.

#include "app_export.h"
#include "models/irc_message.h"
#include "utils/channel_names.h"

#include <QList>
#include <QRgb>
#include <QSet>
#include <QString>

#include <optional>

namespace message_display {

struct MessageDisplayMeta {
    // Continues the group of the message just above it: the row draws no
    // header.
    bool isContinuation = false;
    // An earlier member of a collapsed run of notices: the row is empty.
    bool isHidden = false;
    // Length of the collapsed run the message belongs to (1 outside runs);
    // the newest member shows it.
    int count = 1;
    // The people of the run besides the newest member's sender, each counted
    // once whatever the number of notices he has in it (letter case
    // ignored), the own nick never: "Ana y N usuarios más". 0 outside runs.
    int others = 0;

    bool operator==(const MessageDisplayMeta&) const = default;
};

// The kinds of system line that collapse into runs; `Other` never does.
enum class SystemCategory {
    Join,
    Offline,
    Other
};

// By the lower-cased text: "se unió"/"se unio" is a join, "ya no está
// conectado"/"ya no esta conectado" an offline notice.
APP_EXPORT SystemCategory systemCategory(const QString& text);
APP_EXPORT SystemCategory systemCategory(const IRCMessage& message);

// Messages further apart than this (whole minutes, either way) start a new
// group.
inline constexpr qint64 kGroupWindowMinutes = 9;

// Whether the local calendar dates of two instants (UTC ms) are the same.
// Remembers the last local day it worked out, so that the common case, two
// lines of the same day, costs two comparisons.
class APP_EXPORT LocalDayWindow {
public:
    bool sameLocalDate(qint64 a, qint64 b);

private:
    qint64 _start = 1; // [start, end) of the remembered day; empty at first
    qint64 _end = 0;
};

// `message` continues the group of `previous` (its neighbour above),
// neither being a system line: same sender and conversation (letter case
// ignored), neither pending, at most 9 whole minutes apart in either
// direction and on the same local date. A line older than the one above it
// (history merged out of order) joins only within those same bounds, never
// across days.
APP_EXPORT bool continuesGroup(const IRCMessage& previous, const IRCMessage& message, LocalDayWindow& day);

// One record per message of the visible list (oldest first), in one pass.
// `collapseJoinPart`: the "message_collapse_join_part" preference;
// `groupMessages`: "message_group_messages"; `ownNick`: the user's nick,
// whose own notices are nobody else joining.
APP_EXPORT QList<MessageDisplayMeta> computeDisplayMeta(const QList<IRCMessage>& messages, bool collapseJoinPart,
                                                        bool groupMessages, const QString& ownNick = {});

// The records of a list that grows at its newest end, equal at every step
// to computeDisplayMeta over the whole list. Anything else (history put in
// front, a line removed or replaced, a switch changed) rebuilds with
// reset().
class APP_EXPORT DisplayRecords {
public:
    // Earlier rows whose records an append changed: [first, first + count).
    struct Changed {
        qsizetype first = 0;
        qsizetype count = 0;

        bool operator==(const Changed&) const = default;
    };

    explicit DisplayRecords(bool collapseJoinPart = true, bool groupMessages = true, const QString& ownNick = {});

    void reset(const QList<IRCMessage>& messages);
    void reset(const QList<IRCMessage>& messages, bool collapseJoinPart, bool groupMessages,
               const QString& ownNick = {});

    // Adds the record of a message newer than every one before it. Returns
    // the earlier rows whose records changed with it (the rest of a run of
    // notices it lengthened), none otherwise.
    Changed append(const IRCMessage& message);

    // Forgets the `count` oldest records, as when the list drops its oldest
    // lines: what is left equals the records of the remaining lines. Only the
    // new oldest row can change: it continues nothing, and a run of notices
    // that crossed the cut keeps its newer members.
    void dropFront(qsizetype count);

    qsizetype size() const { return _entries.size(); }
    MessageDisplayMeta at(qsizetype index) const;
    QList<MessageDisplayMeta> toList() const;

    bool collapseJoinPart() const { return _collapse; }
    bool groupMessages() const { return _group; }
    const QString& ownNick() const { return _ownNick; }

private:
    struct Entry {
        qsizetype runStart = 0; // index of the run's oldest member (own index outside runs)
        int runLength = 1;      // kept at the run's oldest member only
        int runPeople = 0;      // distinct senders but the own nick; at the run's oldest member only
        size_t sender = 0;      // key of the sender of a notice in a run; 0: the own nick, or none
        bool continuation = false;
    };

    size_t _senderKey(const IRCMessage& message) const;
    // The distinct non-own senders of the run starting at `start`.
    int _countPeople(qsizetype start, int length) const;

    bool _collapse;
    bool _group;
    QString _ownNick;
    // The senders of the newest run, while the newest line belongs to one.
    QSet<size_t> _openRunSenders;
    QList<Entry> _entries;
    std::optional<IRCMessage> _last;
    // The collapsible category of the last message; Other when it is not a
    // system line or collapsing is off.
    SystemCategory _lastCategory = SystemCategory::Other;
    LocalDayWindow _day;
};

// Whether a message is the one the frame jumped to: its id, or its
// favourites key, equals the target.
APP_EXPORT bool matchesDeepLinkTarget(const IRCMessage& message, const std::optional<QString>& target);

// The key that identifies a message's row: its id when it has a non-empty
// one; otherwise the conversation, the sender, a stable hash of the text
// and the time in microseconds, joined with "|". (An empty id is treated as
// none: otherwise every message the server gave an empty id would share one
// key.)
APP_EXPORT QString messageTileKey(const IRCMessage& message);

// What lies under a row.
enum class RowHighlight {
    None,
    // The jumped-to message, while the highlight flag is on.
    DeepLink,
    // A channel line naming the current nick, sent by someone else.
    Mention,
};

// The jumped-to message never wears the mention highlight, even once its
// own highlight is off. A mention needs a channel (name starting with one
// of `chanTypes`, the server's channel prefixes), a known current nick, a
// sender other than it (letter case ignored), a line that is not a system
// one, and the nick named in the text as a whole word.
APP_EXPORT RowHighlight rowHighlight(const IRCMessage& message, const std::optional<QString>& deepLinkTarget,
                                     bool deepLinkHighlight, const std::optional<QString>& currentNick,
                                     QStringView chanTypes = irc::kDefaultChanTypes);

// How a highlight is drawn: a background over the whole row and, for a
// mention, a bar along its left edge.
struct RowHighlightLook {
    static constexpr QRgb kDeepLinkColor = 0xFFFFC107;
    static constexpr qreal kDeepLinkOpacity = 0.18;
    static constexpr qreal kMentionOpacity = 0.1;
    static constexpr qreal kMentionBarOpacity = 0.75;
    static constexpr qreal kMentionBarWidth = 3;

    std::optional<QRgb> background;
    std::optional<QRgb> bar;
    qreal barWidth = 0;

    bool operator==(const RowHighlightLook&) const = default;
};

APP_EXPORT RowHighlightLook rowHighlightLook(RowHighlight highlight, QRgb primary);

} // namespace message_display
