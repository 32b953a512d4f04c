#pragma once

#include "app_export.h"

#include <QString>

#include <optional>

// Whether a nick may use the staff and operator tools. Until those tools
// exist nobody counts as staff, so nothing leads into them.
APP_EXPORT bool isAuthorizedStaffNick(const std::optional<QString>& nick);

// Whether a command word (trimmed, any letter case) is one of the operator-
// only words that only staff may use.
APP_EXPORT bool isIrcopRestrictedCommand(const QString& word);
