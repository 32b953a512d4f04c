#include "screens/chat/content/styled_text.h"

#include "screens/chat/content/emoji_text.h"
#include "views/emoji_chain_image.h"

#include <QUrl>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

namespace message_content {

namespace {

bool isDroppedControl(char16_t c)
{
    return (c < 0x20 && c != u'\n' && c != u'\t') || c == 0x7F;
}

// Ordinary characters go out as they are: no blank, line break, control
// character or character markup gives a meaning to.
bool isPlainCharacter(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u > 0x20 && u != 0x7F && u != u'<' && u != u'>' && u != u'&' && u != u'"';
    return !c.isSpace();
}

// Appends escaped text, remembering across calls whether the last
// character written was a blank (or a line start), so that runs of blanks
// split over several runs still keep every blank.
class Writer {
public:
    void reserve(qsizetype size) { grow(size); }

    void text(QStringView text)
    {
        // Stretches of ordinary characters are copied whole.
        const qsizetype size = text.size();
        qsizetype plainFrom = 0;
        for (qsizetype i = 0; i < size; ++i) {
            const QChar c = text[i];
            if (isPlainCharacter(c))
                continue;
            if (i > plainFrom) {
                put(text.mid(plainFrom, i - plainFrom));
                _afterBlank = false;
            }
            plainFrom = i + 1;
            special(c);
        }
        if (size > plainFrom) {
            put(text.mid(plainFrom));
            _afterBlank = false;
        }
    }
    void markup(QLatin1String tag) { put(tag); }
    void markup(const QString& tag) { put(QStringView(tag)); }
    void color(QRgb color)
    {
        char16_t digits[9];
        put(QStringView(digits, writeMarkupColor(digits, 0, color)));
    }
    // <font color="…">, written whole: a run of every letter takes one.
    void fontColor(QRgb color)
    {
        static constexpr char16_t kOpen[] = u"<font color=\"";
        char16_t tag[32];
        qsizetype size = 0;
        for (qsizetype i = 0; i + 1 < qsizetype(std::size(kOpen)); ++i)
            tag[size++] = kOpen[i];
        size = writeMarkupColor(tag, size, color);
        tag[size++] = u'"';
        tag[size++] = u'>';
        put(QStringView(tag, size));
    }
    // "#rrggbb" written whole; "rgba(r,g,b,a)" when not opaque.
    void cssColor(QRgb color)
    {
        if (qAlpha(color) != 255) {
            QString css;
            appendCssColor(css, color);
            put(QStringView(css));
            return;
        }
        char16_t digits[9];
        put(QStringView(digits, writeMarkupColor(digits, 0, color)));
    }
    // A picture stands where text would: a blank after it is its own.
    void picture(const QString& tag)
    {
        put(QStringView(tag));
        _afterBlank = false;
    }
    // Where the next character goes, and a return there that drops what
    // was written since (a span whose style turned out empty).
    qsizetype mark() const { return _size; }
    void rollback(qsizetype to) { _size = to; }
    QString take()
    {
        if (_size == 0)
            return {};
        _out.resize(_size);
        _size = 0;
        _data = nullptr;
        return std::move(_out);
    }

    // "#rrggbb", or "#aarrggbb" when not opaque.
    static void appendMarkupColor(QString& out, QRgb color)
    {
        char16_t digits[9];
        out += QStringView(digits, writeMarkupColor(digits, 0, color));
    }

    // Writes "#rrggbb" or "#aarrggbb" at `at` (room for nine); returns the
    // end.
    static qsizetype writeMarkupColor(char16_t* out, qsizetype at, QRgb color)
    {
        out[at++] = u'#';
        const auto hex = [&](int value) {
            out[at++] = kHexDigits[(value >> 4) & 0xF];
            out[at++] = kHexDigits[value & 0xF];
        };
        if (qAlpha(color) != 255)
            hex(qAlpha(color));
        hex(qRed(color));
        hex(qGreen(color));
        hex(qBlue(color));
        return at;
    }

    // "#rrggbb", or "rgba(r,g,b,a)" when not opaque.
    static void appendCssColor(QString& out, QRgb color)
    {
        if (qAlpha(color) == 255) {
            out += QLatin1Char('#');
            appendHex(out, qRed(color));
            appendHex(out, qGreen(color));
            appendHex(out, qBlue(color));
            return;
        }
        out += QLatin1String("rgba(");
        out += QString::number(qRed(color));
        out += QLatin1Char(',');
        out += QString::number(qGreen(color));
        out += QLatin1Char(',');
        out += QString::number(qBlue(color));
        out += QLatin1Char(',');
        out += QString::number(qAlpha(color) / 255.0, 'g', 3);
        out += QLatin1Char(')');
    }

private:
    static constexpr char16_t kHexDigits[] = u"0123456789abcdef";

    static void appendHex(QString& out, int value)
    {
        out += QChar(kHexDigits[(value >> 4) & 0xF]);
        out += QChar(kHexDigits[value & 0xF]);
    }

    void special(QChar c)
    {
        const char16_t u = c.unicode();
        if (u == u'\n') {
            put(QLatin1String("<br>"));
            _afterBlank = true;
        } else if (isDroppedControl(u)) {
            return;
        } else if (c.isSpace()) {
            put(_afterBlank ? QLatin1String("&nbsp;") : QLatin1String(" "));
            _afterBlank = true;
        } else {
            _afterBlank = false;
            switch (u) {
            case u'<': put(QLatin1String("&lt;")); break;
            case u'>': put(QLatin1String("&gt;")); break;
            case u'&': put(QLatin1String("&amp;")); break;
            case u'"': put(QLatin1String("&quot;")); break;
            default: put(QStringView(&c, 1));
            }
        }
    }

    // The markup is written straight into the string's buffer, which grows
    // geometrically; take() cuts it to what was written.
    void grow(qsizetype needed)
    {
        if (needed <= _out.size())
            return;
        _out.resize(std::max(needed, 2 * _out.size()));
        _data = reinterpret_cast<char16_t*>(_out.data());
    }
    void put(QStringView s)
    {
        const qsizetype n = s.size();
        grow(_size + n);
        std::copy_n(s.utf16(), n, _data + _size);
        _size += n;
    }
    void put(QLatin1String s)
    {
        const qsizetype n = s.size();
        grow(_size + n);
        for (qsizetype i = 0; i < n; ++i)
            _data[_size + i] = uchar(s[i].toLatin1());
        _size += n;
    }

    QString _out;
    char16_t* _data = nullptr;
    qsizetype _size = 0;
    bool _afterBlank = true;
};

QString number(qreal value) { return QString::number(value, 'g', 6); }

// StyledText: what a run changes against the base, as tags opened in order
// around its text and closed in reverse.
struct StyledTags {
    std::optional<QRgb> color;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    StyledTags(const TextStyle& style, const TextStyle& base)
    {
        if (style.color && style.color != base.color)
            color = style.color;
        bold = style.weight.value_or(base.weight.value_or(400)) >= kBoldWeight && base.weight.value_or(400) < kBoldWeight;
        italic = style.italic && !base.italic;
        underline = style.underline && !base.underline;
        strikeOut = style.strikeOut && !base.strikeOut;
    }

    void open(Writer& w) const
    {
        if (color)
            w.fontColor(*color);
        if (bold)
            w.markup(QLatin1String("<b>"));
        if (italic)
            w.markup(QLatin1String("<i>"));
        if (underline)
            w.markup(QLatin1String("<u>"));
        if (strikeOut)
            w.markup(QLatin1String("<s>"));
    }

    void close(Writer& w) const
    {
        if (strikeOut)
            w.markup(QLatin1String("</s>"));
        if (underline)
            w.markup(QLatin1String("</u>"));
        if (italic)
            w.markup(QLatin1String("</i>"));
        if (bold)
            w.markup(QLatin1String("</b>"));
        if (color)
            w.markup(QLatin1String("</font>"));
    }
};

// RichText: one span whose style says everything that differs, written
// straight into the markup; nothing when nothing does.
bool writeRichSpanOpen(Writer& w, const TextStyle& style, const TextStyle& base)
{
    static constexpr QLatin1String kOpen("<span style=\"");
    const qsizetype start = w.mark();
    w.markup(kOpen);
    const qsizetype declarationsStart = w.mark();
    const auto declaration = [&](QLatin1String property) {
        if (w.mark() != declarationsStart)
            w.markup(QLatin1String(";"));
        w.markup(property);
    };
    if (style.color && style.color != base.color) {
        declaration(QLatin1String("color:"));
        w.cssColor(*style.color);
    }
    if (style.background) {
        declaration(QLatin1String("background-color:"));
        w.cssColor(*style.background);
    }
    if (style.pixelSize && style.pixelSize != base.pixelSize) {
        declaration(QLatin1String("font-size:"));
        w.markup(number(*style.pixelSize));
        w.markup(QLatin1String("px"));
    }
    if (style.weight && style.weight != base.weight) {
        declaration(QLatin1String("font-weight:"));
        w.markup(QString::number(*style.weight));
    }
    if (style.letterSpacing && style.letterSpacing != base.letterSpacing) {
        declaration(QLatin1String("letter-spacing:"));
        w.markup(number(*style.letterSpacing));
        w.markup(QLatin1String("px"));
    }
    if (style.italic && !base.italic)
        declaration(QLatin1String("font-style:italic"));
    const bool underline = style.underline && !base.underline;
    const bool strikeOut = style.strikeOut && !base.strikeOut;
    if (underline || strikeOut) {
        declaration(QLatin1String("text-decoration:"));
        if (underline)
            w.markup(QLatin1String("underline"));
        if (underline && strikeOut)
            w.markup(QLatin1String(" "));
        if (strikeOut)
            w.markup(QLatin1String("line-through"));
    }
    if (!style.fontFamily.isEmpty() && style.fontFamily != base.fontFamily) {
        // The family goes into a quoted attribute: only letters, digits,
        // blanks, "-" and "_" are kept.
        QString family;
        for (const QChar c : style.fontFamily)
            if (c.isLetterOrNumber() || c == u' ' || c == u'-' || c == u'_')
                family += c;
        if (!family.isEmpty()) {
            declaration(QLatin1String("font-family:'"));
            w.markup(family);
            w.markup(QLatin1String("'"));
        }
    }
    if (w.mark() == declarationsStart) {
        w.rollback(start);
        return false;
    }
    w.markup(QLatin1String("\">"));
    return true;
}

QString pictureTag(const InlineEmoji& emoji, bool rich)
{
    // The chain is asked at the emoji size; an animated picture is drawn
    // kAnimatedExtra larger than that.
    const qreal emojiSize = emoji.animated ? emoji.size - kAnimatedExtra : emoji.size;
    const QString source = EmojiChainImageProvider::source(emoji.code, emojiSize);
    const QString side = QString::number(int(std::lround(emoji.size)));
    QString tag = QLatin1String("<img src=\"") + attributeAddress(source, rich) + QLatin1String("\" width=\"") + side
        + QLatin1String("\" height=\"") + side;
    tag += rich ? QLatin1String("\" style=\"vertical-align:middle\">") : QLatin1String("\" align=\"middle\">");
    return tag;
}

} // namespace

QString markupColor(QRgb color)
{
    QString out;
    out.reserve(9);
    Writer::appendMarkupColor(out, color);
    return out;
}

QString escapeStyledText(QStringView text)
{
    Writer w;
    w.text(text);
    return w.take();
}

QString attributeAddress(const QString& address, bool rich)
{
    const auto kept = [rich](QChar c) {
        const char16_t u = c.unicode();
        if (u < 0x80)
            return u > 0x20 && u != 0x7F && u != u'"' && u != u'\'' && u != u'<' && u != u'>' && u != u'`'
                && !(rich && u == u'&');
        return !c.isSpace();
    };
    // Most addresses need nothing written differently.
    if (std::all_of(address.cbegin(), address.cend(), kept))
        return address;
    QString out;
    out.reserve(address.size());
    for (const QChar c : address) {
        const char16_t u = c.unicode();
        if (u <= 0x20 || u == 0x7F || u == u'"' || u == u'\'' || u == u'<' || u == u'>' || u == u'`'
            || c.isSpace()) {
            out += QString::fromLatin1(QUrl::toPercentEncoding(QString(c)));
        } else if (rich && u == u'&') {
            out += QLatin1String("&amp;");
        } else {
            out += c;
        }
    }
    return out;
}

StyledText toStyledText(const TextView& view)
{
    StyledText result;
    // Room for the text and a colour tag around each run (letter colouring
    // makes a run of every character).
    qsizetype expected = 64;
    for (const TextRun& run : view.runs) {
        if (run.style.background)
            result.rich = true;
        expected += run.text.size() + 32;
    }
    const bool rich = result.rich;
    const TextStyle& base = view.base;

    Writer w;
    w.reserve(expected);
    if (base.color) {
        if (rich) {
            w.markup(QLatin1String("<span style=\"color:"));
            w.cssColor(*base.color);
        } else {
            w.markup(QLatin1String("<font color=\""));
            w.color(*base.color);
        }
        w.markup(QLatin1String("\">"));
    }
    if (base.italic)
        w.markup(QLatin1String("<i>"));
    if (base.underline)
        w.markup(QLatin1String("<u>"));
    if (base.strikeOut)
        w.markup(QLatin1String("<s>"));

    // Consecutive runs of one address share one anchor (letter colouring
    // cuts a link into one run per character).
    QString openLink;
    const auto closeLink = [&] {
        if (!openLink.isEmpty())
            w.markup(QLatin1String("</a>"));
        openLink.clear();
    };
    for (const TextRun& run : view.runs) {
        if (run.link != openLink) {
            closeLink();
            if (!run.link.isEmpty()) {
                w.markup(QLatin1String("<a href=\""));
                w.markup(attributeAddress(run.link, rich));
                w.markup(QLatin1String("\">"));
                openLink = run.link;
            }
        }
        if (run.emoji) {
            w.picture(pictureTag(*run.emoji, rich));
            continue;
        }
        if (run.text.isEmpty())
            continue;
        if (rich) {
            const bool span = writeRichSpanOpen(w, run.style, base);
            w.text(run.text);
            if (span)
                w.markup(QLatin1String("</span>"));
        } else {
            const StyledTags tags(run.style, base);
            tags.open(w);
            w.text(run.text);
            tags.close(w);
        }
    }
    closeLink();
    if (base.strikeOut)
        w.markup(QLatin1String("</s>"));
    if (base.underline)
        w.markup(QLatin1String("</u>"));
    if (base.italic)
        w.markup(QLatin1String("</i>"));
    if (base.color)
        w.markup(rich ? QLatin1String("</span>") : QLatin1String("</font>"));
    result.markup = w.take();
    return result;
}

} // namespace message_content
