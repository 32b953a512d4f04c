/*
 * Turns text with IRC formatting codes into styled spans, or into plain text without the codes.
 * parseIRCMessage walks the text once, keeping the current style in local variables and collecting
 * characters in a buffer that becomes a span when a code arrives. stripIRCFormatting skips the
 * codes in a first pass and, when asked, tidies the result in a second. Both read colour numbers
 * with readNumber; the palette is consulted only to turn an index into a colour value.
 */
#include "utils/irc_color_parser.h"

namespace {

// The position is the colour number and alpha comes first: index 4 gives 0xFFFC0000, an opaque
// red. A shorter list would still compile and leave transparent zeros at the end.
constexpr quint32 kPalette[IRCColorParser::kPaletteSize] = {
    0xFFFFFFFF,
    0xFF000000,
    0xFF00007F,
    0xFF009300,
    0xFFFC0000,
    0xFF7F0000,
    0xFF9C009C,
    0xFFFC7F00,
    0xFFFFFC00,
    0xFF00FC00,
    0xFF009393,
    0xFF00FFFF,
    0xFF0000FC,
    0xFFFF00FF,
    0xFF7F7F7F,
    0xFFD2D2D2,
};

constexpr char16_t kBold = 0x02;
constexpr char16_t kColor = 0x03;
constexpr char16_t kReset = 0x0F;
constexpr char16_t kMonospace = 0x11;
constexpr char16_t kReverse = 0x16;
constexpr char16_t kItalic = 0x1D;
constexpr char16_t kStrike = 0x1E;
constexpr char16_t kUnderline = 0x1F;

// QChar::isDigit would also accept digits of other scripts, for which subtracting '0' in
// readNumber gives no usable number.
bool isAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// A colour number as a palette index; none outside the palette.
std::optional<int> paletteIndex(int n)
{
    if (n < 0 || n >= IRCColorParser::kPaletteSize)
        return std::nullopt;
    return n;
}

// Reads one or two ASCII digits at `i`; advances `i` past them.
int readNumber(const QString& text, qsizetype& i)
{
    // The caller must have checked that a digit stands at `i`. After two digits reading stops, so
    // "123" gives 12 and leaves "3" as text.
    int n = text[i].unicode() - '0';
    ++i;
    if (i < text.size() && isAsciiDigit(text[i])) {
        n = n * 10 + (text[i].unicode() - '0');
        ++i;
    }
    return n;
}

// White space as the stripping rules see it.
bool isBlank(char16_t c)
{
    // U+FEFF counts here although QChar::isSpace rejects it, so QString::trimmed could not replace
    // trimBlanks. U+200B is not blank.
    switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

bool isWordChar(char16_t c)
{
    // The underscore counts, so the digit in "_1a" does not start a word and is kept.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isLetterAfterDigit(char16_t c)
{
    // Digits are not letters here, which keeps numbers of several digits whole.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return true;
    switch (c) {
    case u'Á':
    case u'É':
    case u'Í':
    case u'Ó':
    case u'Ú':
    case u'á':
    case u'é':
    case u'í':
    case u'ó':
    case u'ú':
    case u'Ñ':
    case u'ñ':
        return true;
    default:
        return false;
    }
}

QString trimBlanks(const QString& s)
{
    qsizetype start = 0, end = s.size();
    while (start < end && isBlank(s[start].unicode()))
        ++start;
    while (end > start && isBlank(s[end - 1].unicode()))
        --end;
    return s.mid(start, end - start);
}

} // namespace

std::optional<quint32> IRCColorParser::rgbaForIndex(int index)
{
    if (!paletteIndex(index))
        return std::nullopt;
    return kPalette[index];
}

QList<IRCStyledSpan> IRCColorParser::parseIRCMessage(const QString& text)
{
    std::optional<int> fg, bg;
    bool bold = false, italic = false, underline = false, strike = false, reverse = false, mono = false;
    QString buffer;
    QList<IRCStyledSpan> spans;

    auto flush = [&] {
        // Codes in a row leave the buffer empty and add no span. Neighbouring spans of equal style
        // are not merged: "a", two bold codes and "b" give two spans.
        if (buffer.isEmpty())
            return;
        IRCStyledSpan span;
        span.text = buffer;
        // The swap happens only in the span, so `fg` and `bg` survive and a second reverse code
        // brings them back. With text colour 4 and no background, the span gets text 1 on
        // background 4.
        if (reverse) {
            span.colorIndex = bg.value_or(kReverseTextIndex);
            span.backgroundIndex = fg.value_or(kReverseBackgroundIndex);
        } else {
            span.colorIndex = fg;
            span.backgroundIndex = bg;
        }
        span.fontWeight = bold ? 700 : 400;
        span.italic = italic;
        using D = IRCStyledSpan::Decoration;
        span.decoration = underline && strike ? D::UnderlineAndLineThrough
            : underline                       ? D::Underline
            : strike                          ? D::LineThrough
                                              : D::None;
        if (mono)
            span.fontFamily = QStringLiteral("monospace");
        spans.append(span);
        buffer.clear();
    };

    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = text[i].unicode();
        switch (c) {
        case kColor: {
            // The buffered text belongs to the old style, so it must be flushed before the style
            // changes; the other codes keep the same order.
            flush();
            ++i;
            // A colour code without a number ends both colours but leaves bold and the other
            // styles on.
            if (i >= n || !isAsciiDigit(text[i])) {
                fg.reset();
                bg.reset();
                break;
            }
            // A number from 16 to 99 is consumed like any other but leaves no text colour set.
            fg = paletteIndex(readNumber(text, i));
            // A single number also clears the background: after "4,2", a code with just "5" gives
            // text 5 on none.
            if (i >= n || text[i] != QLatin1Char(',')) {
                bg.reset();
                break;
            }
            ++i; // the comma
            if (i < n && isAsciiDigit(text[i]))
                bg = paletteIndex(readNumber(text, i));
            // A comma without a number is consumed and the background kept.
            break;
        }
        case kReset:
            flush();
            fg.reset();
            bg.reset();
            bold = italic = underline = strike = reverse = mono = false;
            ++i;
            break;
        case kBold:
            flush();
            bold = !bold;
            ++i;
            break;
        case kUnderline:
            flush();
            underline = !underline;
            ++i;
            break;
        case kItalic:
            flush();
            italic = !italic;
            ++i;
            break;
        case kStrike:
            flush();
            strike = !strike;
            ++i;
            break;
        case kReverse:
            flush();
            reverse = !reverse;
            ++i;
            break;
        case kMonospace:
            flush();
            mono = !mono;
            ++i;
            break;
        default:
            // Carriage return, DEL and the remaining control characters vanish without ending the
            // span.
            if (c == 0x0A || c == 0x09 || (c >= 0x20 && c != 0x7F))
                buffer.append(QChar(c));
            ++i;
            break;
        }
    }
    // No code follows the last run, so it is still in the buffer.
    flush();

    if (spans.isEmpty()) {
        IRCStyledSpan whole;
        whole.text = text;
        spans.append(whole);
    }
    return spans;
}

QString IRCColorParser::stripIRCFormatting(const QString& text, IRCStripOptions options)
{
    // Colour codes with their numbers, the other formatting codes, the other
    // control characters (tab, LF, CR and ESC stay) and "≡" go in one pass:
    // a colour code's numbers are those that follow it in the original text.
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const char16_t c = text[i].unicode();
        if (c == kColor) {
            ++i;
            if (i < n && isAsciiDigit(text[i])) {
                // Called only to move `i`; the value is ignored, so numbers outside the palette
                // are removed too.
                readNumber(text, i);
                // The comma goes only with a digit behind it: a colour code with "4,hi" leaves
                // ",hi", where parseIRCMessage drops the comma.
                if (i + 1 < n && text[i] == QLatin1Char(',') && isAsciiDigit(text[i + 1])) {
                    ++i;
                    readNumber(text, i);
                }
            }
            continue;
        }
        ++i;
        // The named codes 0x1D, 0x1E and 0x1F lie outside the ranges and must be listed; the
        // others overlap with them.
        const bool control = c <= 0x08 || c == 0x0B || c == 0x0C || (c >= 0x0E && c <= 0x1A) || c == 0x1C
            || c == kReset || c == kBold || c == kUnderline || c == kItalic || c == kReverse || c == kStrike
            || c == kMonospace;
        if (control || c == u'≡')
            continue;
        out.append(QChar(c));
    }

    // This pass needs the codes gone, so that neighbours in `out` are visible characters. "1hola"
    // becomes "hola", while "12a" stays: "1" has no letter after it and "2" follows a word
    // character.
    if (options.aggressive) {
        QString collapsed;
        collapsed.reserve(out.size());
        const qsizetype m = out.size();
        for (qsizetype i = 0; i < m; ++i) {
            const char16_t c = out[i].unicode();
            // A digit that starts a word and is glued to a letter is noise
            // some robots put before their text.
            if (c >= '0' && c <= '9' && (i == 0 || !isWordChar(out[i - 1].unicode())) && i + 1 < m
                && isLetterAfterDigit(out[i + 1].unicode()))
                continue;
            if (isBlank(c)) {
                // The first blank of a run is written as a space and the rest are skipped, so a
                // tab and a line feed between two words become one space.
                if (!collapsed.isEmpty() && collapsed.back() == QLatin1Char(' ') && i > 0 && isBlank(out[i - 1].unicode()))
                    continue;
                collapsed.append(QLatin1Char(' '));
                continue;
            }
            collapsed.append(QChar(c));
        }
        out = collapsed;
    }
    // Trimming comes last because removed codes can expose blanks: a bold code before " hi" leaves
    // "hi".
    return trimBlanks(out);
}
