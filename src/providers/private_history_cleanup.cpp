/*
 * Deletes private conversations in two stages: first from the message store, then from the history
 * files, one server key at a time. historyServerKeys joins the configured hosts with the keys the
 * files themselves report, so history under a host that is no longer configured is reached too.
 * Failures and exceptions come back as text.
 */
#include "providers/private_history_cleanup.h"

#include "config/deployment_settings.h"
#include "providers/irc_provider.h"
#include "providers/messages_provider.h"
#include "providers/provider_scope.h"
#include "services/chat_history_service.h"
#include "services/irc/irc_service.h"

#include <exception>

QStringList historyServerKeys(ProviderScope& scope)
{
    const DeploymentSettings& d = deployment();
    QStringList keys { QStringLiteral("default"), d.cedarServerHost(), d.alderServerHost(), d.larchServerHost() };
    for (const QString& server : scope.chatHistory().serverKeys())
        if (!keys.contains(server))
            keys.append(server);
    // QString() equals any empty string, so this drops hosts left unset. Two settings may also
    // name the same host, which the loop above does not check; the first one keeps its place.
    keys.removeAll(QString());
    keys.removeDuplicates();
    return keys;
}

std::optional<QString> clearAllPrivateHistory(ProviderScope& scope)
{
    try {
        scope.read(messagesProvider).clearPrivateMessages();
        ChatHistoryService& history = scope.chatHistory();
        // Only the connected server has named its channel prefixes; the
        // others are read with the prefixes every server starts with.
        const IRCService& engine = scope.read(ircServiceProvider);
        const std::optional<QString>& connected = engine.currentServer();
        std::optional<QString> firstFailure;
        for (const QString& server : historyServerKeys(scope)) {
            const QStringView types = connected && *connected == server ? QStringView(engine.chanTypes())
                                                                        : irc::kDefaultChanTypes;
            std::optional<QString> failure = history.deletePrivateMessages(server, types);
            // A failed server does not stop the others; only the first text is kept.
            if (failure && !firstFailure)
                firstFailure = std::move(failure);
        }
        return firstFailure;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("error desconocido");
    }
}
