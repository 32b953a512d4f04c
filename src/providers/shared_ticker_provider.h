#pragma once

// The process's shared animation ticks (SharedTicker::gifs() and
// SharedTicker::ui() read them from the root scope).

#include "providers/provider_scope.h"
#include "services/shared_ticker.h"

#include <memory>

// The interface's tick (66 ms).
APP_EXPORT inline const Provider<SharedTicker> sharedTickerProvider {
    "sharedTickerProvider",
    [](ProviderScope& scope) -> std::unique_ptr<SharedTicker> {
        return std::make_unique<SharedTicker>(SharedTicker::kUiPeriodMs, scope.time());
    },
};

// The animated pictures' frame tick (100 ms).
APP_EXPORT inline const Provider<SharedTicker> gifsTickerProvider {
    "gifsTickerProvider",
    [](ProviderScope& scope) -> std::unique_ptr<SharedTicker> {
        return std::make_unique<SharedTicker>(SharedTicker::kGifsPeriodMs, scope.time());
    },
};
