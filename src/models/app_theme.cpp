/*
 * Holds the fixed table of themes and derives from a row's few colours everything the interface
 * draws with. contrastOn() and onPrimaryBand() pick white, near-black or black text for a filled
 * area, while readableText() adjusts a theme colour until it can serve as text itself.
 * _themeData() spreads the row over the fields of a ThemeData for the light or dark slot. The
 * ratios come from readable_color; the tables are built once, on first use, and shared by
 * reference.
 */
#include "models/app_theme.h"

#include "utils/readable_color.h"

#include <algorithm>
#include <cmath>

std::optional<QRgb> ThemeData::buttonOverlay(int states) const
{
    // The first match wins, so the order of the tests is the priority. A button both hovered and
    // pressed (1 | 4 = 5) gets the hover overlay at 0.10, and focus outranks both.
    if (states & focused)
        return AppTheme::withOpacity(primaryColor, kFocusOpacity);
    if (states & hovered)
        return AppTheme::withOpacity(primaryColor, kButtonHoverOpacity);
    if (states & pressed)
        return AppTheme::withOpacity(primaryColor, kButtonPressedOpacity);
    return std::nullopt;
}

AppTheme::AppTheme(QString name, QRgb primary, QRgb secondary, QRgb accent, QRgb background, QRgb surface,
                   QRgb textPrimary, QRgb textSecondary, QRgb error, bool isHidden)
    : _name(std::move(name))
    , _primary(primary)
    , _secondary(secondary)
    , _accent(accent)
    , _background(background)
    , _surface(surface)
    , _textPrimary(textPrimary)
    , _textSecondary(textSecondary)
    , _error(error)
    , _isHidden(isHidden)
{
}

const QList<AppTheme>& AppTheme::themes()
{
    // Columns follow the constructor: name, primary, secondary, accent, background, surface,
    // primary text, secondary text, error, and a last `true` for a hidden row. The top byte is
    // alpha and need not be FF: 0xB3FFFFFF is white at 179/255, about 70%. Moving a row changes
    // what indexOf() returns.
    static const QList<AppTheme> table {
        { QStringLiteral("Tessaly Radio"), 0xFF1A1A1A, 0xFF4D4D4D, 0xFF000000, 0xFFFAFAFA, 0xFFFFFFFF, 0xFF111111, 0xFF555555, 0xFFB00020 },
        { QStringLiteral("Orbelnet"), 0xFFFF8C00, 0xFFFFA500, 0xFFFFD700, 0xFF1A1A1A, 0xFF2B2B2B, 0xFFFFFFFF, 0xB3FFFFFF, 0xFFFF5252 },
        { QStringLiteral("Gloamtide"), 0xFFF97316, 0xFFA855F7, 0xFF84CC16, 0xFF0B0B14, 0xFF191226, 0xFFFFFFFF, 0xFFFFD9B3, 0xFFFF1744 },
        { QStringLiteral("Sistema"), 0xFF1976D2, 0xFF42A5F5, 0xFFFF9800, 0xFFF5F5F5, 0xFFEEEEEE, 0xDD000000, 0xFF616161, 0xFFF44336 },
        { QStringLiteral("Oscuro"), 0xFF4A90E2, 0xFF6BB3FF, 0xFF00D4FF, 0xFF121212, 0xFF1E1E1E, 0xFFFFFFFF, 0xFFB0B0B0, 0xFFFF5252 },
        { QStringLiteral("Claro"), 0xFF1976D2, 0xFF42A5F5, 0xFFFF9800, 0xFFFFFFFF, 0xFFF5F5F5, 0xDD000000, 0xFF616161, 0xFFF44336 },
        { QStringLiteral("Azul"), 0xFF3B82F6, 0xFF60A5FA, 0xFF93C5FD, 0xFF0F172A, 0xFF1E293B, 0xFFFFFFFF, 0xFFCBD5E1, 0xFFEF4444 },
        { QStringLiteral("Verde"), 0xFF10B981, 0xFF34D399, 0xFF6EE7B7, 0xFF064E3B, 0xFF065F46, 0xFFFFFFFF, 0xFFA7F3D0, 0xFFEF4444 },
        { QStringLiteral("Púrpura"), 0xFF8B5CF6, 0xFFA78BFA, 0xFFC4B5FD, 0xFF1E1B4B, 0xFF312E81, 0xFFFFFFFF, 0xFFDDD6FE, 0xFFEF4444 },
        { QStringLiteral("Rojo"), 0xFFEF4444, 0xFFF87171, 0xFFFCA5A5, 0xFF7F1D1D, 0xFF991B1B, 0xFFFFFFFF, 0xFFFEE2E2, 0xFFDC2626 },
        { QStringLiteral("Rosa"), 0xFFEC4899, 0xFFF472B6, 0xFFF9A8D4, 0xFF831843, 0xFF9F1239, 0xFFFFFFFF, 0xFFFCE7F3, 0xFFDC2626 },
        { QStringLiteral("Amarillo"), 0xFFF59E0B, 0xFFFBBF24, 0xFFFCD34D, 0xFF78350F, 0xFF92400E, 0xFFFFFFFF, 0xFFFEF3C7, 0xFFDC2626 },
        { QStringLiteral("Cyan"), 0xFF06B6D4, 0xFF22D3EE, 0xFF67E8F9, 0xFF164E63, 0xFF155E75, 0xFFFFFFFF, 0xFFCFFAFE, 0xFFDC2626 },
        { QStringLiteral("Naranja"), 0xFFF97316, 0xFFFB923C, 0xFFFDBA74, 0xFF7C2D12, 0xFF9A3412, 0xFFFFFFFF, 0xFFFFEDD5, 0xFFDC2626 },
        { QStringLiteral("Índigo"), 0xFF6366F1, 0xFF818CF8, 0xFFA5B4FC, 0xFF312E81, 0xFF3730A3, 0xFFFFFFFF, 0xFFE0E7FF, 0xFFDC2626 },
        { QStringLiteral("Esmeralda"), 0xFF059669, 0xFF10B981, 0xFF34D399, 0xFF064E3B, 0xFF065F46, 0xFFFFFFFF, 0xFFD1FAE5, 0xFFDC2626 },
        { QStringLiteral("Teal"), 0xFF14B8A6, 0xFF2DD4BF, 0xFF5EEAD4, 0xFF134E4A, 0xFF0F766E, 0xFFFFFFFF, 0xFFCCFBF1, 0xFFDC2626 },
        { QStringLiteral("Fucsia"), 0xFFD946EF, 0xFFE879F9, 0xFFF0ABFC, 0xFF701A75, 0xFF86198F, 0xFFFFFFFF, 0xFFFAE8FF, 0xFFDC2626 },
        { QStringLiteral("Lima"), 0xFF84CC16, 0xFFA3E635, 0xFFD9F99D, 0xFF365314, 0xFF3F6212, 0xFFFFFFFF, 0xFFF7FEE7, 0xFFDC2626 },
        { QStringLiteral("Ámbar"), 0xFFF59E0B, 0xFFFBBF24, 0xFFFDE047, 0xFF78350F, 0xFF92400E, 0xFFFFFFFF, 0xFFFEF9C3, 0xFFDC2626 },
        { QStringLiteral("Violeta"), 0xFF8B5CF6, 0xFFA78BFA, 0xFFC4B5FD, 0xFF4C1D95, 0xFF5B21B6, 0xFFFFFFFF, 0xFFEDE9FE, 0xFFDC2626 },
        { QStringLiteral("Saltmere"), 0xFF39FF14, 0xFF7FFF00, 0xFFADFF2F, 0xFF0A0A0A, 0xFF1A1A1A, 0xFF39FF14, 0xFF7FFF00, 0xFFFF1744 },
        { QStringLiteral("Lumenfall"), 0xFF6A1B9A, 0xFF8E24AA, 0xFFFFD700, 0xFF1A0A1A, 0xFF2D1B2D, 0xFFFFD700, 0xFFD1C4E9, 0xFFC62828, true },
        { QStringLiteral("Corvane"), 0xFF00A859, 0xFF00C96A, 0xFF00FF88, 0xFF0A1F0F, 0xFF1A3F2A, 0xFFFFFFFF, 0xFFB8E6D1, 0xFFDC2626, true },
        { QStringLiteral("Kestrel"), 0xFF1E3A8A, 0xFF3B82F6, 0xFF60A5FA, 0xFF0F172A, 0xFF1E293B, 0xFFFFFFFF, 0xFFCBD5E1, 0xFFEF4444, true },
        { QStringLiteral("mIRC"), 0xFFC0C0C0, 0xFF808080, 0xFF0000FF, 0xFFFFFFFF, 0xFFF0F0F0, 0xFF000000, 0xFF404040, 0xFFFF0000 },
    };
    return table;
}

const QList<AppTheme>& AppTheme::visibleThemes()
{
    // Positions here differ from those in themes() after the first hidden row: "mIRC" is at 25
    // there and at 22 here. An index from indexOf() therefore belongs to themes(), not to this
    // list.
    static const QList<AppTheme> visible = [] {
        QList<AppTheme> list;
        for (const AppTheme& theme : themes()) {
            if (!theme.isHidden())
                list.append(theme);
        }
        return list;
    }();
    return visible;
}

std::optional<qsizetype> AppTheme::indexOf(const QString& name)
{
    const QList<AppTheme>& table = themes();
    for (qsizetype i = 0; i < table.size(); ++i) {
        // Case and accents count, so "purpura" does not find "Púrpura". Hidden rows are found too.
        if (table.at(i).name() == name)
            return i;
    }
    return std::nullopt;
}

double AppTheme::relativeLuminance(QRgb colour)
{
    // Undoes the sRGB curve, which is a straight line near black and a power above it: channel 10
    // (0.0392) still takes the line, 11 (0.0431) the power.
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so white gives 1 and a grey gives the linear value of its channel.
    return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) + 0.0722 * linear(qBlue(colour));
}

QRgb AppTheme::contrastOn(QRgb colour)
{
    constexpr QRgb kWhite = 0xFFFFFFFFu;
    constexpr QRgb kNearBlack = 0xFF111111u;
    // Between luminances of about 0.18 and 0.5 (an orange, a mid blue)
    // white reads worse than black: the line is where white stops reading.
    if (readable_color::contrastRatio(kWhite, colour) >= readable_color::kTextContrast)
        return kWhite;
    // Orange 0xFFFF8C00 has a luminance of about 0.40: white reaches only some 2.3:1 on it,
    // near-black about 8:1, so near-black is returned.
    if (readable_color::contrastRatio(kNearBlack, colour) >= readable_color::kTextContrast)
        return kNearBlack;
    // Reached for luminances of roughly 0.183 to 0.200. Black still gives at least 4.6:1 there, so
    // the result reads on any opaque colour.
    return 0xFF000000u;
}

QRgb AppTheme::withOpacity(QRgb colour, qreal opacity)
{
    // Out-of-range opacities are clamped so that they cannot spill into the colour bits. 0.08
    // gives 20.4, rounded to 20 (0x14), which turns 0xFF1976D2 into 0x141976D2.
    const int alpha = qBound(0, qRound(255.0 * opacity), 255);
    // The old alpha is dropped, not multiplied in.
    return (colour & 0x00FFFFFFu) | (QRgb(alpha) << 24);
}

bool AppTheme::isDark() const
{
    // Luminance is linear light, so 0.5 lies well above the middle grey: greys up to 0xBB count as
    // dark.
    return relativeLuminance(_background) < 0.5;
}

QRgb AppTheme::readableText(QRgb colour, qreal tintOpacity) const
{
    using readable_color::luminance;
    using readable_color::over;
    // Made opaque because it is the bottom layer: the surface and the tints are blended onto it.
    const QRgb background = _background | 0xFF000000u;
    const QRgb surface = over(_surface, background);
    const QRgb tint = withOpacity(colour, tintOpacity);
    // The four places such text can stand: the bare background, the surface, and the tint over
    // each of them.
    const QRgb behind[] = { background, surface, over(tint, background), over(tint, surface) };
    // Read on the darkest and the lightest of them, it reads on all.
    const auto [darkest, lightest] = std::minmax_element(std::begin(behind), std::end(behind),
                                                         [](QRgb a, QRgb b) { return luminance(a) < luminance(b); });
    // The text itself is passed opaque; tintOpacity affects only what lies behind it.
    return readable_color::readableOn(colour | 0xFF000000u, { *darkest, *lightest }, readable_color::kTextContrast);
}

QRgb AppTheme::onPrimaryBand() const
{
    using readable_color::contrastRatio;
    // The lower contrast of the two ends decides, since the text may stand anywhere along the
    // band.
    const auto weaker = [this](QRgb text) {
        return std::min(contrastRatio(text, _primary), contrastRatio(text, _secondary));
    };
    QRgb best = 0xFFFFFFFFu;
    for (const QRgb text : { 0xFFFFFFFFu, 0xFF111111u, 0xFF000000u }) {
        // On mIRC's band, 0xC0C0C0 to 0x808080, white manages only about 1.8:1 at the light end,
        // while near-black has about 4.8:1 at the dark end and is returned.
        if (weaker(text) >= readable_color::kTextContrast)
            return text;
        if (weaker(text) > weaker(best))
            best = text;
    }
    // No candidate reads on both ends. Kestrel's band ends here: white gets about 3.7:1 on its
    // lighter end, near-black and black about 2:1 or less on its darker one, so white stays the
    // best.
    return best;
}

ThemeData AppTheme::toThemeData(bool reduceMotion) const
{
    return _themeData(ThemeData::Brightness::light, reduceMotion);
}

ThemeData AppTheme::toDarkThemeData(bool reduceMotion) const
{
    return _themeData(ThemeData::Brightness::dark, reduceMotion);
}

// The slot changes only the brightness, the error text and the scheme's background pair; all other
// colours are the theme's own in both slots.
ThemeData AppTheme::_themeData(ThemeData::Brightness brightness, bool reduceMotion) const
{
    const bool dark = brightness == ThemeData::Brightness::dark;
    const QRgb onPrimary = contrastOn(_primary);

    // Every field is assigned below. A new colour field left out would keep its default 0, which
    // is fully transparent.
    ThemeData data;
    data.brightness = brightness;
    data.primaryColor = _primary;
    data.focusColor = withOpacity(_primary, ThemeData::kFocusOpacity);
    data.hoverColor = withOpacity(_primary, ThemeData::kHoverOpacity);

    data.schemePrimary = _primary;
    data.onPrimary = onPrimary;
    data.schemeSecondary = _secondary;
    data.onSecondary = contrastOn(_secondary);
    data.schemeError = _error;
    // Chosen by slot, not measured against _error as onPrimary and onSecondary are against their
    // colours.
    data.onError = dark ? 0xFF000000u : 0xFFFFFFFFu;
    data.schemeSurface = _surface;
    data.onSurface = _textPrimary;
    data.schemeTertiary = _accent;
    // A neutral of the slot; the theme's own background goes to screenBackground.
    data.schemeBackground = dark ? 0xFF121212u : 0xFFFFFFFFu;
    data.onBackground = dark ? 0xFFFFFFFFu : 0xFF000000u;

    data.screenBackground = _background;
    data.appBarBackground = _primary;
    data.appBarForeground = onPrimary;
    data.cardColor = _surface;
    data.inputFill = _surface;
    data.inputHint = _textSecondary;
    data.inputFocusedBorder = _accent;
    data.raisedButtonBackground = _primary;
    data.raisedButtonForeground = onPrimary;
    data.textButtonForeground = _primary;
    data.fabBackground = _primary;
    data.fabForeground = onPrimary;
    data.iconColor = _textPrimary;
    data.textColor = _textPrimary;
    data.smallTextColor = _textSecondary;
    data.inkSplashes = !reduceMotion;
    return data;
}

OrderedJson AppTheme::toJson() const
{
    OrderedJson json = OrderedJson::object();
    json.insert(QStringLiteral("name"), _name);
    // Widened to 64 bits because an opaque colour exceeds a signed 32-bit integer: 0xFF1A1A1A is
    // 4279900698.
    json.insert(QStringLiteral("primary"), qint64(_primary));
    json.insert(QStringLiteral("secondary"), qint64(_secondary));
    json.insert(QStringLiteral("accent"), qint64(_accent));
    json.insert(QStringLiteral("background"), qint64(_background));
    json.insert(QStringLiteral("surface"), qint64(_surface));
    json.insert(QStringLiteral("textPrimary"), qint64(_textPrimary));
    json.insert(QStringLiteral("textSecondary"), qint64(_textSecondary));
    json.insert(QStringLiteral("error"), qint64(_error));
    return json;
}
