#pragma once

#include "app_export.h"
#include "models/irc_message.h"

#include <QList>
#include <QString>

#include <optional>

class ChatHistoryService;

// Message search for the search dialog: the in-memory search over a snapshot
// of the message store, and the search that adds the hits of the current
// server's chat-history files the snapshot does not hold.
//
// Letter case is ignored with a fold that keeps every character's length
// (Qt::CaseInsensitive), never by comparing lower-cased copies: a lower-cased
// copy can be longer than the original ("İ" becomes two characters), which
// would let a query match across the extra character and would shift the
// positions the dialog highlights.
//
// Times are UTC milliseconds since the epoch, as in IRCMessage; the dialog
// converts its local date-times before calling.
class APP_EXPORT SearchService {
public:
    // How many hits the chat-history files may add.
    static constexpr int kStoredLimit = 300;

    struct Criteria {
        // The query field's text, unchanged (not trimmed).
        QString query;
        // Inclusive bounds.
        std::optional<qint64> start;
        std::optional<qint64> end;
        // The nick field's text; absent or empty means no nick filter.
        std::optional<QString> nick;
    };

    struct Results {
        QList<IRCMessage> messages;
        // How many of `messages` came only from the chat-history files.
        int storedCount = 0;
    };

    // The messages that match, in the given order. With no query, no nick
    // filter and no dates the given list itself is returned.
    static QList<IRCMessage> searchMessages(const QList<IRCMessage>& messages, const QString& query,
                                            std::optional<qint64> start = std::nullopt,
                                            std::optional<qint64> end = std::nullopt,
                                            const std::optional<QString>& nick = std::nullopt);

    // Whether anything narrows the search (a query of spaces alone does not).
    static bool hasFilters(const Criteria& criteria);

    // The identity of a message among the results: its id when it has one,
    // otherwise channel, time (ms, the precision the files keep), nick and
    // text.
    static QString keyOf(const IRCMessage& message);

    // The in-memory hits followed by the stored hits not already among them
    // (nor repeated), newest first; when no stored hit is new, the in-memory
    // hits unchanged.
    static Results mergeStoredHits(const QList<IRCMessage>& memoryHits, const QList<IRCMessage>& storedHits);

    // The in-memory search over `messages`, merged with the stored search of
    // `server` when there is a server and a filter. The stored search matches
    // the trimmed query against the message text only.
    static Results search(const QList<IRCMessage>& messages, const std::optional<QString>& server,
                          ChatHistoryService& history, const Criteria& criteria);

    // One piece of a result's text: the matches of the query are the
    // highlighted pieces.
    struct Span {
        QString text;
        bool highlighted = false;
        bool operator==(const Span&) const = default;
    };

    // The text cut into spans at the query's matches, left to right, never
    // overlapping; the spans keep the text's own capitals. The same
    // length-keeping fold as the search finds the matches, so positions in
    // the fold are positions in the text. An empty query or text gives the
    // whole text as one plain span.
    static QList<Span> highlightText(const QString& text, const QString& query);
};
