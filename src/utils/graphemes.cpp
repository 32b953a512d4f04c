/*
 * Cuts UTF-16 text into visible characters by a small fixed rule set and tells which of them are
 * emoji sequences. graphemeLengthAt makes the cut, splitGraphemes repeats it from position 0, and
 * isEmojiSequence expects one cluster cut that way. Text is read through codePointAt, so a
 * surrogate pair counts as one step.
 */
#include "utils/graphemes.h"

namespace {

constexpr char32_t kZeroWidthJoiner = 0x200D;

bool isRegionalIndicator(char32_t cp)
{
    return cp >= 0x1F1E6 && cp <= 0x1F1FF;
}

// Code points that attach to the cluster before them.
bool isExtender(char32_t cp)
{
    // The zero-width joiner is left out because graphemeLengthAt must also take the code point
    // after it.
    return (cp >= 0x0300 && cp <= 0x036F)    // combining diacritical marks
        || (cp >= 0x1AB0 && cp <= 0x1AFF)    // ... extended
        || (cp >= 0x1DC0 && cp <= 0x1DFF)    // ... supplement
        || (cp >= 0x20D0 && cp <= 0x20FF)    // ... for symbols, keycap included
        || cp == 0xFE0E || cp == 0xFE0F      // text / emoji presentation
        || (cp >= 0xFE20 && cp <= 0xFE2F)    // combining half marks
        || (cp >= 0x1F3FB && cp <= 0x1F3FF); // skin tones
}

// Reads the code point at `pos`, joining a valid surrogate pair; `width`
// receives the number of UTF-16 units it takes (a lone surrogate is one).
char32_t codePointAt(QStringView text, qsizetype pos, qsizetype& width)
{
    // `pos` must lie inside `text`. Both paths set `width` to at least 1, so loops that add it
    // end.
    const QChar c = text.at(pos);
    if (c.isHighSurrogate() && pos + 1 < text.size() && text.at(pos + 1).isLowSurrogate()) {
        width = 2;
        return QChar::surrogateToUcs4(c, text.at(pos + 1));
    }
    width = 1;
    return c.unicode();
}

} // namespace

qsizetype graphemeLengthAt(QStringView text, qsizetype start)
{
    const qsizetype size = text.size();
    qsizetype pos = start;
    qsizetype width = 0;
    const char32_t first = codePointAt(text, pos, width);
    pos += width;

    // At most one pair is joined: four indicators in a row give two flags of 4 units each.
    if (isRegionalIndicator(first) && pos < size) {
        const char32_t next = codePointAt(text, pos, width);
        if (isRegionalIndicator(next))
            pos += width;
    }

    while (pos < size) {
        const char32_t cp = codePointAt(text, pos, width);
        if (cp == kZeroWidthJoiner) {
            pos += width;
            // A joiner that ends the text is taken alone. Otherwise whatever follows belongs to
            // the cluster: two emoji of 2 units around a joiner give 2 + 1 + 2 = 5.
            if (pos < size) {
                codePointAt(text, pos, width);
                pos += width;
            }
        } else if (isExtender(cp)) {
            pos += width;
        } else {
            break;
        }
    }
    return pos - start;
}

QStringList splitGraphemes(const QString& text)
{
    QStringList clusters;
    for (qsizetype pos = 0; pos < text.size();) {
        const qsizetype length = graphemeLengthAt(text, pos);
        clusters.append(text.mid(pos, length));
        pos += length;
    }
    return clusters;
}

bool isEmojiSequence(QStringView cluster)
{
    if (cluster.isEmpty())
        return false;
    qsizetype width = 0;
    const char32_t first = codePointAt(cluster, 0, width);
    if (width >= cluster.size())
        return false;
    if (isRegionalIndicator(first))
        return true;
    const bool keycapBase = (first >= u'0' && first <= u'9') || first == u'#' || first == u'*';
    const bool pictographic = first >= 0x203C || first == 0xA9 || first == 0xAE;
    bool keycap = false;
    bool joined = false;
    for (qsizetype pos = width; pos < cluster.size(); pos += width) {
        const char32_t cp = codePointAt(cluster, pos, width);
        keycap = keycap || cp == 0x20E3;
        joined = joined || cp == kZeroWidthJoiner || cp == 0xFE0F || (cp >= 0x1F3FB && cp <= 0x1F3FF);
    }
    // "1" with U+FE0F alone is refused, since a keycap base needs U+20E3; U+2764 with U+FE0F
    // passes.
    return keycapBase ? keycap : pictographic && (joined || keycap);
}
