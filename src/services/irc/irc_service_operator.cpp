// IRC-operator commands: the lines an operator's action becomes, on their
// three routes (direct, relayed to the operator service, captured).
//
// Not written yet: every command reports that it wrote nothing.

#include "services/irc/irc_service.h"

bool IRCService::mkpasswd(const QString&) { return false; }
bool IRCService::tsctlCommand(const QString&) { return false; }
bool IRCService::dccdenyUser(const QString&) { return false; }
bool IRCService::undccdenyUser(const QString&) { return false; }
bool IRCService::locops(const QString&) { return false; }
bool IRCService::admind(const QString&) { return false; }
bool IRCService::globops(const QString&) { return false; }
bool IRCService::wallops(const QString&) { return false; }
bool IRCService::traceTarget(const QString&) { return false; }
bool IRCService::statsCommand(const QString&) { return false; }
bool IRCService::connectServer(const QString&, int, const std::optional<QString>&) { return false; }
bool IRCService::dieServer(const std::optional<QString>&) { return false; }
bool IRCService::restartServer(const std::optional<QString>&) { return false; }
bool IRCService::rehashServer() { return false; }
bool IRCService::squitServer(const QString&, const std::optional<QString>&) { return false; }
bool IRCService::saprivmsgUser(const QString&, const QString&) { return false; }
bool IRCService::svsnickUser(const QString&, const QString&) { return false; }
bool IRCService::samodeChannel(const QString&, const QString&, const std::optional<QString>&) { return false; }
bool IRCService::sapartUser(const QString&, const QString&) { return false; }
bool IRCService::sajoinUser(const QString&, const QString&) { return false; }
bool IRCService::shunUser(const QString&, const std::optional<QString>&, const std::optional<QString>&) { return false; }
bool IRCService::zlineIP(const QString&, const std::optional<QString>&, const std::optional<QString>&) { return false; }
bool IRCService::klineUser(const QString&, const std::optional<QString>&, const std::optional<QString>&) { return false; }
bool IRCService::glineUser(const QString&, const std::optional<QString>&, const std::optional<QString>&) { return false; }
bool IRCService::killUser(const QString&, const std::optional<QString>&) { return false; }
bool IRCService::oper(const QString&, const QString&) { return false; }
bool IRCService::lusersCommand() { return false; }
bool IRCService::adminCommand() { return false; }
bool IRCService::versionCommand() { return false; }
bool IRCService::mapCommand() { return false; }
bool IRCService::linksCommand() { return false; }
