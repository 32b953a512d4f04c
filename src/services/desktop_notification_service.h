#pragma once

#include "app_export.h"

#include <QObject>

// Desktop notifications and the unread badge of the application's icon.
class APP_EXPORT MacOSNotificationService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Prepares the platform's notification channel; not waited for, and a
    // failure is swallowed.
    virtual void initialize() = 0;
};

// Shows nothing; counts the requests so tests can see them.
class APP_EXPORT SilentNotificationService final : public MacOSNotificationService {
    Q_OBJECT
public:
    using MacOSNotificationService::MacOSNotificationService;

    void initialize() override { ++_initializeRequests; }
    int initializeRequests() const { return _initializeRequests; }

private:
    int _initializeRequests = 0;
};
