#pragma once

#include "services/desktop_notification_service.h"

#include <QList>
#include <QStringList>

// Shows nothing; records the requests so tests can see them. Put in a test
// scope's place of the desktop notifications with ProviderScope::install.
class RecordingNotificationService final : public DesktopNotificationService {
public:
    void initialize() override { ++_initializeRequests; }
    void incrementUnread() override
    {
        ++_badgeIncrements;
        updateBadge(_unreadCount + 1);
    }
    void updateBadge(int count) override
    {
        _unreadCount = count;
        _badges.append(count);
    }
    int unreadCount() const override { return _unreadCount; }
    void showNotification(const QString& title, const QString& body, const QString& subtitle) override
    {
        _notifications.append(QStringList { title, body, subtitle });
    }

    int initializeRequests() const { return _initializeRequests; }
    int badgeIncrements() const { return _badgeIncrements; }
    // Every count put on the badge, in order.
    const QList<int>& badges() const { return _badges; }
    // Each notification asked for: {title, body, subtitle}.
    const QList<QStringList>& notifications() const { return _notifications; }

private:
    int _initializeRequests = 0;
    int _badgeIncrements = 0;
    int _unreadCount = 0;
    QList<int> _badges;
    QList<QStringList> _notifications;
};
