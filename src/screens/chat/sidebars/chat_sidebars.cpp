#include "screens/chat/sidebars/chat_sidebars.h"

#include "providers/composer_preference_providers.h"
#include "providers/irc_provider.h"
#include "providers/provider_scope.h"
#include "providers/radio_actions.h"
#include "providers/runtime_providers.h"
#include "screens/chat/sidebars/channel_tree_model.h"
#include "screens/chat/sidebars/user_list_model.h"
#include "shell/requests/shell_requests.h"
#include "shell/requests/shell_router.h"

ChatSidebars::ChatSidebars(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
    , _tree(new ChannelTreeModel(scope, this))
    , _users(new UserListModel(scope, this))
{
    // A double tap on a user opens the private conversation as the channel
    // tree does.
    _users->setOpenPrivateHandler([this](const QString& nick) { _tree->openPrivateMessage(nick); });
    connect(_tree, &ChannelTreeModel::snackBarRequested, this, &ChatSidebars::snackBarRequested);
    connect(_users, &UserListModel::snackBarRequested, this, &ChatSidebars::snackBarRequested);
    connect(_users, &UserListModel::buzzSnackRequested, this, &ChatSidebars::buzzSnackRequested);
}

ChatSidebars::~ChatSidebars() = default;

bool ChatSidebars::radioEnabled() const
{
    return _scope.read(featureConfigProvider).state().radioEnabled();
}

QString ChatSidebars::_current() const
{
    return _scope.read(currentChannelProvider).state().value_or(QString());
}

void ChatSidebars::_unavailableUnless(bool opened)
{
    if (!opened)
        _scope.read(shellRouterProvider).answerUnavailable();
}

void ChatSidebars::openSongRequests()
{
    _unavailableUnless(_scope.read(radioActionsProvider).showRequestDialog(QString()));
}

void ChatSidebars::openMultisala()
{
    _scope.read(shellRouterProvider).request(shell::OpenMultisala { _current() });
}

void ChatSidebars::openChannelSettings()
{
    const QString channel = _current();
    if (!_scope.read(ircServiceProvider).isChannelName(channel))
        return;
    _scope.read(shellRouterProvider).request(shell::OpenChannelSettingsMenu { channel });
}
