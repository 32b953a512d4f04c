/*
 * Drives the release check and the launch of the release's page, publishing each step as a new
 * state. The flags isChecking and isDownloading keep a second check or launch from starting while
 * one is under way.
 */
#include "providers/update_provider.h"

#include "platform/url_launcher.h"
#include "utils/time_source.h"

UpdateNotifier::UpdateNotifier(ProviderScope& scope)
    : _scope(scope)
    , _service(new UpdateService(scope.time(), this))
{
    scope.time().singleShot(kFirstCheckDelayMs, this, [this] { checkForUpdates(false); });
}

void UpdateNotifier::_set(UpdateState state)
{
    _state = std::move(state);
    emit changed();
}

void UpdateNotifier::checkForUpdates(bool forceCheck)
{
    if (_state.isChecking)
        return;
    UpdateState checking = _state;
    checking.isChecking = true;
    checking.error.reset();
    _set(std::move(checking));
    _service->checkForUpdates(forceCheck, [this](std::optional<UpdateInfo> found) {
        // Built from the state as it is now, not as it was at the start, so a launch begun during
        // the check keeps its flag.
        UpdateState done = _state.copyWith(false, std::move(found));
        _set(std::move(done));
    });
}

void UpdateNotifier::dismissUpdate()
{
    // Only the release is dropped; a running check keeps isChecking and may still bring one back.
    UpdateState dismissed = _state;
    dismissed.updateAvailable.reset();
    _set(std::move(dismissed));
}

void UpdateNotifier::downloadAndInstall()
{
    if (!_state.updateAvailable || _state.isDownloading)
        return;
    UpdateState launching = _state;
    launching.isDownloading = true;
    launching.error.reset();
    _set(std::move(launching));
    // On the next turn of the event loop, like the rest of the feature's
    // outcomes, so the views see the launch under way.
    _scope.time().singleShot(0, this, [this] {
        // Tested again because dismissUpdate() may have emptied it since the request.
        const bool opened = _state.updateAvailable && UpdateService::downloadUpdate(*_state.updateAvailable, urlLauncher());
        if (opened) {
            _set(_state.copyWith({}, {}, {}, false));
            return;
        }
        _set(_state.copyWith({}, {}, kLaunchFailedText, false));
        emit downloadFailed(kLaunchFailedText);
    });
}
