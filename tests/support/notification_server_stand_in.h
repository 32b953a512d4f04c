#pragma once

// A desktop notification server on the session bus (use a private one, see
// private_session_bus.h): it owns org.freedesktop.Notifications, answers
// GetCapabilities with the capabilities it is given, records every Notify
// and every launcher-entry badge signal on the bus. It talks over a
// connection of its own, as a separate program would.
//
//     NotificationServerStandIn server({ "body", "body-markup" });
//     QVERIFY2(server.start(), qPrintable(server.errorString()));
//     ... the application notifies ...
//     QVERIFY(server.waitForNotifications(1));
//     QCOMPARE(server.notifications().first().summary, "Mencionado en #sala");

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class NotificationServerStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Notification {
        QString appName;
        uint replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
    };
    struct Badge {
        QString appUri;
        qint64 count = 0;
        bool visible = false;
    };

    explicit NotificationServerStandIn(QStringList capabilities = { QStringLiteral("body") }, QObject* parent = nullptr);
    // Leaves the bus.
    ~NotificationServerStandIn() override;

    // Connects, owns the notification service's name and listens for the
    // badge signal. False with errorString() when the bus or the name is
    // not to be had.
    bool start();
    QString errorString() const { return _error; }

    const QList<Notification>& notifications() const { return _notifications; }
    const QList<Badge>& badges() const { return _badges; }
    // The counts of the badge signals, in order.
    QList<qint64> badgeCounts() const;
    int capabilityRequests() const { return _capabilityRequests; }

    bool waitForNotifications(qsizetype count, int timeoutMs = 5000) const;
    bool waitForBadges(qsizetype count, int timeoutMs = 5000) const;

public slots:
    // The methods of org.freedesktop.Notifications.
    QStringList GetCapabilities();
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout);
    void CloseNotification(uint id);
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion);

private slots:
    void onLauncherUpdate(const QString& appUri, const QVariantMap& properties);

private:
    QStringList _capabilities;
    QString _connectionName;
    QDBusConnection _bus;
    bool _started = false;
    QString _error;
    QList<Notification> _notifications;
    QList<Badge> _badges;
    int _capabilityRequests = 0;
    uint _lastId = 0;
};
