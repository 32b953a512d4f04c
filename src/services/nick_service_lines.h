#pragma once

#include "app_export.h"

class IRCMessage;
class QString;

// Whether `nick` is the network's nick service: the deployment's nick-service
// nick or "NickServ", in any letter case. Only its lines are read as the
// service's answers; anyone else could write the same words.
APP_EXPORT bool isNickServiceSender(const QString& nick);

// Whether a line speaks of nick registration: it comes from the nick service
// and its text, lower-cased, holds one of the service's registration phrases
// ("registrado", "identify", "protegido", ...).
APP_EXPORT bool isNickRegistrationMessage(const IRCMessage& message);
