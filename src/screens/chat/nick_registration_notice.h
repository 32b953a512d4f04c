#pragma once

#include "app_export.h"

class IRCMessage;

// A line of the nick service about registering or identifying the nick:
// its sender's nick holds "nick" (any letter case, so "NickServ" too) and
// its text one of the service's registration phrases.
APP_EXPORT bool isNickRegistrationMessage(const IRCMessage& message);
