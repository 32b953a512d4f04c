#pragma once

// The current colour theme. Memory only: every start begins with "Oscuro",
// and the edition word this build carries selects the edition's theme once
// the first frame is on screen.

#include "app_export.h"
#include "models/app_theme.h"
#include "providers/provider_scope.h"

#include <QString>

#include <memory>
#include <optional>

class APP_EXPORT ThemeNotifier : public Notifier<AppTheme> {
    Q_OBJECT
public:
    // The theme every start begins with.
    static inline const QString kDefaultThemeName = QStringLiteral("Oscuro");
    // Row taken when the table has no theme of that name.
    static constexpr qsizetype kFallbackRow = 2;

    // The edition word fixed when the library was built (the build setting
    // WYRMLIGHT_THEME).
    static QString buildThemeParam();

    // Starts at the default theme; `themeParam` is the word that
    // applyThemeParam() resolves.
    explicit ThemeNotifier(QString themeParam = buildThemeParam());

    const QString& themeParam() const { return _themeParam; }

    // Resolves the edition word through the alias table, else by theme name,
    // and makes that theme current. False (and nothing changes) for a blank
    // word or one that names no theme.
    bool applyThemeParam();

    // What the login screen's theme choices call: that theme is current for
    // the rest of this run (nothing is stored).
    void selectTheme(const AppTheme& theme);

    // Trimmed, lower case, accents of Spanish and French vowels and "ñ"
    // folded, every run of white space, "-" and "_" removed.
    static QString _normalizeThemeName(const QString& name);
    // The theme name a word selects, alias first; none when it selects none.
    static std::optional<QString> _resolveThemeName(const QString& param);

private:
    static AppTheme _initialTheme();

    QString _themeParam;
};

APP_EXPORT inline const Provider<ThemeNotifier> themeProvider {
    "themeProvider",
    [](ProviderScope&) { return std::make_unique<ThemeNotifier>(); },
};

// The desktop asks for dark colours. The process's SystemColorScheme writes
// it; the "Sistema" theme follows it.
APP_EXPORT inline const Provider<Notifier<bool>> platformDarkModeProvider {
    "platformDarkModeProvider",
    [](ProviderScope&) { return std::make_unique<Notifier<bool>>(false); },
};
