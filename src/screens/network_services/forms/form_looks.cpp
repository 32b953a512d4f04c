/*
 * Combines the theme setting with the platform's dark-mode state, then writes the resulting
 * primary colour as hex with its alpha.
 */
#include "screens/network_services/forms/form_looks.h"

#include "providers/provider_scope.h"
#include "providers/theme_provider.h"
#include "views/theme.h"

#include <QColor>

QString primaryColorName(ProviderScope& scope)
{
    const AppTheme drawn
        = Theme::drawnTheme(scope.read(themeProvider).state(), scope.read(platformDarkModeProvider).state());
    return QColor::fromRgba(drawn.primary()).name(QColor::HexArgb);
}
