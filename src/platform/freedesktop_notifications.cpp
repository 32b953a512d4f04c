#include "platform/freedesktop_notifications.h"

#include "services/desktop_notification_service.h"
#include "utils/irc_color_parser.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <algorithm>
#include <utility>

namespace {

const QString kNoBusError = QStringLiteral("no session bus");

// The outcome of a finished call: none, or the bus's error text.
std::optional<QString> errorOf(const QDBusPendingCall& call)
{
    if (!call.isError())
        return std::nullopt;
    return call.error().name() + QStringLiteral(": ") + call.error().message();
}

} // namespace

FreedesktopNotifications::FreedesktopNotifications(const QDBusConnection& bus, QObject* parent)
    : QObject(parent)
    , _bus(bus)
{
}

void FreedesktopNotifications::registerHandler()
{
    MethodChannel::setHandler(ChannelNotificationService::kChannelName, this,
                              [this](const QString& method, const QVariant& arguments, MethodChannel::Result done) {
                                  handle(method, arguments, std::move(done));
                              });
}

void FreedesktopNotifications::handle(const QString& method, const QVariant& arguments, MethodChannel::Result done)
{
    if (method == ChannelNotificationService::kInitialize)
        _initialize(std::move(done));
    else if (method == ChannelNotificationService::kShowNotification)
        _notify(arguments.toMap(), std::move(done));
    else if (method == ChannelNotificationService::kUpdateBadge)
        _updateBadge(arguments.toMap(), std::move(done));
    else
        done(QStringLiteral("unknown method ") + method);
}

QString FreedesktopNotifications::summary(const QString& title, const QString& subtitle)
{
    if (subtitle.isEmpty() || title.contains(subtitle))
        return title;
    return title + QStringLiteral(" · ") + subtitle;
}

QString FreedesktopNotifications::body(const QString& text, bool markup)
{
    QString plain = IRCColorParser::stripIRCFormatting(text);
    if (!markup)
        return plain;
    // "&" first, so the entities written next are not escaped again.
    plain.replace(u'&', QStringLiteral("&amp;"));
    plain.replace(u'<', QStringLiteral("&lt;"));
    plain.replace(u'>', QStringLiteral("&gt;"));
    return plain;
}

void FreedesktopNotifications::_initialize(MethodChannel::Result done)
{
    // Asked again on every start: the desktop's notification server may
    // have changed since the last answer.
    _initializeWaiting.append(std::move(done));
    _askCapabilities();
}

void FreedesktopNotifications::_notify(const QVariantMap& arguments, MethodChannel::Result done)
{
    // Whether the body may carry markup decides how it is written, so a
    // notification waits for the server's capabilities the first time.
    if (_capabilities && !_askingCapabilities) {
        _sendNotify(arguments, std::move(done));
        return;
    }
    _notifyWaiting.append({ arguments, std::move(done) });
    _askCapabilities();
}

void FreedesktopNotifications::_askCapabilities()
{
    if (_askingCapabilities)
        return;
    if (!_bus.isConnected()) {
        // No bus: nothing can answer, now or later.
        for (const MethodChannel::Result& done : std::exchange(_initializeWaiting, {}))
            done(kNoBusError);
        for (const Waiting& waiting : std::exchange(_notifyWaiting, {}))
            waiting.done(kNoBusError);
        return;
    }
    _askingCapabilities = true;
    const QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(_bus.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        _askingCapabilities = false;
        const QDBusPendingReply<QStringList> reply = *w;
        const std::optional<QString> error = errorOf(reply);
        if (error)
            _capabilities.reset();
        else
            _capabilities = reply.value();
        for (const MethodChannel::Result& done : std::exchange(_initializeWaiting, {}))
            done(error);
        for (const Waiting& waiting : std::exchange(_notifyWaiting, {})) {
            if (error)
                waiting.done(error);
            else
                _sendNotify(waiting.arguments, waiting.done);
        }
    });
}

void FreedesktopNotifications::_sendNotify(const QVariantMap& arguments, MethodChannel::Result done)
{
    if (!_bus.isConnected()) {
        done(kNoBusError);
        return;
    }
    const bool markup = _capabilities && _capabilities->contains(kBodyMarkupCapability);
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    const QVariantMap hints {
        { QStringLiteral("category"), kCategory },
        { QStringLiteral("desktop-entry"), kDesktopEntry },
    };
    call << kAppName << uint(0) << QString()
         << summary(arguments.value(ChannelNotificationService::kTitleKey).toString(),
                    arguments.value(ChannelNotificationService::kSubtitleKey).toString())
         << body(arguments.value(ChannelNotificationService::kBodyKey).toString(), markup) << QStringList() << hints
         << qint32(-1);
    auto* watcher = new QDBusPendingCallWatcher(_bus.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, done = std::move(done)](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const std::optional<QString> error = errorOf(*w);
        // The server went away: ask the next one for its capabilities.
        if (error)
            _capabilities.reset();
        done(error);
    });
}

void FreedesktopNotifications::_updateBadge(const QVariantMap& arguments, MethodChannel::Result done)
{
    const qint64 count = std::max<qint64>(0, arguments.value(ChannelNotificationService::kCountKey).toLongLong());
    QDBusMessage signal = QDBusMessage::createSignal(kLauncherPath, kLauncherInterface, QStringLiteral("Update"));
    signal << launcherAppUri()
           << QVariantMap {
                  { QStringLiteral("count"), count },
                  { QStringLiteral("count-visible"), count > 0 },
              };
    if (_bus.isConnected() && _bus.send(signal))
        done(std::nullopt);
    else
        done(kNoBusError);
}
