#pragma once

// An engine on a manual clock connected to a scripted server on loopback.

#include "manual_time_source.h"
#include "scripted_irc_server.h"
#include "services/chat_history_service.h"
#include "services/irc/irc_service.h"
#include "test_env.h"

#include <QTest>

#include <algorithm>
#include <memory>
#include <optional>

struct EngineHarness {
    ManualTimeSource clock;
    ScriptedIrcServer server;
    ChatHistoryService history { QString(), clock }; // in memory only
    std::unique_ptr<IRCService> engine = std::make_unique<IRCService>(clock, nullptr, &history);
    QStringList debugLines;
    QList<IRCMessage> messages;
    std::optional<std::optional<AsyncError>> connectResult;

    EngineHarness()
    {
        engine->addDebugLogListener([this](const QString& l) { debugLines << l; });
        engine->addMessageListener([this](const IRCMessage& m) { messages << m; });
    }

    // Listens, points every server host at the scripted server and connects.
    bool connect(const QString& nick = QStringLiteral("ana"), std::optional<QString> znc = std::nullopt,
                 ScriptedIrcServer::Mode mode = ScriptedIrcServer::Mode::Plain)
    {
        if (!server.isListening() && !server.listen(mode))
            return false;
        DeploymentSettings::setInstance(loopbackDeploymentSettings(server.address()));
        const bool tls = mode == ScriptedIrcServer::Mode::Tls;
        engine->connect(server.host(), nick, server.port(), tls, znc,
                        [this](std::optional<AsyncError> e) { connectResult = e; });
        return QTest::qWaitFor([this] { return connectResult.has_value(); }, 5000) && !connectResult->has_value()
            && server.waitForConnection();
    }

    // Sends 001 and waits until the engine saw it.
    bool welcome(const QString& nick = QStringLiteral("ana"))
    {
        server.send(QStringLiteral(":irc.test 001 %1 :Bienvenido").arg(nick));
        return QTest::qWaitFor([this] { return engine->isRegistered(); }, 5000);
    }

    // Connects, enables `caps` as if acknowledged, registers and joins
    // `channel`, confirmed by the join fallback; the follow-up lines the
    // timers wrote have arrived when it returns.
    bool registerAndJoin(const QString& channel, const QStringList& caps = {})
    {
        if (!connect() || !waitForClientLines(3))
            return false;
        if (!enableCaps(caps))
            return false;
        if (!welcome())
            return false;
        engine->joinChannel(channel);
        if (!server.waitForLine(QRegularExpression(QStringLiteral("^JOIN ") + QRegularExpression::escape(channel) + QLatin1Char('$'))))
            return false;
        clock.advance(IRCService::kJoinConfirmFallbackMs);
        settle();
        return engine->conversations().isJoined(channel);
    }

    // The server acknowledges `caps` (an acknowledgement enables what it
    // names, asked for or not); true once the engine has them all.
    bool enableCaps(const QStringList& caps)
    {
        if (caps.isEmpty())
            return true;
        server.send(QStringLiteral(":irc.test CAP * ACK :") + caps.join(QLatin1Char(' ')));
        return QTest::qWaitFor([&] {
            return std::all_of(caps.begin(), caps.end(), [&](const QString& c) { return engine->hasCap(c); });
        },
                               5000);
    }

    // Waits until the engine has taken `count` more lines from the server.
    bool sendAndWait(const QString& line)
    {
        const int before = debugLines.size();
        server.send(line);
        return QTest::qWaitFor([&] { return debugLines.size() > before; }, 5000);
    }

    // What the client wrote, without the engine's own lag pings.
    QStringList clientLines() const
    {
        static const QRegularExpression lagPing(QStringLiteral("^PING \\d+$"));
        QStringList out;
        if (server.connectionCount())
            for (const QString& l : server.texts())
                if (!lagPing.match(l).hasMatch())
                    out << l;
        return out;
    }
    bool waitForClientLines(int count, int timeoutMs = 5000)
    {
        return QTest::qWaitFor([&] { return clientLines().size() >= count; }, timeoutMs);
    }

    // Until everything the engine wrote so far reached the server: a
    // barrier line written after it arrives. Without a link the server
    // reads (none, closed, stalled), nothing can be awaited: the event
    // loop runs `ms` instead, for checks that something did not happen.
    // Lines the engine writes in answer to server lines still on their way
    // are not covered (sendAndWait waits for those).
    bool settle(int ms = 50)
    {
        const int index = server.connectionCount() - 1;
        if (index < 0 || !server.isConnected(index) || server.connection(index).stalled
            || !engine->hasActiveConnection()) {
            QTest::qWait(ms);
            return true;
        }
        const QString token = QString::number(++_syncCount);
        engine->sendRaw(ScriptedIrcServer::kSyncPrefix + token);
        return server.waitForSync(token);
    }
    int _syncCount = 0;

    // With nothing listening (the server shut down), moves the clock
    // through failing reconnect attempts until `failed` of them have failed
    // and the next one waits for its turn (or reconnecting was given up).
    // The clock stands where that wait began: a failure is handled on the
    // event loop, never inside an advance.
    bool failReconnectAttempts(int failed)
    {
        for (int i = 0; i < 5000; ++i) {
            if (engine->reconnectAttempts() == failed && !engine->isReconnecting())
                return true;
            if (engine->reconnectAttempts() > failed)
                return false;
            clock.advance(kFailStepMs);
            QTest::qWait(2);
        }
        return false;
    }
    static constexpr qint64 kFailStepMs = 200;

    // Listens again where the server listened before it was shut down.
    bool relisten() { return server.listen(server.mode(), server.address(), server.port()); }
};
