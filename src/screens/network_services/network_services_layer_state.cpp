#include "screens/network_services/network_services_layer_state.h"

#include "providers/chat_tools_providers.h"
#include "providers/provider_scope.h"
#include "screens/network_services/identify/nick_identify_flow.h"

NetworkServicesLayerState::NetworkServicesLayerState(QObject* parent)
    : NetworkServicesLayerState(ProviderScope::rootOrStart(), parent)
{
}

NetworkServicesLayerState::NetworkServicesLayerState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
    , _tools(scope.read(networkServicesToolsProvider))
    , _nickIdentify(new NickIdentifyFlow(scope, this))
{
    connect(_nickIdentify, &NickIdentifyFlow::dialogOpened, this, &NetworkServicesLayerState::nickIdentifyDialogRequested);
    _tools.setViews(this);
}

NetworkServicesLayerState::~NetworkServicesLayerState() { _tools.clearViews(this); }

bool NetworkServicesLayerState::showNickIdentifyDialog()
{
    // An open dialog stays as it is; it is on screen all the same.
    _nickIdentify->showNickIdentifyDialog();
    return true;
}

bool NetworkServicesLayerState::showNickRegistrationDialog()
{
    emit nickRegistrationDialogRequested();
    return true;
}

bool NetworkServicesLayerState::showServicesMenu()
{
    emit servicesMenuRequested();
    return true;
}

bool NetworkServicesLayerState::showAdvancedSettingsDialog()
{
    emit advancedSettingsRequested();
    return true;
}

bool NetworkServicesLayerState::showVirtualIPDialog()
{
    emit virtualIPDialogRequested();
    return true;
}

bool NetworkServicesLayerState::showChannelRegistrationDialog()
{
    emit channelRegistrationDialogRequested();
    return true;
}

bool NetworkServicesLayerState::showRecoverNickDialog()
{
    emit recoverNickDialogRequested();
    return true;
}

bool NetworkServicesLayerState::showModerationTemplatesDialog(const QString& channel)
{
    emit moderationTemplatesRequested(channel);
    return true;
}

bool NetworkServicesLayerState::showChannelInsightsDialog(const QString& channel)
{
    emit channelInsightsRequested(channel);
    return true;
}

bool NetworkServicesLayerState::showMultisalaDialog(const QString& channel)
{
    emit multisalaDialogRequested(channel);
    return true;
}

void NetworkServicesLayerState::noticeIncomingMessage(const IRCMessage& message)
{
    _nickIdentify->noticeIncomingMessage(message);
}

bool NetworkServicesLayerState::takeIncomingMessage(const IRCMessage& message)
{
    return _nickIdentify->takeIncomingMessage(message);
}

void NetworkServicesLayerState::connected() { _nickIdentify->_onIrcConnectedForNickStatusCheck(); }
