#pragma once

#include "app_export.h"

#include <QObject>
#include <QString>
#include <QStringList>

// Desktop notifications and the unread badge of the application's icon.
class APP_EXPORT MacOSNotificationService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Prepares the platform's notification channel; not waited for, and a
    // failure is swallowed.
    virtual void initialize() = 0;
    // Raises the badge by one; returns at once, failures are swallowed.
    virtual void incrementUnread() = 0;
    // Shows a desktop notification; returns at once, failures are swallowed.
    virtual void showNotification(const QString& title, const QString& body, const QString& subtitle) = 0;
};

// Shows nothing; counts the requests so tests can see them.
class APP_EXPORT SilentNotificationService final : public MacOSNotificationService {
    Q_OBJECT
public:
    using MacOSNotificationService::MacOSNotificationService;

    void initialize() override { ++_initializeRequests; }
    void incrementUnread() override { ++_badgeIncrements; }
    void showNotification(const QString& title, const QString& body, const QString& subtitle) override
    {
        _notifications.append(QStringList { title, body, subtitle });
    }

    int initializeRequests() const { return _initializeRequests; }
    int badgeIncrements() const { return _badgeIncrements; }
    // Each notification asked for: {title, body, subtitle}.
    const QList<QStringList>& notifications() const { return _notifications; }

private:
    int _initializeRequests = 0;
    int _badgeIncrements = 0;
    QList<QStringList> _notifications;
};
