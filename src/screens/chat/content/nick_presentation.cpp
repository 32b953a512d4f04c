/*
 * Decides how a nick is shown, from arguments alone and without keeping state. customRobotFor is
 * the shared lookup: getUserIcon takes a robot's own icon from it, and isRobotPeer asks it before
 * judging by the nick's spelling.
 */
#include "screens/chat/content/nick_presentation.h"

#include "utils/avatar_initial.h"
#include "utils/nick_colors.h"

namespace nick_presentation {

std::optional<CustomRobot> customRobotFor(const QString& nick, const QList<CustomRobot>& robots)
{
    // When several robots share a nick, the first in the list wins.
    for (const CustomRobot& robot : robots)
        if (robot.nick().compare(nick, Qt::CaseInsensitive) == 0)
            return robot;
    return std::nullopt;
}

QString getUserIcon(const std::optional<QString>& prefix, bool isRobot, const QString& nick, const EmojiConfig& emoji,
                    const QList<CustomRobot>& robots)
{
    if (isRobot) {
        const std::optional<CustomRobot> robot = customRobotFor(nick, robots);
        if (robot && !robot->icon().isEmpty())
            return robot->icon();
        return emoji.robotEmoji();
    }
    // A missing prefix becomes an empty string, which matches no role and ends at the user emoji,
    // as does a longer prefix such as "@+".
    const QString p = prefix.value_or(QString());
    if (p == QLatin1String("@"))
        return emoji.operatorEmoji();
    // Networks mark the channel owner with "~" or "&" depending on the
    // server software; both are the owner.
    if (p == QLatin1String("~") || p == QLatin1String("&"))
        return emoji.ownerEmoji();
    if (p == QLatin1String("%"))
        return emoji.halfopEmoji();
    if (p == QLatin1String("+"))
        return emoji.voiceEmoji();
    return emoji.userEmoji();
}

QList<QColor> nickLetterColors(const QString& nick, bool letterColorsOn)
{
    return letterColorsOn ? colorsPerLetter(nick) : QList<QColor> {};
}

QColor ownNickDisplayColor(std::optional<qint64> nickColor, const AppTheme& theme)
{
    // The range is tested before the cast to std::size_t, where -1 would become a huge index; out
    // of range means the theme's colour.
    if (nickColor && *nickColor >= 0 && *nickColor < qint64(kNickColors.size()))
        return QColor::fromRgba(kNickColors[std::size_t(*nickColor)]);
    return QColor::fromRgba(theme.primary());
}

bool isRobotPeer(const QString& displayNick, const QList<CustomRobot>& robots)
{
    if (customRobotFor(displayNick, robots))
        return true;
    // Lowered first, so "HelpBot" matches, while "robotics" does not, having "bot" only in the
    // middle.
    const QString lower = displayNick.toLower();
    return lower.endsWith(QLatin1String("bot")) || lower.startsWith(QLatin1String("radio"));
}

QString avatarInitial(const QString& nick)
{
    return avatarInitialOf(nick);
}

} // namespace nick_presentation
