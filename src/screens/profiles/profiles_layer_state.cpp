#include "screens/profiles/profiles_layer_state.h"

#include "providers/chat_tools_providers.h"
#include "providers/provider_scope.h"

ProfilesLayerState::ProfilesLayerState(QObject* parent)
    : ProfilesLayerState(ProviderScope::rootOrStart(), parent)
{
}

ProfilesLayerState::ProfilesLayerState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _tools(scope.read(profileToolsProvider))
{
    _tools.setViews(this);
}

ProfilesLayerState::~ProfilesLayerState() { _tools.clearViews(this); }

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
