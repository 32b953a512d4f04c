#include "screens/chat/composer/composer_operations.h"

bool ComposerOperationsStandIn::_refuse(const QString& operation, const QStringList& arguments)
{
    record(operation, arguments);
    return false;
}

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
    Q_UNUSED(password);
    return _refuse(QStringLiteral("oper"), { name });
}

bool ComposerOperationsStandIn::linksCommand() { return _refuse(QStringLiteral("linksCommand")); }
bool ComposerOperationsStandIn::mapCommand() { return _refuse(QStringLiteral("mapCommand")); }
bool ComposerOperationsStandIn::statsCommand(const QString& type) { return _refuse(QStringLiteral("statsCommand"), { type }); }
bool ComposerOperationsStandIn::traceTarget(const QString& target) { return _refuse(QStringLiteral("traceTarget"), { target }); }
bool ComposerOperationsStandIn::versionCommand() { return _refuse(QStringLiteral("versionCommand")); }
bool ComposerOperationsStandIn::adminCommand() { return _refuse(QStringLiteral("adminCommand")); }
bool ComposerOperationsStandIn::lusersCommand() { return _refuse(QStringLiteral("lusersCommand")); }
bool ComposerOperationsStandIn::rehashServer() { return _refuse(QStringLiteral("rehashServer")); }

bool ComposerOperationsStandIn::showWhoResultsWindow(const QString& target)
{
    return _tools.showWhoResults(target);
}

bool ComposerOperationsStandIn::showListResultsWindow(const std::optional<QString>& pattern)
{
    return _tools.showListResults(pattern);
}

bool ComposerOperationsStandIn::showNamesResultsWindow(const QString& channel)
{
    return _tools.showNamesResults(channel);
}

bool ComposerOperationsStandIn::showIRCOpResultsWindow(const QString& title)
{
    return _refuse(QStringLiteral("showIRCOpResultsWindow"), { title });
}

bool ComposerOperationsStandIn::translationCommand(const QString& word, const QStringList& arguments)
{
    return _refuse(QStringLiteral("translationCommand"), QStringList { word } + arguments);
}
