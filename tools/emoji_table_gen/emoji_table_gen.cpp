// Build-time generator of the emoji tables.
//
//   emoji_table_gen <emoji_tables.tsv> <output.cpp>
//
// Reads the committed data file (sections [emoji], [animated], [fallback],
// [special]; one "shortcode<TAB>value" row per line; then [fallback_groups],
// one "category<TAB>shortcode" row per [fallback] row; '#' starts a comment
// line), checks every row and the table invariants the lookups rely on, and
// writes a C++ source with the rows as constant UTF-16 string views. Any
// mistake in the data file stops the build with the line at fault.
//
// Standard library only: it runs on the build machine before App exists.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Row {
    std::string key;   // UTF-8
    std::string value; // ASCII
    int line = 0;
};

constexpr std::size_t kEmojiRows = 188;
constexpr std::size_t kAnimatedRows = 751;
constexpr std::size_t kAnimatedCodePointRows = 699;
constexpr std::size_t kAnimatedAssetRows = 52;
constexpr std::size_t kAnimatedAssetIds = 34;
constexpr std::size_t kFallbackRows = 596;
constexpr std::size_t kSpecialRows = 1;
constexpr std::size_t kSharedEmojiAnimatedKeys = 81;
constexpr std::size_t kReverseFromAnimated = 1224;
constexpr std::size_t kReverseFromEmoji = 116;
constexpr std::size_t kReverseFromFallback = 1192;
constexpr std::size_t kReverseTotal = 2532;
constexpr std::size_t kReverseLongestKey = 7; // UTF-16 code units

// The picker categories the [fallback] rows join, in this order and with
// these sizes; together they hold every [fallback] row once.
struct FallbackGroup {
    const char* name;
    std::size_t rows;
};
constexpr FallbackGroup kFallbackGroups[] = {
    { "Caras", 5 },
    { "Gente", 51 },
    { "Animales", 55 },
    { "Comida", 63 },
    { "Viajes y lugares", 113 },
    { "Actividades", 35 },
    { "Objetos", 162 },
    { "S\xc3\xadmbolos", 111 },
    { "Banderas", 1 },
};

std::string g_inputName;
int g_errors = 0;

void fail(int line, const std::string& what)
{
    std::cerr << g_inputName;
    if (line > 0)
        std::cerr << ':' << line;
    std::cerr << ": error: " << what << '\n';
    ++g_errors;
}

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
bool isLowerAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); }

// Decodes UTF-8; nullopt when malformed.
std::optional<std::u32string> decodeUtf8(const std::string& s)
{
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t cp = 0;
        if (b < 0x80) {
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            extra = 3;
        } else
            return std::nullopt;
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= s.size())
                return std::nullopt;
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80)
                return std::nullopt;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return std::nullopt;
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

std::u16string toUtf16(const std::u32string& s)
{
    std::u16string out;
    for (char32_t cp : s) {
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

// Splits a code-point value at '-' and '_'; nullopt when a part is empty, not
// hexadecimal or beyond U+10FFFF.
std::optional<std::u32string> codePoints(const std::string& value)
{
    std::u32string out;
    std::string part;
    auto flush = [&]() -> bool {
        if (part.empty() || part.size() > 6)
            return false;
        for (char c : part)
            if (!isHex(c))
                return false;
        const unsigned long cp = std::stoul(part, nullptr, 16);
        if (cp > 0x10FFFF)
            return false;
        out.push_back(static_cast<char32_t>(cp));
        part.clear();
        return true;
    };
    for (char c : value) {
        if (c == '-' || c == '_') {
            if (!flush())
                return std::nullopt;
        } else {
            part.push_back(c);
        }
    }
    if (!flush())
        return std::nullopt;
    return out;
}

bool isCodePointValue(const std::string& v)
{
    return !v.empty() && std::all_of(v.begin(), v.end(), [](char c) { return isHex(c) || c == '_'; });
}

bool checkKey(const Row& r)
{
    const auto cps = decodeUtf8(r.key);
    if (!cps) {
        fail(r.line, "shortcode is not valid UTF-8");
        return false;
    }
    if (cps->size() < 3 || cps->front() != U':' || cps->back() != U':') {
        fail(r.line, "shortcode must be \":name:\": " + r.key);
        return false;
    }
    for (std::size_t i = 1; i + 1 < cps->size(); ++i) {
        const char32_t c = (*cps)[i];
        const bool ok = (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') || c == U'_' || c == U'+'
            || c == U'!' || c == U'?' || c == U' ' || c == U'\u00F1';
        if (!ok) {
            fail(r.line, "shortcode holds a character outside lower-case names: " + r.key);
            return false;
        }
    }
    return true;
}

bool checkTable(const std::vector<Row>& rows, const char* name, std::size_t expected)
{
    bool ok = true;
    if (rows.size() != expected) {
        fail(0, std::string("[") + name + "] has " + std::to_string(rows.size()) + " rows, expected " + std::to_string(expected));
        ok = false;
    }
    std::set<std::string> seen;
    for (const Row& r : rows) {
        ok = checkKey(r) && ok;
        if (!seen.insert(r.key).second) {
            fail(r.line, std::string("duplicate shortcode in [") + name + "]: " + r.key);
            ok = false;
        }
    }
    return ok;
}

void writeEscaped(std::ostream& out, const std::u16string& s)
{
    out << "u\"";
    for (char16_t c : s) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out << static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
            out << buf;
        }
    }
    out << '"';
}

void writeTable(std::ostream& out, const char* array, const char* countName, const std::vector<Row>& rows)
{
    out << "constexpr EmojiRow " << array << "[] = {\n";
    for (const Row& r : rows) {
        out << "    { ";
        writeEscaped(out, toUtf16(*decodeUtf8(r.key)));
        out << ", ";
        writeEscaped(out, toUtf16(*decodeUtf8(r.value)));
        out << " },\n";
    }
    out << "};\n";
    out << "static_assert(std::size(" << array << ") == " << countName << ");\n\n";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: emoji_table_gen <emoji_tables.tsv> <output.cpp>\n";
        return 2;
    }
    g_inputName = argv[1];
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        fail(0, "cannot read the data file");
        return 1;
    }

    std::map<std::string, std::vector<Row>> tables;
    std::vector<Row>* current = nullptr;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            const std::string name = line.substr(1, line.size() - 2);
            if (name != "emoji" && name != "animated" && name != "fallback" && name != "special"
                && name != "fallback_groups") {
                fail(lineNo, "unknown section " + line);
                current = nullptr;
                continue;
            }
            if (tables.count(name))
                fail(lineNo, "section repeated: " + line);
            current = &tables[name];
            continue;
        }
        const auto tab = line.find('\t');
        if (!current || tab == std::string::npos || line.find('\t', tab + 1) != std::string::npos) {
            fail(lineNo, "expected \"shortcode<TAB>value\" inside a section");
            continue;
        }
        current->push_back(Row { line.substr(0, tab), line.substr(tab + 1), lineNo });
    }

    const std::vector<Row>& emoji = tables["emoji"];
    const std::vector<Row>& animated = tables["animated"];
    const std::vector<Row>& fallback = tables["fallback"];
    const std::vector<Row>& special = tables["special"];
    const std::vector<Row>& groups = tables["fallback_groups"];

    bool keysOk = checkTable(emoji, "emoji", kEmojiRows);
    keysOk = checkTable(animated, "animated", kAnimatedRows) && keysOk;
    keysOk = checkTable(fallback, "fallback", kFallbackRows) && keysOk;
    keysOk = checkTable(special, "special", kSpecialRows) && keysOk;

    // Value forms.
    for (const Row& r : emoji) {
        // Code points of at least four digits joined by "-".
        bool ok = !r.value.empty();
        std::size_t run = 0;
        for (char c : r.value) {
            if (c == '-') {
                ok = ok && run >= 4;
                run = 0;
            } else if (isHex(c)) {
                ++run;
            } else {
                ok = false;
            }
        }
        ok = ok && run >= 4 && codePoints(r.value).has_value();
        if (!ok)
            fail(r.line, "[emoji] value must be code points of four or more digits joined by '-': " + r.value);
    }
    std::size_t animatedCodeRows = 0, animatedAssetRows = 0;
    std::set<std::string> assetIds;
    for (const Row& r : animated) {
        if (isCodePointValue(r.value)) {
            ++animatedCodeRows;
            const auto cps = codePoints(r.value);
            bool leadingZero = false;
            std::size_t start = 0;
            while (start < r.value.size()) {
                std::size_t end = r.value.find('_', start);
                if (end == std::string::npos)
                    end = r.value.size();
                if (end - start > 1 && r.value[start] == '0')
                    leadingZero = true;
                start = end + 1;
            }
            if (!cps || leadingZero)
                fail(r.line, "[animated] code points must be hexadecimal without leading zeros, joined by '_': " + r.value);
        } else {
            ++animatedAssetRows;
            const bool ok = !r.value.empty()
                && std::all_of(r.value.begin(), r.value.end(), [](char c) { return isLowerAlnum(c) || c == '_'; });
            if (!ok)
                fail(r.line, "[animated] asset id must be lower-case letters, digits and '_': " + r.value);
            assetIds.insert(r.value);
        }
    }
    if (animatedCodeRows != kAnimatedCodePointRows || animatedAssetRows != kAnimatedAssetRows
        || assetIds.size() != kAnimatedAssetIds)
        fail(0, "[animated] has " + std::to_string(animatedCodeRows) + " code-point rows and " + std::to_string(animatedAssetRows) + " asset rows with " + std::to_string(assetIds.size()) + " ids; expected " + std::to_string(kAnimatedCodePointRows) + ", " + std::to_string(kAnimatedAssetRows) + " and " + std::to_string(kAnimatedAssetIds));
    for (const Row& r : fallback) {
        const auto cps = codePoints(r.value);
        if (!cps || cps->size() != 1 || r.value.find_first_of("-_") != std::string::npos)
            fail(r.line, "[fallback] value must be one hexadecimal code point: " + r.value);
    }
    for (std::size_t i = 1; i < fallback.size(); ++i)
        if (!(fallback[i - 1].key < fallback[i].key))
            fail(fallback[i].line, "[fallback] rows must stand in alphabetical order of key: " + fallback[i].key);
    for (const Row& r : special)
        if (r.value.rfind("assets/", 0) != 0)
            fail(r.line, "[special] value must be an asset path: " + r.value);

    // Cross-table invariants.
    std::set<std::string> emojiKeys, animatedKeys;
    for (const Row& r : emoji)
        emojiKeys.insert(r.key);
    for (const Row& r : animated)
        animatedKeys.insert(r.key);
    std::size_t shared = 0;
    for (const std::string& k : emojiKeys)
        shared += animatedKeys.count(k);
    if (shared != kSharedEmojiAnimatedKeys)
        fail(0, "[emoji] and [animated] share " + std::to_string(shared) + " shortcodes, expected " + std::to_string(kSharedEmojiAnimatedKeys));
    std::set<std::u32string> otherValues;
    for (const auto* t : { &emoji, &animated })
        for (const Row& r : *t)
            if (auto cps = codePoints(r.value))
                otherValues.insert(*cps);
    for (const Row& r : fallback) {
        if (emojiKeys.count(r.key) || animatedKeys.count(r.key))
            fail(r.line, "[fallback] shortcode also in another table: " + r.key);
        if (auto cps = codePoints(r.value); cps && otherValues.count(*cps))
            fail(r.line, "[fallback] emoji also in another table: " + r.value);
    }

    // The fallback groups: category TAB shortcode, the categories in their
    // order and sizes, every [fallback] shortcode exactly once.
    {
        std::set<std::string> fallbackKeys, grouped;
        for (const Row& r : fallback)
            fallbackKeys.insert(r.key);
        std::size_t at = 0;
        for (const FallbackGroup& g : kFallbackGroups) {
            for (std::size_t i = 0; i < g.rows; ++i, ++at) {
                if (at >= groups.size()) {
                    fail(0, std::string("[fallback_groups] ends inside \"") + g.name + "\"");
                    break;
                }
                const Row& r = groups[at];
                // In this section the "key" column holds the category and the
                // "value" column the shortcode.
                if (r.key != g.name)
                    fail(r.line, std::string("[fallback_groups] expected a row of \"") + g.name + "\", found \"" + r.key + "\"");
                if (!fallbackKeys.count(r.value))
                    fail(r.line, "[fallback_groups] shortcode not in [fallback]: " + r.value);
                else if (!grouped.insert(r.value).second)
                    fail(r.line, "[fallback_groups] shortcode in two groups: " + r.value);
            }
        }
        if (groups.size() != kFallbackRows || grouped.size() != kFallbackRows)
            fail(0, "[fallback_groups] has " + std::to_string(groups.size()) + " rows grouping " + std::to_string(grouped.size()) + " shortcodes; expected every one of the " + std::to_string(kFallbackRows) + " [fallback] rows once");
    }

    // The reverse map: each code-point row registers its emoji alone and
    // followed by U+FE0F, first registration wins; "-" values are skipped.
    std::set<std::u16string> reverse;
    std::size_t longest = 0;
    auto registerTable = [&](const std::vector<Row>& rows) {
        std::size_t added = 0;
        for (const Row& r : rows) {
            if (!isCodePointValue(r.value))
                continue;
            const auto cps = codePoints(r.value);
            if (!cps)
                continue;
            std::u16string text = toUtf16(*cps);
            for (int variant = 0; variant < 2; ++variant) {
                if (variant == 1)
                    text.push_back(u'\uFE0F');
                if (reverse.insert(text).second) {
                    ++added;
                    longest = std::max(longest, text.size());
                }
            }
        }
        return added;
    };
    const std::size_t fromAnimated = registerTable(animated);
    const std::size_t fromEmoji = registerTable(emoji);
    const std::size_t fromFallback = registerTable(fallback);
    if (fromAnimated != kReverseFromAnimated || fromEmoji != kReverseFromEmoji || fromFallback != kReverseFromFallback
        || reverse.size() != kReverseTotal || longest != kReverseLongestKey)
        fail(0, "reverse map has " + std::to_string(reverse.size()) + " entries (" + std::to_string(fromAnimated) + "/" + std::to_string(fromEmoji) + "/" + std::to_string(fromFallback) + ", longest " + std::to_string(longest) + "); expected " + std::to_string(kReverseTotal) + " (" + std::to_string(kReverseFromAnimated) + "/" + std::to_string(kReverseFromEmoji) + "/" + std::to_string(kReverseFromFallback) + ", longest " + std::to_string(kReverseLongestKey) + ")");

    if (g_errors > 0 || !keysOk) {
        std::cerr << g_inputName << ": " << g_errors << " error(s); emoji tables not generated\n";
        return 1;
    }

    std::ostringstream out;
    out << "// Generated by emoji_table_gen from emoji_tables.tsv. Do not edit.\n\n"
           "#include \"services/emoji/emoji_table_data.h\"\n\n"
           "#include <iterator>\n\n"
           "namespace emoji_data {\n\nnamespace {\n\n";
    writeTable(out, "kEmoji", "kEmojiMapRows", emoji);
    writeTable(out, "kAnimated", "kAnimatedEmojiMapRows", animated);
    writeTable(out, "kFallback", "kFallbackEmojiMapRows", fallback);
    writeTable(out, "kSpecial", "kSpecialEmojiMapRows", special);
    // Stored as (shortcode, category).
    std::vector<Row> groupRows;
    for (const Row& r : groups)
        groupRows.push_back(Row { r.value, r.key, r.line });
    writeTable(out, "kFallbackGroups", "kFallbackEmojiMapRows", groupRows);
    out << "} // namespace\n\n"
           "std::span<const EmojiRow> emojiMapRows() { return kEmoji; }\n"
           "std::span<const EmojiRow> animatedEmojiMapRows() { return kAnimated; }\n"
           "std::span<const EmojiRow> fallbackEmojiMapRows() { return kFallback; }\n"
           "std::span<const EmojiRow> specialEmojiMapRows() { return kSpecial; }\n"
           "std::span<const EmojiRow> fallbackEmojiCategoryRows() { return kFallbackGroups; }\n\n"
           "} // namespace emoji_data\n";

    const std::string text = out.str();
    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file << text;
    if (!file) {
        fail(0, std::string("cannot write ") + argv[2]);
        return 1;
    }
    return 0;
}
