#pragma once

#include "app_export.h"
#include "models/app_theme.h"
#include "providers/provider_scope.h"

#include <QColor>
#include <QObject>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QJSEngine;
class QQmlEngine;
class ReduceMotionNotifier;
class ThemeNotifier;

// The screens' window onto the current colour theme: its colours and the
// colours derived from them. One per scope, owned by it; every property
// changes together, announced by one themeChanged().
class APP_EXPORT Theme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString name READ name NOTIFY themeChanged)
    Q_PROPERTY(QColor primary READ primary NOTIFY themeChanged)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY themeChanged)
    Q_PROPERTY(QColor accent READ accent NOTIFY themeChanged)
    Q_PROPERTY(QColor background READ background NOTIFY themeChanged)
    Q_PROPERTY(QColor surface READ surface NOTIFY themeChanged)
    Q_PROPERTY(QColor textPrimary READ textPrimary NOTIFY themeChanged)
    Q_PROPERTY(QColor textSecondary READ textSecondary NOTIFY themeChanged)
    Q_PROPERTY(QColor error READ error NOTIFY themeChanged)
    // The primary, accent and error colours where they are text or icons on
    // the background, the surfaces or their own pale tint (links, active
    // tabs, section titles, error messages), at a lightness that reads
    // (4.5:1), hue kept; `primary`, `accent` and `error` stay the fills,
    // tints and outlines.
    Q_PROPERTY(QColor primaryText READ primaryText NOTIFY themeChanged)
    Q_PROPERTY(QColor accentText READ accentText NOTIFY themeChanged)
    Q_PROPERTY(QColor errorText READ errorText NOTIFY themeChanged)
    Q_PROPERTY(bool isDark READ isDark NOTIFY themeChanged)
    // Text and icons on the primary and secondary colours.
    Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY themeChanged)
    Q_PROPERTY(QColor onSecondary READ onSecondary NOTIFY themeChanged)
    // Text and icons on a band from the primary to the secondary colour.
    Q_PROPERTY(QColor onBand READ onBand NOTIFY themeChanged)
    // Focus and hover tints of controls.
    Q_PROPERTY(QColor focusColor READ focusColor NOTIFY themeChanged)
    Q_PROPERTY(QColor hoverColor READ hoverColor NOTIFY themeChanged)
    // Animations are off (the "reduce motion" setting).
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged)
    // Length of a theme's colour transition: 0 while animations are off.
    Q_PROPERTY(int transitionDuration READ transitionDuration NOTIFY reduceMotionChanged)

public:
    static constexpr int kTransitionMs = 200;
    static inline const QString kSystemThemeName = QStringLiteral("Sistema");
    static inline const QString kSystemLightThemeName = QStringLiteral("Claro");
    static inline const QString kSystemDarkThemeName = QStringLiteral("Oscuro");

    explicit Theme(ProviderScope& scope, QObject* parent = nullptr);
    ~Theme() override;

    // The QML engine's way in: the root scope's instance (starting the
    // process when nothing has yet), kept in C++ hands.
    static Theme* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    // The current theme's name ("Sistema" too, whose colours are those of
    // "Claro" or "Oscuro").
    QString name() const { return _current.name(); }
    QColor primary() const { return QColor::fromRgba(_theme.primary()); }
    QColor secondary() const { return QColor::fromRgba(_theme.secondary()); }
    QColor accent() const { return QColor::fromRgba(_theme.accent()); }
    QColor background() const { return QColor::fromRgba(_theme.background()); }
    QColor surface() const { return QColor::fromRgba(_theme.surface()); }
    QColor textPrimary() const { return QColor::fromRgba(_theme.textPrimary()); }
    QColor textSecondary() const { return QColor::fromRgba(_theme.textSecondary()); }
    QColor error() const { return QColor::fromRgba(_theme.error()); }
    QColor primaryText() const { return QColor::fromRgba(_primaryText); }
    QColor accentText() const { return QColor::fromRgba(_accentText); }
    QColor errorText() const { return QColor::fromRgba(_errorText); }
    QColor onBand() const { return QColor::fromRgba(_onBand); }
    bool isDark() const { return _theme.isDark(); }
    QColor onPrimary() const { return QColor::fromRgba(_data.onPrimary); }
    QColor onSecondary() const { return QColor::fromRgba(_data.onSecondary); }
    QColor focusColor() const { return QColor::fromRgba(_data.focusColor); }
    QColor hoverColor() const { return QColor::fromRgba(_data.hoverColor); }
    bool reduceMotion() const { return _reduceMotion; }
    int transitionDuration() const { return _reduceMotion ? 0 : kTransitionMs; }

    // The theme whose colours are drawn: "Sistema" follows the desktop with
    // "Claro" or "Oscuro" (itself when the table lacks that one); any other
    // theme is drawn as it is, whatever the desktop says.
    static AppTheme drawnTheme(const AppTheme& current, bool platformDark);

    // White, near-black or black, whichever reads on `colour`
    // (AppTheme::contrastOn).
    Q_INVOKABLE QColor contrastOn(const QColor& colour) const;
    // A colour of the screens' own (a status red, green or orange) at the
    // lightness that reads as text on the theme's background and surfaces,
    // hue kept (AppTheme::readableText).
    Q_INVOKABLE QColor readable(const QColor& colour) const;

    // Once `root`'s window has drawn its first frame, and only while `root`
    // still exists, applies the edition word this build carries. A blank
    // word applies nothing.
    Q_INVOKABLE void applyThemeParamAfterFirstFrame(QQuickItem* root);

signals:
    void themeChanged();
    void reduceMotionChanged();

private:
    void _sync();
    void _syncReduceMotion();

    ThemeNotifier& _notifier;
    Notifier<bool>& _platformDark;
    ReduceMotionNotifier& _reduceMotionEntry;
    AppTheme _current;
    AppTheme _theme;
    ThemeData _data;
    // The drawn theme's text colours, worked out once per change.
    QRgb _primaryText = 0;
    QRgb _accentText = 0;
    QRgb _errorText = 0;
    QRgb _onBand = 0;
    bool _reduceMotion = false;
};

APP_EXPORT std::unique_ptr<Theme> createTheme(ProviderScope& scope);

APP_EXPORT inline const Provider<Theme> themeObjectProvider {
    "themeObjectProvider",
    createTheme,
};
