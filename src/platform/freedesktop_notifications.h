#pragma once

#include "app_export.h"
#include "platform/method_channel.h"

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// The platform side of the notification channel on a freedesktop desktop:
// notifications through the session's notification server
// (org.freedesktop.Notifications) and the badge through the launcher-entry
// signal that docks and task bars follow. Every bus call is asynchronous;
// without a bus or a notification server a request fails quietly and
// nothing waits.
class APP_EXPORT FreedesktopNotifications : public QObject {
    Q_OBJECT
public:
    static inline const QString kService = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
    static inline const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString kLauncherInterface = QStringLiteral("com.canonical.Unity.LauncherEntry");
    static inline const QString kLauncherPath = QStringLiteral("/org/orbelnet/Wyrmlight/LauncherEntry");
    // The installed desktop entry (host/), which names the application to
    // the launcher.
    static inline const QString kDesktopEntry = QStringLiteral("wyrmlight");
    static inline const QString kAppName = QStringLiteral("Wyrmlight");
    static inline const QString kCategory = QStringLiteral("im.received");
    static inline const QString kBodyMarkupCapability = QStringLiteral("body-markup");
    // A notification server that takes the call but never answers is given
    // up on after this long.
    static constexpr int kCallTimeoutMs = 5000;

    explicit FreedesktopNotifications(const QDBusConnection& bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    // Carries out one call of the notification channel.
    void handle(const QString& method, const QVariant& arguments, MethodChannel::Result done);
    // Makes this object the handler of the notification channel while it
    // lives.
    void registerHandler();

    // The application's URI in the launcher signal.
    static QString launcherAppUri() { return QStringLiteral("application://") + kDesktopEntry + QStringLiteral(".desktop"); }
    // The summary: the title, and " · " with the subtitle when the title
    // does not already hold it.
    static QString summary(const QString& title, const QString& subtitle);
    // The body: IRC formatting removed; with markup, the characters that
    // markup gives a meaning to escaped.
    static QString body(const QString& text, bool markup);

private:
    void _initialize(MethodChannel::Result done);
    void _notify(const QVariantMap& arguments, MethodChannel::Result done);
    void _sendNotify(const QVariantMap& arguments, MethodChannel::Result done);
    void _updateBadge(const QVariantMap& arguments, MethodChannel::Result done);
    // Asks the server for its capabilities unless a request is under way;
    // the waiting notifications go out (or are dropped) with its answer.
    void _askCapabilities();

    struct Waiting {
        QVariantMap arguments;
        MethodChannel::Result done;
    };

    QDBusConnection _bus;
    std::optional<QStringList> _capabilities;
    bool _askingCapabilities = false;
    QList<MethodChannel::Result> _initializeWaiting;
    QList<Waiting> _notifyWaiting;
};
