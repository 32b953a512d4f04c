#pragma once

#include "app_export.h"

#include <QList>
#include <QtGlobal>

#include <optional>

class IRCMessage;
class QString;

// Whether `message` is the network's nick service speaking: its sender is
// the deployment's nick-service nick or "NickServ", in any letter case, and
// the engine found it sent from the services' host (IRCMessage::isFromService).
// Only such lines are read as the service's answers; anyone else could take
// the name and write the same words.
APP_EXPORT bool isNickServiceSender(const IRCMessage& message);

// Whether a line speaks of nick registration: it comes from the nick service
// and its text, lower-cased, holds one of the service's registration phrases
// ("registrado", "identify", "protegido", ...).
APP_EXPORT bool isNickRegistrationMessage(const IRCMessage& message);

// Whether a notice's text says the nick is not registered, in either of the
// service's spellings.
APP_EXPORT bool saysNickNotRegistered(const QString& text);

// What a registration notice says about the nick, in the order a card
// tries them.
enum class RegistrationCardKind {
    registered,    // registered and protected: identifying is offered
    registeredNow, // the registration just went through
    notRegistered, // not registered, or nothing else recognised: registering is offered
    expiring,      // the account is about to expire
    emailPending   // the e-mail address is not confirmed yet
};
APP_EXPORT RegistrationCardKind registrationCardKind(const QString& text);

// Among `store`, the time of the newest registration notice of the nick
// service that says the nick is not registered and was sent no later than
// `message`; none when there is none. Such a notice stands for the notices
// the service sends just after it. Only notices up to the message count: a
// later notice never turns an earlier card into an ordinary row.
APP_EXPORT std::optional<qint64> newestNotRegisteredUpTo(const QList<IRCMessage>& store, const IRCMessage& message);
