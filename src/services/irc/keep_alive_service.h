#pragma once

// The engine's hooks for a background service that would keep the
// connection up while the application is hidden. A desktop process keeps
// its sockets for as long as it runs, so both hooks return at once and do
// nothing; the engine starts them without waiting.

#include "app_export.h"

// Registration completed (numeric 001).
APP_EXPORT void startKeepAliveService();
// The user disconnected, or reconnecting was given up.
APP_EXPORT void stopKeepAliveService();

// How many times each hook ran in this process, so a test can tell when the
// engine called them.
struct KeepAliveRequests {
    int starts = 0;
    int stops = 0;
};
APP_EXPORT KeepAliveRequests keepAliveRequests();
