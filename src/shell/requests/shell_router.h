#pragma once

// The shell's table of who answers what: each feature registers a handler
// per request type (shell_requests.h) while its layer is up, and a feature
// asks by handing the shell a request value. Routing is by the value's C++
// type, so an ask and its handler cannot disagree on what they carry. A
// request no feature answers is told to the person here, and only here, as
// "No disponible todavía".
//
// One router per scope (shellRouterProvider); the chat screen's layers
// register on the root scope's.

#include "app_export.h"
#include "providers/provider_scope.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <utility>

namespace shell {

// What the interface says when a control leads to a feature that is not
// there, and how long its snack bar stays.
inline const QString kNotAvailableYetText = QStringLiteral("No disponible todavía");
inline constexpr int kNotAvailableYetSnackMs = 2000;

class APP_EXPORT Router : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // `owner` answers requests of type R, in the place of whoever did
    // before, until `owner` is destroyed or calls release. The handler
    // answers whether it acted.
    template <typename R>
    void handle(QObject* owner, std::function<bool(const R&)> handler)
    {
        _handlers[std::type_index(typeid(R))]
            = Entry { QPointer<QObject>(owner),
                      [handler = std::move(handler)](const void* request) {
                          return handler(*static_cast<const R*>(request));
                      } };
    }
    // The same for a handler that always acts.
    template <typename R>
    void handleAlways(QObject* owner, std::function<void(const R&)> handler)
    {
        handle<R>(owner, [handler = std::move(handler)](const R& request) {
            handler(request);
            return true;
        });
    }
    // Drops every handler `owner` registered (a layer that goes calls it
    // first, before its members are gone).
    void release(QObject* owner);

    template <typename R>
    bool handles() const
    {
        return _live(std::type_index(typeid(R))) != nullptr;
    }

    // A person's ask: true when a feature acted on it. When none did (none
    // registered for R, or its handler declined), the person is told "No
    // disponible todavía".
    template <typename R>
    bool request(const R& request)
    {
        if (_call(std::type_index(typeid(R)), &request))
            return true;
        answerUnavailable();
        return false;
    }
    // An event the screen passes on (a gift card, an overlay, a line's
    // hook): true when a feature acted; nothing is told when none did.
    template <typename R>
    bool offer(const R& request)
    {
        return _call(std::type_index(typeid(R)), &request);
    }

    // Tells the person "No disponible todavía": what a request nobody
    // answers gets, and what a control that leads nowhere (a menu row the
    // screen does not know) says too.
    void answerUnavailable();

signals:
    // A request was answered "No disponible todavía" (after the snack bar
    // was asked for).
    void answeredUnavailable(const QString& text);

private:
    struct Entry {
        QPointer<QObject> owner;
        std::function<bool(const void*)> call;
    };
    const Entry* _live(std::type_index type) const;
    bool _call(std::type_index type, const void* request);

    std::unordered_map<std::type_index, Entry> _handlers;
};

} // namespace shell

APP_EXPORT inline const Provider<shell::Router> shellRouterProvider {
    "shellRouterProvider",
    [](ProviderScope&) { return std::make_unique<shell::Router>(); },
};
