#pragma once

// The forced release check that the chat screen's menu and the advanced
// settings start: the check runs in the background and a newer release
// shows up in the update banner; only the start is announced.

#include "app_export.h"

#include <QColor>
#include <QString>

class ProviderScope;

namespace support {

inline const QString kCheckingUpdatesText = QStringLiteral("Comprobando actualizaciones...");
constexpr int kCheckingUpdatesSnackMs = 2000;
// The snack bar's blue.
inline const QColor kCheckingUpdatesColor = QColor(0x21, 0x96, 0xF3);

// Starts a forced check (dropped while one runs). The caller shows the
// snack bar above.
APP_EXPORT void _checkForUpdates(ProviderScope& scope);

} // namespace support
