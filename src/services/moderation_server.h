#pragma once

// The moderation server of the video rooms. It has no work on the desktop:
// starting and stopping it do nothing, and neither fails.

#include "app_export.h"

class APP_EXPORT ModerationServer {
public:
    void start() { }
    void stop() { }
};
