#pragma once

// The playful actions of the user list: the private kiss. Until the effects
// exist, a silent stand-in records the nicks and sends nothing.

#include "app_export.h"
#include "providers/provider_scope.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class APP_EXPORT ChatEffects : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Sends the kiss to `nick`; false when nothing was sent.
    virtual bool sendPrivateKiss(const QString& nick) = 0;
};

class APP_EXPORT ChatEffectsStandIn final : public ChatEffects {
    Q_OBJECT
public:
    using ChatEffects::ChatEffects;

    bool sendPrivateKiss(const QString& nick) override
    {
        _kisses << nick;
        return false;
    }
    const QStringList& kisses() const { return _kisses; }

private:
    QStringList _kisses;
};

APP_EXPORT inline const Provider<ChatEffects> chatEffectsProvider {
    "chatEffectsProvider",
    [](ProviderScope&) -> std::unique_ptr<ChatEffects> { return std::make_unique<ChatEffectsStandIn>(); },
};
