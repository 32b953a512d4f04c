#pragma once

#include "app_export.h"
#include "utils/ordered_json.h"

#include <QList>
#include <QString>
#include <QtGui/qrgb.h>

#include <optional>

// The settings of the whole interface that one theme gives for one slot
// (light or dark). Colours are 32-bit ARGB values.
struct APP_EXPORT ThemeData {
    enum class Brightness {
        light,
        dark
    };

    // Interaction states of a button, for its overlay colour.
    enum ButtonState {
        none = 0,
        hovered = 1 << 0,
        focused = 1 << 1,
        pressed = 1 << 2,
    };

    static constexpr qreal kFocusOpacity = 0.35;
    static constexpr qreal kHoverOpacity = 0.08;
    static constexpr qreal kButtonHoverOpacity = 0.10;
    static constexpr qreal kButtonPressedOpacity = 0.15;
    static constexpr qreal kCornerRadius = 8;
    static constexpr qreal kFocusedBorderWidth = 2;
    static constexpr qreal kCardElevation = 2;
    static constexpr qreal kAppBarElevation = 0;
    static constexpr int kButtonAnimationMs = 200;
    static inline const QString kFontFamily = QStringLiteral("Noto Sans");

    Brightness brightness = Brightness::light;
    QRgb primaryColor = 0;
    QRgb focusColor = 0;
    QRgb hoverColor = 0;

    // Colour scheme: each colour with the colour drawn on it.
    QRgb schemePrimary = 0;
    QRgb onPrimary = 0;
    QRgb schemeSecondary = 0;
    QRgb onSecondary = 0;
    QRgb schemeError = 0;
    QRgb onError = 0;
    QRgb schemeSurface = 0;
    QRgb onSurface = 0;
    QRgb schemeTertiary = 0;
    QRgb schemeBackground = 0;
    QRgb onBackground = 0;

    QRgb screenBackground = 0;
    QRgb appBarBackground = 0;
    QRgb appBarForeground = 0;
    QRgb cardColor = 0;
    QRgb inputFill = 0;
    QRgb inputHint = 0;
    QRgb inputFocusedBorder = 0;
    QRgb raisedButtonBackground = 0;
    QRgb raisedButtonForeground = 0;
    QRgb textButtonForeground = 0;
    QRgb fabBackground = 0;
    QRgb fabForeground = 0;
    QRgb iconColor = 0;
    // Every text style but the small body and small label styles.
    QRgb textColor = 0;
    QRgb smallTextColor = 0;
    bool inkSplashes = true;

    // The overlay of raised and text buttons in the given states (a mix of
    // ButtonState flags); none means the toolkit's default overlay.
    std::optional<QRgb> buttonOverlay(int states) const;
};

// One colour theme of the interface. Immutable; the fixed table of themes is
// `themes()`.
class APP_EXPORT AppTheme {
public:
    AppTheme(QString name, QRgb primary, QRgb secondary, QRgb accent, QRgb background, QRgb surface,
             QRgb textPrimary, QRgb textSecondary, QRgb error, bool isHidden = false);

    const QString& name() const { return _name; }
    QRgb primary() const { return _primary; }
    QRgb secondary() const { return _secondary; }
    QRgb accent() const { return _accent; }
    QRgb background() const { return _background; }
    QRgb surface() const { return _surface; }
    QRgb textPrimary() const { return _textPrimary; }
    QRgb textSecondary() const { return _textSecondary; }
    QRgb error() const { return _error; }
    bool isHidden() const { return _isHidden; }

    bool operator==(const AppTheme&) const = default;

    // The 26 themes, in their fixed order.
    static const QList<AppTheme>& themes();
    // The themes the user chooses from: the table without the hidden rows.
    static const QList<AppTheme>& visibleThemes();
    // Row of the first theme whose name is exactly `name`.
    static std::optional<qsizetype> indexOf(const QString& name);

    // The relative luminance (WCAG 2.0, sRGB, alpha ignored), 0 to 1.
    static double relativeLuminance(QRgb colour);
    // Text and icon colour for drawing on `colour`: white where white reads
    // on it (4.5:1), else near-black, else black (the few mid-tones on
    // which near-black falls just short).
    static QRgb contrastOn(QRgb colour);
    // `colour` with its alpha replaced by `opacity` (0 to 1) of full.
    static QRgb withOpacity(QRgb colour, qreal opacity);

    // The background is dark (luminance below 0.5).
    bool isDark() const;

    // The pale tints of the theme's colours that the screens lay under text
    // of that colour: an error box or a selected row in the primary colour,
    // the fainter accent of a thread's rows and badges.
    static constexpr qreal kOwnTintOpacity = 0.15;
    static constexpr qreal kAccentTintOpacity = 0.1;
    // `colour` (hue and saturation kept) at the nearest lightness that reads
    // as text (4.5:1) on the background, on the surface laid over it, and on
    // `colour` at `tintOpacity` over either: the colour for labels, links
    // and icons drawn in one of the theme's own colours.
    QRgb readableText(QRgb colour, qreal tintOpacity) const;
    // The primary, accent and error colours as text (readableText).
    QRgb primaryText() const { return readableText(_primary, kOwnTintOpacity); }
    QRgb accentText() const { return readableText(_accent, kAccentTintOpacity); }
    QRgb errorText() const { return readableText(_error, kOwnTintOpacity); }
    // Text and icons on a band that runs from the primary to the secondary
    // colour (dialog headers, the side panels' title bars): the first of
    // white, near-black and black that reads (4.5:1) on both ends; where
    // none does, the one that reads best on the weaker end.
    QRgb onPrimaryBand() const;

    ThemeData toThemeData(bool reduceMotion) const;
    ThemeData toDarkThemeData(bool reduceMotion) const;

    // {"name", "primary", ..., "error"}; colours as ARGB integers, without
    // the hidden flag.
    OrderedJson toJson() const;

private:
    ThemeData _themeData(ThemeData::Brightness brightness, bool reduceMotion) const;

    QString _name;
    QRgb _primary;
    QRgb _secondary;
    QRgb _accent;
    QRgb _background;
    QRgb _surface;
    QRgb _textPrimary;
    QRgb _textSecondary;
    QRgb _error;
    bool _isHidden;
};
