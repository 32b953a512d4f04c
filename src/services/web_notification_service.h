#pragma once

#include "app_export.h"

// Whether the user allows notifications. The desktop has no permission to
// ask for: it answers no at once and shows nothing.
class APP_EXPORT WebNotificationService {
public:
    static WebNotificationService& instance();

    bool requestPermission() const { return false; }

private:
    WebNotificationService() = default;
};
