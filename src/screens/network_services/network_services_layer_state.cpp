/*
 * Turns requests from the shell router into signals that ask for dialogs, and hands the identify
 * dialog, received lines and the connection event to the nick identify flow. The constructor
 * registers the handlers under this object, and the destructor releases them. Handlers for the
 * other dialogs only emit and return true, passing the channel along where the request carries
 * one; the fields and choices of those dialogs are not kept here.
 */
#include "screens/network_services/network_services_layer_state.h"

#include "providers/provider_scope.h"
#include "screens/network_services/identify/nick_identify_flow.h"
#include "shell/requests/shell_requests.h"

NetworkServicesLayerState::NetworkServicesLayerState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
    , _shell(scope.read(shellRouterProvider))
    , _nickIdentify(new NickIdentifyFlow(scope, this))
{
    // The signal is relayed from the flow, which reports when the dialog opens, so
    // showNickIdentifyDialog() emits nothing itself.
    connect(_nickIdentify, &NickIdentifyFlow::dialogOpened, this, &NetworkServicesLayerState::nickIdentifyDialogRequested);
    _shell.handle<shell::OpenNickIdentify>(this, [this](const auto&) { return showNickIdentifyDialog(); });
    _shell.handle<shell::OpenNickRegistration>(this, [this](const auto&) { return showNickRegistrationDialog(); });
    _shell.handle<shell::OpenServicesMenu>(this, [this](const auto&) { return showServicesMenu(); });
    _shell.handle<shell::OpenAdvancedSettings>(this, [this](const auto&) { return showAdvancedSettingsDialog(); });
    _shell.handle<shell::OpenVirtualIp>(this, [this](const auto&) { return showVirtualIPDialog(); });
    _shell.handle<shell::OpenChannelRegistration>(this, [this](const auto&) { return showChannelRegistrationDialog(); });
    _shell.handle<shell::OpenRecoverNick>(this, [this](const auto&) { return showRecoverNickDialog(); });
    _shell.handle<shell::OpenModerationTemplates>(this,
                                                  [this](const auto& r) { return showModerationTemplatesDialog(r.channel); });
    _shell.handle<shell::OpenChannelInsights>(this,
                                              [this](const auto& r) { return showChannelInsightsDialog(r.channel); });
    _shell.handle<shell::OpenMultisala>(this, [this](const auto& r) { return showMultisalaDialog(r.channel); });
    // The two handleAlways() callbacks return nothing, while the one that takes a line passes back
    // the flow's answer. Both line handlers dereference the message pointer, so the request must
    // carry one.
    _shell.handleAlways<shell::NoticeIncomingLine>(this, [this](const auto& r) { noticeIncomingMessage(*r.message); });
    _shell.handle<shell::TakeIncomingLine>(this, [this](const auto& r) { return takeIncomingMessage(*r.message); });
    _shell.handleAlways<shell::ServerConnected>(this, [this](const auto&) { connected(); });
}

// The handlers capture this object and use the flow, a child that the QObject base deletes after
// this body; releasing them first means none can run on a half-destroyed layer.
NetworkServicesLayerState::~NetworkServicesLayerState() { _shell.release(this); }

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

// The channel is not checked here: MultisalaDialogState::open() refuses a name that is no channel,
// so true means that the request was passed on, not that a dialog is showing.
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
