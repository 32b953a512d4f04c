#include "services/irc/irc_line_splitter.h"

#include <algorithm>
#include <cstring>

void IrcLineSplitter::append(QByteArrayView chunk)
{
    if (_discarding) {
        qsizetype end = -1;
        if (_discardEndsInCr && chunk.startsWith('\n'))
            end = 1;
        else if (const qsizetype crlf = chunk.indexOf(QByteArrayView("\r\n")); crlf >= 0)
            end = crlf + 2;
        if (end < 0) {
            if (!chunk.isEmpty())
                _discardEndsInCr = chunk.endsWith('\r');
            return;
        }
        chunk = chunk.sliced(end);
        _discarding = false;
        _discardEndsInCr = false;
    }
    if (chunk.isEmpty())
        return;
    if (_pos > 0) {
        // Drop the lines already handed out before growing the buffer.
        _buffer.remove(0, _pos);
        _scanFrom = std::max<qsizetype>(0, _scanFrom - _pos);
        _pos = 0;
    }
    _buffer.append(chunk.data(), chunk.size());
}

// The first CR LF at or after `from`, or -1. Found by its LF with memchr:
// Qt's two-byte search builds a skip table on every call, which cost more
// than the rest of a line's splitting.
qsizetype IrcLineSplitter::_findCrLf(qsizetype from) const
{
    const char* const data = _buffer.constData();
    const char* const end = data + _buffer.size();
    for (const char* p = data + from + 1; p < end;) {
        const auto* lf = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        if (!lf)
            return -1;
        if (lf[-1] == '\r')
            return lf - 1 - data;
        p = lf + 1;
    }
    return -1;
}

bool IrcLineSplitter::nextLine(QByteArrayView& line)
{
    for (;;) {
        const qsizetype crlf = _findCrLf(std::max(_pos, _scanFrom));
        if (crlf < 0)
            break;
        const qsizetype start = _pos;
        _pos = crlf + 2;
        _scanFrom = _pos;
        if (crlf - start > kMaxLineBytes) {
            ++_dropped;
            continue;
        }
        line = QByteArrayView(_buffer.constData() + start, crlf - start);
        return true;
    }
    // A CR at the very end may meet its LF in the next chunk.
    _scanFrom = std::max(_pos, _buffer.size() - 1);
    if (_buffer.size() - _pos > kMaxLineBytes) {
        ++_dropped;
        _discarding = true;
        _discardEndsInCr = _buffer.endsWith('\r');
        _buffer.clear();
        _pos = 0;
        _scanFrom = 0;
    } else if (_pos == _buffer.size()) {
        _buffer.resize(0); // everything handed out; keep the capacity for the next chunk
        _pos = 0;
        _scanFrom = 0;
    }
    line = QByteArrayView();
    return false;
}

void IrcLineSplitter::reset()
{
    _buffer.clear();
    _pos = 0;
    _scanFrom = 0;
    _discarding = false;
    _discardEndsInCr = false;
    _dropped = 0;
}
