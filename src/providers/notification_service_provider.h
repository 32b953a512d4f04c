#pragma once

#include "app_export.h"
#include "providers/provider_scope.h"
#include "services/desktop_notification_service.h"

#include <memory>

// Desktop notifications and the badge, through the platform's notification
// channel.
APP_EXPORT inline const Provider<DesktopNotificationService> notificationServiceProvider {
    "notificationServiceProvider",
    [](ProviderScope&) -> std::unique_ptr<DesktopNotificationService> { return std::make_unique<ChannelNotificationService>(); },
};
