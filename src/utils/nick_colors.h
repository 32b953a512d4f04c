#pragma once

// Nick colours, per-letter colours and the mention test. A nick's colour is
// the same on every client: a stable hash picks it from a fixed palette
// unless the nick's owner published a colour of his own (what a label shows,
// published colour and aura included, is in providers/nick_display.h).

#include "app_export.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// The nick palette. A published colour names an entry by its index, so the
// order is part of what clients exchange and never changes.
inline constexpr std::array<QRgb, 40> kNickColors {
    0xFF6BCB77,
    0xFFFFB74D,
    0xFF64B5F6,
    0xFFF06292,
    0xFF9575CD,
    0xFF4DD0E1,
    0xFFFFF176,
    0xFF4DB6AC,
    0xFFFF8A65,
    0xFF81C784,
    0xFF7986CB,
    0xFFE57373,
    0xFFA1887F,
    0xFFBA68C8,
    0xFF90A4AE,
    0xFFFFD54F,
    0xFFFFFFFF,
    0xFFB0BEC5,
    0xFF546E7A,
    0xFF263238,
    0xFFFF80AB,
    0xFFD500F9,
    0xFFAA00FF,
    0xFF651FFF,
    0xFF00B0FF,
    0xFF0091EA,
    0xFF00E5FF,
    0xFF00BFA5,
    0xFF00C853,
    0xFF64DD17,
    0xFFAEEA00,
    0xFFFFEA00,
    0xFFFFAB00,
    0xFFFF6D00,
    0xFFDD2C00,
    0xFFFF1744,
    0xFF8D6E63,
    0xFF5D4037,
    0xFF7B1FA2,
    0xFFC51162,
};

// The palette without white and the near-black, in palette order: letters
// in those two would vanish on one theme or the other.
inline constexpr std::array<QRgb, 38> kNickLetterColors = [] {
    std::array<QRgb, 38> out {};
    std::size_t n = 0;
    for (const QRgb c : kNickColors)
        if (c != 0xFFFFFFFF && c != 0xFF263238)
            out[n++] = c;
    return out;
}();

// 32-bit FNV-1a over the UTF-16 code units of the lower-cased text.
APP_EXPORT quint32 stableStringHash(QStringView text);

// The hashed palette colour of a nick; the first palette colour when empty.
APP_EXPORT QColor colorForNick(const QString& nick);

// A published colour value: a palette index 0..39, or an ARGB value from
// 0xFF000000 up (low 32 bits); none for anything else.
APP_EXPORT std::optional<QColor> colorFromNickStyleValue(std::optional<qint64> value);

// One colour per UTF-16 unit of the nick, consecutive letter colours from a
// hashed start; empty for an empty nick.
APP_EXPORT QList<QColor> colorsPerLetter(const QString& nick);

// Whether `text` names `nick` as a whole word (ignoring case, taken
// literally): the characters around it must not be nick characters.
APP_EXPORT bool containsMention(const QString& text, const std::optional<QString>& nick);
