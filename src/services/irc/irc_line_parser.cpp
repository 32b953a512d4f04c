#include "services/irc/irc_line_parser.h"

#include <QHash>

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Calls visit(i), in order, for every i in [from, to) where chars[i] is one
// of `wanted`, until visit returns false; returns that i, or -1 when the
// scan reached `to`. Lines are scanned eight characters at a time where the
// CPU allows: a 512-byte line has some eighty blanks, and a character-by-
// character loop with a branch per character was most of its parse time.
// `visit` may rewrite characters before the one it is given.
template <size_t N, typename Visit>
qsizetype forEachOf(const QChar* chars, qsizetype from, qsizetype to, const char16_t (&wanted)[N], Visit&& visit)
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
            if (!visit(i + bit / 2))
                return i + bit / 2;
            mask &= ~(3u << bit);
        }
    }
#endif
    for (; i < to; ++i) {
        for (size_t k = 0; k < N; ++k) {
            if (chars[i].unicode() == wanted[k]) {
                if (!visit(i))
                    return i;
                break;
            }
        }
    }
    return -1;
}

// How many of chars[from, to) are `c`.
qsizetype countOf(const QChar* chars, qsizetype from, qsizetype to, char16_t c)
{
    qsizetype count = 0;
    qsizetype i = from;
#if defined(__SSE2__)
    const __m128i needle = _mm_set1_epi16(static_cast<short>(c));
    for (; i + 8 <= to; i += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + i));
        count += std::popcount(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(block, needle)))) / 2;
    }
#endif
    for (; i < to; ++i)
        count += chars[i].unicode() == c;
    return count;
}

// One bit per character of the tag block, 64 to a word.
using CharBits = QVarLengthArray<quint64, 16>;

// The first set position of `bits` in [from, to), or `to`.
inline qsizetype firstSetIn(const CharBits& bits, qsizetype from, qsizetype to)
{
    if (from >= to)
        return to;
    const quint64* words = bits.data();
    qsizetype w = from / 64;
    quint64 word = words[w] & (~quint64(0) << (from % 64));
    while (!word) {
        if (++w * 64 >= to)
            return to;
        word = words[w];
    }
    const qsizetype p = w * 64 + std::countr_zero(word);
    return p < to ? p : to;
}

// Above this many tags a hash index replaces the linear duplicate check, so
// that a line stuffed with distinct keys stays linear to parse.
constexpr qsizetype kLinearTagLookup = 16;

// Unescapes the tag value in [begin, end) of `d` in place (the result is never
// longer than the input) and returns its new length. `firstEscape`, when
// known, is where its first backslash is: the characters before it stay.
qsizetype unescapeInPlace(QChar* d, qsizetype begin, qsizetype end, qsizetype firstEscape = -1)
{
    qsizetype w = firstEscape < 0 ? begin : firstEscape;
    for (qsizetype r = w; r < end; ++r) {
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

// What one scan of a tag block finds: the positions of its ";" followed by
// the blank that ends it, and where its "=" and "\\" are.
struct IrcLine::TagMarks {
    QVarLengthArray<qsizetype, 32> separators;
    CharBits equals;
    CharBits backslashes;

    // Scans from the start of `chars` up to the first blank; false when
    // there is none.
    bool scan(const QChar* chars, qsizetype n)
    {
        for (qsizetype base = 0; base < n; base += 64) {
            const qsizetype end = std::min(base + 64, n);
            quint64 semis = 0, blanks = 0, eqs = 0, escapes = 0;
            qsizetype i = base;
#if defined(__SSE2__)
            // Sixteen characters at a time, one mask bit per character.
            for (; i + 16 <= end; i += 16) {
                const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + i));
                const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + i + 8));
                const auto bitsOf = [&](char16_t c) {
                    const __m128i needle = _mm_set1_epi16(static_cast<short>(c));
                    const __m128i hits = _mm_packs_epi16(_mm_cmpeq_epi16(lo, needle), _mm_cmpeq_epi16(hi, needle));
                    return quint64(static_cast<unsigned>(_mm_movemask_epi8(hits))) << (i - base);
                };
                semis |= bitsOf(u';');
                blanks |= bitsOf(u' ');
                eqs |= bitsOf(u'=');
                escapes |= bitsOf(u'\\');
            }
#endif
            for (; i < end; ++i) {
                const quint64 bit = quint64(1) << (i - base);
                switch (chars[i].unicode()) {
                case u';': semis |= bit; break;
                case u' ': blanks |= bit; break;
                case u'=': eqs |= bit; break;
                case u'\\': escapes |= bit; break;
                default: break;
                }
            }
            equals.append(eqs);
            backslashes.append(escapes);
            if (blanks)
                semis &= (quint64(1) << std::countr_zero(blanks)) - 1;
            for (; semis; semis &= semis - 1)
                separators.append(base + std::countr_zero(semis));
            if (blanks) {
                separators.append(base + std::countr_zero(blanks));
                return true;
            }
        }
        return false;
    }
};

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
        // One scan finds the item separators and the blank that ends the
        // block; nothing is kept or unescaped unless that blank is there.
        TagMarks marks;
        if (!marks.scan(QStringView(_text).data(), n)) {
            _status = Status::UnterminatedTags;
            _lineStart = n;
            return;
        }
        _hasTagBlock = true;
        parseTags(marks);
        const qsizetype blank = marks.separators.back();
        pos = blank + 1;
    }
    _lineStart = pos;

    // One pass over the characters: a line of chat text has a dozen words
    // or more, and a search call per word costs more than the scan.
    const QStringView text(_text);
    // The scan stops after the first parameter word that begins with ":".
    qsizetype start = pos;
    const qsizetype stop = forEachOf(text.data(), pos, n, { u' ' }, [&](qsizetype i) {
        _words.append({ start, i - start });
        const bool trailingWord = _words.size() > 2 && i > start && text[start] == u':';
        start = i + 1;
        return !trailingWord;
    });
    if (stop >= 0)
        _restPos = start;
    else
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

void IrcLine::parseTags(const TagMarks& marks)
{
    // The block is "@" + items separated by ";"; values are unescaped where
    // they stand, so only a block with a backslash in a value writes to the
    // string (and detaches it, the first time, when it was shared with the
    // caller). The scan goes on over `text`, which stays valid either way and
    // holds the same characters from the current item on.
    QChar* d = nullptr;
    const QStringView text(_text);

    QHash<QStringView, qsizetype> index;
    // One bit per (length, last character) of the keys seen so far: a key
    // whose bit is clear is new, which spares most items the search below.
    quint64 seen = 0;
    const auto keyBit = [](QStringView key) {
        return quint64(1) << ((quint64(key.size()) * 31 + (key.isEmpty() ? 0 : key.back().unicode())) & 63);
    };
    auto findExisting = [&](QStringView key) -> qsizetype {
        if (!index.isEmpty()) {
            const auto it = index.constFind(key);
            return it == index.cend() ? -1 : *it;
        }
        if (!(seen & keyBit(key)))
            return -1;
        // Lengths first: most keys differ in length, and the string
        // comparison is an out-of-line call per pair.
        for (qsizetype i = 0; i < _tags.size(); ++i)
            if (_tags[i].key.len == key.size() && spanView(_tags[i].key) == key)
                return i;
        return -1;
    };

    // Each item's first "=" and the first backslash of its value come from
    // the scan's bits: no loop over the item's characters, and no branch on
    // the kind of every mark.
    const QChar* chars = text.data();
    qsizetype itemStart = 1;
    const auto finishItem = [&](qsizetype semi) {
        if (semi > itemStart) {
            const qsizetype eq = firstSetIn(marks.equals, itemStart, semi);
            TagSpan tag;
            if (eq == semi) {
                tag.key = { itemStart, semi - itemStart };
            } else {
                tag.key = { itemStart, eq - itemStart };
                const qsizetype vBegin = eq + 1;
                const qsizetype firstEscape = firstSetIn(marks.backslashes, vBegin, semi);
                qsizetype vLen = semi - vBegin;
                if (firstEscape < semi) {
                    if (!d)
                        d = _text.data();
                    vLen = unescapeInPlace(d, vBegin, semi, firstEscape);
                }
                tag.value = { vBegin, vLen };
            }
            // Keys are never rewritten: `text` holds them either way.
            const QStringView key(chars + tag.key.pos, tag.key.len);
            const qsizetype existing = findExisting(key);
            if (existing >= 0) {
                _tags[existing].value = tag.value; // a later item wins
            } else {
                _tags.append(tag);
                seen |= keyBit(key);
                if (!index.isEmpty()) {
                    index.insert(key, _tags.size() - 1);
                } else if (_tags.size() == kLinearTagLookup) {
                    for (qsizetype i = 0; i < _tags.size(); ++i)
                        index.insert(spanView(_tags[i].key), i);
                }
            }
        }
        itemStart = semi + 1;
    };
    for (const qsizetype separator : marks.separators)
        finishItem(separator);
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

bool IrcLine::splitRest(qsizetype count) const
{
    const QStringView text(_text);
    qsizetype start = _restPos;
    const qsizetype stop = forEachOf(text.data(), start, text.size(), { u' ' }, [&](qsizetype i) {
        _words.append({ start, i - start });
        start = i + 1;
        return _words.size() < count;
    });
    if (stop >= 0) {
        _restPos = start;
    } else {
        _words.append({ start, text.size() - start });
        _restPos = -1;
    }
    return _words.size() >= count;
}

qsizetype IrcLine::wordCount() const
{
    if (_restPos < 0)
        return _words.size();
    // Counting the blanks is cheaper than splitting at them.
    return _words.size() + countOf(QStringView(_text).data(), _restPos, _text.size(), u' ') + 1;
}

QStringView IrcLine::param(qsizetype i) const
{
    if (i < 0 || !isValid() || !hasWord(i + 2))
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
    if (!isValid() || !hasWord(n + 2))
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
    if (!isValid() || !hasWord(2))
        return std::nullopt;
    const Span target = _words[2];
    const qsizetype colon = _text.indexOf(u':', target.pos + target.len);
    if (colon < 0)
        return std::nullopt;
    return view(colon + 1, _text.size() - colon - 1).trimmed();
}

std::optional<QStringView> IrcLine::trailing() const
{
    for (qsizetype i = 2; isValid() && hasWord(i); ++i) {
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
    if (hasWord(0) && wordAt(0) == u"PONG")
        return 0;
    if (hasWord(1) && wordAt(1) == u"PONG")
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
