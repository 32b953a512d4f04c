// What a scope's engine is wired to: its pins are kept in the history files
// and come back to a later engine, and the debug-log entry receives what the
// engine received, with service passwords masked.

#include "scope_fixture.h"
#include "scripted_irc_server.h"
#include "test_env.h"
#include "test_main.h"

#include "config/deployment_settings.h"
#include "providers/irc_provider.h"
#include "providers/runtime_providers.h"
#include "services/chat_history_service.h"
#include "services/irc/irc_service.h"

#include <QTest>

#include <memory>
#include <optional>

namespace {

// Connects the scope's engine to `server` as "yo" and joins "#sala" through
// the server's own JOIN echo.
bool connectAndJoin(IRCService& engine, ScriptedIrcServer& server)
{
    std::optional<std::optional<AsyncError>> result;
    const int connections = server.connectionCount();
    engine.connect(server.host(), QStringLiteral("yo"), server.port(), false, std::nullopt,
                   [&](std::optional<AsyncError> e) { result = e; });
    if (!QTest::qWaitFor([&] { return result.has_value(); }, 5000) || result->has_value()
        || !server.waitForConnection(connections + 1))
        return false;
    server.send(QStringLiteral(":irc.test 001 yo :Bienvenido"));
    server.send(QStringLiteral(":yo!u@h JOIN :#sala"));
    return QTest::qWaitFor([&] { return engine.channel(QStringLiteral("#sala")) != nullptr; }, 5000);
}

// Sends a line and waits until the engine holds the message it carries.
bool receiveMessage(IRCService& engine, ScriptedIrcServer& server, const QString& id)
{
    server.send(QStringLiteral("@msgid=%1 :bea!b@casa PRIVMSG #sala :hola").arg(id));
    return QTest::qWaitFor([&] { return engine.getMessageById(QStringLiteral("#sala"), id).has_value(); }, 5000);
}

} // namespace

class TstEngineWiring : public QObject {
    Q_OBJECT

private slots:
    void pinsOutliveTheEngine()
    {
        ScopeFixture first;
        ScriptedIrcServer server;
        QVERIFY(server.listen());
        DeploymentSettings::setInstance(loopbackDeploymentSettings(server.address()));
        IRCService& engine = first.engine();
        QVERIFY(connectAndJoin(engine, server));
        QVERIFY(receiveMessage(engine, server, QStringLiteral("m1")));
        QVERIFY(receiveMessage(engine, server, QStringLiteral("m2")));
        QVERIFY(engine.pinMessage(QStringLiteral("#sala"), QStringLiteral("m1")));

        // The pinned copy is in the history files of this server.
        ChatHistoryService::SearchFilters inSala;
        inSala.channel = QStringLiteral("#sala");
        bool storedPinned = false;
        for (const IRCMessage& m : first.history.searchMessages(server.host(), 50, inSala))
            storedPinned |= m.messageId() == QStringLiteral("m1") && m.isPinned();
        QVERIFY(storedPinned);

        // A later engine over the same history files shows the pin on the
        // message when it arrives again (a history replay, say), and only there.
        ScopeFixture later;
        later.scope->setChatHistory(&first.history);
        IRCService& again = later.engine();
        QVERIFY(connectAndJoin(again, server));
        later.clock.advance(0); // the stored pins are read on the next turn
        QVERIFY(receiveMessage(again, server, QStringLiteral("m1")));
        QVERIFY(receiveMessage(again, server, QStringLiteral("m2")));
        QTRY_VERIFY(again.getMessageById(QStringLiteral("#sala"), QStringLiteral("m1"))->isPinned());
        QVERIFY(!again.getMessageById(QStringLiteral("#sala"), QStringLiteral("m2"))->isPinned());
    }

    void debugLogReceivesTheEnginesLines()
    {
        ScopeFixture f;
        ScriptedIrcServer server;
        QVERIFY(server.listen());
        DeploymentSettings::setInstance(loopbackDeploymentSettings(server.address()));
        DebugLogNotifier& log = f.scope->read(debugLogProvider);
        QVERIFY(connectAndJoin(f.engine(), server));
        // An echo of the own identify line carries the password.
        server.send(QStringLiteral(":yo!u@h PRIVMSG NickServ :IDENTIFY secreto"));
        QTRY_VERIFY(!log.state().filter(QStringLiteral("PRIVMSG NickServ")).isEmpty());
        const QStringList lines = log.state();
        QVERIFY(!lines.filter(QStringLiteral(":irc.test 001 yo :Bienvenido")).isEmpty());
        QVERIFY(!lines.filter(QStringLiteral("JOIN :#sala")).isEmpty());
        QVERIFY(lines.filter(QStringLiteral("secreto")).isEmpty());
    }
};

WL_TEST_GUILESS_MAIN(TstEngineWiring)
#include "tst_engine_wiring.moc"
