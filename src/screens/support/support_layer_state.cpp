/*
 * Turns two shell requests into signals for the support layer, from construction until
 * destruction.
 */
#include "screens/support/support_layer_state.h"

#include "providers/provider_scope.h"
#include "shell/requests/shell_requests.h"
#include "shell/requests/shell_router.h"

SupportLayerState::SupportLayerState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _shell(scope.read(shellRouterProvider))
{
    _shell.handleAlways<shell::OpenSupportCentre>(this, [this](const auto&) { emit sheetRequested(); });
    _shell.handleAlways<shell::OpenConnectionDebug>(this,
                                                    [this](const auto& request) { emit debugWindowRequested(request.lines); });
}

// The handlers capture this, so they are released before the object goes.
SupportLayerState::~SupportLayerState() { _shell.release(this); }
