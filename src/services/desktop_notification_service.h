#pragma once

#include "app_export.h"
#include "platform/method_channel.h"

#include <QObject>
#include <QString>

// Desktop notifications and the unread badge of the application's icon.
class APP_EXPORT DesktopNotificationService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Prepares the platform's notification channel; not waited for, and a
    // failure is swallowed.
    virtual void initialize() = 0;
    // Raises the badge by one; returns at once, failures are swallowed.
    virtual void incrementUnread() = 0;
    // Puts `count` on the badge (0 clears it); returns at once, failures are
    // swallowed.
    virtual void updateBadge(int count) = 0;
    // The count last put on the badge.
    virtual int unreadCount() const = 0;
    // Shows a desktop notification; returns at once, failures are swallowed.
    virtual void showNotification(const QString& title, const QString& body, const QString& subtitle) = 0;
};

// Sends the requests over the method channel kChannelName to whichever
// platform handler the process registered. Nothing here waits for or relies
// on an answer: a failure, including a channel without a handler, ends the
// request quietly.
class APP_EXPORT ChannelNotificationService final : public DesktopNotificationService {
    Q_OBJECT
public:
    static inline const QString kChannelName = QStringLiteral("macos_notifications");
    // The methods and their argument keys.
    static inline const QString kInitialize = QStringLiteral("initialize");
    static inline const QString kShowNotification = QStringLiteral("showNotification");
    static inline const QString kUpdateBadge = QStringLiteral("updateBadge");
    static inline const QString kTitleKey = QStringLiteral("title");
    static inline const QString kBodyKey = QStringLiteral("body");
    static inline const QString kSubtitleKey = QStringLiteral("subtitle");
    static inline const QString kCountKey = QStringLiteral("count");

    explicit ChannelNotificationService(QObject* parent = nullptr);

    void initialize() override;
    void incrementUnread() override;
    void updateBadge(int count) override;
    int unreadCount() const override { return _unreadCount; }
    // An empty subtitle is sent as none.
    void showNotification(const QString& title, const QString& body, const QString& subtitle) override;

private:
    void _send(const QString& method, const QVariant& arguments) const;

    MethodChannel _channel;
    int _unreadCount = 0;
};
