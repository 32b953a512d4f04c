/*
 * Carries out the support sheet's actions, mostly by emitting signals for others to act on.
 * Actions that leave the sheet ask it to close first, then ask for what comes next. The opening
 * chat is held weakly, and some actions depend on it still being there.
 */
#include "screens/support/support_sheet_state.h"

#include "config/deployment_settings.h"
#include "platform/url_launcher.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "utils/time_source.h"

SupportSheetState::SupportSheetState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
{
}

void SupportSheetState::setChat(QObject* chat)
{
    if (chat == _chat)
        return;
    _chat = chat;
    emit chatChanged();
}

QString SupportSheetState::ticketSiteUrl()
{
    // The slash is added here, so the setting is expected without one at its end.
    return deployment().value(kSettingKey) + u'/';
}

void SupportSheetState::joinHelp()
{
    emit closeRequested();
    if (_chat)
        emit joinChannelRequested(kHelpChannel);
    emit snackBarRequested(kJoiningText, kJoiningSnackMs);
}

void SupportSheetState::openRemoteSupport()
{
    emit closeRequested();
    // The chat screen's life decides: the sheet may be gone by then.
    QPointer<QObject> chat = _chat;
    QPointer<SupportSheetState> self(this);
    // Both pointers are checked when the timer fires, as either object may be destroyed during the
    // delay.
    _scope.time().singleShot(kRemoteDelayMs, this, [self, chat] {
        if (self && chat)
            emit self->remoteSupportDialogRequested();
    });
}

void SupportSheetState::goToHelp()
{
    if (_chat)
        emit snackBarRequested(kGoToHelpText, kGoToHelpSnackMs);
}

void SupportSheetState::openTicketSite()
{
    if (!openAddressWith(urlLauncher(), ticketSiteUrl()))
        emit snackBarRequested(kTicketFailedText, kTicketSnackMs);
}

void SupportSheetState::reportError()
{
    emit closeRequested();
    // The nick is read at the click, so the dialog gets a copy that later changes don't touch.
    emit errorReportDialogRequested(_scope.read(currentNicknameProvider).state().value_or(QString()));
}
