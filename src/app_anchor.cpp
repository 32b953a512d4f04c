#include "app_export.h"

// The host loads App's QML module through the engine; beside the start-up
// colour (qml/startup_background.cpp) and the start-up log category it calls
// none of App's functions. It refers to this symbol so that the linker keeps
// the library (and with it the module's resources and type registrations) as
// a dependency of the executable even under --as-needed.
extern "C" APP_EXPORT const char wyrmlightAppModuleUri[] = "Wyrmlight";
