#pragma once

// What the engine hands over when a LIST or WHO answer is complete: plain
// values with named fields, copied out of the engine's collection so that
// its next answer cannot change them.

#include <QList>
#include <QString>

#include <optional>

// One channel of a LIST answer (numeric 322).
struct ChannelListEntry {
    QString channel;
    // 0 when the server's count is not a number.
    int users = 0;
    // None when the line carries no topic at all; an empty text when the
    // topic is sent empty.
    std::optional<QString> topic;

    bool operator==(const ChannelListEntry&) const = default;
};

// One user of a WHO answer (numeric 352), each field as the server sent it.
struct WhoEntry {
    QString channel;
    QString username;
    QString host;
    QString server;
    QString nick;
    // The status flags as sent: away marker, operator star, channel prefixes.
    QString status;
    // The rest of the reply after the hop count; empty when absent.
    QString realname;

    bool operator==(const WhoEntry&) const = default;
};

// A whole WHO answer: the users since the previous end line, and the mask the
// end line (numeric 315) names, so that a window can tell its own answer from
// another request's.
struct WhoAnswer {
    QString mask;
    QList<WhoEntry> entries;

    // Whether this answers a WHO for `target`: the masks compare trimmed and
    // without regard to letter case.
    bool answers(const QString& target) const
    {
        return mask.trimmed().compare(target.trimmed(), Qt::CaseInsensitive) == 0;
    }
};
