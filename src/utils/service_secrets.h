#pragma once

#include "app_export.h"

#include <QString>

// Hides the password of a line written to the nick or channel service
// ("identify clave" → "identify ********") so that it is never shown, kept
// in history or written to logs. Other lines come back unchanged.
APP_EXPORT QString maskServiceSecrets(const QString& target, const QString& text);

// The same for one raw IRC line, as shown in debug logs: the text of a
// PRIVMSG/NOTICE to a service, and the secrets of PASS, OPER, MKPASSWD and
// CONNECT (its third parameter) lines. Words are split at any blank; a
// piece holding several lines has each of them masked.
APP_EXPORT QString maskLineSecrets(const QString& line);

// The same for free text a person typed (an error report's description or
// steps), where a service command may be quoted anywhere in a sentence: the
// words where each command's grammar may put a password are masked (both
// words after "identify", since "identify cuenta clave" and "identify clave
// y ..." cannot be told apart; the word after "register" and "pass"; the
// second after "ghost", "recover", "release", "group" and "oper"; the one
// after "set password"), with or without a leading '/', in any letter case,
// split at any blank. Line breaks and the other words are kept.
APP_EXPORT QString maskFreeTextSecrets(const QString& text);
