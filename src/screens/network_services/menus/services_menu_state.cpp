/*
 * Holds which menu is shown and carries a tapped row's action across the closing of that menu.
 * choose() stores the key and asks for the close, and the action runs only when closed() is called
 * afterwards, so whoever draws the menu must report that it has gone. Most actions go to the
 * shell's router; the update check starts directly and shows a snack bar.
 */
#include "screens/network_services/menus/services_menu_state.h"

#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "providers/update_check.h"
#include "shell/requests/shell_requests.h"
#include "shell/requests/shell_router.h"

#include <utility>

ServicesMenuState::ServicesMenuState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
    , _rows(new ServicesMenuModel(false, this))
{
}

void ServicesMenuState::setAdvanced(bool advanced)
{
    if (_advanced == advanced)
        return;
    _advanced = advanced;
    ServicesMenuModel* old = _rows;
    _rows = new ServicesMenuModel(advanced, this);
    emit advancedChanged();
    // Deleted only later, because views may still hold the old model until they have reacted to
    // advancedChanged.
    old->deleteLater();
}

QString ServicesMenuState::title() const
{
    return _advanced ? QStringLiteral("Ajustes Avanzados") : QStringLiteral("Servicios");
}

void ServicesMenuState::choose(const QString& action)
{
    // The key is looked up among the rows of the current menu only, so "debugConnection" is
    // ignored unless the menu is advanced. A second tap before the close replaces the first.
    for (const ServicesMenuModel::Row& row : ServicesMenuModel::rowsFor(_advanced)) {
        if (row.action == action) {
            _pending = action;
            emit closeRequested();
            return;
        }
    }
}

void ServicesMenuState::closed()
{
    // The key is cleared before the action runs, so a repeated closed(), even one caused by the
    // action itself, finds nothing to run.
    const QString action = std::exchange(_pending, QString());
    if (!action.isEmpty())
        _run(action);
}

void ServicesMenuState::_run(const QString& action)
{
    shell::Router& router = _scope.read(shellRouterProvider);
    if (action == ServicesMenuModel::kRegisterNick)
        router.offer(shell::OpenNickRegistration {});
    else if (action == ServicesMenuModel::kRegisterChannel)
        router.offer(shell::OpenChannelRegistration {});
    else if (action == ServicesMenuModel::kVirtualIP)
        router.offer(shell::OpenVirtualIp {});
    else if (action == ServicesMenuModel::kDebugConnection)
        router.request(shell::OpenConnectionDebug { _scope.read(debugLogProvider).state() });
    else if (action == ServicesMenuModel::kCheckUpdates) {
        support::_checkForUpdates(_scope);
        emit snackBarRequested(support::kCheckingUpdatesText, support::kCheckingUpdatesSnackMs, QString(),
                               support::kCheckingUpdatesColor.name());
    }
}
