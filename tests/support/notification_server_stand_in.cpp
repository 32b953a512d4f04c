/*
 * Plays the desktop's notification service over a D-Bus connection of its own and keeps what
 * reaches it for a test to inspect. start() exports this object, claims the service name and
 * subscribes to the launcher signal. From then on, bus calls land in the public slots and signals
 * in onLauncherUpdate(), which append to two lists. The wait methods spin the event loop until
 * those lists are long enough.
 */
#include "notification_server_stand_in.h"

#include <QDBusConnectionInterface>
#include <QTest>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kLauncherInterface = QStringLiteral("com.canonical.Unity.LauncherEntry");

// Qt hands back the existing connection when a name is reused, so the counter gives each instance
// its own: the first ends in -1, the next in -2.
QString nextConnectionName()
{
    static int made = 0;
    return QStringLiteral("wl-notification-stand-in-%1").arg(++made);
}

} // namespace

NotificationServerStandIn::NotificationServerStandIn(QStringList capabilities, QObject* parent)
    : QObject(parent)
    , _capabilities(std::move(capabilities))
    , _connectionName(nextConnectionName())
    , _bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, _connectionName))
{
}

NotificationServerStandIn::~NotificationServerStandIn()
{
    if (_started) {
        _bus.disconnect(QString(), QString(), kLauncherInterface, QStringLiteral("Update"), this,
                        SLOT(onLauncherUpdate(QString, QVariantMap)));
        _bus.unregisterObject(kPath);
        _bus.unregisterService(kService);
    }
    QDBusConnection::disconnectFromBus(_connectionName);
}

bool NotificationServerStandIn::start()
{
    if (!_bus.isConnected()) {
        _error = QStringLiteral("no session bus: ") + _bus.lastError().message();
        return false;
    }
    // Exported before the name is claimed, so a client that finds the name owned also finds the
    // object behind it.
    if (!_bus.registerObject(kPath, this, QDBusConnection::ExportAllSlots)) {
        _error = QStringLiteral("cannot export the notification object");
        return false;
    }
    if (!_bus.registerService(kService)) {
        _error = QStringLiteral("cannot own ") + kService + QStringLiteral(": ") + _bus.lastError().message();
        _bus.unregisterObject(kPath);
        return false;
    }
    // The empty service and path match a signal from any sender and any object path.
    if (!_bus.connect(QString(), QString(), kLauncherInterface, QStringLiteral("Update"), this,
                      SLOT(onLauncherUpdate(QString, QVariantMap)))) {
        _error = QStringLiteral("cannot listen for the launcher signal");
        return false;
    }
    _started = true;
    // A round trip: the bus has taken the signal subscription before any
    // badge is sent.
    _bus.interface()->isServiceRegistered(kService);
    return true;
}

QList<qint64> NotificationServerStandIn::badgeCounts() const
{
    QList<qint64> counts;
    for (const Badge& b : _badges)
        counts << b.count;
    return counts;
}

// Counts from construction, not from this call, and extra notifications satisfy it too. False on
// timeout.
bool NotificationServerStandIn::waitForNotifications(qsizetype count, int timeoutMs) const
{
    return QTest::qWaitFor([&] { return _notifications.size() >= count; }, timeoutMs);
}

bool NotificationServerStandIn::waitForBadges(qsizetype count, int timeoutMs) const
{
    return QTest::qWaitFor([&] { return _badges.size() >= count; }, timeoutMs);
}

QStringList NotificationServerStandIn::GetCapabilities()
{
    ++_capabilityRequests;
    return _capabilities;
}

// Ids run 1, 2, 3. A call with a replacesId is recorded as a further entry and still gets a fresh
// id.
uint NotificationServerStandIn::Notify(const QString& appName, uint replacesId, const QString& appIcon,
                                       const QString& summary, const QString& body, const QStringList& actions,
                                       const QVariantMap& hints, int expireTimeout)
{
    _notifications.append({ appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout });
    return ++_lastId;
}

void NotificationServerStandIn::CloseNotification(uint) { }

// Qt D-Bus sends the return value as the first reply argument and the reference parameters after
// it, in order.
QString NotificationServerStandIn::GetServerInformation(QString& vendor, QString& version, QString& specVersion)
{
    vendor = QStringLiteral("Wyrmlight tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("stand-in");
}

void NotificationServerStandIn::onLauncherUpdate(const QString& appUri, const QVariantMap& properties)
{
    // A property missing from the map reads as 0 or false.
    _badges.append({ appUri, properties.value(QStringLiteral("count")).toLongLong(),
                     properties.value(QStringLiteral("count-visible")).toBool() });
}
