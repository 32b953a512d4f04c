#pragma once

#include "app_export.h"

#include <QString>

class ProviderScope;

// Whether a WHOIS of `nick` would only reach a robot, judged with what the
// chat screen knows: the user's robot list and the host the current channel
// records for the nick, then the robot-like nick rules.
APP_EXPORT bool isBotNickForWhois(ProviderScope& scope, const QString& nick);
