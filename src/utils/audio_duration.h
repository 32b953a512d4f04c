#pragma once

#include "app_export.h"

#include <QString>
#include <QtGlobal>

// The text of a voice clip's time: whole minutes (not capped at 59, not
// zero-filled), ":", and the remaining whole seconds in two digits; parts
// of a second are dropped ("0:00", "1:05", "62:05"). A negative duration
// (a player that does not know yet) shows as 0:00.
APP_EXPORT QString formatAudioDuration(qint64 ms);
