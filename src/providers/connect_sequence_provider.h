#pragma once

#include "app_export.h"
#include "models/server_profile.h"
#include "providers/irc_provider.h"
#include "providers/provider_scope.h"
#include "services/connection/connect_sequence.h"

#include <QString>

#include <functional>

// The one connect sequence of the process, over the scope's engine and clock.
// It outlives every screen: a server switch starts it from the chat screen
// and the login screen that follows shows its progress.
APP_EXPORT inline const Provider<ConnectSequence> connectSequenceProvider {
    "connectSequenceProvider",
    [](ProviderScope& scope) { return std::make_unique<ConnectSequence>(scope.read(ircServiceProvider), scope.time()); },
};

// The preference "connect again on start-up": the login screen reads and
// sets it, a logout clears it, a server switch keeps it.
inline const QString kAutoReconnectKey = QStringLiteral("login_auto_reconnect");

// Once registered, before anything is sent: the connection music plays when
// the notification settings (once loaded) ask for it; then `proceed`,
// unless `context` is gone by then.
APP_EXPORT void playConnectionMusicThen(ProviderScope& scope, QObject* context, std::function<void()> proceed);

// A connect to another server of the network with the session's nick, its
// channel on screen and its open channels.
struct ServerSwitchTarget {
    ServerProfile profile;
    QString nick;
    // The conversation on screen at the switch ("" or a private one: none).
    QString channel;
};

// Starts the scope's connect sequence towards `target.profile` once the old
// connection is gone. The nick identifies again with the session's password;
// the open channels are the autojoin list, the engine's recovery list and,
// on success, joined by the chat screen that follows. On success the own
// nick and the conversation on screen are set again. False when a sequence
// is already running or nothing can be connected (no nick).
APP_EXPORT bool startServerSwitchConnect(ProviderScope& scope, const ServerSwitchTarget& target);
