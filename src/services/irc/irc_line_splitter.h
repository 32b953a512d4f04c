#pragma once

#include "app_export.h"

#include <QByteArray>
#include <QByteArrayView>

// Cuts a received byte stream into lines. A line ends at CR LF (the CR and
// the LF may arrive in different chunks); a bare LF or CR is part of the
// line. Bytes after the last CR LF wait for the next chunk. A line longer
// than kMaxLineBytes is dropped whole, counted, and everything up to its
// CR LF is skipped, so a peer that never ends a line cannot make the buffer
// grow without bound.
//
//     splitter.append(socket.readAll());
//     QByteArrayView line;
//     while (splitter.nextLine(line))
//         handle(line);
class APP_EXPORT IrcLineSplitter {
public:
    static constexpr qsizetype kMaxLineBytes = 64 * 1024;

    void append(QByteArrayView chunk);

    // The next complete line, without its CR LF. The view stays valid until
    // the next call on this splitter. False when no complete line is left.
    bool nextLine(QByteArrayView& line);

    // Forgets every buffered byte (a new connection starts clean).
    void reset();

    // Bytes waiting for their CR LF.
    qsizetype pendingBytes() const { return _buffer.size() - _pos; }
    // Lines dropped for being too long since construction or reset().
    qint64 droppedLines() const { return _dropped; }

private:
    qsizetype _findCrLf(qsizetype from) const;
    QByteArray _buffer;
    qsizetype _pos = 0;            // start of the first unread line in _buffer
    qsizetype _scanFrom = 0;       // no CR LF starts before this (after _pos)
    bool _discarding = false;      // skipping the rest of an over-long line
    bool _discardEndsInCr = false; // the skipped bytes ended in CR
    qint64 _dropped = 0;
};
