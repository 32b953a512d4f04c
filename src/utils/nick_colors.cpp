#include "utils/nick_colors.h"

#include "providers/provider_scope.h"
#include "services/nick_style_service.h"

#include <QRegularExpression>

namespace {

std::optional<NickAura> auraNamed(const QString& name)
{
    const NickAura aura = NickAura::fromId(name);
    if (aura == NickAura::none && name != QLatin1String("none"))
        return std::nullopt;
    return aura;
}

} // namespace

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

std::optional<QColor> configuredColorForNick(const QString& nick, ProviderScope& scope)
{
    const std::optional<NickStyle> style = scope.read(remoteNickStylesProvider).styleFor(nick);
    if (!style)
        return std::nullopt;
    return colorFromNickStyleValue(style->color());
}

QColor displayColorForNick(const QString& nick, ProviderScope& scope)
{
    if (const std::optional<QColor> configured = configuredColorForNick(nick, scope))
        return *configured;
    return colorForNick(nick);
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

std::optional<NickAura> displayAuraForNick(const QString& nick, ProviderScope& scope, bool isSelf)
{
    RemoteNickStyles& remote = scope.read(remoteNickStylesProvider);
    // Asked in every case so that the nick's published style gets fetched.
    const std::optional<NickStyle> style = remote.styleFor(nick);
    if (isSelf) {
        const QString own = remote.ownStyle().aura;
        if (own != QLatin1String("none"))
            return auraNamed(own);
    }
    if (style && style->aura() != QLatin1String("none"))
        return auraNamed(style->aura());
    return std::nullopt;
}

bool containsMention(const QString& text, const std::optional<QString>& nick)
{
    if (!nick || nick->isEmpty())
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
