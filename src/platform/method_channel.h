#pragma once

#include "app_export.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

// A named channel of method calls from the application to a platform
// counterpart in the same process. The counterpart registers a handler for
// the channel's name; a call on a channel that has none fails with an error,
// which the caller may ignore.
class APP_EXPORT MethodChannel {
public:
    // Called once per call: no value on success, else the error's text.
    using Result = std::function<void(const std::optional<QString>& error)>;
    // Carries out `method` with `arguments` and calls `done` once, at once
    // or later.
    using Handler = std::function<void(const QString& method, const QVariant& arguments, Result done)>;

    // The error of a call on a channel with no handler.
    static inline const QString kNoHandlerError = QStringLiteral("no handler");

    explicit MethodChannel(QString name);
    const QString& name() const { return _name; }

    // Hands the call to the channel's handler. `done` (may be empty) hears
    // the outcome once: kNoHandlerError without a handler, the handler's
    // error, or the text of an exception the handler threw.
    void invokeMethod(const QString& method, const QVariant& arguments = {}, Result done = {}) const;

    // The handler of the channel `name` from now on, while `context` lives
    // (it goes with its context); an empty handler removes the channel's.
    static void setHandler(const QString& name, const QObject* context, Handler handler);
    static bool hasHandler(const QString& name);

private:
    QString _name;
};
