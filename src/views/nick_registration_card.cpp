/*
 * Turns a nick service message into the data of a card: texts, icon, colour, an optional action
 * and one spoken sentence for accessibility. The message text alone decides the kind; that kind
 * then picks every fixed text, while the sender and the time are passed through. Nothing is kept
 * between calls.
 */
#include "views/nick_registration_card.h"

#include "models/irc_message.h"
#include "services/nick_service_lines.h"

#include <QStringList>

namespace nick_registration {

QString kindName(RegistrationCardKind kind)
{
    switch (kind) {
    case RegistrationCardKind::registered: return QStringLiteral("registered");
    case RegistrationCardKind::registeredNow: return QStringLiteral("registeredNow");
    case RegistrationCardKind::notRegistered: return QStringLiteral("notRegistered");
    case RegistrationCardKind::expiring: return QStringLiteral("expiring");
    case RegistrationCardKind::emailPending: return QStringLiteral("emailPending");
    }
    // Reached only by a value outside the enumerators, for instance one cast from an integer. The
    // switch has no default, so compilers can warn when a new kind lacks a case.
    return QStringLiteral("notRegistered");
}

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
    // Body and action keep their defaults here, so the spoken text ends with the title.
    case RegistrationCardKind::registeredNow:
        card.icon = QStringLiteral("check_circle");
        card.color = QColor::fromRgba(kGreen);
        card.title = QStringLiteral("Nick registrado con éxito");
        break;
    case RegistrationCardKind::notRegistered:
        card.icon = QStringLiteral("warning");
        card.color = QColor::fromRgba(kOrange);
        card.title = QStringLiteral("Tu Nick no está registrado");
        card.body = QStringLiteral(
            "Registra tu nick para proteger tu identidad y acceder a funciones avanzadas del servidor.");
        card.action = QStringLiteral("register");
        card.actionText = QStringLiteral("Registrar Nick Ahora");
        card.actionIcon = QStringLiteral("person_add");
        break;
    // The service's own words are the body, so details in them reach the user unchanged; no action
    // is set.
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
    // Built after the switch, since it needs the title and body chosen there.
    QStringList spoken { kCardCaption, card.sender, card.time, card.title };
    // An empty body would leave a dangling separator: four parts join as "caption. sender. time.
    // title", with nothing after the title.
    if (!card.body.isEmpty())
        spoken << card.body;
    card.accessibleName = spoken.join(QStringLiteral(". "));
    return card;
}

} // namespace nick_registration
