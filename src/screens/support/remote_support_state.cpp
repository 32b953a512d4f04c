/*
 * Takes the support page's address from the deployment settings at construction and shows it in
 * the snack bar if opening fails.
 */
#include "screens/support/remote_support_state.h"

#include "config/deployment_settings.h"
#include "platform/url_launcher.h"

RemoteSupportState::RemoteSupportState(QObject* parent)
    : QObject(parent)
    , _pageUrl(deployment().remoteSupportPageUrl())
{
}

void RemoteSupportState::openSupportPage()
{
    if (!openAddressWith(urlLauncher(), _pageUrl))
        emit snackBarRequested(kOpenFailedPrefix + _pageUrl, kSnackMs);
}
