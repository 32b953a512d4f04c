#pragma once

// Ties the radio to the connection: when the IRC connection drops, the
// player stops and the views stop showing it as playing.

#include "app_export.h"
#include "providers/connection_state_providers.h"
#include "providers/provider_scope.h"

#include <QObject>

#include <memory>

class RadioNotifier;
class RadioService;

// The radio control the connection status calls. Made, it installs itself
// there; destroyed, it takes itself out again (the connection status was
// built first, so it is still there).
class APP_EXPORT RadioConnectionHook : public QObject, public RadioControl {
    Q_OBJECT
public:
    RadioConnectionHook(ConnectionStatusNotifier& status, RadioService& player, RadioNotifier& radio);
    ~RadioConnectionHook() override;

    void initialize() override;
    void stop() override;
    void setPlaying(bool playing) override;

private:
    ConnectionStatusNotifier& _status;
    RadioService& _player;
    RadioNotifier& _radio;
};

// Read once by the application root; reading it builds the connection
// status, the radio player and the radio state when they are not there yet.
APP_EXPORT std::unique_ptr<RadioConnectionHook> createRadioConnectionHook(ProviderScope& scope);

APP_EXPORT inline const Provider<RadioConnectionHook> radioConnectionHookProvider {
    "radioConnectionHookProvider",
    [](ProviderScope& scope) { return createRadioConnectionHook(scope); },
};
