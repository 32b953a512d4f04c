/*
 * Filters messages held in memory by text, nick and time, and adds hits from the stored chat
 * history. search() runs the in-memory filter first, asks the history only when a server and a
 * filter are present, and passes both lists to mergeStoredHits, which recognises repeats by keyOf.
 * highlightText works apart from that path and cuts one text at the query's matches. The functions
 * share no state and return their results by value.
 */
#include "services/search_service.h"

#include "services/chat_history_service.h"

#include <QSet>

#include <algorithm>

namespace {

bool containsFolded(const QString& haystack, const QString& needle)
{
    return haystack.contains(needle, Qt::CaseInsensitive);
}

} // namespace

QList<IRCMessage> SearchService::searchMessages(const QList<IRCMessage>& messages, const QString& query,
                                                std::optional<qint64> start, std::optional<qint64> end,
                                                const std::optional<QString>& nick)
{
    if (query.isEmpty() && !nick && !start && !end)
        return messages;

    // An empty nick passes the shortcut above but filters nothing, so with no other criteria the
    // loop copies every message.
    const bool byNick = nick && !nick->isEmpty();
    QList<IRCMessage> result;
    for (const IRCMessage& m : messages) {
        if (!query.isEmpty() && !containsFolded(m.message(), query) && !containsFolded(m.nick(), query)
            && !containsFolded(m.channel(), query))
            continue;
        if (byNick && !containsFolded(m.nick(), *nick))
            continue;
        if (start && m.time() < *start)
            continue;
        if (end && m.time() > *end)
            continue;
        result.append(m);
    }
    return result;
}

bool SearchService::hasFilters(const Criteria& criteria)
{
    // Optionals are tested for presence, not value, so a bound of 0 still counts as a filter.
    return !criteria.query.trimmed().isEmpty() || (criteria.nick && !criteria.nick->isEmpty()) || criteria.start
        || criteria.end;
}

QString SearchService::keyOf(const IRCMessage& message)
{
    if (const std::optional<QString> id = message.messageId())
        return *id;
    return message.channel() + QLatin1Char('|') + QString::number(message.time()) + QLatin1Char('|')
        + message.nick() + QLatin1Char('|') + message.message();
}

SearchService::Results SearchService::mergeStoredHits(const QList<IRCMessage>& memoryHits,
                                                      const QList<IRCMessage>& storedHits)
{
    // Seeding with the in-memory hits makes their copy win over a stored one with the same key.
    QSet<QString> seen;
    seen.reserve(memoryHits.size() + storedHits.size());
    for (const IRCMessage& m : memoryHits)
        seen.insert(keyOf(m));

    QList<IRCMessage> taken;
    for (const IRCMessage& m : storedHits) {
        const QString key = keyOf(m);
        if (seen.contains(key))
            continue;
        // Also drops repeats within the stored list: memory A with stored A, B, B takes one B and
        // reports a count of 1.
        seen.insert(key);
        taken.append(m);
    }
    if (taken.isEmpty())
        return { memoryHits, 0 };

    QList<IRCMessage> merged = memoryHits;
    merged.append(taken);
    // Stable, so messages of the same millisecond keep the order they came in.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const IRCMessage& a, const IRCMessage& b) { return a.time() > b.time(); });
    return { merged, int(taken.size()) };
}

SearchService::Results SearchService::search(const QList<IRCMessage>& messages, const std::optional<QString>& server,
                                             ChatHistoryService& history, const Criteria& criteria)
{
    const QList<IRCMessage> memoryHits = searchMessages(messages, criteria.query, criteria.start, criteria.end, criteria.nick);
    // A query of only spaces has already narrowed the in-memory hits, untrimmed, but does not
    // reach the history.
    if (!server || server->isEmpty() || !hasFilters(criteria))
        return { memoryHits, 0 };

    ChatHistoryService::SearchFilters filters;
    const QString text = criteria.query.trimmed();
    if (!text.isEmpty())
        filters.text = text;
    filters.nick = criteria.nick;
    filters.from = criteria.start;
    filters.to = criteria.end;
    return mergeStoredHits(memoryHits, history.searchMessages(*server, kStoredLimit, filters));
}

QList<SearchService::Span> SearchService::highlightText(const QString& text, const QString& query)
{
    // An empty query would match at every position without advancing p, and the loop below would
    // not end.
    if (query.isEmpty() || text.isEmpty())
        return { Span { text, false } };

    QList<Span> spans;
    qsizetype p = 0;
    while (true) {
        const qsizetype start = text.indexOf(query, p, Qt::CaseInsensitive);
        if (start < 0)
            break;
        if (start > p)
            spans.append({ text.mid(p, start - p), false });
        // Stepping over the whole match prevents overlaps: "aa" in "aaa" gives a highlighted "aa"
        // and a plain "a".
        p = start + query.size();
        spans.append({ text.mid(start, query.size()), true });
    }
    if (p < text.size())
        spans.append({ text.mid(p), false });
    return spans;
}
