#pragma once

#include "app_export.h"

#include <QByteArray>
#include <QByteArrayView>

// Cuts a received byte stream into lines. Lines end at LF; a CR right before
// the LF is removed too. Bytes after the last LF wait for the next chunk. A
// line longer than kMaxLineBytes (before its LF) is dropped whole, counted,
// and everything up to its LF is skipped, so a peer that never ends a line
// cannot make the buffer grow without bound.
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

    // Bytes waiting for their LF.
    qsizetype pendingBytes() const { return _buffer.size() - _pos; }
    // Lines dropped for being too long since construction or reset().
    qint64 droppedLines() const { return _dropped; }

private:
    QByteArray _buffer;
    qsizetype _pos = 0;       // start of the first unread line in _buffer
    qsizetype _scanFrom = 0;  // bytes before this hold no LF after _pos
    bool _discarding = false; // skipping the rest of an over-long line
    qint64 _dropped = 0;
};
