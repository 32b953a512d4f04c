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

// The same for free text a person typed (an error report's description or
// steps), where such lines may appear anywhere: the word after "identify"
// (and the one after that when it ends the line: "identify cuenta clave"),
// the word after "PASS", and the second word after "oper" are masked, with
// or without a leading '/', whatever the case. Line breaks and the other
// words are kept.
APP_EXPORT QString maskFreeTextSecrets(const QString& text);
