#pragma once

#include "app_export.h"

class IRCMessage;

// Whether a line speaks of nick registration: its sender's nick contains
// "nick" in any letter case (which covers the nick service under either of
// its names) and its text, lower-cased, holds one of the service's
// registration phrases ("registrado", "identify", "protegido", ...).
APP_EXPORT bool isNickRegistrationMessage(const IRCMessage& message);
