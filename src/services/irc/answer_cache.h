#pragma once

// Answers from the network kept for later, with a bound on both how many
// are held and how old they may get: a server (or anyone it relays) decides
// how many answers arrive, so nothing it sends may grow without end.
//
//     AnswerCache<WhoisInfo> cache(2000, 15 * 60'000);
//     cache.insert(nick, info, time.monotonicMs());
//     if (const WhoisInfo* held = cache.find(nick, time.monotonicMs())) ...
//
// Times are the caller's monotonic clock. An entry older than `maxAgeMs` is
// as good as absent; writing one past `maxEntries` drops the least recently
// written. Each operation is O(1) amortised.

#include <QHash>
#include <QString>

#include <algorithm>
#include <list>
#include <optional>
#include <utility>

template <typename V>
class AnswerCache {
public:
    AnswerCache(qsizetype maxEntries, qint64 maxAgeMs)
        : _maxEntries(std::max<qsizetype>(1, maxEntries))
        , _maxAgeMs(maxAgeMs)
    {
    }

    // The answer for `key`, or nullptr when there is none young enough.
    const V* find(const QString& key, qint64 now) const
    {
        const auto it = _entries.constFind(key);
        return it == _entries.cend() || isOld(*it, now) ? nullptr : &it->value;
    }
    V* find(const QString& key, qint64 now)
    {
        const auto it = _entries.find(key);
        return it == _entries.end() || isOld(*it, now) ? nullptr : &it->value;
    }
    // When the answer for `key` was written; none when there is none young
    // enough.
    std::optional<qint64> writtenAt(const QString& key, qint64 now) const
    {
        const auto it = _entries.constFind(key);
        if (it == _entries.cend() || isOld(*it, now))
            return std::nullopt;
        return it->writtenAt;
    }

    // Writes (or rewrites) the answer for `key` as of `now`, then drops what
    // is too old or past the bound.
    V& insert(const QString& key, V value, qint64 now)
    {
        auto it = _entries.find(key);
        if (it == _entries.end()) {
            _order.push_back(key);
            it = _entries.insert(key, Entry { std::move(value), now, std::prev(_order.end()) });
        } else {
            _order.splice(_order.end(), _order, it->place);
            it->value = std::move(value);
            it->writtenAt = now;
        }
        prune(now);
        // The entry just written is the newest: pruning never takes it.
        return _entries.find(key)->value;
    }

    // Removes and returns the answer for `key` when it is young enough.
    std::optional<V> take(const QString& key, qint64 now)
    {
        const auto it = _entries.find(key);
        if (it == _entries.end())
            return std::nullopt;
        std::optional<V> out;
        if (!isOld(*it, now))
            out = std::move(it->value);
        _order.erase(it->place);
        _entries.erase(it);
        return out;
    }
    bool remove(const QString& key)
    {
        const auto it = _entries.find(key);
        if (it == _entries.end())
            return false;
        _order.erase(it->place);
        _entries.erase(it);
        return true;
    }
    void clear()
    {
        _entries.clear();
        _order.clear();
    }

    // Drops every entry too old at `now`, and the oldest past the bound.
    void prune(qint64 now)
    {
        while (!_order.empty()) {
            const auto oldest = _entries.find(_order.front());
            if (_entries.size() <= _maxEntries && !isOld(*oldest, now))
                break;
            _entries.erase(oldest);
            _order.pop_front();
        }
    }

    // Entries held, those too old and not yet dropped included.
    qsizetype size() const { return _entries.size(); }
    qsizetype maxEntries() const { return _maxEntries; }
    qint64 maxAgeMs() const { return _maxAgeMs; }

private:
    struct Entry {
        V value;
        qint64 writtenAt = 0;
        typename std::list<QString>::iterator place;
    };
    bool isOld(const Entry& e, qint64 now) const { return now - e.writtenAt > _maxAgeMs; }

    qsizetype _maxEntries;
    qint64 _maxAgeMs;
    QHash<QString, Entry> _entries;
    // Keys by the time they were last written, oldest first.
    std::list<QString> _order;
};
