/*
 * Works out how a nick is shown: its colour, its aura and its spelling. Colour and aura come from
 * the remote nick styles entry, and the colour falls back to one computed from the nick. Spelling
 * is recovered from lower-cased names by searching the user lists first and the messages second;
 * spelledNick runs that search for one name on what its scope holds.
 */
#include "providers/nick_display.h"

#include "providers/irc_provider.h"
#include "providers/messages_provider.h"
#include "providers/provider_scope.h"
#include "providers/remote_nick_styles.h"
#include "services/irc/irc_service.h"

namespace {

std::optional<NickAura> auraNamed(const QString& name)
{
    const NickAura aura = NickAura::fromId(name);
    // The aura none can also stand for a name that fromId does not know; comparing the name tells
    // the two apart, so an unknown name gives no aura.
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
        // A locally chosen aura ends the search even when its name is unknown; the published one
        // is not tried then.
        if (own != QLatin1String("none"))
            return auraNamed(own);
    }
    if (style && style->aura() != QLatin1String("none"))
        return auraNamed(style->aura());
    return std::nullopt;
}

QHash<QString, QString> spelledNicks(const QSet<QString>& wanted, const ConversationStore::Map& conversations,
                                     const QList<IRCMessage>& messages, bool anyConversation)
{
    QHash<QString, QString> found;
    if (wanted.isEmpty())
        return found;
    for (const auto& [key, channel] : conversations) {
        for (const QString& user : channel.users()) {
            const QString folded = user.toLower();
            // The first spelling found stays: with "ana" wanted, "Ana" is stored and a later "ANA"
            // is skipped.
            if (wanted.contains(folded) && !found.contains(folded)) {
                found.insert(folded, user);
                if (found.size() == wanted.size())
                    return found;
            }
        }
    }
    for (qsizetype i = messages.size() - 1; i >= 0; --i) {
        const QString& nick = messages[i].nick();
        const QString folded = nick.toLower();
        // Without anyConversation a line by "Ana" counts in the conversation "ana" but not in
        // "#chat".
        if (!anyConversation && messages[i].channel().compare(folded, Qt::CaseInsensitive) != 0)
            continue;
        if (wanted.contains(folded) && !found.contains(folded)) {
            found.insert(folded, nick);
            if (found.size() == wanted.size())
                break;
        }
    }
    return found;
}

QString spelledNick(const QString& name, ProviderScope& scope)
{
    // Only the search uses the folded form; when nothing matches, the name comes back with its
    // case unchanged.
    const QString folded = name.toLower();
    return spelledNicks({ folded }, scope.read(ircServiceProvider).conversations().conversations(),
                        scope.read(messagesProvider).state(), true)
        .value(folded, name);
}
