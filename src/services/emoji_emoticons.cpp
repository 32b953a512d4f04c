// Typed ASCII emoticons to shortcodes (messages as shown) and to emoji
// characters (the composer while typing), with web addresses left alone.

#include "services/emoji_service.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

bool isAsciiLetterOrDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
}

// Masking uses U+0000 as its delimiter, and the patterns find nothing at all
// in a text holding a lone surrogate. So a U+0000 or a lone surrogate of the
// text itself is set aside first: each becomes U+0000, its index in decimal
// and U+0001. Neither delimiter is an ASCII letter, digit, "_" or ":" nor a
// blank, so the guards and the address pattern see them as they saw the
// character they stand for, and after U+0000 comes a digit, never the "url"
// of an address placeholder.
class OddCharacters {
public:
    QString mask(const QString& text)
    {
        if (!needsMask(text))
            return text;
        QString out;
        out.reserve(text.size() + 8);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                out += c;
                out += text[++i];
            } else if (c.unicode() == 0 || c.isSurrogate()) {
                out += QChar(0) + QString::number(_chars.size()) + QChar(1);
                _chars += c;
            } else {
                out += c;
            }
        }
        return out;
    }

    QString restore(const QString& text) const
    {
        if (_chars.isEmpty())
            return text;
        // Every U+0000 left opens one of ours: the text's own were all set
        // aside and the address placeholders are restored by now.
        QString out;
        out.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].unicode() != 0) {
                out += text[i];
                continue;
            }
            const qsizetype close = text.indexOf(QChar(1), i + 1);
            bool ok = false;
            const qsizetype index = close < 0 ? -1 : text.mid(i + 1, close - i - 1).toLongLong(&ok);
            if (!ok || index < 0 || index >= _chars.size()) {
                out += text[i];
                continue;
            }
            out += _chars[index];
            i = close;
        }
        return out;
    }

private:
    static bool needsMask(const QString& text)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c.unicode() == 0)
                return true;
            if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
            else if (c.isSurrogate())
                return true;
        }
        return false;
    }

    QString _chars;
};

// One row of the conversion as applied: a pattern when the row takes a
// guard, else the emoticon replaced wherever it occurs.
struct EmoticonRule {
    QString emoticon;
    QString code;
    std::optional<QRegularExpression> guarded;
    // The ASCII characters of the emoticon, one bit each; a rule whose
    // characters are not all in the text cannot fire.
    quint64 low = 0;
    quint64 high = 0;
    bool nonAscii = false;
};

// Which ASCII characters a text holds, one bit each, and whether it holds
// any other character.
struct CharacterSet {
    quint64 low = 0;
    quint64 high = 0;
    bool nonAscii = false;

    void add(QChar c)
    {
        const char16_t u = c.unicode();
        if (u < 64)
            low |= quint64(1) << u;
        else if (u < 128)
            high |= quint64(1) << (u - 64);
        else
            nonAscii = true;
    }
    static CharacterSet of(QStringView text)
    {
        CharacterSet set;
        for (const QChar c : text)
            set.add(c);
        return set;
    }
    bool has(char16_t u) const { return u < 64 ? (low >> u) & 1 : u < 128 ? (high >> (u - 64)) & 1
                                                                          : nonAscii; }
    bool holdsAll(const EmoticonRule& rule) const
    {
        return (rule.low & ~low) == 0 && (rule.high & ~high) == 0 && (!rule.nonAscii || nonAscii);
    }
};

// The rows longest first (UTF-16 code units), table order among equals; the
// XD family left to its pattern. Built once.
const std::vector<EmoticonRule>& emoticonRules()
{
    static const std::vector<EmoticonRule> rules = [] {
        QList<QPair<QString, QString>> rows = EmojiService::asciiEmoticonMap();
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
        std::vector<EmoticonRule> out;
        for (const auto& [emoticon, code] : rows) {
            if (code == QLatin1String(":rofl:") && EmojiService::_xdEmoticonKeys().contains(emoticon))
                continue;
            const bool left = EmojiService::_asciiEmoticonNeedsLeftBoundary(emoticon);
            const bool right = EmojiService::_asciiEmoticonNeedsRightBoundary(emoticon);
            const CharacterSet characters = CharacterSet::of(emoticon);
            EmoticonRule rule { emoticon, code, std::nullopt, characters.low, characters.high, characters.nonAscii };
            if (left || right) {
                QString pattern;
                if (left)
                    pattern += QStringLiteral("(?<![a-zA-Z0-9_])");
                pattern += QRegularExpression::escape(emoticon);
                if (right)
                    pattern += QStringLiteral("(?![a-zA-Z0-9_:])");
                rule.guarded.emplace(pattern);
            }
            out.push_back(std::move(rule));
        }
        return out;
    }();
    return rules;
}

// Whether a row (or the XD rule) may fire on `text` once masked: masking
// only takes characters away, save those of its placeholders (U+0000,
// U+0001, "url" and digits). When none may, normalising gives the text back.
bool emoticonMayFire(QStringView text)
{
    CharacterSet present = CharacterSet::of(text);
    for (const char16_t c : { u'\0', u'\1', u'u', u'r', u'l', u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9' })
        present.add(QChar(c));
    if ((present.has(u'x') || present.has(u'X')) && (present.has(u'd') || present.has(u'D')))
        return true;
    return std::any_of(emoticonRules().cbegin(), emoticonRules().cend(),
                       [&present](const EmoticonRule& rule) { return present.holdsAll(rule); });
}

// The XD rule and every row, over a text whose addresses are masked.
QString applyEmoticonRules(QString text)
{
    static const QRegularExpression xd(QStringLiteral("(?<![a-zA-Z])[xX][dD]{1,2}(?![a-zA-Z])"));
    // Most texts lack a character of most emoticons: those rows are skipped
    // without a search. The set is taken again after each replacement, as
    // the shortcode brings characters of its own.
    CharacterSet present = CharacterSet::of(text);
    if ((present.has(u'x') || present.has(u'X')) && (present.has(u'd') || present.has(u'D'))) {
        text.replace(xd, QStringLiteral(":rofl:"));
        present = CharacterSet::of(text);
    }
    for (const EmoticonRule& rule : emoticonRules()) {
        if (!present.holdsAll(rule) || !text.contains(rule.emoticon))
            continue;
        if (rule.guarded)
            text.replace(*rule.guarded, rule.code);
        else
            text.replace(rule.emoticon, rule.code);
        present = CharacterSet::of(text);
    }
    return text;
}

// Calls `each(start, end)` for every ":name:" run (a non-empty name without
// ":"), left to right, runs not overlapping; `end` is one past the closing ":".
template <typename Each>
void forEachColonRun(const QString& text, Each each)
{
    qsizetype from = 0;
    while (true) {
        const qsizetype open = text.indexOf(QLatin1Char(':'), from);
        if (open < 0)
            return;
        const qsizetype close = text.indexOf(QLatin1Char(':'), open + 1);
        if (close < 0)
            return;
        if (close == open + 1) {
            // "::": the second colon may open a run.
            from = close;
            continue;
        }
        each(open, close + 1);
        from = close + 1;
    }
}

} // namespace

const QList<QPair<QString, QString>>& EmojiService::asciiEmoticonMap()
{
    static const QList<QPair<QString, QString>> rows {
        { QStringLiteral("XDD"), QStringLiteral(":rofl:") },
        { QStringLiteral("xDD"), QStringLiteral(":rofl:") },
        { QStringLiteral("Xdd"), QStringLiteral(":rofl:") },
        { QStringLiteral("xdd"), QStringLiteral(":rofl:") },
        { QStringLiteral("XD"), QStringLiteral(":rofl:") },
        { QStringLiteral("xD"), QStringLiteral(":rofl:") },
        { QStringLiteral("xd"), QStringLiteral(":rofl:") },
        { QStringLiteral(":-))"), QStringLiteral(":grin:") },
        { QStringLiteral(":))"), QStringLiteral(":grin:") },
        { QStringLiteral(":-)"), QStringLiteral(":smile:") },
        { QStringLiteral(":)"), QStringLiteral(":smile:") },
        { QStringLiteral(";o)"), QStringLiteral(":wink:") },
        { QStringLiteral(";-)"), QStringLiteral(":wink:") },
        { QStringLiteral(";)"), QStringLiteral(":wink:") },
        { QStringLiteral(":-P"), QStringLiteral(":stuck_out_tongue:") },
        { QStringLiteral(":P"), QStringLiteral(":stuck_out_tongue:") },
        { QStringLiteral(":-p"), QStringLiteral(":stuck_out_tongue:") },
        { QStringLiteral(":p"), QStringLiteral(":stuck_out_tongue:") },
        { QStringLiteral(":-D"), QStringLiteral(":grin:") },
        { QStringLiteral(":D"), QStringLiteral(":grin:") },
        { QStringLiteral(":-d"), QStringLiteral(":grin:") },
        { QStringLiteral(":d"), QStringLiteral(":grin:") },
        { QStringLiteral(":-("), QStringLiteral(":slightly_frowning:") },
        { QStringLiteral(":("), QStringLiteral(":slightly_frowning:") },
        { QStringLiteral(":'("), QStringLiteral(":cry:") },
        { QStringLiteral(":'-("), QStringLiteral(":cry:") },
        { QStringLiteral(":-O"), QStringLiteral(":astonished:") },
        { QStringLiteral(":O"), QStringLiteral(":astonished:") },
        { QStringLiteral(":-o"), QStringLiteral(":astonished:") },
        { QStringLiteral(":o"), QStringLiteral(":astonished:") },
        { QStringLiteral("O:)"), QStringLiteral(":innocent:") },
        { QStringLiteral("O:-)"), QStringLiteral(":innocent:") },
        { QStringLiteral(":-/"), QStringLiteral(":unamused:") },
        { QStringLiteral(":/"), QStringLiteral(":unamused:") },
        { QStringLiteral(":-|"), QStringLiteral(":neutral_face:") },
        { QStringLiteral(":|"), QStringLiteral(":neutral_face:") },
        { QStringLiteral(":-*"), QStringLiteral(":kissing_heart:") },
        { QStringLiteral(":*"), QStringLiteral(":kissing_heart:") },
        { QStringLiteral(":-B"), QStringLiteral(":nerd_face:") },
        { QStringLiteral(":B"), QStringLiteral(":nerd_face:") },
        { QStringLiteral(":-b"), QStringLiteral(":nerd_face:") },
        { QStringLiteral(":b"), QStringLiteral(":nerd_face:") },
        { QStringLiteral("<3"), QStringLiteral(":red_heart:") },
        { QStringLiteral("</3"), QStringLiteral(":broken_heart:") },
        { QStringLiteral(":3"), QStringLiteral(":smile:") },
        { QStringLiteral(":-3"), QStringLiteral(":smile:") },
        { QStringLiteral(":x"), QStringLiteral(":zipper_face:") },
        { QStringLiteral(":X"), QStringLiteral(":zipper_face:") },
        { QStringLiteral(":-x"), QStringLiteral(":zipper_face:") },
        { QStringLiteral(":-X"), QStringLiteral(":zipper_face:") },
        { QStringLiteral(":]"), QStringLiteral(":smile:") },
        { QStringLiteral(":-]"), QStringLiteral(":smile:") },
        { QStringLiteral(":v"), QStringLiteral(":stuck_out_tongue:") },
        { QStringLiteral("^_^"), QStringLiteral(":smile:") },
        { QStringLiteral("0:)"), QStringLiteral(":innocent:") },
        { QStringLiteral("0:-)"), QStringLiteral(":innocent:") },
        { QStringLiteral(">:-)"), QStringLiteral(":imp_smile:") },
        { QStringLiteral(">:)"), QStringLiteral(":imp_smile:") },
        { QStringLiteral("3:-)"), QStringLiteral(":imp_smile:") },
        { QStringLiteral("3:)"), QStringLiteral(":imp_smile:") },
        { QStringLiteral(">:-("), QStringLiteral(":imp_frown:") },
        { QStringLiteral(">:("), QStringLiteral(":imp_frown:") },
        { QStringLiteral("3:("), QStringLiteral(":imp_frown:") },
        { QStringLiteral("D:<"), QStringLiteral(":anguished:") },
        { QStringLiteral("D:"), QStringLiteral(":anguished:") },
        { QStringLiteral("T_T"), QStringLiteral(":cry:") },
        { QStringLiteral("u_u"), QStringLiteral(":pensive:") },
        { QStringLiteral("._."), QStringLiteral(":slightly_frowning:") },
        { QStringLiteral(">_<"), QStringLiteral(":confounded:") },
        { QStringLiteral("^^"), QStringLiteral(":smile:") },
        { QStringLiteral("8-)"), QStringLiteral(":sunglasses_face:") },
        { QStringLiteral("8)"), QStringLiteral(":sunglasses_face:") },
        { QStringLiteral("B-)"), QStringLiteral(":nerd_face:") },
        { QStringLiteral("B)"), QStringLiteral(":nerd_face:") },
        { QStringLiteral("8-D"), QStringLiteral(":grin:") },
        { QStringLiteral(":'|"), QStringLiteral(":cry:") },
        { QStringLiteral(":/("), QStringLiteral(":slightly_frowning:") },
    };
    return rows;
}

const QSet<QString>& EmojiService::_xdEmoticonKeys()
{
    static const QSet<QString> keys { QStringLiteral("XD"), QStringLiteral("xD"), QStringLiteral("xd"), QStringLiteral("XDD"),
                                      QStringLiteral("xDD"), QStringLiteral("Xdd"), QStringLiteral("xdd") };
    return keys;
}

const QRegularExpression& EmojiService::_urlRegex()
{
    // Unicode properties so that any blank (a no-break space too) ends an
    // address.
    static const QRegularExpression re(QStringLiteral("(?:https?:/|ftp:/|www\\.)[^\\s]*"),
                                       QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

QString EmojiService::_maskUrls(const QString& text, QStringList& store)
{
    // Every address starts "http:/", "https:/", "ftp:/" or "www.".
    if (!text.contains(QLatin1String(":/")) && !text.contains(QLatin1Char('.')))
        return text;
    QString out;
    qsizetype last = 0;
    auto it = _urlRegex().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += QChar(0) + QStringLiteral("url") + QString::number(store.size()) + QChar(0);
        store.append(m.captured());
        last = m.capturedEnd();
    }
    if (last == 0)
        return text;
    out += QStringView(text).mid(last);
    return out;
}

QString EmojiService::_restoreUrls(const QString& text, const QStringList& store)
{
    QString out = text;
    for (qsizetype i = 0; i < store.size(); ++i)
        out.replace(QChar(0) + QStringLiteral("url") + QString::number(i) + QChar(0), store[i]);
    return out;
}

bool EmojiService::_asciiEmoticonNeedsRightBoundary(const QString& emoticon)
{
    // A closing "/" counts like a letter: ":/" and ":-/" must not fire in a
    // path or an address typed without its scheme ("C:/Users", ":/home").
    return !emoticon.isEmpty() && (isAsciiLetterOrDigit(emoticon.back()) || emoticon.back() == QLatin1Char('/'));
}

bool EmojiService::_asciiEmoticonNeedsLeftBoundary(const QString& emoticon)
{
    if (emoticon.isEmpty())
        return false;
    return isAsciiLetterOrDigit(emoticon.front())
        || (emoticon.front() == QLatin1Char(':') && _asciiEmoticonNeedsRightBoundary(emoticon));
}

QString EmojiService::normalizeAsciiEmoticons(const QString& text)
{
    if (text.isEmpty() || !emoticonMayFire(text))
        return text;
    OddCharacters odd;
    QStringList urls;
    const QString masked = _maskUrls(odd.mask(text), urls);
    return odd.restore(_restoreUrls(applyEmoticonRules(masked), urls));
}

QString EmojiService::convertAsciiEmoticonsLive(const QString& text)
{
    if (text.isEmpty() || text.startsWith(QLatin1Char('/')))
        return text;
    OddCharacters odd;
    QStringList urls;
    const QString masked = _maskUrls(odd.mask(text), urls);
    const QString normalized = applyEmoticonRules(masked);
    if (normalized == masked)
        return text;
    QString out;
    out.reserve(normalized.size());
    qsizetype last = 0;
    forEachColonRun(normalized, [&](qsizetype start, qsizetype end) {
        const auto emoji = getEmojiUnicode(normalized.mid(start, end - start));
        if (!emoji)
            return;
        out += QStringView(normalized).mid(last, start - last);
        out += *emoji;
        last = end;
    });
    out += QStringView(normalized).mid(last);
    return odd.restore(_restoreUrls(out, urls));
}

QStringList EmojiService::parseEmojiCodes(const QString& text)
{
    QStringList segments;
    if (text.isEmpty())
        return segments;
    const QString coded = _unicodeEmojisToCodes(normalizeAsciiEmoticons(text));
    qsizetype last = 0;
    forEachColonRun(coded, [&](qsizetype start, qsizetype end) {
        if (start > last)
            segments << coded.mid(last, start - last);
        segments << coded.mid(start, end - start);
        last = end;
    });
    if (last < coded.size())
        segments << coded.mid(last);
    return segments;
}
