/*
 * Holds the fixed table of bot commands and builds from it the lines that go to the channel. The
 * layer state shows the groups and turns a chosen word or a typed nick into a line here. An empty
 * string from either builder means there is nothing to send, so callers test for it before writing
 * to the channel.
 */
#include "screens/werewolf/werewolf_commands.h"

#include "config/deployment_settings.h"

// QML gets the list as variants, each wrapping a copy of a command, so nothing done there reaches
// the table.
QVariantList WerewolfCommandGroup::commandValues() const
{
    QVariantList out;
    out.reserve(commands.size());
    for (const WerewolfCommand& c : commands)
        out << QVariant::fromValue(c);
    return out;
}

namespace werewolf {

// Built on the first call and kept to the end of the program, so the reference stays valid. A word
// added here becomes a button and at the same time passes isCommand.
const QList<WerewolfCommandGroup>& commandGroups()
{
    static const QList<WerewolfCommandGroup> groups {
        { QStringLiteral("Gestión de partida"),
          {
              { QStringLiteral("begingame"), QStringLiteral("Crear partida") },
              { QStringLiteral("startgame"), QStringLiteral("Empezar") },
              { QStringLiteral("leavegame"), QStringLiteral("Salir") },
              { QStringLiteral("tellrules"), QStringLiteral("Reglas") },
          } },
        { QStringLiteral("Jugador"),
          {
              { QStringLiteral("joingame"), QStringLiteral("Unirse") },
              { QStringLiteral("protect"), QStringLiteral("Proteger") },
              { kVotekill, QStringLiteral("Votar matar") },
              { QStringLiteral("votes"), QStringLiteral("Ver votos") },
              { QStringLiteral("whatami"), QStringLiteral("Mi rol") },
          } },
        { QStringLiteral("Información y puntuación"),
          {
              { QStringLiteral("listplayers"), QStringLiteral("Jugadores") },
              { QStringLiteral("listscores"), QStringLiteral("Puntuaciones") },
              { QStringLiteral("myscore"), QStringLiteral("Mi puntuación") },
          } },
        { QStringLiteral("Opciones avanzadas"),
          {
              { QStringLiteral("setkey"), QStringLiteral("Setkey") },
              { QStringLiteral("setoption"), QStringLiteral("Setoption") },
              { QStringLiteral("showoptions"), QStringLiteral("Ver opciones") },
          } },
    };
    return groups;
}

// Exact, case-sensitive match over all groups: "votes" is found, "Votes" and ".votes" are not.
bool isCommand(const QString& command)
{
    for (const WerewolfCommandGroup& group : commandGroups())
        for (const WerewolfCommand& c : group.commands)
            if (c.command == command)
                return true;
    return false;
}

QString commandLine(const QString& command)
{
    return isCommand(command) ? QLatin1Char('.') + command : QString();
}

QString votekillLine(const QString& typed)
{
    // Only the outer blanks go: "  Ana " gives ".votekill Ana", and blanks inside the text stay.
    const QString nick = typed.trimmed();
    return nick.isEmpty() ? QString() : QLatin1Char('.') + kVotekill + QLatin1Char(' ') + nick;
}

QString sentText(const QString& line)
{
    // Both values go into one arg call, which fills the markers in a single pass. With chained
    // calls, a typed nick containing "%2" would itself be replaced by the channel.
    return QStringLiteral("Comando \"%1\" enviado a %2").arg(line, kChannel);
}

QString rulesPage() { return deployment().werewolfRulesPage(); }

QString rulesPageAddress() { return QStringLiteral("https://") + rulesPage(); }

} // namespace werewolf
