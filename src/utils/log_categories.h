#pragma once

#include "app_export.h"

#include <QLoggingCategory>
#include <QString>

// The program's log categories, one per area. Warnings and errors are
// written by default; debug lines only when a rule turns them on, e.g.
//   QT_LOGGING_RULES="wyrmlight.irc.debug=true"      (one area)
//   QT_LOGGING_RULES="wyrmlight.*.debug=true"        (all of them)
// A line that is off evaluates none of its arguments (qCDebug checks the
// category first), so diagnostics cost nothing in normal use.
//
// Nothing logged may carry a password or a key: an IRC line, or text meant
// for or taken from one, goes through logIrcLine (or maskLineSecrets).

APP_EXPORT const QLoggingCategory& lcIrc();      // wyrmlight.irc: connection, registration, traffic, engine events
APP_EXPORT const QLoggingCategory& lcHistory();  // wyrmlight.history: history files and their settings
APP_EXPORT const QLoggingCategory& lcWeb();      // wyrmlight.web: HTTP: previews, translation, avatars, directories
APP_EXPORT const QLoggingCategory& lcServices(); // wyrmlight.services: local services and stored preferences
APP_EXPORT const QLoggingCategory& lcUi();       // wyrmlight.ui: QML, screens and their controllers
APP_EXPORT const QLoggingCategory& lcStartup();  // wyrmlight.startup: the start-up steps and their times

// A debug line of `category`, written as given: no quotes around strings
// and no spaces added between the parts.
#define WL_DEBUG(category) qCDebug(category).noquote().nospace()

// Writes "`what` `line`" as a debug line of `category`, the line's
// passwords, keys and service secrets masked (see maskLineSecrets).
APP_EXPORT void writeMaskedIrcLine(const QLoggingCategory& category, QStringView what, const QString& line);

// The same, once the category's debug lines are on: while they are off it
// costs one check and masks nothing.
inline void logIrcLine(const QLoggingCategory& category, QStringView what, const QString& line)
{
    if (category.isDebugEnabled())
        writeMaskedIrcLine(category, what, line);
}
