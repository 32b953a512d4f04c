/*
 * Passes the composer's moderation and operator commands to the engine, and the result windows to
 * the shell router as request objects. Whatever bool the engine or router answers goes back to the
 * caller unchanged, so the command can tell whether anything happened. Translation words take a
 * third path: they are recorded and answered with false.
 */
#include "screens/chat/composer/composer_operations.h"
#include "shell/requests/shell_requests.h"
#include "shell/requests/shell_router.h"

// The record is the only effect; the constant false tells the calling command that nothing was
// carried out.
bool ComposerOperationsStandIn::_refuse(const QString& operation, const QStringList& arguments)
{
    record(operation, arguments);
    return false;
}

// The reason stays optional all the way down, so a kick without one remains distinct from a kick
// with an empty one.
bool ComposerOperationsStandIn::kickUser(const QString& channel, const QString& nick, const std::optional<QString>& reason)
{
    return _engine.kickUser(channel, nick, reason);
}

bool ComposerOperationsStandIn::banUser(const QString& channel, const QString& nick)
{
    return _engine.banUser(channel, nick);
}

bool ComposerOperationsStandIn::unbanUser(const QString& channel, const QString& nick)
{
    return _engine.unbanUser(channel, nick);
}

bool ComposerOperationsStandIn::setChannelMode(const QString& channel, const QString& modes,
                                               const std::optional<QString>& target)
{
    return _engine.setChannelMode(channel, modes, target);
}

bool ComposerOperationsStandIn::setChannelTopic(const QString& channel, const QString& topic)
{
    return _engine.setChannelTopic(channel, topic);
}

bool ComposerOperationsStandIn::oper(const QString& name, const QString& password)
{
    return _engine.oper(name, password);
}

bool ComposerOperationsStandIn::linksCommand() { return _engine.linksCommand(); }
bool ComposerOperationsStandIn::mapCommand() { return _engine.mapCommand(); }
bool ComposerOperationsStandIn::statsCommand(const QString& type) { return _engine.statsCommand(type); }
bool ComposerOperationsStandIn::traceTarget(const QString& target) { return _engine.traceTarget(target); }
bool ComposerOperationsStandIn::versionCommand() { return _engine.versionCommand(); }
bool ComposerOperationsStandIn::adminCommand() { return _engine.adminCommand(); }
bool ComposerOperationsStandIn::lusersCommand() { return _engine.lusersCommand(); }
bool ComposerOperationsStandIn::rehashServer() { return _engine.rehashServer(); }

// Sends no WHO itself: the request must already have gone out, and this only offers the window for
// its target.
bool ComposerOperationsStandIn::showWhoResultsWindow(const QString& target)
{
    return _shell.offer(shell::OpenWhoResults { target });
}

bool ComposerOperationsStandIn::showListResultsWindow(const std::optional<QString>& pattern)
{
    return _shell.offer(shell::OpenListResults { pattern });
}

bool ComposerOperationsStandIn::showNamesResultsWindow(const QString& channel)
{
    return _shell.offer(shell::OpenNamesResults { channel });
}

bool ComposerOperationsStandIn::showIRCOpResultsWindow(const QString& title)
{
    return _shell.offer(shell::OpenIrcOpResults { title });
}

// The word leads the recorded list because all translation words share one operation name:
// "tradtest" with "a" is recorded as "tradtest", "a".
bool ComposerOperationsStandIn::translationCommand(const QString& word, const QStringList& arguments)
{
    return _refuse(QStringLiteral("translationCommand"), QStringList { word } + arguments);
}
