/*
 * Passes calls made through the connection status's radio control on to the player and the radio
 * state. The hook holds plain references to all three objects, so they must outlive it.
 */
#include "providers/radio_hooks.h"

#include "providers/radio_provider.h"
#include "providers/radio_service_provider.h"
#include "services/radio_service.h"

RadioConnectionHook::RadioConnectionHook(ConnectionStatusNotifier& status, RadioService& player, RadioNotifier& radio)
    : _status(status)
    , _player(player)
    , _radio(radio)
{
    _status.setRadioControl(this);
}

RadioConnectionHook::~RadioConnectionHook()
{
    _status.setRadioControl(nullptr);
}

void RadioConnectionHook::initialize()
{
    _player.initialize();
}

void RadioConnectionHook::stop()
{
    _player.stop();
}

void RadioConnectionHook::setPlaying(bool playing)
{
    _radio.setPlaying(playing);
}

std::unique_ptr<RadioConnectionHook> createRadioConnectionHook(ProviderScope& scope)
{
    // These reads finish before the hook is built and recorded, so the scope destroys the hook
    // before the three entries it refers to.
    ConnectionStatusNotifier& status = scope.read(connectionStatusProvider);
    RadioService& player = scope.read(radioServiceProvider);
    RadioNotifier& radio = scope.read(radioProvider);
    return std::make_unique<RadioConnectionHook>(status, player, radio);
}
