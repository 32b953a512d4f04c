/*
 * Holds one ordered table that gives each kind of action its emoji, text, colour, particles and
 * shake flag, and looks a kind up in it. The table is built on first use and shared by reference,
 * while a lookup hands out a copy.
 */
#include "services/action_looks.h"

namespace chat_events {

// --- received actions --------------------------------------------------------------

const QList<std::pair<QString, ActionLook>>& actionLooks()
{
    // U+FE0F asks for the coloured emoji form of the heart, which may otherwise be drawn as a
    // plain text symbol. Kiss and hug both use it.
    static const QString heart = QStringLiteral("\u2764\uFE0F");
    // Each row gives emoji, text, colour, particles and shake, in the order of the struct's
    // fields, because the braces fill them by position. Colours are written as alpha, red, green,
    // blue: 0xFFFF4081 is opaque with red 255, green 64 and blue 129. Only poke and slap shake.
    static const QList<std::pair<QString, ActionLook>> looks {
        { QStringLiteral("kiss"), { QStringLiteral("💋"), QStringLiteral("te ha dado un beso"), QColor::fromRgba(0xFFFF4081), { heart, QStringLiteral("💕"), QStringLiteral("💖") }, false } },
        { QStringLiteral("poke"), { QStringLiteral("👊"), QStringLiteral("te ha dado un zumbido"), QColor::fromRgba(0xFF009688), { QStringLiteral("💥"), QStringLiteral("⚡") }, true } },
        { QStringLiteral("slap"), { QStringLiteral("🤚"), QStringLiteral("te ha dado una bofetada"), QColor::fromRgba(0xFFF44336), { QStringLiteral("💥"), QStringLiteral("⭐"), QStringLiteral("💫") }, true } },
        { QStringLiteral("hug"), { QStringLiteral("🤗"), QStringLiteral("te ha dado un abrazo"), QColor::fromRgba(0xFFFF9800), { heart, QStringLiteral("🧡"), QStringLiteral("💛") }, false } },
        { QStringLiteral("highfive"), { QStringLiteral("🙏"), QStringLiteral("te ha dado un high five"), QColor::fromRgba(0xFFFFC107), { QStringLiteral("✨"), QStringLiteral("⭐"), QStringLiteral("🌟") }, false } },
        { QStringLiteral("wave"), { QStringLiteral("👋"), QStringLiteral("te ha saludado"), QColor::fromRgba(0xFF2196F3), { QStringLiteral("✨"), QStringLiteral("💫") }, false } },
        { QStringLiteral("spray"), { QStringLiteral("💦"), QStringLiteral("te ha rociado con agua"), QColor::fromRgba(0xFF00BCD4), { QStringLiteral("💧"), QStringLiteral("💦"), QStringLiteral("🌊") }, false } },
        { QStringLiteral("coffee"), { QStringLiteral("☕"), QStringLiteral("te ha dado un café"), QColor::fromRgba(0xFF795548), { QStringLiteral("☕"), QStringLiteral("🫖") }, false } },
        { QStringLiteral("beer"), { QStringLiteral("🍺"), QStringLiteral("te ha invitado una cerveza"), QColor::fromRgba(0xFFFF8F00), { QStringLiteral("🍺"), QStringLiteral("🍻"), QStringLiteral("🥂") }, false } },
        { QStringLiteral("fire"), { QStringLiteral("🔥"), QStringLiteral("te ha lanzado fuego"), QColor::fromRgba(0xFFFF5722), { QStringLiteral("🔥"), QStringLiteral("💥"), QStringLiteral("🌋") }, false } },
        { QStringLiteral("money"), { QStringLiteral("💶"), QStringLiteral("te ha susurrado billetes de 10€"), QColor::fromRgba(0xFF2E7D32), { QStringLiteral("💶"), QStringLiteral("💶"), QStringLiteral("🤑"), QStringLiteral("✨") }, false } },
    };
    return looks;
}

// Walks the table in order and returns a copy of the first match, so the caller may change it
// without touching the table. The comparison is case-sensitive: "hug" is found, "Hug" gives no
// value.
std::optional<ActionLook> actionLookFor(const QString& kind)
{
    for (const auto& [name, look] : actionLooks()) {
        if (name == kind)
            return look;
    }
    return std::nullopt;
}

} // namespace chat_events
