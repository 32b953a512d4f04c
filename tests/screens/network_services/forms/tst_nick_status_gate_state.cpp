// The nick service's status gate without a window: which answer opens the
// form, which refusal each other answer gets and what it says, the answer
// that never comes or cannot be read, no own nick or no connection, the
// refusals' ways out, and a gate gone while the question is out.

#include "../../chat/chat_area_fixture.h"
#include "providers/runtime_providers.h"
#include "recording_shell.h"
#include "screens/network_services/forms/nick_status_gate_state.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// What the gate decided: "form", "not identified", "not registered" or
// "none" while it waits.
QString decision(const QSignalSpy& passed, const QSignalSpy& notIdentified, const QSignalSpy& notRegistered)
{
    QStringList out;
    for (int i = 0; i < passed.size(); ++i)
        out << QStringLiteral("form");
    for (int i = 0; i < notIdentified.size(); ++i)
        out << QStringLiteral("not identified");
    for (int i = 0; i < notRegistered.size(); ++i)
        out << QStringLiteral("not registered");
    return out.isEmpty() ? QStringLiteral("none") : out.join(QLatin1Char(','));
}

const QString kStatusQuestion = QStringLiteral("PRIVMSG nick :STATUS ana");

} // namespace

class TstNickStatusGateState : public QObject {
    Q_OBJECT

private slots:
    // Only 3 opens the form; 1 and 2 (registered, not identified) are told
    // so; 0, any other number, an answer that cannot be read and no answer
    // at all are told the nick is not registered.
    void answers_data()
    {
        QTest::addColumn<int>("flow");
        QTest::addColumn<QString>("answer"); // "" for none
        QTest::addColumn<QString>("decided");
        QTest::addColumn<QString>("text");
        const int vhost = NickStatusGateState::VirtualIP;
        const int channel = NickStatusGateState::ChannelRegistration;
        const QString notRegisteredVhost
            = QStringLiteral("Tu nick \"ana\" no está registrado (status: %1). Debes registrar tu nick primero antes de "
                             "poder solicitar una IP virtual.\n\nStatus 3 = Registrado\nStatus 0 = No registrado");
        const QString notRegisteredChannel
            = QStringLiteral("Tu nick \"ana\" no está registrado (status: %1). Debes registrar tu nick primero antes de "
                             "poder registrar un canal.\n\nStatus 3 = Registrado\nStatus 0 = No registrado");
        QTest::newRow("3: the form") << vhost << "STATUS ana 3"
                                     << "form"
                                     << "";
        QTest::newRow("0: not registered") << vhost << "STATUS ana 0"
                                           << "not registered" << notRegisteredVhost.arg(0);
        QTest::newRow("0, channel") << channel << "STATUS ana 0"
                                    << "not registered" << notRegisteredChannel.arg(0);
        QTest::newRow("1: not identified")
            << vhost << "STATUS ana 1"
            << "not identified"
            << "Tu nick \"ana\" está registrado pero no identificado (status: 1). Identifícate primero para poder "
               "solicitar una IP virtual.";
        QTest::newRow("2: not identified, channel")
            << channel << "STATUS ana 2"
            << "not identified"
            << "Tu nick \"ana\" está registrado pero no identificado (status: 2). Identifícate primero para poder "
               "registrar un canal.";
        QTest::newRow("another number") << vhost << "STATUS ana 7"
                                        << "not registered" << notRegisteredVhost.arg(7);
        QTest::newRow("answer in another letter case")
            << vhost << "STATUS ANA 3"
            << "form"
            << "";
        QTest::newRow("no answer") << vhost << ""
                                   << "not registered" << notRegisteredVhost.arg("desconocido");
        QTest::newRow("malformed status")
            << channel << "STATUS ana tres"
            << "not registered" << notRegisteredChannel.arg("desconocido");
        QTest::newRow("status of another nick")
            << vhost << "STATUS beto 3"
            << "not registered" << notRegisteredVhost.arg("desconocido");
    }
    void answers()
    {
        QFETCH(int, flow);
        QFETCH(QString, answer);
        QFETCH(QString, decided);
        QFETCH(QString, text);
        ChatAreaFixture f;
        QVERIFY(f.connect());
        NickStatusGateState gate(*f.scope);
        gate.setFlow(NickStatusGateState::Flow(flow));
        QSignalSpy passed(&gate, &NickStatusGateState::passed);
        QSignalSpy notIdentified(&gate, &NickStatusGateState::notIdentified);
        QSignalSpy notRegistered(&gate, &NickStatusGateState::notRegistered);
        QSignalSpy snacks(&gate, &NickStatusGateState::snackBarRequested);

        QVERIFY(gate.start());
        QVERIFY(gate.checking());
        QCOMPARE(gate.nick(), QStringLiteral("ana"));
        QCOMPARE(f.written("^PRIVMSG "), QStringList { kStatusQuestion });
        // A second opening while the question is out asks nothing more.
        QVERIFY(!gate.start());

        if (!answer.isEmpty())
            f.line(":nick!services@" + kTestServicesHost + " NOTICE ana :" + answer);
        // A readable answer decides at once; otherwise the gate waits out
        // the engine's bound.
        const bool readable = text.isEmpty() || !text.contains(QLatin1String("desconocido"));
        if (!readable) {
            f.clock.advance(IRCService::kNickStatusTimeoutMs - 1);
            QCOMPARE(decision(passed, notIdentified, notRegistered), QStringLiteral("none"));
            QVERIFY(gate.checking());
            f.clock.advance(1);
        }
        QCOMPARE(decision(passed, notIdentified, notRegistered), decided);
        f.clock.advance(IRCService::kNickStatusTimeoutMs);
        QCOMPARE(decision(passed, notIdentified, notRegistered), decided);
        QVERIFY(!gate.checking());
        QCOMPARE(gate.refusalText(), text);
        QCOMPARE(snacks.size(), 0);
        QCOMPARE(f.written("^PRIVMSG "), QStringList { kStatusQuestion });
    }

    // An answer from anyone but the nick service is not an answer.
    void onlyTheServiceAnswers()
    {
        ChatAreaFixture f;
        QVERIFY(f.connect());
        NickStatusGateState gate(*f.scope);
        QSignalSpy passed(&gate, &NickStatusGateState::passed);
        QSignalSpy notRegistered(&gate, &NickStatusGateState::notRegistered);
        QVERIFY(gate.start());
        f.line(QStringLiteral(":beto!b@h.example NOTICE ana :STATUS ana 3"));
        f.line(QStringLiteral(":beto!b@h.example PRIVMSG ana :STATUS ana 3"));
        QCOMPARE(passed.size(), 0);
        f.clock.advance(IRCService::kNickStatusTimeoutMs);
        QCOMPARE(passed.size(), 0);
        QCOMPARE(notRegistered.size(), 1);
    }

    // Without an own nick, or without a connection to ask over, the user is
    // told to connect and nothing waits.
    void notConnected_data()
    {
        QTest::addColumn<bool>("ownNick");
        QTest::addColumn<bool>("connection");
        QTest::newRow("no own nick") << false << true;
        QTest::newRow("empty own nick") << true << true;
        QTest::newRow("no connection") << true << false;
    }
    void notConnected()
    {
        QFETCH(bool, ownNick);
        QFETCH(bool, connection);
        ChatAreaFixture f;
        QVERIFY(f.connect());
        if (!ownNick)
            f.scope->read(currentNicknameProvider).set(std::nullopt);
        else if (connection)
            f.scope->read(currentNicknameProvider).set(QString());
        NickStatusGateState gate(*f.scope);
        QSignalSpy snacks(&gate, &NickStatusGateState::snackBarRequested);
        QSignalSpy checking(&gate, &NickStatusGateState::checkingChanged);
        QSignalSpy notRegistered(&gate, &NickStatusGateState::notRegistered);
        if (!connection) {
            f.server.closeConnection();
            QVERIFY(QTest::qWaitFor([&f] { return !f.engine().hasActiveConnection(); }, 5000));
        } else {
            QCOMPARE(f.written("^PRIVMSG "), QStringList());
        }
        QVERIFY(!gate.start());
        QCOMPARE(snacks.size(), 1);
        QCOMPARE(snacks.at(0).at(0).toString(), QStringLiteral("No estás conectado. Por favor, conéctate primero."));
        QCOMPARE(snacks.at(0).at(1).toInt(), 3000);
        QCOMPARE(checking.size(), 0);
        f.clock.advance(IRCService::kNickStatusTimeoutMs);
        QCOMPARE(notRegistered.size(), 0);
        if (connection)
            QCOMPARE(f.written("^PRIVMSG "), QStringList());
    }

    // The views gone while the question is out (the chat screen closed):
    // the answer, or its absence, does nothing.
    void goneWhileWaiting_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("answer comes") << "STATUS ana 3";
        QTest::newRow("no answer") << "";
    }
    void goneWhileWaiting()
    {
        QFETCH(QString, answer);
        ChatAreaFixture f;
        QVERIFY(f.connect());
        RecordingShell views(*f.scope);
        views.recordServices();
        auto gate = std::make_unique<NickStatusGateState>(*f.scope);
        int heard = 0;
        for (auto signal : { &NickStatusGateState::passed, &NickStatusGateState::notIdentified,
                             &NickStatusGateState::notRegistered })
            connect(gate.get(), signal, [&heard] { ++heard; });
        QVERIFY(gate->start());
        gate.reset();
        if (!answer.isEmpty())
            f.line(":nick!services@" + kTestServicesHost + " NOTICE ana :" + answer);
        f.clock.advance(IRCService::kNickStatusTimeoutMs);
        QCOMPARE(heard, 0);
        QCOMPARE(views.texts(), QStringList());
        // A new gate asks again.
        NickStatusGateState next(*f.scope);
        QSignalSpy passed(&next, &NickStatusGateState::passed);
        QVERIFY(next.start());
        f.line(":nick!services@" + kTestServicesHost + " NOTICE ana :STATUS ana 3");
        QCOMPARE(passed.size(), 1);
    }

    // The refusals' ways out open the registration and identify dialogs.
    void waysOut()
    {
        ChatAreaFixture f;
        QVERIFY(f.connect());
        RecordingShell views(*f.scope);
        views.recordServices();
        NickStatusGateState gate(*f.scope);
        gate.registerNick();
        gate.identifyNick();
        QCOMPARE(views.texts(), (QStringList { "nick registration", "identify" }));
    }
};

WL_TEST_GUILESS_MAIN(TstNickStatusGateState)
#include "tst_nick_status_gate_state.moc"
