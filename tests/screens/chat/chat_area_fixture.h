#pragma once

// A root scope whose engine is connected to a scripted server as "ana",
// for the chat screen's message area and topic bar: server lines go
// straight through the engine's intake, and what the engine wrote can be
// read back from the server.

#include "../../providers/scope_fixture.h"
#include "config/deployment_settings.h"
#include "providers/runtime_providers.h"
#include "scripted_irc_server.h"
#include "services/irc/irc_service.h"
#include "test_env.h"

#include <QRegularExpression>
#include <QTest>

struct ChatAreaFixture : ScopeFixture {
    ScriptedIrcServer server;
    int syncs = 0;

    // Connected and registered as "ana", who is also the scope's own nick.
    bool connect()
    {
        if (!server.listen())
            return false;
        DeploymentSettings::setInstance(loopbackDeploymentSettings(server.address()));
        std::optional<std::optional<AsyncError>> result;
        engine().connect(server.host(), QStringLiteral("ana"), server.port(), false, std::nullopt,
                         [&](std::optional<AsyncError> e) { result = e; });
        if (!QTest::qWaitFor([&] { return result.has_value(); }, 5000) || result->has_value() || !server.waitForConnection())
            return false;
        line(QStringLiteral(":irc.test 001 ana :Bienvenido"));
        scope->read(currentNicknameProvider).set(QStringLiteral("ana"));
        return engine().isRegistered();
    }
    // A server line through the engine's intake, at once.
    void line(const QString& l) { engine().handleIncomingLine(l); }
    // The own user in `channel`, with the given topic (none: no topic).
    void joined(const QString& channel, const std::optional<QString>& topic = std::nullopt)
    {
        line(QStringLiteral(":ana!a@h.example JOIN ") + channel);
        if (topic)
            line(QStringLiteral(":irc.test 332 ana %1 :%2").arg(channel, *topic));
    }
    // What the engine wrote so far that matches `pattern`, all of it arrived.
    QStringList written(const QString& pattern)
    {
        const QString token = QString::number(++syncs);
        engine().sendRaw(ScriptedIrcServer::kSyncPrefix + token);
        if (!server.waitForSync(token))
            return { QStringLiteral("(the server got nothing)") };
        QStringList out;
        const QRegularExpression wanted(pattern);
        for (const QString& l : server.texts())
            if (!l.startsWith(ScriptedIrcServer::kSyncPrefix) && wanted.match(l).hasMatch())
                out << l;
        return out;
    }
};
