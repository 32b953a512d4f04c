#pragma once

// The chat screen's state over a root scope on a manual clock, whose engine
// can be connected to a scripted server on loopback.

#include "../../providers/scope_fixture.h"
#include "config/deployment_settings.h"
#include "providers/runtime_providers.h"
#include "screens/chat/chat_screen_state.h"
#include "scripted_irc_server.h"
#include "services/irc/irc_service.h"
#include "test_env.h"

#include <QRegularExpression>
#include <QTest>

#include <memory>
#include <optional>

struct ChatFixture : ScopeFixture {
    ScriptedIrcServer server;
    std::unique_ptr<ChatScreenState> chat;
    int syncs = 0;

    ~ChatFixture() { chat.reset(); }

    // The screen, built on first use.
    ChatScreenState& screen()
    {
        if (!chat)
            chat = std::make_unique<ChatScreenState>(*scope);
        return *chat;
    }

    // Connects the scope's engine and registers it as `nick`, which
    // becomes the own nick.
    bool connect(const QString& nick = QStringLiteral("ana"))
    {
        if (!server.listen())
            return false;
        DeploymentSettings::setInstance(loopbackDeploymentSettings(server.address()));
        std::optional<std::optional<AsyncError>> result;
        engine().connect(server.host(), nick, server.port(), false, std::nullopt,
                         [&](std::optional<AsyncError> e) { result = e; });
        if (!QTest::qWaitFor([&] { return result.has_value(); }, 5000) || result->has_value()
            || !server.waitForConnection())
            return false;
        server.send(QStringLiteral(":irc.test 001 %1 :Bienvenido").arg(nick));
        if (!QTest::qWaitFor([&] { return engine().isRegistered(); }, 5000))
            return false;
        scope->read(currentNicknameProvider).set(nick);
        return true;
    }

    // A server line straight into the engine's intake.
    void line(const QString& text) { engine().handleIncomingLine(text); }

    // The lines the client wrote that match `pattern`, once everything it
    // wrote so far has arrived.
    QStringList wire(const QString& pattern)
    {
        const QString token = QString::number(++syncs);
        engine().sendRaw(ScriptedIrcServer::kSyncPrefix + token);
        if (!server.waitForSync(token))
            return { QStringLiteral("(nothing arrived)") };
        return server.texts().filter(QRegularExpression(pattern));
    }

    // Forgets what the client wrote so far, once all of it has arrived.
    void clearWire()
    {
        wire(QStringLiteral("^$"));
        server.clearLines();
    }

    std::optional<QString> current() { return scope->read(currentChannelProvider).state(); }
    void setCurrent(const std::optional<QString>& name) { scope->read(currentChannelProvider).set(name); }
};
