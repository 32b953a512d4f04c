/*
 * Turns notification and badge requests into one-way messages on a method channel: they all end in
 * _send, which drops answers and exceptions alike, while the unread count is kept in this object
 * and sent whole.
 */
#include "services/desktop_notification_service.h"

#include <QVariantMap>

ChannelNotificationService::ChannelNotificationService(QObject* parent)
    : DesktopNotificationService(parent)
    , _channel(kChannelName)
{
}

void ChannelNotificationService::initialize()
{
    _send(kInitialize, {});
}

void ChannelNotificationService::incrementUnread()
{
    // Goes through updateBadge so that the stored count and the sent one move together: 4 becomes
    // 5 in both.
    updateBadge(_unreadCount + 1);
}

void ChannelNotificationService::updateBadge(int count)
{
    // Stored before the send, so unreadCount() gives the new value even when the send fails.
    _unreadCount = count;
    _send(kUpdateBadge, QVariantMap { { kCountKey, count } });
}

void ChannelNotificationService::showNotification(const QString& title, const QString& body, const QString& subtitle)
{
    _send(kShowNotification, QVariantMap {
                                 { kTitleKey, title },
                                 { kBodyKey, body },
                                 { kSubtitleKey, subtitle.isEmpty() ? QVariant() : QVariant(subtitle) },
                             });
}

void ChannelNotificationService::_send(const QString& method, const QVariant& arguments) const
{
    // Whatever the handler answers, or whether there is one at all, the
    // request ends here: nothing of the application depends on it.
    try {
        _channel.invokeMethod(method, arguments, [](const std::optional<QString>&) {});
    } catch (...) {
    }
}
