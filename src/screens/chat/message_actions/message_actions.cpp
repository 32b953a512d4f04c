/*
 * Turns a message into plain data for its controls: which bar buttons and menu entries to offer,
 * which reaction pills to draw and what link to copy. factsFor() reads the message once into
 * flags, and actionBar(), moreOptionsItems() and compactMenuItems() decide from those flags alone,
 * without seeing the message. Separately, reactionsOf() merges the raw reaction data into one list
 * that pillsFor() shortens for drawing. Nothing here keeps state between calls apart from constant
 * tables.
 */
#include "screens/chat/message_actions/message_actions.h"

#include "utils/channel_names.h"

#include "models/irc_message.h"
#include "services/emoji_service.h"

#include <algorithm>
#include <limits>

namespace message_actions {

namespace {

// Compared with UTF-16 code units after trimming, so " ok " has 2 and gets no translate entry,
// while "hey" has 3 and does.
constexpr qsizetype kMinTranslatableLength = 3;

// The value is the same in both states; label, icon and fill follow the flag, and the label names
// what a tap will do.
MenuItem favoriteItem(const MessageFacts& f)
{
    return { QStringLiteral("favorito"), f.favorite ? QStringLiteral("Quitar de favoritos") : QStringLiteral("Añadir a favoritos"),
             f.favorite ? QStringLiteral("star") : QStringLiteral("star_border"), f.favorite, true };
}

MenuItem translateItem()
{
    return { QStringLiteral("traducir"), QStringLiteral("Traducir al español"), QStringLiteral("translate") };
}

MenuItem tagItem() { return { QStringLiteral("tag"), QStringLiteral("Etiquetas (tags)"), QStringLiteral("label") }; }

MenuItem editItem() { return { QStringLiteral("editar"), QStringLiteral("Editar mensaje"), QStringLiteral("edit") }; }

// Sums a run of counts without overflowing.
int addCapped(int a, qint64 b)
{
    // The sum is made in 64 bits before the cap, since int addition could already overflow:
    // 2147483000 + 1000 gives 2147484000, which is returned as 2147483647. Only the upper end is
    // capped, so reactionsOf() drops non-positive counts before calling.
    return int(std::min<qint64>(qint64(a) + b, std::numeric_limits<int>::max()));
}

} // namespace

MessageFacts factsFor(const IRCMessage& message, const QString& currentNick, bool reactionsOn, bool favorite,
                      QStringView chanTypes)
{
    MessageFacts f;
    // With no current nick nothing is own; without the first test an empty nick would match a
    // message whose sender is empty too.
    f.own = !currentNick.isEmpty() && message.nick() == currentNick;
    f.system = message.isSystem();
    const auto id = message.messageId();
    // An id that is present but empty counts as none, so the entries that need an id are not
    // offered for it.
    f.hasId = id && !id->isEmpty();
    f.channel = irc::isChannelName(message.channel(), chanTypes);
    f.pinned = message.isPinned();
    f.favorite = favorite;
    f.reactionsOn = reactionsOn;
    f.translatable = message.message().trimmed().size() >= kMinTranslatableLength;
    return f;
}

BarPlan actionBar(const MessageFacts& f)
{
    BarPlan plan;
    plan.react = f.reactionsOn;
    plan.edit = f.own && !f.system && f.hasId;
    plan.pin = !f.system && f.channel;
    // Derived from plan.pin, so a bar without the pin control never reports a pinned state.
    plan.pinned = plan.pin && f.pinned;
    return plan;
}

QList<MenuItem> moreOptionsItems(const MessageFacts& f)
{
    QList<MenuItem> items;
    // A system line offers none of them.
    if (f.system)
        return items;
    if (f.hasId)
        items << MenuItem { QStringLiteral("temporal"), QStringLiteral("Mensaje temporal"), QStringLiteral("timer") };
    if (f.own && f.hasId)
        items << editItem();
    // Needs a conversation that is not a channel, while the tags entry below needs a channel, so
    // one list never holds both.
    if (f.hasId && !f.channel)
        items << MenuItem { QStringLiteral("marcar_leido"), QStringLiteral("Marcar como leído"), QStringLiteral("done_all") };
    if (f.channel && f.hasId)
        items << tagItem();
    if (f.translatable)
        items << translateItem();
    items << favoriteItem(f);
    return items;
}

// Reply, favourite, copy and link are added without a condition, so the list has at least four
// entries.
QList<MenuItem> compactMenuItems(const MessageFacts& f)
{
    QList<MenuItem> items;
    items << MenuItem { QStringLiteral("responder"), QStringLiteral("Responder"), QStringLiteral("reply") };
    if (f.reactionsOn)
        items << MenuItem { QStringLiteral("reaccionar"), QStringLiteral("Reaccionar"), QStringLiteral("add_reaction") };
    if (f.own && f.hasId)
        items << editItem();
    if (f.channel)
        items << MenuItem { QStringLiteral("fijar"), f.pinned ? QStringLiteral("Desfijar mensaje") : QStringLiteral("Fijar mensaje"),
                            QStringLiteral("push_pin"), f.pinned };
    if (f.channel && f.hasId)
        items << tagItem();
    if (f.translatable)
        items << translateItem();
    items << favoriteItem(f);
    items << MenuItem { QStringLiteral("copiar"), QStringLiteral("Copiar texto"), QStringLiteral("content_copy") };
    items << MenuItem { QStringLiteral("enlace"), QStringLiteral("Copiar enlace al mensaje"), QStringLiteral("link") };
    return items;
}

const QStringList& barReactionEmoji()
{
    // Built on the first call and shared afterwards, so callers get a reference to one list
    // instead of a new copy.
    static const QStringList emoji { QStringLiteral("👍"), QStringLiteral("❤️"), QStringLiteral("😂"), QStringLiteral("😮"),
                                     QStringLiteral("😢"), QStringLiteral("🔥"), QStringLiteral("⭐") };
    return emoji;
}

const QStringList& quickReactionEmoji()
{
    static const QStringList emoji { QStringLiteral("👍"), QStringLiteral("❤️"), QStringLiteral("😂"), QStringLiteral("😮"),
                                     QStringLiteral("😢"), QStringLiteral("🔥"), QStringLiteral("👏"), QStringLiteral("🎉") };
    return emoji;
}

QList<Reaction> reactionsOf(const IRCMessage& message)
{
    QList<Reaction> out;
    // Finds the entry for a normalised emoji or appends a new one, giving null when normalising
    // leaves nothing. The pointer goes into out, and a later append may move the elements, so each
    // use ends before the next slot is asked for.
    const auto slotFor = [&out](const QString& raw) -> Reaction* {
        const QString emoji = EmojiService::normalizeReactionEmoji(raw);
        if (emoji.isEmpty())
            return nullptr;
        for (Reaction& r : out)
            if (r.emoji == emoji)
                return &r;
        out.append(Reaction { emoji, {}, 0 });
        return &out.last();
    };
    const IRCMessage::ReactionUsers& users = message.reactionUsers();
    // One non-empty nick list is enough to choose the nicks for the whole message; the counts are
    // then not read at all, so an emoji present only there is left out.
    const bool fromNicks = std::any_of(users.cbegin(), users.cend(), [](const QStringList& l) { return !l.isEmpty(); });
    if (fromNicks) {
        for (auto it = users.cbegin(); it != users.cend(); ++it) {
            if (it->isEmpty())
                continue;
            if (Reaction* r = slotFor(it.key())) {
                for (const QString& nick : *it)
                    if (!r->nicks.contains(nick))
                        r->nicks << nick;
                // Recounted from the merged list rather than added up: if two keys normalise to
                // the same emoji with nicks a, b and b, c, the list holds three nicks and the
                // count is 3, not 4.
                r->count = int(r->nicks.size());
            }
        }
    } else {
        const IRCMessage::ReactionCounts& counts = message.reactions();
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            // Skipped before a slot is taken, so a negative count cannot lower the total of
            // another key merged into the same emoji.
            if (*it <= 0)
                continue;
            if (Reaction* r = slotFor(it.key()))
                r->count = addCapped(r->count, *it);
        }
    }
    out.removeIf([](const Reaction& r) { return r.count <= 0; });
    return out;
}

QList<Pill> pillsFor(const QList<Reaction>& reactions)
{
    QList<Pill> pills;
    const qsizetype shown = std::min(reactions.size(), kMaxPills);
    pills.reserve(shown + 1);
    for (qsizetype i = 0; i < shown; ++i)
        pills.append(Pill { reactions.at(i).emoji, reactions.at(i).count });
    // With 43 reactions, the first 40 have their own pills and the counts of the last 3 are added
    // into a 41st; with exactly 40 there is no extra pill.
    if (reactions.size() > shown) {
        int rest = 0;
        for (qsizetype i = shown; i < reactions.size(); ++i)
            rest = addCapped(rest, reactions.at(i).count);
        pills.append(Pill { QString(), rest });
    }
    return pills;
}

QString encodeUriComponent(const QString& text)
{
    static const QByteArray kept = QByteArrayLiteral("-_.!~*'()");
    QString out;
    const QByteArray bytes = text.toUtf8();
    // Three output characters per byte is the worst case, reached when every byte is escaped.
    out.reserve(bytes.size() * 3);
    static const char hex[] = "0123456789ABCDEF";
    for (const char ch : bytes) {
        // Unsigned so that bytes from 0x80 up give a valid index into hex: ñ is C3 B1 in UTF-8 and
        // becomes %C3%B1, while a negative value would index outside the table.
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || kept.contains(char(c))) {
            out += QLatin1Char(char(c));
        } else {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[c >> 4]);
            out += QLatin1Char(hex[c & 0xF]);
        }
    }
    return out;
}

QString buildPermalink(const IRCMessage& message, const QString& origin)
{
    const auto id = message.messageId();
    const QString target = id && !id->isEmpty() ? *id : QString::number(message.time());
    // The name is encoded because a raw # or & in it would blur the link's own separators: "#qt"
    // goes in as %23qt.
    return origin + QStringLiteral("/#c=") + encodeUriComponent(message.channel()) + QStringLiteral("&m=") + target;
}

} // namespace message_actions
