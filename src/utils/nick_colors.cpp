#include "utils/nick_colors.h"

#include <QRegularExpression>
#include <algorithm>

quint32 stableStringHash(QStringView text)
{
    quint32 hash = 0x811C9DC5u;
    for (const QChar unit : text.toString().toLower()) {
        hash ^= unit.unicode();
        hash *= 16777619u;
    }
    return hash;
}

QColor colorForNick(const QString& nick)
{
    if (nick.isEmpty())
        return QColor::fromRgba(kNickColors[0]);
    return QColor::fromRgba(kNickColors[stableStringHash(nick) % kNickColors.size()]);
}

std::optional<QColor> colorFromNickStyleValue(std::optional<qint64> value)
{
    if (!value)
        return std::nullopt;
    if (*value >= 0 && *value < qint64(kNickColors.size()))
        return QColor::fromRgba(kNickColors[std::size_t(*value)]);
    if (*value >= 0xFF000000LL)
        return QColor::fromRgba(QRgb(quint64(*value) & 0xFFFFFFFFu));
    return std::nullopt;
}

QList<QColor> colorsPerLetter(const QString& nick)
{
    QList<QColor> out;
    if (nick.isEmpty())
        return out;
    const std::size_t count = kNickLetterColors.size();
    const std::size_t start = stableStringHash(nick) % count;
    out.reserve(nick.size());
    for (qsizetype i = 0; i < nick.size(); ++i)
        out << QColor::fromRgba(kNickLetterColors[(start + std::size_t(i)) % count]);
    return out;
}

bool containsMention(const QString& text, const std::optional<QString>& nick)
{
    if (!nick || nick->isEmpty())
        return false;
    // An ASCII nick matches only where it occurs, ASCII case ignored: without
    // such an occurrence the pattern need not run. A character beyond ASCII
    // never equals one of the nick's, save the few that case-fold onto an
    // ASCII letter (Kelvin sign, long s, dotted and dotless i): a text
    // holding one of those is left to the pattern.
    const auto isAscii = [](const QString& s) {
        return std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c.unicode() < 0x80; });
    };
    const auto foldsOntoAscii = [](const QString& s) {
        return std::any_of(s.cbegin(), s.cend(), [](QChar c) {
            const char16_t u = c.unicode();
            return u == 0x212A || u == 0x017F || u == 0x0130 || u == 0x0131;
        });
    };
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c; };
    const auto containsAsciiCaseless = [&lower](QStringView haystack, QStringView needle) {
        // Only where the first letter occurs, in either case, is the rest
        // compared.
        const char16_t first = lower(needle[0].unicode());
        const char16_t firstUpper = first >= u'a' && first <= u'z' ? char16_t(first - (u'a' - u'A')) : first;
        for (qsizetype at = 0; at + needle.size() <= haystack.size(); ++at) {
            const char16_t c = haystack[at].unicode();
            if (c != first && c != firstUpper)
                continue;
            qsizetype i = 1;
            while (i < needle.size() && lower(haystack[at + i].unicode()) == lower(needle[i].unicode()))
                ++i;
            if (i == needle.size())
                return true;
        }
        return false;
    };
    if (isAscii(*nick) && !foldsOntoAscii(text) && !containsAsciiCaseless(text, *nick))
        return false;
    // Built per nick and kept: the own nick is tested against every line.
    static QString cachedNick;
    static QRegularExpression cached;
    if (cachedNick != *nick || !cached.isValid() || cached.pattern().isEmpty()) {
        static const QString cls = QStringLiteral("A-Za-z0-9À-ÖØ-öø-ÿ_\\[\\]\\\\\\^`{}|-");
        cached = QRegularExpression(QStringLiteral("(?:^|[^") + cls + QStringLiteral("])")
                                        + QRegularExpression::escape(*nick) + QStringLiteral("(?![") + cls
                                        + QStringLiteral("])"),
                                    QRegularExpression::CaseInsensitiveOption);
        cachedNick = *nick;
    }
    return cached.match(text).hasMatch();
}
