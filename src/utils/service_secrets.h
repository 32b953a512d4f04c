#pragma once

#include "app_export.h"

#include <QString>

// Hides the password of a line written to the nick or channel service
// ("identify clave" → "identify ********") so that it is never shown, kept
// in history or written to logs. Other lines come back unchanged.
APP_EXPORT QString maskServiceSecrets(const QString& target, const QString& text);

// The same for one raw IRC line, as shown in debug logs: the text of a
// PRIVMSG/NOTICE to a service, and the secrets of PASS, OPER, MKPASSWD and
// CONNECT (its third parameter) lines.
APP_EXPORT QString maskLineSecrets(const QString& line);
