#include "app_export.h"
#include "models/app_theme.h"
#include "providers/theme_provider.h"
#include "views/theme.h"

// The host loads App's QML module through the engine; beside the start-up
// colour below and the start-up log category it calls none of App's
// functions. It refers to this symbol so that the linker keeps the library (and with it the module's resources and type registrations) as a
// dependency of the executable even under --as-needed.
extern "C" APP_EXPORT const char wyrmlightAppModuleUri[] = "Wyrmlight";

// The background of the theme every start begins with, as 0xAARRGGBB: the
// host paints its first, still empty, frame in it so that the window does
// not flash another colour when the screens load. A system-following start
// theme is taken in its light form, the desktop's choice being unknown
// before the screens load.
extern "C" APP_EXPORT unsigned int wyrmlightStartupBackgroundRgba()
{
    const QList<AppTheme>& table = AppTheme::themes();
    const AppTheme& start = table.at(AppTheme::indexOf(ThemeNotifier::kDefaultThemeName).value_or(ThemeNotifier::kFallbackRow));
    return Theme::drawnTheme(start, false).background();
}
