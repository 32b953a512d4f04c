#include "utils/readable_color.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace readable_color {

namespace {

// sRGB channel values made linear, once for the 256 values a channel has.
const std::array<double, 256>& linearChannels()
{
    static const std::array<double, 256> table = [] {
        std::array<double, 256> out {};
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            out[std::size_t(i)] = c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return out;
    }();
    return table;
}

double ratioOfLuminances(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

struct Hsl {
    double h = 0; // 0 to 6 (sextants)
    double s = 0;
    double l = 0;
};

Hsl toHsl(QRgb colour)
{
    const double r = qRed(colour) / 255.0;
    const double g = qGreen(colour) / 255.0;
    const double b = qBlue(colour) / 255.0;
    const double high = std::max({ r, g, b });
    const double low = std::min({ r, g, b });
    Hsl hsl;
    hsl.l = (high + low) / 2;
    const double chroma = high - low;
    if (chroma <= 0)
        return hsl;
    hsl.s = chroma / (1 - std::abs(2 * hsl.l - 1));
    if (high == r)
        hsl.h = std::fmod((g - b) / chroma + 6, 6);
    else if (high == g)
        hsl.h = (b - r) / chroma + 2;
    else
        hsl.h = (r - g) / chroma + 4;
    return hsl;
}

QRgb fromHsl(const Hsl& hsl, int alpha)
{
    const double chroma = (1 - std::abs(2 * hsl.l - 1)) * hsl.s;
    const double x = chroma * (1 - std::abs(std::fmod(hsl.h, 2) - 1));
    double r = 0, g = 0, b = 0;
    switch (int(hsl.h) % 6) {
    case 0: r = chroma, g = x; break;
    case 1: r = x, g = chroma; break;
    case 2: g = chroma, b = x; break;
    case 3: g = x, b = chroma; break;
    case 4: r = x, b = chroma; break;
    default: r = chroma, b = x; break;
    }
    const double m = hsl.l - chroma / 2;
    const auto channel = [m](double v) { return std::clamp(int(std::lround((v + m) * 255)), 0, 255); };
    return qRgba(channel(r), channel(g), channel(b), alpha);
}

bool holds(QRgb colour, const Background& background, double minimum)
{
    const double l = luminance(colour);
    return ratioOfLuminances(l, luminance(background.from)) >= minimum
        && ratioOfLuminances(l, luminance(background.to)) >= minimum;
}

QRgb adjusted(QRgb colour, const Background& background, double minimum)
{
    if (holds(colour, background, minimum))
        return colour;
    // Toward white when white stands out more from the row than black
    // does (a dark row), else toward black.
    const double row = (luminance(background.from) + luminance(background.to)) / 2;
    const bool lighten = ratioOfLuminances(1.0, row) >= ratioOfLuminances(0.0, row);
    const int alpha = qAlpha(colour);
    Hsl hsl = toHsl(colour);
    // The lightness at which the contrast first holds, found by halving the
    // interval between the colour and the end it moves to; luminance grows
    // with lightness at a fixed hue and saturation.
    double near = hsl.l;
    double far = lighten ? 1.0 : 0.0;
    for (int step = 0; step < 24; ++step) {
        Hsl mid = hsl;
        mid.l = (near + far) / 2;
        if (holds(fromHsl(mid, alpha), background, minimum))
            far = mid.l;
        else
            near = mid.l;
    }
    hsl.l = far;
    QRgb out = fromHsl(hsl, alpha);
    // Rounding to whole channel values may land a hair short: step on.
    for (int guard = 0; guard < 256 && !holds(out, background, minimum); ++guard) {
        hsl.l = std::clamp(hsl.l + (lighten ? 1.0 : -1.0) / 255, 0.0, 1.0);
        out = fromHsl(hsl, alpha);
    }
    return out;
}

} // namespace

double luminance(QRgb colour)
{
    const std::array<double, 256>& linear = linearChannels();
    return 0.2126 * linear[std::size_t(qRed(colour))] + 0.7152 * linear[std::size_t(qGreen(colour))]
        + 0.0722 * linear[std::size_t(qBlue(colour))];
}

double contrastRatio(QRgb a, QRgb b)
{
    return ratioOfLuminances(luminance(a), luminance(b));
}

QRgb over(QRgb top, QRgb under)
{
    const int alpha = qAlpha(top);
    const auto mix = [alpha](int t, int u) { return (t * alpha + u * (255 - alpha) + 127) / 255; };
    return qRgb(mix(qRed(top), qRed(under)), mix(qGreen(top), qGreen(under)), mix(qBlue(top), qBlue(under)));
}

QRgb readableOn(QRgb colour, const Background& background, double minimum)
{
    if (!background.known())
        return colour;
    // Rows are drawn in a handful of colours over one or two backgrounds:
    // the answers are kept in a small table indexed by a hash of the ask.
    struct Entry {
        QRgb colour = 0;
        Background background;
        double minimum = 0;
        QRgb answer = 0;
    };
    constexpr std::size_t kEntries = 256;
    thread_local std::array<Entry, kEntries> remembered {};
    const quint32 hash = (colour * 2654435761u) ^ (background.from * 40503u) ^ (background.to * 2246822519u);
    Entry& entry = remembered[(hash >> 8) % kEntries];
    if (entry.minimum == minimum && entry.colour == colour && entry.background == background)
        return entry.answer;
    entry = { colour, background, minimum, adjusted(colour, background, minimum) };
    return entry.answer;
}

QRgb readableOn(QRgb colour, QRgb background, double minimum)
{
    return readableOn(colour, Background::flat(background), minimum);
}

} // namespace readable_color
