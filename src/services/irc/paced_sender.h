#pragma once

#include "app_export.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>

class TimeSource;
class Timer;

// Lines the client sends on its own (follow-up queries) leave through this
// queue so that they never add up to a flood the server punishes: up to
// `burst` lines go at once, after that one line per `spacingMs`. The credit
// refills at that same rate while the queue is idle.
class APP_EXPORT PacedSender {
public:
    static constexpr int kDefaultBurst = 4;
    static constexpr qint64 kDefaultSpacingMs = 500;

    using Send = std::function<void(const QString& line)>;
    // Asked right before a queued line leaves; false drops it unsent.
    using StillNeeded = std::function<bool()>;

    PacedSender(TimeSource& time, Send send, int burst = kDefaultBurst, qint64 spacingMs = kDefaultSpacingMs);
    ~PacedSender();

    // Sends at once while credit is left, otherwise queues. A line equal to
    // one still waiting is not queued a second time.
    void enqueue(const QString& line, StillNeeded stillNeeded = {});
    // Drops everything waiting and restores the full burst (a new
    // connection starts with a fresh allowance).
    void clear();

    int queuedCount() const { return int(_queue.size()); }
    QStringList queuedLines() const;

    PacedSender(const PacedSender&) = delete;
    PacedSender& operator=(const PacedSender&) = delete;

private:
    struct Entry {
        QString line;
        StillNeeded stillNeeded;
    };
    void _refill();
    void _pump();

    TimeSource& _time;
    Send _send;
    const int _burst;
    const qint64 _spacingMs;
    int _credit;
    qint64 _refilledAt;
    bool _pumping = false;
    std::deque<Entry> _queue;
    // The lines waiting in _queue, so that a repeat is found at once
    // however long the queue is.
    QSet<QString> _waiting;
    std::unique_ptr<Timer> _timer;
};
