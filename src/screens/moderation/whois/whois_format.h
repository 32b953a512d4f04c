#pragma once

#include "app_export.h"
#include "screens/moderation/whois/whois_record.h"

#include <QList>
#include <QString>

// The texts of the WHOIS dialog.
namespace whois_format {

// An idle time: "N segundos" under a minute, then minutes, hours plus
// minutes, days plus hours; what lies below the smallest unit shown is dropped.
APP_EXPORT QString formatDuration(qint64 seconds);

// A sign-on time (UTC ms) in local time, counted in whole 24-hour periods
// back from `nowMs`: "Hoy a las HH:mm", "Ayer a las HH:mm", the Spanish
// weekday form under a week (also for the future), the date with its year
// from a week on.
APP_EXPORT QString formatDateTime(qint64 utcMs, qint64 nowMs);

// The sections of the dialog's body with their rows, in order: connection
// (always), server, state and activity. `showIdle` is the user's idle-time
// preference.
APP_EXPORT QList<WhoisRow> bodyRows(const WhoisInfo& info, bool showIdle, qint64 nowMs);

} // namespace whois_format
