#pragma once

// The update feature's state entry: a newer release found by the release
// check, and the launch of its page.

#include "app_export.h"
#include "providers/provider_scope.h"
#include "services/update_service.h"

#include <memory>

class APP_EXPORT UpdateNotifier : public NotifierBase {
    Q_OBJECT
public:
    // The first check runs this long after the entry is built.
    static constexpr qint64 kFirstCheckDelayMs = 5'000;
    static inline const QString kLaunchFailedText = QStringLiteral("No se pudo iniciar la descarga");

    explicit UpdateNotifier(ProviderScope& scope);

    const UpdateState& state() const { return _state; }

    // Starts a check unless one is running; a newer release found stays
    // available until dismissed.
    void checkForUpdates(bool forceCheck = false);
    // Forgets the available release (the banner goes).
    void dismissUpdate();
    // Opens the available release's page, unless a launch is under way.
    void downloadAndInstall();

signals:
    // A launch was refused or failed; `message` is for the user.
    void downloadFailed(const QString& message);

private:
    void _set(UpdateState state);

    ProviderScope& _scope;
    UpdateService* _service;
    UpdateState _state;
};

APP_EXPORT inline const Provider<UpdateNotifier> updateProvider {
    "updateProvider",
    [](ProviderScope& scope) { return std::make_unique<UpdateNotifier>(scope); },
};
