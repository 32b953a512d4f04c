/*
 * Translates between emoji shortcodes, emoji characters and image addresses. The forward lookups
 * fold the code to lower case and ask constant-row maps in a fixed order, and that order differs
 * between characters and images. The reverse direction is built in layers: a map from characters
 * to shortcode, its keys sorted longest first, and buckets of indexes into that sorted list. Each
 * layer is a function-local static that pulls in the one below on first use, so no set-up call is
 * needed, but none of them may change once built.
 */
#include "services/emoji_service.h"

#include "config/deployment_settings.h"
#include "services/emoji/emoji_table_data.h"
#include "utils/graphemes.h"

#include <algorithm>
#include <span>

namespace {

QString rawString(std::u16string_view s)
{
    // The rows are constant data for the life of the process: no copy.
    return QString::fromRawData(reinterpret_cast<const QChar*>(s.data()), qsizetype(s.size()));
}

// Keys are stored as the table spells them while the shortcode lookups search in lower case, so a
// row key with a capital letter would not be found. Of two rows with the same key the later one
// stays, the opposite of the reverse map.
QHash<QString, QString> indexRows(std::span<const emoji_data::EmojiRow> rows)
{
    QHash<QString, QString> map;
    map.reserve(qsizetype(rows.size()));
    for (const auto& row : rows)
        map.insert(rawString(row.key), rawString(row.value));
    return map;
}

// Hexadecimal digits and "_" only: code points, not a local asset id.
bool isCodePointValue(QStringView v)
{
    // "263a_fe0f" passes; "0023-20e3" fails at its "-" and "pato_antipatos" at its "p". Empty text
    // has to be refused here, because the loop below would let it through.
    if (v.isEmpty())
        return false;
    for (QChar ch : v) {
        const char16_t c = ch.unicode();
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == '_'))
            return false;
    }
    return true;
}

// Expects a value already in lower case: the callers here fold it first, whereas the two PNG
// builders take the row's spelling as it is. "263a_fe0f" gives a path ending in
// "latest/263a_fe0f/512.gif".
QString notoGifUrl(const QString& value)
{
    return deployment().notoEmojiHost() + QStringLiteral("/s/e/notoemoji/latest/") + value + QStringLiteral("/512.gif");
}

QString fallbackPngUrl(const QString& value)
{
    return deployment().emojiCdnHost() + QStringLiteral("/gh/") + deployment().emojiFallbackOwner()
        + QStringLiteral("/emoji/whatsapp/") + value + QStringLiteral(".png");
}

QString joyPixelsPngUrl(const QString& value)
{
    return deployment().emojiCdnHost() + QStringLiteral("/joypixels/assets/9.0/png/unicode/64/") + value
        + QStringLiteral(".png");
}

const QString kAssetPrefix = QStringLiteral("assets/");

} // namespace

const QHash<QString, QString>& EmojiService::emojiMap()
{
    // The static is initialised once even when threads race to it, and later calls return the same
    // object. The lookups rely on that when they compare an iterator from one call with cend()
    // from another.
    static const QHash<QString, QString> map = indexRows(emoji_data::emojiMapRows());
    return map;
}

const QHash<QString, QString>& EmojiService::animatedEmojiMap()
{
    static const QHash<QString, QString> map = indexRows(emoji_data::animatedEmojiMapRows());
    return map;
}

const QHash<QString, QString>& EmojiService::fallbackEmojiMap()
{
    static const QHash<QString, QString> map = indexRows(emoji_data::fallbackEmojiMapRows());
    return map;
}

const QHash<QString, QString>& EmojiService::specialEmojiMap()
{
    static const QHash<QString, QString> map = indexRows(emoji_data::specialEmojiMapRows());
    return map;
}

// Reads one part per round up to the next separator. "0023-20e3" gives "#" from the first part,
// then start becomes 5 and "20e3" adds U+20E3. One bad part discards the whole result, so a caller
// gets either the complete emoji or none.
std::optional<QString> EmojiService::_codepointToUnicode(QStringView value)
{
    QString out;
    qsizetype start = 0;
    // With "<=" an empty value or a trailing separator still gets one more round, whose empty part
    // is rejected. After a normal last part, start is size + 1 and the loop ends.
    while (start <= value.size()) {
        qsizetype end = start;
        while (end < value.size() && value[end] != u'-' && value[end] != u'_')
            ++end;
        const QStringView part = value.mid(start, end - start);
        // Six hexadecimal digits reach at most 0xFFFFFF, so the sum below cannot overflow 32 bits
        // before the range check.
        if (part.isEmpty() || part.size() > 6)
            return std::nullopt;
        char32_t cp = 0;
        for (QChar ch : part) {
            const char16_t c = ch.unicode();
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                return std::nullopt;
            cp = cp * 16 + char32_t(digit);
        }
        // Beyond Unicode, or half of a surrogate pair: no character.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return std::nullopt;
        // A code point above U+FFFF becomes two UTF-16 units: "1f44d" adds 0xD83D 0xDC4D.
        out += QString::fromUcs4(&cp, 1);
        start = end + 1;
    }
    return out;
}

std::optional<QString> EmojiService::getEmojiUnicode(const QString& code)
{
    const QString key = code.toLower();
    // The iterator must be compared with the end of the map it came from, hence the nesting. The
    // first map that knows the code decides: an animated row holding a local asset id ends in
    // none, without a look at the later maps.
    auto it = animatedEmojiMap().constFind(key);
    if (it == animatedEmojiMap().cend()) {
        it = emojiMap().constFind(key);
        if (it == emojiMap().cend()) {
            it = fallbackEmojiMap().constFind(key);
            if (it == fallbackEmojiMap().cend())
                return std::nullopt;
        }
    }
    return _codepointToUnicode(*it);
}

// The order sets which image wins when several maps know a code. The fallback set comes before
// emojiMap here but after it in getEmojiUnicode, so reordering one of the two does not carry over
// to the other.
std::optional<QString> EmojiService::getEmojiUrl(const QString& code)
{
    const QString key = code.toLower();
    if (auto it = specialEmojiMap().constFind(key); it != specialEmojiMap().cend())
        return *it;
    if (auto it = animatedEmojiMap().constFind(key); it != animatedEmojiMap().cend()) {
        const QString value = it->toLower();
        // Only code points exist as Noto addresses; another value names a GIF in the application's
        // own assets.
        if (!isCodePointValue(value))
            return QStringLiteral("assets/emoji_animated_noto/") + value + QStringLiteral(".gif");
        return notoGifUrl(value);
    }
    if (auto it = fallbackEmojiMap().constFind(key); it != fallbackEmojiMap().cend())
        return fallbackPngUrl(*it);
    if (auto it = emojiMap().constFind(key); it != emojiMap().cend())
        return joyPixelsPngUrl(*it);
    return std::nullopt;
}

std::optional<QString> EmojiService::getNotoGifUrlForEmojiCode(const QString& code)
{
    const QString key = code.toLower();
    auto it = animatedEmojiMap().constFind(key);
    if (it == animatedEmojiMap().cend()) {
        // The animated row is preferred; the emojiMap row serves only when there is none. The
        // fallback and special maps are not asked.
        it = emojiMap().constFind(key);
        if (it == emojiMap().cend())
            return std::nullopt;
    }
    return notoGifUrl(it->toLower());
}

std::optional<QString> EmojiService::getAnimatedFallbackNetworkUrl(const QString& code)
{
    const auto it = animatedEmojiMap().constFind(code.toLower());
    if (it == animatedEmojiMap().cend())
        return std::nullopt;
    const QString value = it->toLower();
    if (!isCodePointValue(value))
        return std::nullopt;
    return notoGifUrl(value);
}

std::optional<QString> EmojiService::getAlternativeAssetUrl(const QString& path)
{
    // Both tests must hold: "assets/a.gif" gives "assets/a.png", while a network address ending in
    // ".gif" gives none because of its start.
    if (!path.startsWith(kAssetPrefix) || !path.endsWith(QLatin1String(".gif")))
        return std::nullopt;
    return QString(path).replace(QLatin1String(".gif"), QLatin1String(".png"));
}

bool EmojiService::isAssetPath(const QString& path)
{
    return path.startsWith(kAssetPrefix);
}

bool EmojiService::isAnimated(const QString& code)
{
    const QString key = code.toLower();
    return animatedEmojiMap().contains(key) || specialEmojiMap().contains(key);
}

QString EmojiService::normalizeReactionEmoji(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return trimmed;
    const bool ascii = std::all_of(trimmed.cbegin(), trimmed.cend(), [](QChar c) { return c.unicode() < 128; });
    if (!ascii)
        return trimmed;
    // A name typed without a leading colon gets both, so "ghost" is looked up as ":ghost:". Text
    // that already starts with a colon is looked up as it stands, and an unknown name comes back
    // trimmed, without added colons.
    const QString code = trimmed.startsWith(QLatin1Char(':')) ? trimmed : QLatin1Char(':') + trimmed + QLatin1Char(':');
    return getEmojiUnicode(code).value_or(trimmed);
}

QHash<QString, QString> EmojiService::_buildUnicodeCodeReverseCache()
{
    QHash<QString, QString> map;
    map.reserve(qsizetype(emoji_data::kReverseMapEntries));
    // Registers a row under its plain characters and again with U+FE0F appended, since typed text
    // may carry the selector. The contains() tests keep earlier entries, so the order of the three
    // calls below decides which shortcode an emoji shared by several tables gets.
    const auto registerRows = [&map](std::span<const emoji_data::EmojiRow> rows) {
        for (const auto& row : rows) {
            const QString value = rawString(row.value);
            if (!isCodePointValue(value))
                continue; // local asset ids and "-"-joined keycaps
            const auto emoji = _codepointToUnicode(value);
            if (!emoji)
                continue;
            const QString key = rawString(row.key);
            if (!map.contains(*emoji))
                map.insert(*emoji, key);
            const QString withSelector = *emoji + QChar(0xFE0F);
            if (!map.contains(withSelector))
                map.insert(withSelector, key);
        }
    };
    registerRows(emoji_data::animatedEmojiMapRows());
    registerRows(emoji_data::emojiMapRows());
    registerRows(emoji_data::fallbackEmojiMapRows());
    return map;
}

const QHash<QString, QString>& EmojiService::_unicodeCodeReverseCache()
{
    static const QHash<QString, QString> map = _buildUnicodeCodeReverseCache();
    return map;
}

const QStringList& EmojiService::_unicodeKeysByLength()
{
    static const QStringList keys = [] {
        // A hash yields its keys in no dependable order. The buckets store positions in this list,
        // so it must keep its order once built.
        QStringList k = _unicodeCodeReverseCache().keys();
        // Longest first; equal lengths in a fixed order so results never
        // depend on hashing.
        std::sort(k.begin(), k.end(), [](const QString& a, const QString& b) {
            return a.size() != b.size() ? a.size() > b.size() : a < b;
        });
        return k;
    }();
    return keys;
}

std::optional<QString> EmojiService::getEmojiCodeForUnicode(const QString& text)
{
    // With the selector removed, a thumb followed by U+FE0F and a bare thumb reach the same entry.
    const QString bare = QString(text).remove(QChar(0xFE0F));
    const auto it = _unicodeCodeReverseCache().constFind(bare);
    if (it == _unicodeCodeReverseCache().cend())
        return std::nullopt;
    return *it;
}

namespace {

// The first code point of a text, the key the emoji are bucketed by.
char32_t firstCodePoint(QStringView text)
{
    // 0xD83D 0xDC4D combine to 0x1F44D. A lone surrogate stands for itself and empty text gives 0,
    // so keys and clusters are bucketed by the same rule even for broken text.
    if (text.size() >= 2 && text[0].isHighSurrogate() && text[1].isLowSurrogate())
        return QChar::surrogateToUcs4(text[0], text[1]);
    return text.isEmpty() ? 0 : text[0].unicode();
}

// The rows of the longest-first key list, bucketed by their first code
// point, so a text is looked at once rather than once per known emoji.
const QHash<char32_t, QList<int>>& keysByFirstCodePoint()
{
    static const QHash<char32_t, QList<int>> buckets = [] {
        QHash<char32_t, QList<int>> b;
        const QStringList& keys = EmojiService::_unicodeKeysByLength();
        // Ascending indexes keep the longest-first order inside each bucket.
        for (int i = 0; i < keys.size(); ++i)
            b[firstCodePoint(keys[i])].append(i);
        return b;
    }();
    return buckets;
}

} // namespace

// Walks the text cluster by cluster and copies only when a replacement is due. In "hi 👍!" the
// thumb sits at 3 with length 2: "hi " and the shortcode are appended, copiedUpTo becomes 5, and
// the tail "!" follows after the loop.
QString EmojiService::_unicodeEmojisToCodes(const QString& text)
{
    if (text.isEmpty())
        return text;
    // Every emoji key but © and ® lies from U+203C up (surrogates included).
    const bool mayHoldEmoji = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x203C; });
    if (!mayHoldEmoji)
        return text;
    const QHash<QString, QString>& map = _unicodeCodeReverseCache();
    if (map.isEmpty())
        return text;
    // A key stands for an emoji only where it is a whole cluster: the thumb
    // of a thumb with a skin tone, or one face of a family joined by
    // zero-width joiners, is part of a larger emoji and stays with it.
    const QStringList& keys = _unicodeKeysByLength();
    const auto& buckets = keysByFirstCodePoint();
    QString out;
    qsizetype copiedUpTo = 0;
    for (qsizetype i = 0; i < text.size();) {
        // The length must be at least 1, as it is the only thing that moves the loop forward.
        const qsizetype length = graphemeLengthAt(text, i);
        const QStringView cluster = QStringView(text).mid(i, length);
        const auto bucket = buckets.constFind(firstCodePoint(cluster));
        if (bucket != buckets.cend()) {
            for (const int row : *bucket) {
                // Comparing sizes first is cheap and rules out a key that merely begins the
                // cluster. Keys are unique, so at most one row matches and the search can stop
                // there.
                if (keys[row].size() != length || cluster != keys[row])
                    continue;
                if (out.isNull())
                    out.reserve(text.size());
                out += QStringView(text).mid(copiedUpTo, i - copiedUpTo);
                out += map.value(keys[row]);
                copiedUpTo = i + length;
                break;
            }
        }
        i += length;
    }
    // A replacement always moves copiedUpTo past 0, even at the start of the text, so 0 means
    // nothing matched and the input can be returned without a copy.
    if (copiedUpTo == 0)
        return text;
    out += QStringView(text).mid(copiedUpTo);
    return out;
}
