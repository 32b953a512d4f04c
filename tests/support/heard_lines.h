#pragma once

// What an engine heard from the server, kept line by line as its debug log
// gives them, for tests that follow a person's client against a real
// server: the lines since a mark, waited for by their end or a pattern.

#include "services/irc/irc_service.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTest>

struct Heard {
    QStringList raw;
    explicit Heard(IRCService& engine)
    {
        engine.addDebugLogListener([this](const QString& l) { raw << l; });
    }
    // The first line after `from` that ends with `tail`, or "".
    QString waitEnding(const QString& tail, int from, int ms = 5000) const
    {
        QString found;
        (void)QTest::qWaitFor(
            [&] {
                for (int i = from; i < raw.size(); ++i)
                    if (raw.at(i).endsWith(tail)) {
                        found = raw.at(i);
                        return true;
                    }
                return false;
            },
            ms);
        return found;
    }
    // Whether a line after `from` matches `pattern` within `ms`.
    bool sees(const QString& pattern, int from, int ms = 5000) const
    {
        const QRegularExpression re(pattern);
        return QTest::qWaitFor(
            [&] {
                for (int i = from; i < raw.size(); ++i)
                    if (re.match(raw.at(i)).hasMatch())
                        return true;
                return false;
            },
            ms);
    }
    // Whether a line after `from` holds `text` as it is, within `ms`.
    bool holds(const QString& text, int from = 0, int ms = 5000) const
    {
        return QTest::qWaitFor(
            [&] {
                for (int i = from; i < raw.size(); ++i)
                    if (raw.at(i).contains(text))
                        return true;
                return false;
            },
            ms);
    }
    // Whether a line after `from` matches `re` now, without waiting.
    bool matchAfter(const QRegularExpression& re, int from) const
    {
        for (int i = from; i < raw.size(); ++i)
            if (re.match(raw.at(i)).hasMatch())
                return true;
        return false;
    }
    QStringList since(int from) const { return raw.mid(from); }
};
