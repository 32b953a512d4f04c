#include "app_export.h"

// The host loads this library at run time, once its window is on screen, and
// looks this symbol up to learn the URI of the module it then loads; the
// module's resources and type registrations come with the library.
extern "C" APP_EXPORT const char wyrmlightAppModuleUri[] = "Wyrmlight";
