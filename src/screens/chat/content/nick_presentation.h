#pragma once

// How a nick is drawn wherever the chat screen shows one (user list,
// conversation entries, message rows): the icon beside it, whether its
// letters each get their own colour, the colour of the own nick, and
// whether a private conversation's peer looks like a robot.

#include "app_export.h"
#include "models/app_theme.h"
#include "models/custom_robot.h"
#include "models/emoji_config.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace nick_presentation {

// The icon text beside a nick: for a robot its custom robot's own icon when
// it has one, else the robot emoji; then the emoji of the role prefix
// ("@" operator, "~" or "&" owner, "%" half-operator, "+" voice), compared
// as a whole text; anything else the user emoji.
APP_EXPORT QString getUserIcon(const std::optional<QString>& prefix, bool isRobot, const QString& nick,
                               const EmojiConfig& emoji, const QList<CustomRobot>& robots);

// One colour per letter when the user asked for coloured letters; empty for
// a nick drawn plain in its style's colour.
APP_EXPORT QList<QColor> nickLetterColors(const QString& nick, bool letterColorsOn);

// The own nick's colour: the chosen palette entry (0 to 39), else the
// theme's primary colour.
APP_EXPORT QColor ownNickDisplayColor(std::optional<qint64> nickColor, const AppTheme& theme);

// The peer of a private conversation is drawn as a robot: a custom robot of
// that nick, or a nick ending in "bot" or beginning with "radio".
APP_EXPORT bool isRobotPeer(const QString& displayNick, const QList<CustomRobot>& robots);

// The custom robot of that nick, if any (letter case ignored).
APP_EXPORT std::optional<CustomRobot> customRobotFor(const QString& nick, const QList<CustomRobot>& robots);

// The letter an avatar without a picture shows: the nick's first
// character in upper case ("?" for no nick).
APP_EXPORT QString avatarInitial(const QString& nick);

} // namespace nick_presentation
