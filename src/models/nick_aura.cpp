/*
 * Holds the look of each nick aura and turns aura names back into values. A single constexpr table
 * has one row per enum value, in enum order, so an aura's number is also its row index, and the
 * caption, ornament, colour and name accessors are array reads through info(). Two compile-time
 * checks keep table and enum in step. values() and fromId() each build a container from that table
 * on first use and keep it for the rest of the run. A new aura therefore needs an enum value, a
 * row at the same position and a higher kCount.
 */
#include "models/nick_aura.h"

#include <QHash>

#include <iterator>

namespace {

// One table row. The texts are bare pointers to string literals, which lets the whole table be
// constexpr; the accessors make a new QString from them on each call.
struct AuraInfo {
    NickAura::Value value;
    // Plain ASCII and unique across rows: fromId() uses it as a hash key, and a second row with
    // the same name would replace the first.
    const char* name;
    // UTF-8 like the emoji, because many captions carry accents.
    const char* label;
    const char* emoji; // UTF-8
    // Laid out as 0xAARRGGBB. Every row has alpha 0xFF, so the colours are opaque.
    QRgb color;
};

// The one table of aura looks: caption, ornament and accent colour.
constexpr AuraInfo kAuras[] = {
    { NickAura::none, "none", "Ninguna", "", 0xFF9E9E9E },
    { NickAura::heart, "heart", "Corazón", "❤️", 0xFFE91E63 },
    { NickAura::kiss, "kiss", "Beso", "💋", 0xFFD81B60 },
    { NickAura::storm, "storm", "Tormenta", "⛈️", 0xFF546E7A },
    { NickAura::stars, "stars", "Estrellas", "✨", 0xFFFFC107 },
    { NickAura::notes, "notes", "Notas", "🎵", 0xFF7E57C2 },
    { NickAura::moons, "moons", "Lunas", "🌙", 0xFF5C6BC0 },
    { NickAura::flowers, "flowers", "Flores", "🌸", 0xFFF48FB1 },
    { NickAura::butterflies, "butterflies", "Mariposas", "🦋", 0xFF29B6F6 },
    { NickAura::fire, "fire", "Fuego", "🔥", 0xFFFF5722 },
    { NickAura::airplane, "airplane", "Avión", "✈️", 0xFF03A9F4 },
    { NickAura::sunny, "sunny", "Sol", "☀️", 0xFFFFB300 },
    { NickAura::diamond, "diamond", "Diamante", "💎", 0xFF00BCD4 },
    { NickAura::rainbow, "rainbow", "Arcoíris", "🌈", 0xFFAB47BC },
    { NickAura::lightning, "lightning", "Rayo", "⚡", 0xFFFFEB3B },
    { NickAura::crown, "crown", "Corona", "👑", 0xFFFFD700 },
    { NickAura::clover, "clover", "Trébol", "🍀", 0xFF43A047 },
    { NickAura::waves, "waves", "Olas", "🌊", 0xFF1E88E5 },
    { NickAura::snowflake, "snowflake", "Copo de nieve", "❄️", 0xFF81D4FA },
    { NickAura::sparkle, "sparkle", "Destello", "💫", 0xFFFFCA28 },
    { NickAura::paw, "paw", "Huellas", "🐾", 0xFF8D6E63 },
    { NickAura::cherry, "cherry", "Cereza", "🍒", 0xFFC62828 },
    { NickAura::unicorn, "unicorn", "Unicornio", "🦄", 0xFFBA68C8 },
    { NickAura::rocket, "rocket", "Cohete", "🚀", 0xFF607D8B },
    { NickAura::cat, "cat", "Gato", "🐱", 0xFFFFA726 },
    { NickAura::dog, "dog", "Perro", "🐶", 0xFFA1887F },
    { NickAura::fox, "fox", "Zorro", "🦊", 0xFFFF7043 },
    { NickAura::panda, "panda", "Panda", "🐼", 0xFF424242 },
    { NickAura::penguin, "penguin", "Pingüino", "🐧", 0xFF37474F },
    { NickAura::turtle, "turtle", "Tortuga", "🐢", 0xFF66BB6A },
    { NickAura::dolphin, "dolphin", "Delfín", "🐬", 0xFF4FC3F7 },
    { NickAura::octopus, "octopus", "Pulpo", "🐙", 0xFFEC407A },
    { NickAura::ladybug, "ladybug", "Mariquita", "🐞", 0xFFE53935 },
    { NickAura::bee, "bee", "Abeja", "🐝", 0xFFFBC02D },
    { NickAura::crab, "crab", "Cangrejo", "🦀", 0xFFF4511E },
    { NickAura::fish, "fish", "Pez", "🐠", 0xFF26C6DA },
    { NickAura::ghost, "ghost", "Fantasma", "👻", 0xFFB0BEC5 },
    { NickAura::alien, "alien", "Alienígena", "👽", 0xFF76FF03 },
    { NickAura::skull, "skull", "Calavera", "💀", 0xFF757575 },
    { NickAura::devil, "devil", "Diablillo", "😈", 0xFF8E24AA },
    { NickAura::monster, "monster", "Monstruo", "👾", 0xFF7C4DFF },
    { NickAura::wizard, "wizard", "Mago", "🧙", 0xFF5E35B1 },
    { NickAura::fairy, "fairy", "Hada", "🧚", 0xFFF06292 },
    { NickAura::vampire, "vampire", "Vampiro", "🧛", 0xFFB71C1C },
    { NickAura::pumpkin, "pumpkin", "Calabaza", "🎃", 0xFFFF8F00 },
    { NickAura::zombie, "zombie", "Zombi", "🧟", 0xFF689F38 },
    { NickAura::bat, "bat", "Murciélago", "🦇", 0xFF4A148C },
    { NickAura::spider, "spider", "Araña", "🕷️", 0xFF212121 },
    { NickAura::witch, "witch", "Bruja", "🧙‍♀️", 0xFF6A1B9A },
    { NickAura::blackCat, "blackCat", "Gato negro", "🐈‍⬛", 0xFF263238 },
    { NickAura::spiderweb, "spiderweb", "Telaraña", "🕸️", 0xFF90A4AE },
    { NickAura::haunted, "haunted", "Casa encantada", "🏚️", 0xFF5D4037 },
    { NickAura::party, "party", "Fiesta", "🥳", 0xFFFF4081 },
    { NickAura::confetti, "confetti", "Confeti", "🎊", 0xFFE040FB },
    { NickAura::balloon, "balloon", "Globo", "🎈", 0xFFF44336 },
    { NickAura::gift, "gift", "Regalo", "🎁", 0xFFD32F2F },
    { NickAura::cake, "cake", "Pastel", "🎂", 0xFFFF80AB },
    { NickAura::cookie, "cookie", "Galleta", "🍪", 0xFFBC8A5F },
    { NickAura::pizza, "pizza", "Pizza", "🍕", 0xFFFFA000 },
    { NickAura::candy, "candy", "Caramelo", "🍬", 0xFFFF4FA3 },
    { NickAura::cocktail, "cocktail", "Cóctel", "🍹", 0xFFFF6E40 },
    { NickAura::lollipop, "lollipop", "Piruleta", "🍭", 0xFFE91E8C },
    { NickAura::sunflower, "sunflower", "Girasol", "🌻", 0xFFFDD835 },
    { NickAura::palm, "palm", "Palmera", "🌴", 0xFF2E7D32 },
    { NickAura::cactus, "cactus", "Cactus", "🌵", 0xFF558B2F },
    { NickAura::mushroom, "mushroom", "Seta", "🍄", 0xFFD84315 },
    { NickAura::seedling, "seedling", "Brote", "🌱", 0xFF7CB342 },
    { NickAura::leaf, "leaf", "Hoja", "🍃", 0xFF8BC34A },
    { NickAura::herb, "herb", "Hierba", "🌿", 0xFF388E3C },
    { NickAura::tulip, "tulip", "Tulipán", "🌷", 0xFFFF5C8A },
    { NickAura::shell, "shell", "Concha", "🐚", 0xFFE0A387 },
    { NickAura::whale, "whale", "Ballena", "🐳", 0xFF0288D1 },
    { NickAura::shark, "shark", "Tiburón", "🦈", 0xFF78909C },
    { NickAura::jellyfish, "jellyfish", "Medusa", "🪼", 0xFFCE93D8 },
    { NickAura::star, "star", "Estrella", "⭐", 0xFFFFC400 },
    { NickAura::comet, "comet", "Cometa", "☄️", 0xFFFF9100 },
    { NickAura::planet, "planet", "Planeta", "🪐", 0xFF7986CB },
    { NickAura::ufo, "ufo", "OVNI", "🛸", 0xFF00E676 },
    { NickAura::anchor, "anchor", "Ancla", "⚓", 0xFF1A237E },
    { NickAura::guitar, "guitar", "Guitarra", "🎸", 0xFFBF360C },
    { NickAura::microphone, "microphone", "Micrófono", "🎤", 0xFF9575CD },
    { NickAura::drum, "drum", "Tambor", "🥁", 0xFFA0522D },
    { NickAura::trophy, "trophy", "Trofeo", "🏆", 0xFFFFAB00 },
    { NickAura::soccer, "soccer", "Fútbol", "⚽", 0xFF00C853 },
    { NickAura::basketball, "basketball", "Baloncesto", "🏀", 0xFFFF6D00 },
    { NickAura::medal, "medal", "Medalla", "🏅", 0xFFFFB74D },
    { NickAura::gamepad, "gamepad", "Mando", "🎮", 0xFF3F51B5 },
    { NickAura::dice, "dice", "Dados", "🎲", 0xFFEF5350 },
    { NickAura::crystal, "crystal", "Bola de cristal", "🔮", 0xFF9C27B0 },
    { NickAura::candle, "candle", "Vela", "🕯️", 0xFFF9A825 },
    { NickAura::bell, "bell", "Campana", "🔔", 0xFFFFD54F },
    { NickAura::key, "key", "Llave", "🔑", 0xFFC0A000 },
    { NickAura::shield, "shield", "Escudo", "🛡️", 0xFF455A64 },
};
// The array takes its size from its rows, so a forgotten or extra row stops the build here. info()
// and values() rely on this, as they use kCount as their bound.
static_assert(std::size(kAuras) == NickAura::kCount);

// Checks that row i describes enum value i. Swapping the heart and kiss rows, for example, would
// put value 2 at index 1 and fail the build, instead of showing each aura with the other's look.
constexpr bool tableFollowsEnum()
{
    for (int i = 0; i < NickAura::kCount; ++i)
        if (kAuras[i].value != i)
            return false;
    return true;
}
static_assert(tableFollowsEnum(), "aura table rows must follow the enum order");

// Uses the enum value as the row index. Value is an unsigned byte, so a cast could carry a number
// up to 255; anything from kCount on gets row 0, the none row, instead of a read past the table.
// With kCount at 93, value 92 (shield) is the last with its own row.
const AuraInfo& info(NickAura::Value v)
{
    return kAuras[v < NickAura::kCount ? v : 0];
}

} // namespace

// The array is filled once, on the first call, and lives until the program ends, so callers may
// keep the reference.
const std::array<NickAura, NickAura::kCount>& NickAura::values()
{
    static const std::array<NickAura, kCount> all = [] {
        std::array<NickAura, kCount> a {};
        for (int i = 0; i < kCount; ++i)
            a[i] = kAuras[i].value;
        return a;
    }();
    return all;
}

// The hash is filled from the table on the first call, so a new row can be looked up without
// further changes here. "fire" gives value 9; "Fire", an empty name and the "NickAura.fire" made
// by toString() match no key and give none.
NickAura NickAura::fromId(QStringView name)
{
    static const QHash<QString, NickAura::Value> byName = [] {
        QHash<QString, NickAura::Value> h;
        for (const AuraInfo& a : kAuras)
            h.insert(QString::fromLatin1(a.name), a.value);
        return h;
    }();
    // The keys are QString, so the view is copied into one for the lookup. The result does not
    // tell an unknown name from a literal "none".
    return byName.value(name.toString(), none);
}

QString NickAura::name() const
{
    return QString::fromLatin1(info(_value).name);
}

// Must decode as UTF-8: read as Latin-1, the two bytes of the "ó" in "Corazón" would become two
// wrong characters.
QString NickAura::label() const
{
    return QString::fromUtf8(info(_value).label);
}

// One ornament can span several UTF-16 units: "🔥" already takes two, and the witch is a joined
// sequence of code points. Don't cut or measure the result by character count.
QString NickAura::emoji() const
{
    return QString::fromUtf8(info(_value).emoji);
}

// fromRgba() takes the alpha from the table value, whereas QColor's plain QRgb constructor would
// ignore it.
QColor NickAura::color() const
{
    return QColor::fromRgba(info(_value).color);
}

QString NickAura::toString() const
{
    return QStringLiteral("NickAura.") + name();
}
