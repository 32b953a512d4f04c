#include "qml/app_lifecycle.h"

#include "config/deployment_settings.h"
#include "platform/freedesktop_notifications.h"
#include "platform/method_channel.h"
#include "providers/irc_provider.h"
#include "providers/messages_provider.h"
#include "providers/notification_service_provider.h"
#include "providers/private_history_cleanup.h"
#include "providers/provider_scope.h"
#include "providers/radio_hooks.h"
#include "providers/service_providers.h"
#include "providers/stand_in_providers.h"
#include "providers/tessaly_radio_dj_provider.h"
#include "providers/update_provider.h"
#include "services/chat_history_service.h"
#include "services/irc/irc_service.h"
#include "utils/app_version.h"
#include "utils/log_categories.h"

#include <QGuiApplication>

#include <exception>

AppLifecycle::AppLifecycle(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(&scope)
{
    // The login's and the chat header's version labels read it.
    applyAppVersion();
    scope.read(ircServiceProvider);
    scope.read(updateProvider);
    scope.read(moderationServerProvider);
    scope.read(unrealircdReputationSyncProvider);
    // The DJ robot's lines are read from the first one stored, and a lost
    // connection stops the radio; both hook themselves in when built.
    scope.read(dirudozEvuzeLiveDjProvider);
    scope.read(radioConnectionHookProvider);
    // The desktop's side of the notification channel, unless the embedder
    // (a test) has put its own there.
    if (!MethodChannel::hasHandler(ChannelNotificationService::kChannelName))
        (new FreedesktopNotifications(QDBusConnection::sessionBus(), this))->registerHandler();

    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, &AppLifecycle::handleApplicationState);
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &AppLifecycle::cleanupPrivateMessages);
}

AppLifecycle::~AppLifecycle()
{
    cleanupPrivateMessages();
}

void AppLifecycle::handleApplicationState(Qt::ApplicationState state)
{
    if (!_scope)
        return;
    _scope->read(ircServiceProvider).handleAppLifecycleState(state);
    // Back in the window, the user sees what the badge counted: it clears.
    if (state == Qt::ApplicationActive) {
        DesktopNotificationService& notifications = _scope->read(notificationServiceProvider);
        if (notifications.unreadCount() != 0)
            notifications.updateBadge(0);
    }
}

QStringList AppLifecycle::cleanupServerKeys() const
{
    return _scope ? historyServerKeys(*_scope) : QStringList {};
}

void AppLifecycle::cleanupPrivateMessages()
{
    if (!_scope)
        return;
    try {
        MessagesNotifier& messages = _scope->read(messagesProvider);
        messages.clearPrivateMessages();
        // The stored copy is written again a second later, so a line that
        // arrives meanwhile cannot leave the stored copy behind the list.
        messages._updateStateAndSave(messages.state());
        ChatHistoryService& history = _scope->chatHistory();
        // Only the connected server has named its channel prefixes; the
        // others are read with the prefixes every server starts with.
        const IRCService& engine = _scope->read(ircServiceProvider);
        const std::optional<QString>& connected = engine.currentServer();
        for (const QString& server : cleanupServerKeys())
            history.deletePrivateMessages(server, connected && *connected == server ? QStringView(engine.chanTypes()) : irc::kDefaultChanTypes);
    } catch (const std::exception& e) {
        WL_DEBUG(lcUi) << "⚠️ [AppRoot] Error limpiando privados: " << e.what();
    } catch (...) {
        WL_DEBUG(lcUi) << "⚠️ [AppRoot] Error limpiando privados";
    }
}
