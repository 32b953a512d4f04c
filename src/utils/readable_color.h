#pragma once

// Text colours that stay readable on whatever they are drawn on. Nick
// colours and IRC colours come from a fixed palette or from other people,
// while the themes range from white to near black: a colour too close to
// the row behind it keeps its hue and saturation and moves its lightness
// away from that row (toward white on a dark row, toward black on a light
// one) just far enough to reach the minimum contrast.

#include "app_export.h"

#include <QtGui/qrgb.h>

namespace readable_color {

// The least contrast ratio (WCAG 2.x) a coloured text keeps against its
// row: the ratio asked of large and bold text, which nicks are.
inline constexpr double kMinimumContrast = 3.0;
// The ratio asked of text of ordinary size: a message's own colours (IRC
// colour codes, letter colours) and small coloured labels.
inline constexpr double kTextContrast = 4.5;

// What is behind a text. A gradient fill gives its two ends, a flat one the
// same colour twice; both are opaque. A background with no alpha at all
// (the default) is unknown, and a colour drawn on it stays as it is.
struct Background {
    QRgb from = 0;
    QRgb to = 0;

    static Background flat(QRgb colour) { return { colour, colour }; }
    bool known() const { return qAlpha(from) != 0 && qAlpha(to) != 0; }
    bool operator==(const Background&) const = default;
};

// The relative luminance of the colour's RGB (WCAG 2.x, sRGB), 0 to 1;
// alpha ignored.
APP_EXPORT double luminance(QRgb colour);
// The contrast ratio of two colours, 1 to 21 (alpha ignored).
APP_EXPORT double contrastRatio(QRgb a, QRgb b);
// `top` (with its alpha) laid over the opaque `under`: an opaque colour.
APP_EXPORT QRgb over(QRgb top, QRgb under);

// `colour` (opaque result, alpha kept) with at least `minimum` contrast
// against both ends of `background`: the colour itself when it has it,
// else the same hue and saturation at the nearest lightness that does.
// Unknown backgrounds leave the colour unchanged. The last answers are
// remembered per thread, so a list of rows in a few colours asks for each
// only once.
APP_EXPORT QRgb readableOn(QRgb colour, const Background& background, double minimum = kMinimumContrast);
APP_EXPORT QRgb readableOn(QRgb colour, QRgb background, double minimum = kMinimumContrast);

} // namespace readable_color
