/*
 * Builds the service on the first call and returns that same object afterwards.
 */
#include "services/web_notification_service.h"

WebNotificationService& WebNotificationService::instance()
{
    static WebNotificationService service;
    return service;
}
