/*
 * Turns a nick service notice into the card drawn for it in the chat, and a press of that card's
 * button into a dialog request. drawnAsCard decides from the message and its neighbours in the
 * store whether a card is due, and cardFor then fills in the texts, colour and button.
 * timelineCard bundles both as callbacks for the message list. The action word that cardFor writes
 * into a card is the one NickRegistrationCardActions::run compares, so the two must change
 * together.
 */
#include "screens/network_services/registration/nick_registration_card.h"

#include "models/irc_message.h"
#include "providers/provider_scope.h"
#include "services/nick_service_lines.h"
#include "shell/requests/shell_requests.h"
#include "shell/requests/shell_router.h"

#include <QStringList>

namespace nick_registration {

// These words are what a card carries in its kind field. The return after the switch covers a
// value outside the five enumerators, which then reads as "notRegistered".
QString kindName(RegistrationCardKind kind)
{
    switch (kind) {
    case RegistrationCardKind::registered: return QStringLiteral("registered");
    case RegistrationCardKind::registeredNow: return QStringLiteral("registeredNow");
    case RegistrationCardKind::notRegistered: return QStringLiteral("notRegistered");
    case RegistrationCardKind::expiring: return QStringLiteral("expiring");
    case RegistrationCardKind::emailPending: return QStringLiteral("emailPending");
    }
    return QStringLiteral("notRegistered");
}

// Fields a case leaves unset stay empty, and empty means that part is absent: "expiring" and
// "emailPending" set no action, so those cards have no button. The caller formats the time, so
// nothing here depends on locale or clock.
RegistrationCard cardFor(const IRCMessage& message, const QString& timeText)
{
    const RegistrationCardKind kind = registrationCardKind(message.message());
    RegistrationCard card;
    card.kind = kindName(kind);
    card.sender = message.nick();
    card.time = timeText;
    switch (kind) {
    case RegistrationCardKind::registered:
        card.icon = QStringLiteral("lock");
        card.color = QColor::fromRgba(kBlue);
        card.title = QStringLiteral("Este nick está registrado y protegido");
        card.body = message.message();
        card.action = QStringLiteral("identify");
        card.actionText = QStringLiteral("Identificar Nick");
        card.actionIcon = QStringLiteral("lock_open");
        break;
    // Neither body nor button: the title alone carries the news, and the received text is not
    // repeated.
    case RegistrationCardKind::registeredNow:
        card.icon = QStringLiteral("check_circle");
        card.color = QColor::fromRgba(kGreen);
        card.title = QStringLiteral("Nick registrado con éxito");
        break;
    case RegistrationCardKind::notRegistered:
        card.icon = QStringLiteral("warning");
        card.color = QColor::fromRgba(kOrange);
        card.title = QStringLiteral("Tu Nick no está registrado");
        // A fixed sentence instead of the received notice, unlike the other cases that set a body.
        card.body = QStringLiteral(
            "Registra tu nick para proteger tu identidad y acceder a funciones avanzadas del servidor.");
        card.action = QStringLiteral("register");
        card.actionText = QStringLiteral("Registrar Nick Ahora");
        card.actionIcon = QStringLiteral("person_add");
        break;
    case RegistrationCardKind::expiring:
        card.icon = QStringLiteral("timer");
        card.color = QColor::fromRgba(kOrange);
        card.title = QStringLiteral("Cuenta por confirmar");
        card.body = message.message();
        break;
    case RegistrationCardKind::emailPending:
        card.icon = QStringLiteral("mark_email_unread");
        card.color = QColor::fromRgba(kAmber);
        card.title = QStringLiteral("Email no confirmado");
        card.body = message.message();
        break;
    }
    // Built last, once the switch has settled title and body. An empty body is left out so the
    // sentence does not end in a stray separator; a success card at 12:30 gives the caption, the
    // sender, "12:30" and the title, joined by ". ".
    QStringList spoken { kCardCaption, card.sender, card.time, card.title };
    if (!card.body.isEmpty())
        spoken << card.body;
    card.accessibleName = spoken.join(QStringLiteral(". "));
    return card;
}

bool drawnAsCard(const IRCMessage& message, const QList<IRCMessage>& store)
{
    if (!isNickRegistrationMessage(message))
        return false;
    // Answered before the look-back, so two such notices in a row each get a card and neither is
    // hidden by the other.
    if (saysNickNotRegistered(message.message()))
        return true;
    // The card of a recent "not registered" notice already stands for
    // this one.
    const std::optional<qint64> newest = newestNotRegisteredUpTo(store, message);
    // The comparison is strict. For a notice at 50000 ms the limit is 40000: an earlier one at
    // 42000 makes this an ordinary row, one at exactly 40000 still leaves it a card. With no
    // earlier notice the result is true.
    return !(newest && *newest > message.time() - kRegistrationLookBackMs);
}

timeline_cards::Card timelineCard()
{
    timeline_cards::Card card;
    card.kind = QStringLiteral("registration");
    card.source = QStringLiteral("NetworkServices/registration/NickRegistrationCardRow.qml");
    card.accepts = drawnAsCard;
    // Does not repeat the drawnAsCard test: given a message that accepts would refuse, it still
    // builds a card from whatever kind the text yields.
    card.values = [](const IRCMessage& message, const timeline_cards::CardTime& time) {
        return QVariant::fromValue(cardFor(message, time.text));
    };
    return card;
}

} // namespace nick_registration

NickRegistrationCardActions::NickRegistrationCardActions(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
{
}

// A word other than these two, including the empty action of a card without a button, requests
// nothing.
void NickRegistrationCardActions::run(const QString& action)
{
    shell::Router& router = _scope.read(shellRouterProvider);
    if (action == QLatin1String("identify"))
        router.request(shell::OpenNickIdentify {});
    else if (action == QLatin1String("register"))
        router.request(shell::OpenNickRegistration {});
}
