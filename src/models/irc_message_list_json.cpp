/*
 * Decodes a stored message array by moving one cursor forward over the bytes, with each reader
 * taking the value at the cursor and leaving it just past that value. Control goes from run() to
 * message() for an array element, then to value(), which picks the reader for the key just
 * matched. A false from any reader travels straight back up and turns the whole result into
 * std::nullopt, so a half-filled message or list never gets out. The readers do not skip leading
 * space themselves, so whoever calls them must do so first.
 */
#include "models/irc_message_list_json.h"

#include "models/irc_message_stored_keys.h"

#include <QByteArray>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

using namespace detail;

// Which stored key `name` is, or -1. The stored form writes the keys in
// order, so the key expected at this place is tried first.
int keyIndex(std::string_view name, int expected)
{
    if (expected < KeyCount && kStoredKeyNames[expected] == name)
        return expected;
    // An omitted key shifts the later ones, so the guess then misses and the table is scanned.
    // Without "isPending", for example, "pendingId" comes at place 5 while its index is 6.
    for (int i = 0; i < KeyCount; ++i) {
        if (kStoredKeyNames[i] == name)
            return i;
    }
    return -1;
}

// Besides the block at 0xFDD0, the last two code points of every plane are noncharacters. The mask
// drops the plane and the lowest bit: 0x1FFFF & 0xFFFE gives 0xFFFE, so it matches.
bool isNonCharacter(char32_t cp) { return (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE; }

int hexValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// One pass over the bytes. Every member returns false at the first thing it
// does not take; the whole decode then gives up.
class Decoder {
public:
    // Only pointers into the view are kept, so the bytes must stay alive and unchanged until run()
    // returns. No terminating zero is needed, since the end is held separately.
    explicit Decoder(QByteArrayView json)
        : _p(reinterpret_cast<const unsigned char*>(json.data()))
        , _end(_p + json.size())
    {
    }

    std::optional<QList<IRCMessage>> run()
    {
        QList<IRCMessage> out;
        skipSpace();
        if (!take('['))
            return std::nullopt;
        skipSpace();
        // An empty array is a valid result, an empty list, and differs from std::nullopt. After a
        // comma another message must follow, so "[{...},]" fails when message() finds no brace.
        if (!take(']')) {
            for (;;) {
                skipSpace();
                if (!message(out))
                    return std::nullopt;
                skipSpace();
                if (take(','))
                    continue;
                if (take(']'))
                    break;
                return std::nullopt;
            }
        }
        skipSpace();
        if (_p != _end)
            return std::nullopt;
        return out;
    }

private:
    bool atEnd() const { return _p >= _end; }
    // The bounds test comes before the read, so peek() and take() can be called at the end of the
    // input and simply answer false.
    bool peek(unsigned char c) const { return _p < _end && *_p == c; }
    bool take(unsigned char c)
    {
        if (!peek(c))
            return false;
        ++_p;
        return true;
    }

    void skipSpace()
    {
        while (_p < _end && (*_p == ' ' || *_p == '\t' || *_p == '\n' || *_p == '\r'))
            ++_p;
    }

    bool literal(const char* word)
    {
        // What follows the word is not looked at here. In "nullx" the word is consumed and the
        // caller then fails on the "x", where it wants a comma or a closing bracket.
        const size_t n = std::strlen(word);
        if (size_t(_end - _p) < n || std::memcmp(_p, word, n) != 0)
            return false;
        _p += n;
        return true;
    }

    // `null` (consumed) or not.
    bool takeNull() { return peek('n') && literal("null"); }

    // After a backslash: one escape, as a code point. Refuses the escapes
    // whose reading could be in doubt: U+0000, unpaired surrogates and
    // noncharacters.
    static bool escape(const unsigned char*& q, const unsigned char* end, char32_t& cp)
    {
        // `q` is moved past the escape as it is read, and on failure it may stop partway, so a
        // caller must give up rather than retry from it.
        if (q >= end)
            return false;
        switch (*q++) {
        case '"': cp = '"'; return true;
        case '\\': cp = '\\'; return true;
        case '/': cp = '/'; return true;
        case 'b': cp = '\b'; return true;
        case 'f': cp = '\f'; return true;
        case 'n': cp = '\n'; return true;
        case 'r': cp = '\r'; return true;
        case 't': cp = '\t'; return true;
        case 'u': break;
        default: return false;
        }
        const auto hex4 = [&](char32_t& u) {
            // The length is tested before any digit is read, and `q` moves only once all four
            // digits have proved to be hex.
            if (end - q < 4)
                return false;
            u = 0;
            for (int i = 0; i < 4; ++i) {
                const int h = hexValue(q[i]);
                if (h < 0)
                    return false;
                u = (u << 4) | char32_t(h);
            }
            q += 4;
            return true;
        };
        char32_t u = 0;
        // A low surrogate cannot come first, so it is refused here; a high one is accepted only if
        // the block below finds its partner.
        if (!hex4(u) || u == 0 || (u >= 0xDC00 && u <= 0xDFFF))
            return false;
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (end - q < 2 || q[0] != '\\' || q[1] != 'u')
                return false;
            q += 2;
            char32_t low = 0;
            if (!hex4(low) || low < 0xDC00 || low > 0xDFFF)
                return false;
            u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
        }
        if (isNonCharacter(u))
            return false;
        cp = u;
        return true;
    }

    // Length of the well-formed UTF-8 sequence of a non-ASCII character at
    // q (shortest form, no surrogates, no noncharacters), or 0.
    static int utf8Sequence(const unsigned char* q, const unsigned char* end, char32_t& cp)
    {
        // The first byte is read without a bounds test, so `q` must be before `end`; string()
        // makes sure of that. The later bytes are tested by `cont`, which checks the bounds before
        // the byte.
        const unsigned char b0 = q[0];
        const qsizetype left = end - q;
        const auto cont = [&](int i) { return i < left && (q[i] & 0xC0) == 0x80; };
        // 0xC0 and 0xC1 are left out because they could only spell ASCII in two bytes. They and
        // stray continuation bytes match no branch and end at the final return 0.
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            if (!cont(1))
                return 0;
            cp = (char32_t(b0 & 0x1F) << 6) | (q[1] & 0x3F);
            return 2;
        }
        if (b0 >= 0xE0 && b0 <= 0xEF) {
            if (!cont(1) || !cont(2))
                return 0;
            cp = (char32_t(b0 & 0x0F) << 12) | (char32_t(q[1] & 0x3F) << 6) | (q[2] & 0x3F);
            // The bits alone do not prove the form. E2 82 AC gives 0x2000 | 0x80 | 0x2C = 0x20AC
            // and passes, while E0 80 80 gives 0, which is below 0x800 and so not the shortest
            // form.
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF) || isNonCharacter(cp))
                return 0;
            return 3;
        }
        if (b0 >= 0xF0 && b0 <= 0xF4) {
            if (!cont(1) || !cont(2) || !cont(3))
                return 0;
            cp = (char32_t(b0 & 0x07) << 18) | (char32_t(q[1] & 0x3F) << 12) | (char32_t(q[2] & 0x3F) << 6)
                | (q[3] & 0x3F);
            // A lead byte of 0xF4 can still reach past Unicode: F4 90 80 80 gives 0x110000, so the
            // upper limit has to be tested on the result.
            if (cp < 0x10000 || cp > 0x10FFFF || isNonCharacter(cp))
                return 0;
            return 4;
        }
        return 0;
    }

    // A string value at _p (which must be a quote).
    bool string(QString& out)
    {
        if (!take('"'))
            return false;
        // The first walk checks every byte and finds the closing quote without building text. It
        // notes whether an escape occurred, which decides if the second walk is needed.
        const unsigned char* start = _p;
        bool escaped = false;
        for (;;) {
            if (atEnd())
                return false;
            const unsigned char c = *_p;
            if (c == '"')
                break;
            // JSON does not allow raw control characters inside a string; they have to be written
            // as escapes.
            if (c < 0x20)
                return false;
            if (c == '\\') {
                escaped = true;
                ++_p;
                char32_t cp;
                // The escape is consumed as a whole, so the quote in \" is not mistaken for the
                // end of the string. The code point itself is dropped here and worked out again in
                // the second walk.
                if (!escape(_p, _end, cp))
                    return false;
            } else if (c < 0x80) {
                ++_p;
            } else {
                char32_t cp;
                const int n = utf8Sequence(_p, _end, cp);
                if (n == 0)
                    return false;
                _p += n;
            }
        }
        const unsigned char* stop = _p;
        ++_p; // closing quote
        // With no escapes the bytes between the quotes are the text itself, so one conversion is
        // enough.
        if (!escaped) {
            out = QString::fromUtf8(reinterpret_cast<const char*>(start), stop - start);
            return true;
        }
        // Second walk over an already checked string: runs of plain bytes
        // are converted as UTF-8, escapes appended one by one.
        out.clear();
        // The byte count is an upper bound on the UTF-16 length: no UTF-8 sequence or escape
        // yields more units than it has bytes.
        out.reserve(stop - start);
        const unsigned char* q = start;
        while (q < stop) {
            const unsigned char* run = q;
            while (q < stop && *q != '\\')
                ++q;
            // A run ends only at a backslash or at the end. Both are ASCII boundaries, so a
            // multi-byte character is never split between two conversions.
            if (q > run)
                out.append(QString::fromUtf8(reinterpret_cast<const char*>(run), q - run));
            if (q < stop) {
                ++q;
                char32_t cp = 0;
                // The result can be ignored because the first walk accepted this same escape, and
                // it lies wholly before `stop`.
                escape(q, stop, cp);
                // QString holds UTF-16, so a code point from 0x10000 up has to go in as a
                // surrogate pair.
                if (cp >= 0x10000) {
                    out.append(QChar(QChar::highSurrogate(cp)));
                    out.append(QChar(QChar::lowSurrogate(cp)));
                } else {
                    out.append(QChar(char16_t(cp)));
                }
            }
        }
        return true;
    }

    // A number with no fractional part, as IRCMessage::fromJson reads it:
    // finite, integral and below 9.2e18 in magnitude. Only the strict JSON
    // number grammar is taken.
    bool integer(qint64& out)
    {
        const unsigned char* start = _p;
        const bool negative = take('-');
        if (atEnd() || !isDigit(*_p))
            return false;
        const unsigned char* digits = _p;
        // A leading zero must stand alone: "0" and "0.0" go on, "01" is refused.
        if (*_p == '0') {
            ++_p;
            if (!atEnd() && isDigit(*_p))
                return false;
        } else {
            while (!atEnd() && isDigit(*_p))
                ++_p;
        }
        const qsizetype digitCount = _p - digits;
        bool plain = true;
        if (take('.')) {
            plain = false;
            if (atEnd() || !isDigit(*_p))
                return false;
            while (!atEnd() && isDigit(*_p))
                ++_p;
        }
        if (!atEnd() && (*_p == 'e' || *_p == 'E')) {
            plain = false;
            ++_p;
            if (!atEnd() && (*_p == '+' || *_p == '-'))
                ++_p;
            const unsigned char* exponent = _p;
            while (!atEnd() && isDigit(*_p))
                ++_p;
            // An exponent needs at least one digit and may have at most three, so "1e" and
            // "1e0003" are both refused.
            if (_p == exponent || _p - exponent > 3)
                return false;
        }
        // A number here is always inside an object, so something must follow it; reaching the end
        // means the text was cut off.
        if (atEnd())
            return false;
        if (plain) {
            // Up to 18 digits always fits and stays below 9.2e18.
            if (digitCount > 18)
                return false;
            qint64 v = 0;
            for (const unsigned char* q = digits; q < _p; ++q)
                v = v * 10 + (*q - '0');
            // The digits are gathered without the sign, which is applied last. "-0" therefore
            // comes out as plain 0.
            out = negative ? -v : v;
            return true;
        }
        if (_p - start > 64)
            return false;
        bool ok = false;
        // The bytes are wrapped, not copied, which is fine because the array is used only within
        // this expression.
        const double d = QByteArray::fromRawData(reinterpret_cast<const char*>(start), _p - start).toDouble(&ok);
        // "1.5e3" is 1500 and passes, while "1.5" differs from its truncation and is refused. The
        // magnitude limit lies below the largest qint64, so the cast that follows cannot overflow.
        if (!ok || !std::isfinite(d) || std::trunc(d) != d || std::fabs(d) >= 9.2e18)
            return false;
        out = qint64(d);
        return true;
    }

    // `out` is written before the range is tested, so its value means nothing when this returns
    // false.
    bool time(qint64& out) { return integer(out) && out >= -kMaxStoredTimeMs && out <= kMaxStoredTimeMs; }

    bool smallInteger(int& out)
    {
        qint64 v = 0;
        // The value is read at full width first, so one that does not fit an int is refused
        // instead of being cut down.
        if (!integer(v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            return false;
        out = int(v);
        return true;
    }

    bool flag(bool& out)
    {
        // A null flag reads as false. That is not the same as a missing key, which leaves the
        // default from IRCMessage::Options.
        if (takeNull()) {
            out = false;
            return true;
        }
        if (peek('t') && literal("true")) {
            out = true;
            return true;
        }
        if (peek('f') && literal("false")) {
            out = false;
            return true;
        }
        return false;
    }

    bool optionalText(std::optional<QString>& out)
    {
        if (takeNull()) {
            out.reset();
            return true;
        }
        QString s;
        if (!string(s))
            return false;
        out = std::move(s);
        return true;
    }

    // `read` is a pointer to a member function, and `T` must be the type that function fills: int
    // for smallInteger(), qint64 for time(). `out` changes only after a successful read or on
    // null.
    template <typename T, typename F>
    bool optionalNumber(std::optional<T>& out, F read)
    {
        if (takeNull()) {
            out.reset();
            return true;
        }
        T v {};
        if (!(this->*read)(v))
            return false;
        out = v;
        return true;
    }

    // An object (or null, read as empty) whose values `value` reads into
    // the map. A key given twice is refused.
    template <typename Map, typename F>
    bool map(Map& out, F value)
    {
        out.clear();
        if (takeNull())
            return true;
        if (!take('{'))
            return false;
        skipSpace();
        if (take('}'))
            return true;
        for (;;) {
            skipSpace();
            QString key;
            if (!string(key) || out.contains(key))
                return false;
            skipSpace();
            if (!take(':'))
                return false;
            skipSpace();
            // A fresh value for each entry keeps anything read for the previous key from leaking
            // into this one.
            typename Map::mapped_type v {};
            if (!value(v))
                return false;
            out.insert(key, std::move(v));
            skipSpace();
            if (take(','))
                continue;
            return take('}');
        }
    }

    // A list of nicks; a repeated nick keeps its first place only.
    bool nickList(QStringList& out)
    {
        out.clear();
        if (!take('['))
            return false;
        skipSpace();
        if (take(']'))
            return true;
        for (;;) {
            skipSpace();
            QString nick;
            if (!string(nick))
                return false;
            // The order of first appearance is kept: "a", "b", "a" gives "a", "b".
            if (!out.contains(nick))
                out.append(std::move(nick));
            skipSpace();
            if (take(','))
                continue;
            return take(']');
        }
    }

    bool message(QList<IRCMessage>& out)
    {
        if (!take('{'))
            return false;
        // Indexed by stored key, this serves both to refuse a repeated key and to check the
        // required ones at the end.
        std::array<bool, KeyCount> seen {};
        int count = 0;
        QString nick;
        QString channel;
        QString text;
        qint64 time = 0;
        IRCMessage::Options o;
        skipSpace();
        // An empty object skips the loop and is then refused below, because the required keys were
        // not seen.
        if (!peek('}')) {
            for (;;) {
                skipSpace();
                // Every stored key is plain ASCII: a key with anything else
                // (escapes included) is not one this reader takes.
                if (!take('"'))
                    return false;
                const unsigned char* keyStart = _p;
                while (!atEnd() && *_p != '"' && *_p != '\\' && *_p >= 0x20 && *_p < 0x80)
                    ++_p;
                if (!peek('"'))
                    return false;
                // `count` is the number of keys read so far, which is the index this key has if
                // none was left out. It goes up for every key, whatever the lookup finds.
                const int k = keyIndex(
                    std::string_view(reinterpret_cast<const char*>(keyStart), size_t(_p - keyStart)), count++);
                ++_p;
                if (k < 0 || seen[size_t(k)])
                    return false;
                seen[size_t(k)] = true;
                skipSpace();
                if (!take(':'))
                    return false;
                skipSpace();
                if (!value(StoredKey(k), nick, channel, text, time, o))
                    return false;
                skipSpace();
                if (take(','))
                    continue;
                break;
            }
        }
        if (!take('}'))
            return false;
        // Only these four are required. Any other absent key keeps its default in `o`.
        if (!seen[KeyNick] || !seen[KeyChannel] || !seen[KeyMessage] || !seen[KeyTimestamp])
            return false;
        out.append(IRCMessage(nick, channel, text, time, o));
        return true;
    }

    // Since message() refuses repeated keys, each target is filled at most once per message. The
    // `time` parameter hides the method of that name, hence `this->time`.
    bool value(StoredKey k, QString& nick, QString& channel, QString& text, qint64& time, IRCMessage::Options& o)
    {
        switch (k) {
        // The three texts go straight to string(), which wants a quote, so null is refused for
        // them though the optional fields accept it.
        case KeyNick: return string(nick);
        case KeyChannel: return string(channel);
        case KeyMessage: return string(text);
        case KeyTimestamp: return this->time(time);
        case KeyIsSystem: return flag(o.isSystem);
        case KeyIsPending: return flag(o.isPending);
        case KeyPendingId: return optionalText(o.pendingId);
        case KeyDelaySeconds: return optionalNumber(o.delaySeconds, &Decoder::smallInteger);
        case KeyIsAction: return flag(o.isAction);
        case KeyMessageId: return optionalText(o.messageId);
        case KeyIsEdited: return flag(o.isEdited);
        case KeyEditedAt: return optionalNumber(o.editedAt, &Decoder::time);
        case KeyReplyToMessageId: return optionalText(o.replyToMessageId);
        case KeyReactions: return map(o.reactions, [this](int& v) { return smallInteger(v); });
        case KeyReactionUsers: return map(o.reactionUsers, [this](QStringList& v) { return nickList(v); });
        case KeyIsPinned: return flag(o.isPinned);
        case KeyPinnedAt: return optionalNumber(o.pinnedAt, &Decoder::time);
        case KeyPinnedBy: return optionalText(o.pinnedBy);
        case KeyExpiresAt: return optionalNumber(o.expiresAt, &Decoder::time);
        case KeyReadBy: return map(o.readBy, [this](qint64& v) { return this->time(v); });
        // Not a real key, and keyIndex() never returns it. Listing it instead of using a default
        // lets the compiler warn when a new key has no case.
        case KeyCount: break;
        }
        return false;
    }

    // The cursor only moves forward and `_end` stays fixed, so a Decoder is good for a single
    // run().
    const unsigned char* _p;
    const unsigned char* _end;
};

} // namespace

std::optional<QList<IRCMessage>> decodeStoredMessages(QByteArrayView json)
{
    return Decoder(json).run();
}
