#include "providers/shared_ticker_provider.h"

#include "utils/time_source.h"

namespace {

// Without a root scope (a tool, a test without one) the tickers run on the
// system clock and live for the process.
SharedTicker& tickerOf(const Provider<SharedTicker>& provider, qint64 periodMs)
{
    if (ProviderScope* root = ProviderScope::root())
        return root->read(provider);
    if (periodMs == SharedTicker::kGifsPeriodMs) {
        static SharedTicker* gifs = new SharedTicker(periodMs, TimeSource::system());
        return *gifs;
    }
    static SharedTicker* ui = new SharedTicker(periodMs, TimeSource::system());
    return *ui;
}

} // namespace

SharedTicker& SharedTicker::gifs()
{
    return tickerOf(gifsTickerProvider, kGifsPeriodMs);
}

SharedTicker& SharedTicker::ui()
{
    return tickerOf(sharedTickerProvider, kUiPeriodMs);
}
