/*
 * Hands each request of the chat screen to the views put in place with setViews, and keeps no
 * other state. Without views the bool calls give false and the void ones do nothing, so a caller
 * needs no check of its own. The pointer is not owned and is read afresh at each call; it stays
 * valid only as long as views clear themselves before they go.
 */
#include "services/network_services_tools.h"

bool NetworkServicesTools::showNickIdentifyDialog() { return _views && _views->showNickIdentifyDialog(); }

bool NetworkServicesTools::showNickRegistrationDialog() { return _views && _views->showNickRegistrationDialog(); }

bool NetworkServicesTools::showServicesMenu() { return _views && _views->showServicesMenu(); }

bool NetworkServicesTools::showAdvancedSettingsDialog() { return _views && _views->showAdvancedSettingsDialog(); }

bool NetworkServicesTools::showVirtualIPDialog() { return _views && _views->showVirtualIPDialog(); }

bool NetworkServicesTools::showChannelRegistrationDialog()
{
    return _views && _views->showChannelRegistrationDialog();
}

bool NetworkServicesTools::showRecoverNickDialog() { return _views && _views->showRecoverNickDialog(); }

bool NetworkServicesTools::showModerationTemplatesDialog(const QString& channel)
{
    return _views && _views->showModerationTemplatesDialog(channel);
}

bool NetworkServicesTools::showChannelInsightsDialog(const QString& channel)
{
    return _views && _views->showChannelInsightsDialog(channel);
}

bool NetworkServicesTools::showMultisalaDialog(const QString& channel)
{
    return _views && _views->showMultisalaDialog(channel);
}

void NetworkServicesTools::noticeIncomingMessage(const IRCMessage& message)
{
    if (_views)
        _views->noticeIncomingMessage(message);
}

bool NetworkServicesTools::takeIncomingMessage(const IRCMessage& message)
{
    // False here can also mean that no views were there to look at the line.
    return _views && _views->takeIncomingMessage(message);
}

void NetworkServicesTools::connected()
{
    if (_views)
        _views->connected();
}
