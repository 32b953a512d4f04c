/*
 * Defines the log categories with info as their lowest default level, which leaves debug lines
 * off, and writes an IRC line only after maskLineSecrets has masked it.
 */
#include "utils/log_categories.h"

#include "utils/service_secrets.h"

Q_LOGGING_CATEGORY(lcIrc, "wyrmlight.irc", QtInfoMsg)
Q_LOGGING_CATEGORY(lcHistory, "wyrmlight.history", QtInfoMsg)
Q_LOGGING_CATEGORY(lcWeb, "wyrmlight.web", QtInfoMsg)
Q_LOGGING_CATEGORY(lcServices, "wyrmlight.services", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUi, "wyrmlight.ui", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStartup, "wyrmlight.startup", QtInfoMsg)

void writeMaskedIrcLine(const QLoggingCategory& category, QStringView what, const QString& line)
{
    qCDebug(category).noquote().nospace() << what << maskLineSecrets(line);
}
