#include "services/irc/irc_line_parser.h"

#include <QHash>

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Calls visit(i), in order, for every i in [from, to) where chars[i] is one
// of `wanted`. Lines are scanned eight characters at a time where the CPU
// allows: a 512-byte line has some eighty blanks, and a character-by-
// character loop with a branch per character was most of its parse time.
// `visit` may rewrite characters before the one it is given.
template <size_t N, typename Visit>
void forEachOf(const QChar* chars, qsizetype from, qsizetype to, const char16_t (&wanted)[N], Visit&& visit)
{
    qsizetype i = from;
#if defined(__SSE2__)
    __m128i needles[N];
    for (size_t k = 0; k < N; ++k)
        needles[k] = _mm_set1_epi16(static_cast<short>(wanted[k]));
    for (; i + 8 <= to; i += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + i));
        __m128i hits = _mm_cmpeq_epi16(block, needles[0]);
        for (size_t k = 1; k < N; ++k)
            hits = _mm_or_si128(hits, _mm_cmpeq_epi16(block, needles[k]));
        // Two mask bits per 16-bit character.
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
        while (mask) {
            const int bit = std::countr_zero(mask);
            visit(i + bit / 2);
            mask &= ~(3u << bit);
        }
    }
#endif
    for (; i < to; ++i) {
        for (size_t k = 0; k < N; ++k) {
            if (chars[i].unicode() == wanted[k]) {
                visit(i);
                break;
            }
        }
    }
}

// Above this many tags a hash index replaces the linear duplicate check, so
// that a line stuffed with distinct keys stays linear to parse.
constexpr qsizetype kLinearTagLookup = 16;

// Unescapes the tag value in [begin, end) of `d` in place (the result is never
// longer than the input) and returns its new length.
qsizetype unescapeInPlace(QChar* d, qsizetype begin, qsizetype end)
{
    qsizetype w = begin;
    for (qsizetype r = begin; r < end; ++r) {
        const QChar c = d[r];
        if (c != u'\\') {
            d[w++] = c;
            continue;
        }
        if (++r == end)
            break; // a lone backslash at the end is dropped
        switch (d[r].unicode()) {
        case u':': d[w++] = u';'; break;
        case u's': d[w++] = u' '; break;
        case u'r':
        case u'n': break;              // line breaks never enter a tag value
        default: d[w++] = d[r]; break; // "\\" and unknown escapes: the character itself
        }
    }
    return w - begin;
}

} // namespace

IrcLine parseIrcLine(QByteArrayView bytes)
{
    IrcLine l;
    l._text = QString::fromUtf8(bytes);
    l.parse();
    return l;
}

IrcLine parseIrcLine(const QString& text)
{
    IrcLine l;
    l._text = text;
    l.parse();
    return l;
}

void IrcLine::parse()
{
    const qsizetype n = _text.size();
    if (n == 0) {
        _status = Status::Empty;
        return;
    }

    qsizetype pos = 0;
    if (_text.at(0) == u'@') { // at(): a non-const front() would copy the shared line
        const qsizetype blank = _text.indexOf(u' ');
        if (blank < 0) {
            _status = Status::UnterminatedTags;
            _lineStart = n;
            return;
        }
        _hasTagBlock = true;
        parseTags(blank);
        pos = blank + 1;
    }
    _lineStart = pos;

    // One pass over the characters: a line of chat text has a dozen words
    // or more, and a search call per word costs more than the scan.
    const QStringView text(_text);
    qsizetype start = pos;
    forEachOf(text.data(), pos, n, { u' ' }, [&](qsizetype i) {
        _words.append({ start, i - start });
        start = i + 1;
    });
    _words.append({ start, n - start });

    const Span first = _words.front();
    if (first.len == 0 || text[first.pos] != u':') {
        _status = Status::MissingPrefix;
        return;
    }

    _prefix = { first.pos + 1, first.len - 1 };
    const QStringView prefix = spanView(_prefix);
    const qsizetype bang = prefix.indexOf(u'!');
    _nick = { _prefix.pos, bang < 0 ? _prefix.len : bang };
    if (bang >= 0) {
        const qsizetype at = prefix.indexOf(u'@', bang + 1);
        _user = { _prefix.pos + bang + 1, (at < 0 ? _prefix.len : at) - bang - 1 };
    }
    const qsizetype at = prefix.indexOf(u'@');
    if (at >= 0) {
        const qsizetype second = prefix.indexOf(u'@', at + 1);
        _host = { _prefix.pos + at + 1, (second < 0 ? _prefix.len : second) - at - 1 };
    }

    _status = (_words.size() < 2 || _words[1].len == 0) ? Status::MissingCommand : Status::Ok;
}

void IrcLine::parseTags(qsizetype end)
{
    // The block is "@" + items separated by ";"; values are unescaped where
    // they stand, so only a block that holds a backslash writes to the string
    // (and detaches it when it was shared with the caller).
    const bool escapes = QStringView(_text).mid(1, end - 1).contains(u'\\');
    QChar* d = escapes ? _text.data() : nullptr;
    const QStringView text(_text);

    QHash<QStringView, qsizetype> index;
    auto findExisting = [&](QStringView key) -> qsizetype {
        if (!index.isEmpty()) {
            const auto it = index.constFind(key);
            return it == index.cend() ? -1 : *it;
        }
        // Lengths first: most keys differ in length, and the string
        // comparison is an out-of-line call per pair.
        for (qsizetype i = 0; i < _tags.size(); ++i)
            if (_tags[i].key.len == key.size() && spanView(_tags[i].key) == key)
                return i;
        return -1;
    };

    // One pass over the block for the item separators, the first "=" of
    // each item and the backslashes of its value.
    qsizetype itemStart = 1;
    qsizetype eq = -1;
    bool escaped = false;
    const auto finishItem = [&](qsizetype semi) {
        if (semi > itemStart) {
            TagSpan tag;
            if (eq < 0) {
                tag.key = { itemStart, semi - itemStart };
            } else {
                tag.key = { itemStart, eq - itemStart };
                const qsizetype vBegin = eq + 1;
                const qsizetype vLen = escaped ? unescapeInPlace(d, vBegin, semi) : semi - vBegin;
                tag.value = { vBegin, vLen };
            }
            const qsizetype existing = findExisting(spanView(tag.key));
            if (existing >= 0) {
                _tags[existing].value = tag.value; // a later item wins
            } else {
                _tags.append(tag);
                if (!index.isEmpty()) {
                    index.insert(spanView(tag.key), _tags.size() - 1);
                } else if (_tags.size() == kLinearTagLookup) {
                    for (qsizetype i = 0; i < _tags.size(); ++i)
                        index.insert(spanView(_tags[i].key), i);
                }
            }
        }
        itemStart = semi + 1;
        eq = -1;
        escaped = false;
    };
    forEachOf(text.data(), 1, end, { u';', u'=', u'\\' }, [&](qsizetype i) {
        const char16_t c = text[i].unicode();
        if (c == u';')
            finishItem(i);
        else if (c == u'=') {
            if (eq < 0)
                eq = i;
        } else if (eq >= 0) {
            escaped = true; // only values are unescaped; d is set, the block holds a backslash
        }
    });
    finishItem(end);
}

qsizetype IrcLine::findTag(QStringView key) const
{
    for (qsizetype i = 0; i < _tags.size(); ++i)
        if (_tags[i].key.len == key.size() && spanView(_tags[i].key) == key)
            return i;
    return -1;
}

IrcTag IrcLine::tagAt(qsizetype i) const
{
    const TagSpan& t = _tags.at(i);
    IrcTag tag { spanView(t.key), std::nullopt };
    if (t.value.len >= 0)
        tag.value = view(t.value.pos, t.value.len);
    return tag;
}

std::optional<QStringView> IrcLine::tag(QStringView key) const
{
    const qsizetype i = findTag(key);
    if (i < 0 || _tags[i].value.len < 0)
        return std::nullopt;
    return view(_tags[i].value.pos, _tags[i].value.len);
}

QString IrcLine::tagString(QStringView key) const
{
    const auto v = tag(key);
    if (!v)
        return QString();
    return v->isEmpty() ? QString(u""_qs) : v->toString();
}

std::optional<QStringView> IrcLine::user() const
{
    if (_user.len < 0)
        return std::nullopt;
    return spanView(_user);
}

std::optional<QStringView> IrcLine::host() const
{
    if (_host.len < 0)
        return std::nullopt;
    return spanView(_host);
}

QStringView IrcLine::param(qsizetype i) const
{
    if (i < 0 || i >= paramCount())
        return QStringView();
    return spanView(_words[i + 2]);
}

QStringList IrcLine::params() const
{
    QStringList out;
    const qsizetype count = paramCount();
    out.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        out.append(param(i).toString());
    return out;
}

QString IrcLine::restFrom(qsizetype n) const
{
    if (n < 0)
        n = 0;
    if (n >= paramCount())
        return QString();
    const qsizetype start = _words[n + 2].pos;
    const QStringView rest = view(start, _text.size() - start);
    const qsizetype colon = rest.indexOf(u':');
    if (colon < 0)
        return rest.trimmed().toString();
    QString joined;
    joined.reserve(rest.size() - 1);
    joined.append(rest.left(colon));
    joined.append(rest.mid(colon + 1));
    return std::move(joined).trimmed();
}

std::optional<QStringView> IrcLine::textAfterTarget() const
{
    if (paramCount() < 1)
        return std::nullopt;
    const Span target = _words[2];
    const qsizetype colon = _text.indexOf(u':', target.pos + target.len);
    if (colon < 0)
        return std::nullopt;
    return view(colon + 1, _text.size() - colon - 1).trimmed();
}

std::optional<QStringView> IrcLine::trailing() const
{
    for (qsizetype i = 2; i < (isValid() ? _words.size() : 0); ++i) {
        const Span w = _words[i];
        if (w.len > 0 && _text.at(w.pos) == u':')
            return view(w.pos + 1, _text.size() - w.pos - 1);
    }
    return std::nullopt;
}

std::optional<QString> IrcLine::pingReply() const
{
    if (!_text.startsWith(u"PING"))
        return std::nullopt;
    return QStringLiteral("PONG ") + QStringView(_text).mid(5).trimmed().toString();
}

qsizetype IrcLine::pongWordIndex() const
{
    if (!_words.isEmpty() && wordAt(0) == u"PONG")
        return 0;
    if (_words.size() > 1 && wordAt(1) == u"PONG")
        return 1;
    return -1;
}

bool IrcLine::isPong() const
{
    return pongWordIndex() >= 0;
}

std::optional<QStringView> IrcLine::pongToken() const
{
    const qsizetype i = pongWordIndex();
    if (i < 0)
        return std::nullopt;
    const qsizetype after = _words[i].pos + _words[i].len;
    const QStringView rest = view(after, _text.size() - after);
    const qsizetype colon = rest.indexOf(u" :");
    if (colon >= 0)
        return rest.mid(colon + 2).trimmed();
    const QStringView words = rest.trimmed();
    if (words.isEmpty())
        return std::nullopt;
    QStringView last = words.mid(words.lastIndexOf(u' ') + 1);
    if (last.startsWith(u':'))
        last = last.mid(1);
    return last;
}

QString unescapeTagValue(QStringView value)
{
    QString out = value.toString();
    if (!value.contains(u'\\'))
        return out;
    out.truncate(unescapeInPlace(out.data(), 0, out.size()));
    return out;
}
