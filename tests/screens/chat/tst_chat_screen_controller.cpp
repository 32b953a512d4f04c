// The chat screen's placeholder state: the conversation on screen and its
// messages, the join after the first frame, and where a typed line goes.

#include "../../providers/scope_fixture.h"
#include "config/deployment_settings.h"
#include "providers/runtime_providers.h"
#include "qml/app_state.h"
#include "screens/chat/chat_screen_controller.h"
#include "scripted_irc_server.h"
#include "services/irc/irc_service.h"
#include "test_env.h"

#include <QRegularExpression>
#include <QTest>

namespace {

// Gives back the message texts in row order, without the system rows. The tests feed JOIN lines,
// and those add rows of their own, so comparing the whole model would mix notices with what people
// wrote.
QStringList shownTexts(const ConversationMessagesModel& model)
{
    QStringList texts;
    // The users' lines (joins and other notices are rows too).
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        if (!index.data(MessageListModel::IsSystemRole).toBool())
            texts << index.data(MessageListModel::MessageRole).toString();
    }
    return texts;
}

} // namespace

class TstChatScreenController : public QObject {
    Q_OBJECT

private slots:
    // The two flags and an empty nick choose the shape: a colon after the nick for speech, a
    // leading asterisk for an action, and only a space for a notice about someone.
    void displayTextNamesWhoSpokeOrActed_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isSystem");
        QTest::addColumn<bool>("isAction");
        QTest::addColumn<QString>("shown");
        QTest::newRow("chat line") << "Bea"
                                   << "hola" << false << false << "Bea: hola";
        QTest::newRow("action") << "Bea"
                                << "saluda" << false << true << "* Bea saluda";
        QTest::newRow("join notice") << "Bea"
                                     << "→ se unió al canal" << true << false << "Bea → se unió al canal";
        // With no nick the text stands alone, with no leading space or colon.
        QTest::newRow("server notice") << ""
                                       << "Mensaje temporal eliminado" << true << false
                                       << "Mensaje temporal eliminado";
    }
    void displayTextNamesWhoSpokeOrActed()
    {
        QFETCH(QString, nick);
        QFETCH(QString, text);
        QFETCH(bool, isSystem);
        QFETCH(bool, isAction);
        QFETCH(QString, shown);
        QCOMPARE(ConversationMessagesModel::displayText(nick, text, isSystem, isAction), shown);
    }

    // The same state object is followed through four settings of the current channel: none, a
    // channel, a private conversation, and none again.
    void listsOnlyTheConversationOnScreen()
    {
        ScopeFixture f;
        IRCService& engine = f.engine();
        f.scope->read(appStateProvider); // the message store listens from here on
        // Lines go straight into the parser, with no socket between, so each effect can be
        // compared right after the call.
        const auto line = [&](const QString& l) { engine._parseIRCMessage(l); };
        // The welcome comes first because it tells the engine that its nick is "yo"; the JOINs
        // below then count as the user's own.
        line(":irc.test 001 yo :Bienvenido");
        line(":yo!y@h JOIN #sala");
        line(":yo!y@h JOIN #otra");
        line(":bea!b@h PRIVMSG #sala :uno");
        line(":bea!b@h PRIVMSG #otra :fuera");
        // A private line is addressed to "yo" but filed under its sender, which is why the
        // conversation read further down is "ana".
        line(":ana!a@h PRIVMSG yo :privado");

        // Built after the lines arrived, so "uno" below has to come from what was already stored.
        ChatScreenState chat(*f.scope);
        QCOMPARE(chat.conversation(), QString());
        QCOMPARE(chat.messages()->rowCount(), 0);

        // Letter case of the name does not matter.
        f.scope->read(currentChannelProvider).set(QStringLiteral("#SALA"));
        // The name keeps the spelling it was set with, while the messages found are those of
        // "#sala".
        QCOMPARE(chat.conversation(), QStringLiteral("#SALA"));
        QCOMPARE(shownTexts(*chat.messages()), QStringList { "uno" });

        // Now the conversation is on screen: its new line is appended to the model, and the one
        // for #otra stays out.
        line(":bea!b@h PRIVMSG #sala :dos");
        line(":bea!b@h PRIVMSG #otra :tampoco");
        QCOMPARE(shownTexts(*chat.messages()), (QStringList { "uno", "dos" }));

        f.scope->read(currentChannelProvider).set(QStringLiteral("ana"));
        QCOMPARE(shownTexts(*chat.messages()), QStringList { "privado" });
        f.scope->read(currentChannelProvider).set(std::nullopt);
        QCOMPARE(chat.conversation(), QString());
        QCOMPARE(chat.messages()->rowCount(), 0);
    }

    // Only a channel name leads to a join; a nick or no conversation gives zero even after the
    // delay has passed.
    void joinsTheChannelJustAfterTheFirstFrame_data()
    {
        QTest::addColumn<QString>("conversation");
        QTest::addColumn<int>("joins");
        QTest::newRow("channel") << QStringLiteral("#orbelnet") << 1;
        QTest::newRow("private conversation") << QStringLiteral("ana") << 0;
        QTest::newRow("none") << QString() << 0;
    }

    void joinsTheChannelJustAfterTheFirstFrame()
    {
        QFETCH(QString, conversation);
        QFETCH(int, joins);
        ScopeFixture f;
        if (!conversation.isEmpty())
            f.scope->read(currentChannelProvider).set(conversation);
        ChatScreenState chat(*f.scope);
        chat.start();
        chat.start(); // once only
        // The fixture's clock moves only when advanced, so the edge is exact: nothing one
        // millisecond before the delay, the join on the millisecond itself.
        f.clock.advance(ChatScreenState::kJoinDelayMs - 1);
        QCOMPARE(chat.joinsStarted(), 0);
        f.clock.advance(1);
        QCOMPARE(chat.joinsStarted(), joins);
        // Four more delays would bring out a repeating timer or a late join from the second
        // start().
        f.clock.advance(ChatScreenState::kJoinDelayMs * 4);
        QCOMPARE(chat.joinsStarted(), joins);
    }

    // Destroying the state must cancel the pending join. There is no value left to compare, so the
    // test passes by getting through the last advance without touching freed memory.
    void goneScreenJoinsNothing()
    {
        ScopeFixture f;
        f.scope->read(currentChannelProvider).set(QStringLiteral("#orbelnet"));
        auto chat = std::make_unique<ChatScreenState>(*f.scope);
        chat->start();
        chat.reset();
        f.clock.advance(ChatScreenState::kJoinDelayMs * 2); // must not reach the dead state
    }

    // "sent" is what send() returns and "wire" the exact line the server must receive; an empty
    // "wire" means that no PRIVMSG may arrive.
    void typedLineGoesToTheConversationOnScreen_data()
    {
        QTest::addColumn<QString>("conversation");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("wire");

        QTest::newRow("channel message") << "#sala"
                                         << "hola a todos" << true << "PRIVMSG #sala :hola a todos";
        QTest::newRow("private message") << "ana"
                                         << "hola" << true << "PRIVMSG ana :hola";
        // The space after the colon is part of the message, so trimming the text before sending
        // would fail here.
        QTest::newRow("spaces kept as typed") << "#sala"
                                              << " hola " << true << "PRIVMSG #sala : hola ";
        QTest::newRow("blank line") << "#sala"
                                    << "   " << false << "";
        QTest::newRow("no conversation") << ""
                                         << "hola" << false << "";
        // The engine keeps it one line: nothing after the break is a command.
        QTest::newRow("line break stays inside the message")
            << "#sala"
            << "hola\r\nQUIT :adios" << true << QStringLiteral("PRIVMSG #sala :hola\uE000QUIT :adios");
    }

    void typedLineGoesToTheConversationOnScreen()
    {
        QFETCH(QString, conversation);
        QFETCH(QString, typed);
        QFETCH(bool, sent);
        QFETCH(QString, wire);

        ScopeFixture f;
        ScriptedIrcServer server;
        QVERIFY(server.listen());
        DeploymentSettings::setInstance(loopbackDeploymentSettings(server.address()));
        IRCService& engine = f.engine();
        // The outer optional tells whether the callback has run, the inner one whether it brought
        // an error. The wait below looks only at the outer.
        std::optional<std::optional<AsyncError>> result;
        engine.connect(server.host(), QStringLiteral("yo"), server.port(), false, std::nullopt,
                       [&](std::optional<AsyncError> e) { result = e; });
        QVERIFY(QTest::qWaitFor([&] { return result.has_value(); }, 5000));
        QVERIFY(server.waitForConnection());
        server.send(QStringLiteral(":irc.test 001 yo :Bienvenido"));
        QVERIFY(QTest::qWaitFor([&] { return engine.isRegistered(); }, 5000));
        // Parsed locally instead of sent by the server, so the channel is joined before the next
        // statement without another wait.
        engine._parseIRCMessage(QStringLiteral(":yo!y@h JOIN #sala"));

        if (!conversation.isEmpty())
            f.scope->read(currentChannelProvider).set(conversation);
        ChatScreenState chat(*f.scope);
        QCOMPARE(chat.send(typed), sent);

        // The marker follows the message on the same connection, so once the server has it,
        // anything send() wrote has arrived too. Without it, the rows that expect nothing could
        // pass just by looking too early.
        engine.sendRaw(ScriptedIrcServer::kSyncPrefix + QStringLiteral("sent"));
        QVERIFY(server.waitForSync(QStringLiteral("sent")));
        const QStringList privmsgs = server.texts().filter(QRegularExpression("^PRIVMSG "));
        // The whole list is compared, so a line sent twice fails as well as a missing one.
        QCOMPARE(privmsgs, wire.isEmpty() ? QStringList() : QStringList { wire });
        QCOMPARE(server.texts().filter(QRegularExpression("^QUIT")), QStringList());
    }
};

QTEST_GUILESS_MAIN(TstChatScreenController)
#include "tst_chat_screen_controller.moc"
