#pragma once

// The interface's one shared animation tick.

#include "providers/provider_scope.h"
#include "services/shared_ticker.h"

#include <memory>

inline const Provider<SharedTicker> sharedTickerProvider {
    "sharedTickerProvider",
    [](ProviderScope& scope) -> std::unique_ptr<SharedTicker> { return std::make_unique<TimerSharedTicker>(scope.time()); },
};
