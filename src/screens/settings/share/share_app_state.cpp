/*
 * Reads the web-chat origin once, at construction, keeping the address constant.
 */
#include "screens/settings/share/share_app_state.h"

#include "config/deployment_settings.h"

ShareAppState::ShareAppState(QObject* parent)
    : QObject(parent)
    , _address(deployment().webChatOrigin())
{
}
