#pragma once

// Counted words in Spanish: the singular for exactly one, the plural for
// every other number, zero included ("1 usuario", "0 usuarios",
// "3 respuestas"). Every text that puts a number before a noun goes through
// here, so no screen says "1 usuarios".

#include "app_export.h"

#include <QString>
#include <QStringView>

namespace plural {

// The word for `n` things.
APP_EXPORT QString word(qint64 n, QStringView singular, QStringView pluralForm);
// `n` in plain decimal, a space and the word for `n` things.
APP_EXPORT QString count(qint64 n, QStringView singular, QStringView pluralForm);

} // namespace plural
