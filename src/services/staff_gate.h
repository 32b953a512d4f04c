#pragma once

#include "app_export.h"

#include <QString>

#include <optional>

// Whether a nick may use the staff and operator tools: it is on the
// deployment's staff list (any letter case, surrounding blanks ignored).
// This only decides what the interface offers; the server still authorises
// every operator command.
APP_EXPORT bool isAuthorizedStaffNick(const std::optional<QString>& nick);

// Whether a command word (trimmed, any letter case) is one of the operator-
// only words that only staff may use.
APP_EXPORT bool isIrcopRestrictedCommand(const QString& word);
