/*
 * Passes named method calls to handlers kept in one process-wide table, keyed by channel name.
 * setHandler() fills the table, and invokeMethod() looks the handler up anew on each call, so a
 * MethodChannel object may exist before its handler does.
 */
#include "platform/method_channel.h"

#include <QHash>
#include <QPointer>

#include <exception>
#include <memory>

namespace {

struct Registration {
    QPointer<const QObject> context;
    MethodChannel::Handler handler;
};

// Built on first use, so it is ready even for static initialisers.
QHash<QString, Registration>& registry()
{
    static QHash<QString, Registration> handlers;
    return handlers;
}

// The channel's live handler, or none (a dead context's entry is dropped).
MethodChannel::Handler handlerOf(const QString& name)
{
    QHash<QString, Registration>& handlers = registry();
    auto it = handlers.find(name);
    if (it == handlers.end())
        return {};
    if (!it->context) {
        handlers.erase(it);
        return {};
    }
    return it->handler;
}

} // namespace

MethodChannel::MethodChannel(QString name)
    : _name(std::move(name))
{
}

void MethodChannel::invokeMethod(const QString& method, const QVariant& arguments, Result done) const
{
    // Exactly one answer reaches the caller, whatever the handler does.
    auto answered = std::make_shared<bool>(false);
    // The flag is set before `done` runs, so an exception out of `done` itself cannot lead to a
    // second answer.
    Result once = [answered, done = std::move(done)](const std::optional<QString>& error) {
        if (*answered)
            return;
        *answered = true;
        if (done)
            done(error);
    };
    // A copy, so the handler may replace or remove its own entry while it runs.
    const Handler handler = handlerOf(_name);
    if (!handler) {
        once(kNoHandlerError);
        return;
    }
    try {
        handler(method, arguments, once);
    } catch (const std::exception& e) {
        once(QString::fromUtf8(e.what()));
    } catch (...) {
        once(QStringLiteral("error"));
    }
}

void MethodChannel::setHandler(const QString& name, const QObject* context, Handler handler)
{
    // A null context would look the same as a dead one.
    if (!handler || !context) {
        registry().remove(name);
        return;
    }
    registry().insert(name, Registration { context, std::move(handler) });
}

bool MethodChannel::hasHandler(const QString& name)
{
    return bool(handlerOf(name));
}
