#pragma once

#include "app_export.h"
#include "providers/chat_effects.h"
#include "services/irc/irc_service.h"

class ProviderScope;

// The kiss of the user list: a private line to the nick, in the form the
// other clients show as a kiss.
class APP_EXPORT PrivateKiss final : public ChatEffects {
    Q_OBJECT
public:
    static inline const QString kKissLine = IRCService::kPrivateKissMarker;

    explicit PrivateKiss(ProviderScope& scope, QObject* parent = nullptr);

    // A private message, never a channel line, whatever the nick looks
    // like; false when it did not go out.
    bool sendPrivateKiss(const QString& nick) override;

private:
    ProviderScope& _scope;
};
