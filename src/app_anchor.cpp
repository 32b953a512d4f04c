#include "app_export.h"

// The host only loads App's QML module through the engine and calls none of
// its functions. It refers to this symbol so that the linker keeps the
// library (and with it the module's resources and type registrations) as a
// dependency of the executable even under --as-needed.
extern "C" APP_EXPORT const char wyrmlightAppModuleUri[] = "Wyrmlight";
