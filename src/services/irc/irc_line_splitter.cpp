#include "services/irc/irc_line_splitter.h"

void IrcLineSplitter::append(QByteArrayView chunk)
{
    if (_discarding) {
        const qsizetype lf = chunk.indexOf('\n');
        if (lf < 0)
            return;
        chunk = chunk.sliced(lf + 1);
        _discarding = false;
    }
    if (chunk.isEmpty())
        return;
    if (_pos > 0) {
        // Drop the lines already handed out before growing the buffer.
        _buffer.remove(0, _pos);
        _scanFrom -= _pos;
        _pos = 0;
    }
    _buffer.append(chunk.data(), chunk.size());
}

bool IrcLineSplitter::nextLine(QByteArrayView& line)
{
    for (;;) {
        const qsizetype lf = _buffer.indexOf('\n', std::max(_pos, _scanFrom));
        if (lf < 0)
            break;
        const qsizetype start = _pos;
        _pos = lf + 1;
        _scanFrom = _pos;
        qsizetype end = lf;
        if (end > start && _buffer.at(end - 1) == '\r')
            --end;
        if (lf - start > kMaxLineBytes) {
            ++_dropped;
            continue;
        }
        line = QByteArrayView(_buffer.constData() + start, end - start);
        return true;
    }

    _scanFrom = _buffer.size();
    if (_buffer.size() - _pos > kMaxLineBytes) {
        ++_dropped;
        _discarding = true;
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
    _dropped = 0;
}
