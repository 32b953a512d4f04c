#pragma once

// The network radio's status, kept and polled while the radio channel is on
// screen.

#include "app_export.h"
#include "models/tessaly_radio_status.h"
#include "providers/provider_scope.h"
#include "services/tessaly_radio_api_service.h"

#include <functional>
#include <memory>

class Timer;

APP_EXPORT inline const Provider<DirudozEvuzeApiService> dirudozEvuzeApiServiceProvider {
    "dirudozEvuzeApiServiceProvider",
    [](ProviderScope&) { return std::make_unique<DirudozEvuzeApiService>(); },
};

// Holds the last valid status reply and the last failure. A good reply also
// tells the live-DJ holder who streams (nobody when not on air); a failed
// one tells it nothing and keeps the last good status.
class APP_EXPORT DirudozEvuzeStatusNotifier final : public Notifier<DirudozEvuzeStatusState> {
    Q_OBJECT
public:
    static constexpr qint64 kPollIntervalMs = 30'000;

    explicit DirudozEvuzeStatusNotifier(ProviderScope& scope);
    ~DirudozEvuzeStatusNotifier() override;

    // Fetches once. With `showLoading` the state shows loading (error
    // cleared, status kept) until the answer. Fetches are not serialised:
    // the one that ends last sets the state last. `done`, when given, runs
    // after the state was set, success or not.
    void refresh(bool showLoading = true, std::function<void()> done = {});

    // Refreshes now (showing loading) and then every 30 s without showing
    // it; a second call restarts the period. Stopping leaves a fetch under
    // way to finish.
    void startPolling();
    void stopPolling();
    bool isPolling() const;

private:
    ProviderScope& _scope;
    std::unique_ptr<Timer> _pollTimer;
};

// Lives from its first read to the end of the scope.
APP_EXPORT inline const Provider<DirudozEvuzeStatusNotifier> dirudozEvuzeStatusProvider {
    "dirudozEvuzeStatusProvider",
    [](ProviderScope& scope) { return std::make_unique<DirudozEvuzeStatusNotifier>(scope); },
};
