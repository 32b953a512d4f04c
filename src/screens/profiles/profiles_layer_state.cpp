/*
 * Registers itself with the shell router for two kinds of request and turns each into a signal
 * carrying the trimmed nick. The returned bool goes back to the router as the handler's result.
 */
#include "screens/profiles/profiles_layer_state.h"

#include "providers/provider_scope.h"
#include "shell/requests/shell_requests.h"

ProfilesLayerState::ProfilesLayerState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _shell(scope.read(shellRouterProvider))
{
    _shell.handle<shell::OpenUserProfile>(this, [this](const auto& request) { return openUserProfile(request.nick); });
    _shell.handle<shell::OpenProfileMenu>(this,
                                          [this](const auto& request) { return openProfileConfigMenu(request.nick); });
}

// The handlers capture this, so they must be withdrawn before the object is gone.
ProfilesLayerState::~ProfilesLayerState() { _shell.release(this); }

bool ProfilesLayerState::openUserProfile(const QString& nick)
{
    const QString trimmed = nick.trimmed();
    if (trimmed.isEmpty())
        return false;
    emit userProfileRequested(trimmed);
    return true;
}

bool ProfilesLayerState::openProfileConfigMenu(const QString& nick)
{
    const QString trimmed = nick.trimmed();
    if (trimmed.isEmpty())
        return false;
    emit profileConfigMenuRequested(trimmed);
    return true;
}
