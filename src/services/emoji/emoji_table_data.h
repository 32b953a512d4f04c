#pragma once

#include <cstddef>
#include <span>
#include <string_view>

// The emoji tables as constant rows, in table order. The rows are generated at
// build time from emoji_tables.tsv by tools/emoji_table_gen, which checks the
// counts below (and the size of the reverse map they give) so that a mistyped
// row fails the build instead of shipping.
namespace emoji_data {

struct EmojiRow {
    std::u16string_view key;   // lower-case shortcode, ":name:"
    std::u16string_view value; // code points, a local asset id or an asset path
};

inline constexpr std::size_t kEmojiMapRows = 188;
inline constexpr std::size_t kAnimatedEmojiMapRows = 751;
inline constexpr std::size_t kFallbackEmojiMapRows = 596;
inline constexpr std::size_t kSpecialEmojiMapRows = 1;
// Entries of the emoji-text-to-shortcode map built from the three code-point
// tables (each emoji alone and followed by U+FE0F, first registration wins).
inline constexpr std::size_t kReverseMapEntries = 2532;

// JoyPixels code points joined by "-".
std::span<const EmojiRow> emojiMapRows();
// Noto animated code points joined by "_" (no leading zeros), or a local
// asset id.
std::span<const EmojiRow> animatedEmojiMapRows();
// One code point per row, in alphabetical order of key.
std::span<const EmojiRow> fallbackEmojiMapRows();
// Shortcode to a local image path.
std::span<const EmojiRow> specialEmojiMapRows();
// Every fallbackEmojiMap shortcode (key) with the picker category it joins
// (value), grouped by category in picker order: "Caras" 5, "Gente" 51,
// "Animales" 55, "Comida" 63, "Viajes y lugares" 113, "Actividades" 35,
// "Objetos" 162, "Símbolos" 111, "Banderas" 1.
std::span<const EmojiRow> fallbackEmojiCategoryRows();

} // namespace emoji_data
