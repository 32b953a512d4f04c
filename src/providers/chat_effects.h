#pragma once

// The playful actions of the user list: the private kiss.

#include "app_export.h"
#include "providers/provider_scope.h"

#include <QObject>
#include <QString>

#include <memory>

class APP_EXPORT ChatEffects : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Sends the kiss to `nick`; false when nothing was sent.
    virtual bool sendPrivateKiss(const QString& nick) = 0;
};

// The kiss sent over the scope's IRC engine (screens/effects/).
APP_EXPORT std::unique_ptr<ChatEffects> makeChatEffects(ProviderScope& scope);

APP_EXPORT inline const Provider<ChatEffects> chatEffectsProvider {
    "chatEffectsProvider",
    [](ProviderScope& scope) { return makeChatEffects(scope); },
};
