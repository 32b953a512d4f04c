// DIE and RESTART against a real InspIRCd, each on a throwaway server of its
// own (never one another test shares). The server decides: a wrong password
// changes nothing; the right one makes DIE end the server process and
// RESTART drop every client and bring the server back on the same address.
// Our capture of the command still ends, with the connection gone.

#include "inspircd_fixture.h"
#include "manual_time_source.h"
#include "services/irc/irc_service.h"
#include "test_env.h"
#include "test_main.h"

#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>

#include <memory>

namespace {

struct Client {
    ManualTimeSource clock;
    IRCService engine { clock };
    QStringList raw;
    QList<QStringList> outputs;
    int disconnections = 0;
    std::optional<std::optional<AsyncError>> registered;

    Client()
    {
        engine.addDebugLogListener([this](const QString& l) { raw << l; });
        engine.addIRCOpCommandListener([this](const QStringList& l) { outputs << l; });
        engine.addDisconnectionListener([this] { ++disconnections; });
    }

    bool registerAt(const InspircdFixture& ircd, const QString& nick)
    {
        registered.reset();
        ircd.connectAndRegister(engine, nick, [this](std::optional<AsyncError> r) { registered = r; });
        return QTest::qWaitFor([&] { return registered.has_value(); }, 15'000) && !registered->has_value();
    }

    bool sees(const QString& pattern, int from, int timeoutMs = 5000) const
    {
        const QRegularExpression re(pattern);
        return QTest::qWaitFor([&] {
            for (int i = from; i < raw.size(); ++i)
                if (re.match(raw.at(i)).hasMatch())
                    return true;
            return false;
        },
                               timeoutMs);
    }

    // Logs in with the fixture's operator login; the server says 381.
    bool oper(const InspircdFixture& ircd, const QString& nick)
    {
        const int from = raw.size();
        return engine.oper(ircd.operName(), ircd.operPassword()) && sees(QStringLiteral(" 381 ") + nick + QLatin1Char(' '), from)
            && engine.isIRCOp();
    }

    // The connection still answers: a PING comes back as PONG.
    bool stillServed()
    {
        const int from = raw.size();
        return engine.sendRaw(QStringLiteral("PING :sigue")) && sees(QStringLiteral("PONG .*sigue"), from);
    }
};

qint64 serverPid(const InspircdFixture& ircd)
{
    QFile file(ircd.dir() + QStringLiteral("/inspircd.pid"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).trimmed().toLongLong() : 0;
}

// The process is gone (or a zombie nobody has reaped yet).
bool processEnded(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && text.mid(close + 2, 1) == "Z";
}

bool acceptsClients(const InspircdFixture& ircd)
{
    QTcpSocket socket;
    socket.connectToHost(ircd.address(), InspircdFixture::kPlainPort);
    return socket.waitForConnected(1000);
}

} // namespace

class TstIrcServiceOperatorDieInspircd : public QObject {
    Q_OBJECT

private slots:
    void dieEndsTheServer()
    {
        InspircdFixture ircd;
        WL_REQUIRE_SERVICE(ircd.start(), qPrintable(ircd.errorString()));
        QVERIFY(!ircd.diePassword().isEmpty());
        DeploymentSettings::setInstance(ircd.deploymentSettings());
        Client op;
        QVERIFY2(op.registerAt(ircd, QStringLiteral("Ana")), qPrintable(ircd.log()));
        QVERIFY(op.oper(ircd, QStringLiteral("Ana")));
        const qint64 pid = serverPid(ircd);
        QVERIFY(pid > 0);

        // A wrong password: the server stays up and keeps serving us.
        QVERIFY(op.engine.dieServer(QStringLiteral("prueba")));
        QVERIFY(op.stillServed());
        op.clock.advance(IRCService::kIRCOpCommandTimeoutMs);
        QVERIFY(QTest::qWaitFor([&] { return op.outputs.size() == 1; }, 5000));
        QVERIFY(!processEnded(pid));
        QCOMPARE(op.disconnections, 0);

        // The right one: every client is told, then the process exits.
        const int from = op.raw.size();
        QVERIFY(op.engine.dieServer(ircd.diePassword()));
        QVERIFY2(op.sees(QStringLiteral("NOTICE Ana :.*DIE command from Ana"), from), qPrintable(op.raw.mid(from).join('\n')));
        QVERIFY(op.sees(QStringLiteral("ERROR .*Server shutting down"), from));
        QVERIFY(QTest::qWaitFor([&] { return op.disconnections > 0; }, 5000));
        QVERIFY(!op.engine.isConnected());
        QVERIFY2(QTest::qWaitFor([&] { return processEnded(pid); }, 10'000), qPrintable(ircd.log()));
        QVERIFY(!acceptsClients(ircd));
        // The capture still ends, without the connection.
        op.clock.advance(IRCService::kIRCOpCommandTimeoutMs);
        QVERIFY(QTest::qWaitFor([&] { return op.outputs.size() == 2; }, 5000));
        QVERIFY2(op.outputs.last().join('\n').contains(QStringLiteral("DIE command from Ana")), qPrintable(op.outputs.last().join('\n')));
        for (const QString& l : op.raw)
            QVERIFY2(!l.contains(ircd.operPassword()), qPrintable(l));
        op.engine.disconnect(QStringLiteral("fin"), [](std::optional<AsyncError>) {});
    }

    // InspIRCd runs itself again in the same process: the clients are
    // dropped and the server takes new ones on the same address.
    void restartBringsTheServerBack()
    {
        InspircdFixture ircd;
        WL_REQUIRE_SERVICE(ircd.start(), qPrintable(ircd.errorString()));
        QVERIFY(!ircd.restartPassword().isEmpty());
        DeploymentSettings::setInstance(ircd.deploymentSettings());
        Client op;
        QVERIFY2(op.registerAt(ircd, QStringLiteral("Ana")), qPrintable(ircd.log()));
        QVERIFY(op.oper(ircd, QStringLiteral("Ana")));
        const qint64 pid = serverPid(ircd);
        QVERIFY(pid > 0);

        // Without its password RESTART lacks a parameter: nothing happens.
        int from = op.raw.size();
        QVERIFY(op.engine.restartServer());
        QVERIFY(op.sees(QStringLiteral(" 461 Ana RESTART "), from));
        QVERIFY(op.stillServed());
        op.clock.advance(IRCService::kIRCOpCommandTimeoutMs);
        QVERIFY(QTest::qWaitFor([&] { return op.outputs.size() == 1; }, 5000));
        QCOMPARE(op.disconnections, 0);

        from = op.raw.size();
        QVERIFY(op.engine.restartServer(ircd.restartPassword()));
        // The server re-executes itself at once: the connection closes
        // without a goodbye line getting through.
        QVERIFY2(QTest::qWaitFor([&] { return op.disconnections > 0; }, 5000), qPrintable(op.raw.mid(from).join('\n')));
        QVERIFY(!op.engine.isConnected());
        op.clock.advance(IRCService::kIRCOpCommandTimeoutMs);
        QVERIFY(QTest::qWaitFor([&] { return op.outputs.size() == 2; }, 5000));
        op.engine.disconnect(QStringLiteral("fin"), [](std::optional<AsyncError>) {});

        // Back on the same address, in the same process, taking clients.
        QVERIFY2(QTest::qWaitFor([&] { return acceptsClients(ircd); }, 15'000), qPrintable(ircd.log()));
        // The restarted server may take clients a moment before it writes
        // its pid file again (a loaded machine showed an empty one).
        QVERIFY(QTest::qWaitFor([&] { return serverPid(ircd) != 0; }, 5000));
        QCOMPARE(serverPid(ircd), pid);
        QVERIFY(!processEnded(pid));
        Client again;
        QVERIFY2(again.registerAt(ircd, QStringLiteral("Beto")), qPrintable(ircd.log()));
        QVERIFY(again.stillServed());
    }
};

WL_TEST_GUILESS_MAIN(TstIrcServiceOperatorDieInspircd)
#include "tst_irc_service_operator_die_inspircd.moc"
