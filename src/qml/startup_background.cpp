#include "app_export.h"
#include "models/app_theme.h"
#include "providers/theme_provider.h"
#include "views/theme.h"

// The background of the theme every start begins with, as 0xAARRGGBB: the
// host paints its first, still empty, frame in it so that the window does
// not flash another colour when the screens load. The host keeps a copy
// (it paints before it loads this library); a test holds the two equal. A system-following start
// theme is taken in its light form, the desktop's choice being unknown
// before the screens load.
extern "C" APP_EXPORT unsigned int wyrmlightStartupBackgroundRgba()
{
    const QList<AppTheme>& table = AppTheme::themes();
    const AppTheme& start = table.at(AppTheme::indexOf(ThemeNotifier::kDefaultThemeName).value_or(ThemeNotifier::kFallbackRow));
    return Theme::drawnTheme(start, false).background();
}

// The start theme's text colour, in which the host writes the program's name
// on that first frame.
extern "C" APP_EXPORT unsigned int wyrmlightStartupTextRgba()
{
    const QList<AppTheme>& table = AppTheme::themes();
    const AppTheme& start = table.at(AppTheme::indexOf(ThemeNotifier::kDefaultThemeName).value_or(ThemeNotifier::kFallbackRow));
    return Theme::drawnTheme(start, false).textPrimary();
}
