// The chat screen's way out of the session and the lines it sends: the
// disconnect and its steps, the exit after it, the server switch connecting
// to the chosen server (shown by the next login screen), and where typed and
// scheduled lines go.

#include "chat_fixture.h"
#include "providers/connect_sequence_provider.h"
#include "providers/messages_provider.h"
#include "providers/server_profile_providers.h"
#include "screens/login/login_screen_state.h"
#include "services/scheduled_messages_service.h"
#include "test_ca.h"
#include "test_main.h"

#include <QSignalSpy>

#include <algorithm>
#include <functional>

namespace {

const QRegularExpression kQuit(QStringLiteral("^QUIT :Goodbye$"));

bool holdsNickService(const QList<IRCMessage>& messages)
{
    return std::any_of(messages.cbegin(), messages.cend(), [](const IRCMessage& m) {
        return MessagesNotifier::isNickServName(m.channel()) || MessagesNotifier::isNickServName(m.nick());
    });
}

} // namespace

class TstChatScreenSession : public QObject {
    Q_OBJECT

private slots:
    // The steps run to their end also when the screen is gone before the
    // engine has let go of its connection; only a shown screen asks for the
    // login screen, once.
    void disconnectSteps_data()
    {
        QTest::addColumn<bool>("screenGone");
        QTest::newRow("screen shown") << false;
        QTest::newRow("screen gone meanwhile") << true;
    }
    void disconnectSteps()
    {
        QFETCH(bool, screenGone);
        ChatFixture f;
        QVERIFY(f.connect());
        f.prefs.setBool(LoginScreenState::kAutoReconnectKey, true);
        MessagesNotifier& store = f.scope->read(messagesProvider);
        f.line(":ana!a@h JOIN #sala");
        f.line(":NickServ!s@" + kTestServicesHost + " PRIVMSG ana :Tu nick está registrado");
        f.line(":bea!b@h PRIVMSG #sala :hola");
        QVERIFY(holdsNickService(store.state()));
        f.setCurrent("#sala");
        ChatScreenState& chat = f.screen();
        QSignalSpy login(&chat, &ChatScreenState::loginRequested);

        chat.disconnect();
        QVERIFY(f.server.waitForLine(kQuit));
        QCOMPARE(f.scope->read(lastChannelProvider).state(), "#sala");
        QVERIFY(!holdsNickService(store.state()));
        QCOMPARE(store.state().size(), 2); // the join notice and bea's line
        QCOMPARE(login.count(), 0);
        chat.disconnect(); // a second request joins the running one
        if (screenGone)
            f.chat.reset();

        f.clock.advance(IRCService::kQuitFlushMs);
        QCOMPARE(f.scope->read(currentNicknameProvider).state(), std::nullopt);
        QCOMPARE(f.current(), std::nullopt);
        QCOMPARE(f.scope->read(lastChannelProvider).state(), "#sala");
        QCOMPARE(f.prefs.getBool(LoginScreenState::kAutoReconnectKey), std::optional<bool>(false));
        QCOMPARE(f.server.texts().filter(kQuit).size(), 1);
        if (!screenGone)
            QCOMPARE(login.count(), 1);
    }

    // "Salir" ends the process with status 0 once the disconnect has
    // finished, also when the screen is gone by then.
    void exitAfterTheDisconnect_data()
    {
        QTest::addColumn<bool>("screenGone");
        QTest::newRow("screen shown") << false;
        QTest::newRow("screen gone meanwhile") << true;
    }
    void exitAfterTheDisconnect()
    {
        QFETCH(bool, screenGone);
        ChatFixture f;
        QVERIFY(f.connect());
        ChatScreenState& chat = f.screen();
        QList<int> exits;
        chat.setExitFunction([&](int status) { exits << status; });
        QSignalSpy login(&chat, &ChatScreenState::loginRequested);

        chat.exitApplication();
        QVERIFY(f.server.waitForLine(kQuit));
        QVERIFY(exits.isEmpty());
        if (screenGone)
            f.chat.reset();
        f.clock.advance(IRCService::kQuitFlushMs - 1);
        QVERIFY(exits.isEmpty());
        f.clock.advance(1);
        QCOMPARE(exits, QList<int> { 0 });
        QCOMPARE(f.prefs.getBool(LoginScreenState::kAutoReconnectKey), std::optional<bool>(false));
        if (!screenGone)
            QCOMPARE(login.count(), 1);
    }

    // Once the disconnect has let go of the old connection, the switch
    // connects to the chosen server with the same nick; the login screen
    // that follows shows that connect, hands over to the next chat screen,
    // which is in the open channels again with the same one on screen.
    void serverSwitch_data()
    {
        QTest::addColumn<QStringList>("joined");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("autoJoin");
        QTest::addColumn<QString>("channelAfter");
        QTest::newRow("open channels") << QStringList { "#orbelnet", "#ayuda" } << "#ayuda"
                                       << QStringList { "#ayuda", "#orbelnet" } << "#ayuda";
        // A private conversation is no channel to join on the next server.
        QTest::newRow("no open channel") << QStringList {} << "bob" << QStringList { "#vieja" } << "#vieja";
    }
    void serverSwitch()
    {
        QFETCH(QStringList, joined);
        QFETCH(QString, current);
        QFETCH(QStringList, autoJoin);
        QFETCH(QString, channelAfter);
        QVERIFY2(TestCa::instance().isValid(), qPrintable(TestCa::instance().errorString()));
        ChatFixture f;
        f.prefs.setBool(LoginScreenState::kAutoReconnectKey, false); // left so by an earlier logout
        QVERIFY(f.connect());
        // The network's servers are one TLS server that welcomes ana and
        // confirms her joins.
        ScriptedIrcServer next;
        QVERIFY(next.listen(ScriptedIrcServer::Mode::Tls, {}, 6697));
        next.onLine(QRegularExpression(QStringLiteral("^USER ")), { QStringLiteral(":irc.test 001 ana :Hola") });
        for (const QString& channel : autoJoin)
            next.onLine(QRegularExpression(QStringLiteral("^JOIN %1$").arg(channel)), { QStringLiteral(":ana!a@h JOIN %1").arg(channel) });
        DeploymentSettings::setInstance(loopbackDeploymentSettings(next.address(), TestCa::instance().caCertPath()));

        f.scope->read(autoJoinChannelsProvider).set({ "#vieja" });
        for (const QString& channel : joined)
            f.line(":ana!a@h JOIN " + channel);
        f.line(":bob!b@h PRIVMSG ana :hola");
        f.setCurrent(current);
        ChatScreenState& chat = f.screen();
        QSignalSpy login(&chat, &ChatScreenState::loginRequested);
        const ServerProfile birch = ServerProfile::activeProfiles().at(1);

        chat.switchServer(birch.id());
        QCOMPARE(f.scope->read(currentServerProfileProvider).state(), birch);
        QCOMPARE(f.prefs.getString(CurrentServerProfileNotifier::kKey), birch.id());
        QVERIFY(f.server.waitForLine(kQuit));
        QCOMPARE(login.count(), 0);
        QCOMPARE(next.connectionCount(), 0);

        f.clock.advance(IRCService::kQuitFlushMs);
        QCOMPARE(login.count(), 1);
        QVERIFY(f.scope->read(connectSequenceProvider).running());
        QCOMPARE(f.scope->read(lastChannelProvider).state(), current);
        QCOMPARE(f.scope->read(autoJoinChannelsProvider).state(), autoJoin);
        QCOMPARE(f.prefs.getBool(LoginScreenState::kAutoReconnectKey), std::optional<bool>(true));

        // The login screen shows the running connect and starts none itself.
        f.chat.reset();
        LoginScreenState shown(*f.scope);
        QSignalSpy loggedIn(&shown, &LoginScreenState::loginSucceeded);
        QVERIFY(shown.showConnectingView());
        QCOMPARE(shown.host(), birch.host());
        QCOMPARE(shown.nick(), "ana");
        QCOMPARE(shown.channel(), channelAfter);
        // Sockets are real, timers are the manual clock's.
        const auto runUntil = [&](const std::function<bool()>& done) {
            for (int i = 0; i < 400 && !done(); ++i) {
                f.clock.advance(50);
                QTest::qWait(5);
            }
            return done();
        };
        shown.start();
        QVERIFY(runUntil([&] { return !loggedIn.isEmpty(); }));
        QCOMPARE(loggedIn.count(), 1);
        QCOMPARE(f.engine().currentServer(), std::optional<QString>(birch.host()));
        QVERIFY(f.engine().isRegistered());
        QCOMPARE(f.scope->read(currentNicknameProvider).state(), "ana");
        QCOMPARE(f.current().value_or(QString()), channelAfter);
        QCOMPARE(f.engine().conversations().sessionChannels(), autoJoin);

        // The chat screen that follows is in every open channel again.
        ChatScreenState& after = f.screen();
        after.start(1000);
        QVERIFY(runUntil([&] {
            return std::all_of(autoJoin.cbegin(), autoJoin.cend(),
                               [&](const QString& channel) { return f.engine().isChannelJoined(channel); });
        }));
        QCOMPARE(f.current().value_or(QString()), channelAfter);
    }

    void switchToAnUnknownServerDoesNothing()
    {
        ChatFixture f;
        QVERIFY(f.connect());
        ChatScreenState& chat = f.screen();
        QSignalSpy login(&chat, &ChatScreenState::loginRequested);
        chat.switchServer(QStringLiteral("on-cedar-6697")); // not offered
        f.clock.advance(IRCService::kQuitFlushMs);
        QCOMPARE(f.wire("^QUIT"), QStringList());
        QCOMPARE(login.count(), 0);
        QCOMPARE(f.scope->read(currentServerProfileProvider).state(), std::nullopt);
    }

    // Typed lines go to the conversation on screen, scheduled ones to their
    // own; a channel through the channel sender, a nick as a private line.
    void linesGoToTheirConversation_data()
    {
        QTest::addColumn<bool>("scheduled");
        QTest::addColumn<QString>("conversation");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QStringList>("wire");
        QTest::newRow("typed to a channel") << false << "#sala"
                                            << "hola a todos" << true << QStringList { "PRIVMSG #sala :hola a todos" };
        QTest::newRow("typed to a nick") << false << "bob"
                                         << "hola" << true << QStringList { "PRIVMSG bob :hola" };
        QTest::newRow("typed blank line") << false << "#sala"
                                          << "   " << false << QStringList {};
        QTest::newRow("typed without a conversation") << false << ""
                                                      << "hola" << false << QStringList {};
        QTest::newRow("scheduled for a channel") << true << "#sala"
                                                 << "recordatorio" << true << QStringList { "PRIVMSG #sala :recordatorio" };
        QTest::newRow("scheduled for a nick") << true << "bob"
                                              << "recordatorio" << true << QStringList { "PRIVMSG bob :recordatorio" };
    }
    void linesGoToTheirConversation()
    {
        QFETCH(bool, scheduled);
        QFETCH(QString, conversation);
        QFETCH(QString, text);
        QFETCH(bool, sent);
        QFETCH(QStringList, wire);
        ChatFixture f;
        QVERIFY(f.connect());
        f.line(":ana!a@h JOIN #sala");
        ChatScreenState& chat = f.screen();
        if (scheduled) {
            f.setCurrent("#otra");
            QCOMPARE(chat.scheduledMessagesService()->onSend(conversation, text), sent);
        } else {
            if (!conversation.isEmpty())
                f.setCurrent(conversation);
            chat.composer()->setText(text);
            QCOMPARE(chat.send(text), sent);
            QCOMPARE(chat.composer()->text(), sent ? QString() : text);
        }
        // The text set in the composer also tells bob that ana is typing.
        QCOMPARE(f.wire("^PRIVMSG (?!.*TYPING)"), wire);
    }
};

WL_TEST_GUILESS_MAIN(TstChatScreenSession)
#include "tst_chat_screen_session.moc"
