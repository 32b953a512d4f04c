/*
 * Presents the update notifier's state to the banner and passes its actions back. Nothing is
 * cached: getters read the notifier on each call, and its change signal is forwarded so that
 * bindings read again. Failed downloads become snack bar requests.
 */
#include "screens/support/update_banner_state.h"

#include "providers/update_provider.h"

UpdateBannerState::UpdateBannerState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _notifier(scope.read(updateProvider))
{
    connect(&_notifier, &NotifierBase::changed, this, &UpdateBannerState::changed);
    connect(&_notifier, &UpdateNotifier::downloadFailed, this,
            [this](const QString& message) { emit snackBarRequested(message, kSnackMs); });
}

bool UpdateBannerState::available() const { return _notifier.state().updateAvailable.has_value(); }

// With no update this returns a default UpdateInfo, so check available() before showing its
// fields.
UpdateInfo UpdateBannerState::info() const { return _notifier.state().updateAvailable.value_or(UpdateInfo {}); }

bool UpdateBannerState::isDownloading() const { return _notifier.state().isDownloading; }

QString UpdateBannerState::subtitle() const
{
    if (!available())
        return QString();
    // Dereferencing is valid only because available() was checked just above.
    const UpdateInfo& shown = *_notifier.state().updateAvailable;
    return QStringLiteral("Versión ") + shown.latestVersion + QStringLiteral(" • ") + shown.formattedDate();
}

void UpdateBannerState::download() { _notifier.downloadAndInstall(); }

void UpdateBannerState::dismiss() { _notifier.dismissUpdate(); }
