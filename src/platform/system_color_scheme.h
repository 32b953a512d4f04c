#pragma once

#include "app_export.h"

#include <QDBusVariant>
#include <QObject>
#include <QVariant>

class QDBusConnection;
class QDBusMessage;

// The desktop's light or dark preference, read from the freedesktop settings
// portal (org.freedesktop.appearance color-scheme) over the session bus.
// Qt 6.4 offers no API for it. The read is asynchronous: until the portal
// answers, and for good when there is no bus or no portal, the scheme is
// light. A change made in the desktop's settings while running is followed.
class APP_EXPORT SystemColorScheme : public QObject {
    Q_OBJECT

public:
    static inline const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
    static inline const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
    static inline const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
    static inline const QString kAppearanceNamespace = QStringLiteral("org.freedesktop.appearance");
    static inline const QString kColorSchemeKey = QStringLiteral("color-scheme");

    // Asks the session bus's portal at once.
    explicit SystemColorScheme(QObject* parent = nullptr);
    // Asks the portal on `bus` (tests give a private bus, or none).
    SystemColorScheme(const QDBusConnection& bus, QObject* parent = nullptr);
    ~SystemColorScheme() override;

    bool isDark() const { return _dark; }

    // The portal's value, however deeply wrapped in variants (Read wraps it
    // twice): 1 is "prefer dark"; 0 (no preference), 2 (prefer light) and
    // anything unreadable are light.
    static bool isDarkValue(const QVariant& value);

signals:
    void darkChanged(bool dark);
    // The first read is over (answered, refused or no bus).
    void readFinished();

private slots:
    void _onSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

private:
    void _start(const QDBusConnection& bus);
    void _setDark(bool dark);

    bool _dark = false;
};
