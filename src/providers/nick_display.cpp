#include "providers/nick_display.h"

#include "providers/remote_nick_styles.h"

namespace {

std::optional<NickAura> auraNamed(const QString& name)
{
    const NickAura aura = NickAura::fromId(name);
    if (aura == NickAura::none && name != QLatin1String("none"))
        return std::nullopt;
    return aura;
}

} // namespace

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
