#pragma once

// The werewolf game is refereed by a bot in its channel that reads chat
// lines beginning with "."; the client only offers the bot's commands as
// buttons and writes the chosen line. This is the command table and the
// lines and texts made from it.

#include "app_export.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// One button of the command sheet.
class APP_EXPORT WerewolfCommand {
    Q_GADGET
    QML_VALUE_TYPE(werewolfCommand)
    // The bot's command word, without the dot.
    Q_PROPERTY(QString command MEMBER command CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
public:
    QString command;
    QString label;
    bool operator==(const WerewolfCommand&) const = default;
};

// One group of the sheet: its heading and its buttons in order.
class APP_EXPORT WerewolfCommandGroup {
    Q_GADGET
    QML_VALUE_TYPE(werewolfCommandGroup)
    Q_PROPERTY(QString heading MEMBER heading CONSTANT)
    // WerewolfCommand values, in order.
    Q_PROPERTY(QVariantList commands READ commandValues CONSTANT)
public:
    QString heading;
    QList<WerewolfCommand> commands;
    QVariantList commandValues() const;
};

namespace werewolf {

inline const QString kChannel = QStringLiteral("#werewolf");
// The command whose button asks for a nick first.
inline const QString kVotekill = QStringLiteral("votekill");
// How long the confirmation and the refusal stay.
inline constexpr int kSnackMs = 2000;
inline const QString kNotSentText = QStringLiteral("No se envió: no estás en #werewolf.");

// The sheet's groups, top to bottom.
APP_EXPORT const QList<WerewolfCommandGroup>& commandGroups();
// Whether `command` is a button of the sheet.
APP_EXPORT bool isCommand(const QString& command);
// The line a button sends: the dot and the word, never an argument; "" for
// a word the sheet does not have.
APP_EXPORT QString commandLine(const QString& command);
// The vote for the typed nick, its blanks around it gone; "" when nothing
// but blanks was typed.
APP_EXPORT QString votekillLine(const QString& typed);
// The confirmation of a line that went out to the channel.
APP_EXPORT QString sentText(const QString& line);

// The rules page: the address as shown (no scheme), and what is opened.
APP_EXPORT QString rulesPage();
APP_EXPORT QString rulesPageAddress();

} // namespace werewolf
