#include "screens/chat/common/chat_event_decisions.h"

#include "models/irc_message.h"
#include "models/notification_settings.h"
#include "services/irc/irc_service.h"
#include "utils/nick_colors.h"

#include <QRegularExpression>
#include <QUrl>

namespace chat_events {

namespace {

bool isWebScheme(const QUrl& url)
{
    return url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
}

// Same host (ignoring case) and the same explicit port, if either gives one.
bool isOnHost(const QUrl& url, const QUrl& host)
{
    return !host.host().isEmpty() && url.host().compare(host.host(), Qt::CaseInsensitive) == 0
        && url.port(-1) == host.port(-1);
}

std::optional<QString> nonEmpty(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

// --- one incoming line --------------------------------------------------------------

IncomingLineReaction reactToIncomingLine(const IRCMessage& message, const IncomingLineContext& context)
{
    IncomingLineReaction r;
    const QString& sender = message.nick();
    if (context.isBlocked && context.isBlocked(sender)) {
        r.stop = IncomingLineReaction::Stop::Blocked;
        return r;
    }
    r.conversation = message.channel().toLower();
    r.addRecent = !r.conversation.isEmpty();

    static const NotificationSettings kDefaults;
    const NotificationSettings& settings = context.settings ? *context.settings : kDefaults;
    if (settings.doNotDisturb) {
        r.stop = IncomingLineReaction::Stop::DoNotDisturb;
        return r;
    }
    const QString own = context.ownNick.value_or(QString()).trimmed();
    if (!own.isEmpty() && sender.compare(own, Qt::CaseInsensitive) == 0) {
        r.stop = IncomingLineReaction::Stop::OwnLine;
        return r;
    }
    if (r.conversation.isEmpty())
        return r;

    // A gift line is read and told as the conversation shows it, never as
    // the line that carries it.
    const auto gift = gift_line::parse(message.message());
    const QString text = gift ? gift_line::shownText(*gift) : message.message();
    const QString& c = r.conversation;
    const NotificationLevel level = settings.levelForChannel(c);
    const bool isPrivate = !irc::isChannelName(c, context.chanTypes);
    const bool mention = !isPrivate && containsMention(text, context.ownNick);
    const bool mutedSender = settings.isUserMuted(sender.toLower());
    const bool onScreen = c == context.currentConversation.value_or(QString()).toLower();
    // Seen only while the window is in front (a desktop notification then
    // says nothing new); the unread count follows the conversation on
    // screen either way.
    const bool seen = onScreen && context.windowActive;

    if (!mutedSender && level != NotificationLevel::muted) {
        if (mention && settings.soundForMentions) {
            switch (settings.mentionSound) {
            case MentionSound::cuack: r.sound = ChatSound::MentionCuack; break;
            case MentionSound::systemAlert: r.sound = ChatSound::SystemAlert; break;
            case MentionSound::systemClick: r.sound = ChatSound::SystemClick; break;
            }
        } else if (isPrivate && settings.soundForPrivates) {
            r.sound = ChatSound::SystemAlert;
        } else if (level == NotificationLevel::allMessages && !isPrivate) {
            r.sound = ChatSound::SystemClick;
        }
    }

    if (settings.systemNotifications && !seen && !mutedSender && (mention || isPrivate)) {
        r.notification = DesktopNotification {
            mention ? QStringLiteral("Mencionado en ") + c : QStringLiteral("Mensaje privado"),
            sender + (gift ? QStringLiteral(" ") : QStringLiteral(": ")) + text,
            c,
        };
    }

    r.unread = onScreen ? UnreadChange::MarkAsRead : UnreadChange::Increment;

    if (isPrivate) {
        const bool video = text.contains(kVideoCallPhrase);
        const bool audio = text.contains(kAudioCallPhrase);
        if (video || audio) {
            if (const auto link = findCallLink(text, context.conferenceHost, context.webHost)) {
                if (video)
                    r.calls << CallInvitation { false, *link };
                if (audio)
                    r.calls << CallInvitation { true, *link };
            }
        }
    }
    return r;
}

bool SeenLines::isNew(const IRCMessage& message)
{
    if (!message.hasMessageId())
        return true;
    const QString id = *message.messageId();
    if (_ids.contains(id))
        return false;
    _ids.insert(id);
    _order.enqueue(id);
    if (_order.size() > kRemembered)
        _ids.remove(_order.dequeue());
    return true;
}

// --- call links -----------------------------------------------------------------

std::optional<QString> findCallLink(const QString& text, const QString& conferenceHost, const QString& webHost)
{
    const QUrl host(conferenceHost);
    const QUrl web(webHost);
    if (host.host().isEmpty() && web.host().isEmpty())
        return std::nullopt;
    // A run of characters that are neither blank nor control codes (the
    // line's colour and bold marks end a link).
    static const QString run = QStringLiteral("[^\\s\\x{0}-\\x{1f}\\x{7f}]+");
    static const QString fragmentRun = QStringLiteral("[^\\s\\x{0}-\\x{1f}\\x{7f}#]+");
    QString pattern = QStringLiteral("https?://(?:");
    if (!host.host().isEmpty())
        pattern += QRegularExpression::escape(host.host()) + QStringLiteral("/") + run + QStringLiteral("|");
    pattern += fragmentRun + QStringLiteral("#/video\\?room=") + run + QStringLiteral(")");
    const QRegularExpression links(pattern, QRegularExpression::CaseInsensitiveOption);
    // The web host serves calls only through its guest page.
    const auto isGuestLink = [&web](const QUrl& url) {
        return isOnHost(url, web) && (url.path().isEmpty() || url.path() == QLatin1String("/"))
            && url.query() == QLatin1String("guest=1") && url.fragment().startsWith(QLatin1String("/video?room="));
    };
    auto it = links.globalMatch(text);
    while (it.hasNext()) {
        const QString link = it.next().captured(0);
        const QUrl url(link, QUrl::StrictMode);
        if (url.isValid() && isWebScheme(url) && (isOnHost(url, host) || isGuestLink(url)))
            return link;
    }
    return std::nullopt;
}

std::optional<QString> roomFromVideoUrl(const QString& link, const QString& videoHost)
{
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || !isWebScheme(url) || url.host().isEmpty())
        return std::nullopt;
    const QString fragment = url.fragment(QUrl::FullyEncoded);
    if (fragment.contains(QLatin1String("video?room="))) {
        QString value = fragment.mid(fragment.indexOf(QLatin1String("room=")) + 5);
        static const QRegularExpression end(QStringLiteral("[&\\s]"));
        const qsizetype stop = value.indexOf(end);
        if (stop >= 0)
            value.truncate(stop);
        return nonEmpty(QUrl::fromPercentEncoding(value.toUtf8()));
    }
    if (!isOnHost(url, QUrl(videoHost)))
        return std::nullopt;
    QString path = url.path(QUrl::FullyEncoded);
    while (path.startsWith(u'/'))
        path.remove(0, 1);
    while (path.endsWith(u'/'))
        path.chop(1);
    return nonEmpty(QUrl::fromPercentEncoding(path.toUtf8()));
}

QString callQuestionTitle(bool audioOnly)
{
    return audioOnly ? QStringLiteral("Audiollamada entrante") : QStringLiteral("Videollamada entrante");
}

QString callQuestionText(const QString& sender, bool audioOnly, const QString& conferenceHost)
{
    const QString host = QUrl(conferenceHost).host();
    return sender + (audioOnly ? QStringLiteral(" te invita a una audiollamada en ") : QStringLiteral(" te invita a una videollamada en "))
        + (host.isEmpty() ? conferenceHost : host) + QStringLiteral(". ¿Quieres unirte?");
}

// --- gift lines ------------------------------------------------------------------

std::optional<GiftLine> parseGiftLine(const QString& text) { return gift_line::parse(text); }

std::optional<ReceivedGift> receivedGift(const IRCMessage& message, const GiftContext& context)
{
    const auto gift = parseGiftLine(message.message());
    if (!gift)
        return std::nullopt;
    const QString& sender = message.nick();
    if (gift->sender.compare(sender, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    if (context.doNotDisturb || (context.isBlocked && context.isBlocked(sender)))
        return std::nullopt;
    if (!context.ownNick || context.ownNick->isEmpty())
        return std::nullopt;
    const QString& own = *context.ownNick;
    if (!gift->recipient.isEmpty() && gift->recipient.compare(own, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    ReceivedGift received;
    received.emoji = gift->emoji.isEmpty() ? kDefaultGiftEmoji : gift->emoji;
    received.name = gift->name;
    received.sender = sender;
    if (sender != own)
        received.points = gift->points;
    return received;
}

// --- join refusals and leaving a channel ----------------------------------------------

std::optional<QString> joinRefusalReason(const QString& numeric)
{
    static const QHash<QString, QString> reasons {
        { QStringLiteral("404"), QStringLiteral("El canal no te deja entrar ni escribir ahora mismo.") },
        { QStringLiteral("405"), QStringLiteral("Estás en demasiados canales a la vez: sal de alguno para entrar en este.") },
        { QStringLiteral("471"), QStringLiteral("El canal está lleno: ha llegado a su límite de usuarios.") },
        { QStringLiteral("473"), QStringLiteral("El canal es solo por invitación: alguien de dentro tiene que invitarte.") },
        { QStringLiteral("474"), QStringLiteral("Tienes un ban en este canal.") },
        { QStringLiteral("475"),
          QStringLiteral("El canal tiene contraseña y la enviada no es correcta, o no se envió ninguna.") },
        { QStringLiteral("476"), QStringLiteral("El nombre del canal no es válido en esta red.") },
        { QStringLiteral("477"), QStringLiteral("El canal solo admite nicks registrados e identificados.") },
    };
    const auto it = reasons.constFind(numeric);
    if (it == reasons.cend())
        return std::nullopt;
    return it.value();
}

JoinFailureDialog joinFailureDialog(const QString& channel, const QString& reason, const QString& numeric)
{
    JoinFailureDialog dialog;
    dialog.title = IRCService::joinRejectTitle(numeric);
    const QString shownReason
        = joinRefusalReason(numeric).value_or(reason.trimmed().isEmpty() ? dialog.title : reason);
    dialog.text = QStringLiteral("No puedes entrar en ") + channel + QStringLiteral(".\n\n") + shownReason
        + QStringLiteral("\n\n") + kJoinFailureClosing;
    dialog.asksForKey = numeric == QLatin1String("475");
    return dialog;
}

std::optional<QString> keyToRetry(const QString& typed)
{
    return nonEmpty(typed.trimmed());
}

std::optional<QString> channelAfterLeaving(const std::optional<QString>& current, const QString& channel,
                                           const QStringList& keysInOrder,
                                           const std::function<bool(const QString& key)>& joinConfirmed,
                                           QStringView chanTypes)
{
    if (!current || current->compare(channel, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    for (const QString& key : keysInOrder) {
        if (irc::isChannelName(key, chanTypes) && key.compare(channel, Qt::CaseInsensitive) != 0 && joinConfirmed && joinConfirmed(key))
            return key;
    }
    return std::nullopt;
}

} // namespace chat_events
