/*
 * Follows the desktop's dark preference over D-Bus. The constructor subscribes to the portal's
 * change signal and then sends one asynchronous read; both paths pass through `isDarkValue` and
 * end in `_setDark`, which alone changes `_dark`. `readFinished` tells that the read is over,
 * whatever became of it, while `darkChanged` comes for real changes only.
 */
#include "platform/system_color_scheme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {

// Nesting the portal never goes beyond; a deeper value is not a scheme.
constexpr int kMaxVariantDepth = 4;

QVariant unwrap(QVariant value)
{
    // Each round takes off one wrapper: a 1 wrapped twice comes out after two rounds. The limit
    // keeps a very deeply nested value from holding the loop.
    for (int depth = 0; depth < kMaxVariantDepth && value.canConvert<QDBusVariant>()
         && value.metaType() == QMetaType::fromType<QDBusVariant>();
         ++depth)
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

SystemColorScheme::SystemColorScheme(QObject* parent)
    : SystemColorScheme(QDBusConnection::sessionBus(), parent)
{
}

SystemColorScheme::SystemColorScheme(const QDBusConnection& bus, QObject* parent)
    : QObject(parent)
{
    _start(bus);
}

SystemColorScheme::~SystemColorScheme() = default;

bool SystemColorScheme::isDarkValue(const QVariant& value)
{
    const QVariant plain = unwrap(value);
    // Still wrapped after four rounds, so it counts as unreadable.
    if (plain.metaType() == QMetaType::fromType<QDBusVariant>())
        return false;
    bool ok = false;
    const uint scheme = plain.toUInt(&ok);
    return ok && scheme == 1;
}

void SystemColorScheme::_start(const QDBusConnection& bus)
{
    if (!bus.isConnected()) {
        // Queued, so that whoever built the object can still connect to the signal.
        QMetaObject::invokeMethod(this, &SystemColorScheme::readFinished, Qt::QueuedConnection);
        return;
    }
    QDBusConnection connection(bus);
    // Subscribed before the read is sent, so a change made while the read is under way is not
    // missed.
    connection.connect(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("SettingChanged"), this,
                       SLOT(_onSettingChanged(QString, QString, QDBusVariant)));

    QDBusMessage read = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("Read"));
    read << kAppearanceNamespace << kColorSchemeKey;
    auto* watcher = new QDBusPendingCallWatcher(connection.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusMessage reply = call->reply();
        // No portal, or one without the key: light.
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            _setDark(isDarkValue(reply.arguments().constFirst()));
        // Emitted after `_setDark`, so a listener finds the answer already in `isDark`.
        emit readFinished();
    });
}

void SystemColorScheme::_onSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value)
{
    if (nameSpace != kAppearanceNamespace || key != kColorSchemeKey)
        return;
    _setDark(isDarkValue(value.variant()));
}

void SystemColorScheme::_setDark(bool dark)
{
    if (_dark == dark)
        return;
    _dark = dark;
    emit darkChanged(dark);
}
