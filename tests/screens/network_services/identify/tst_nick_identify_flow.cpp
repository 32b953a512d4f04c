// Identifying the own nick without a window, on the test clock: when a
// notice of the nick service opens the dialog by itself (and when it must
// not: other senders, the flag off, the "no" inside "nombre"), the dialog's
// states from the request to success, failure or no answer, a request the
// engine refuses failing at once with its reason, the status query some
// seconds after connecting, and the service's conversation staying closed
// once the nick is identified.

#include "../../../providers/scope_fixture.h"
#include "config/deployment_settings.h"
#include "models/irc_message.h"
#include "providers/connection_state_providers.h"
#include "providers/conversation_list_providers.h"
#include "providers/runtime_providers.h"
#include "screens/network_services/identify/nick_identify_flow.h"
#include "scripted_irc_server.h"
#include "services/irc/irc_service.h"
#include "services/irc/service_senders.h"
#include "test_ca.h"
#include "test_env.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Checks NickIdentifyFlow against a real engine, a scripted server and a test clock. Flow::setUp
// makes the connection that Link names, sets the own nick and then builds the flow, so it has to
// run before anything else touches the flow. Incoming messages are made by said() or serviceSays()
// and handed over by the test: noticeIncomingMessage may open the dialog, takeIncomingMessage
// reads an answer or closes the service's conversation. What left the engine is read back with
// written(). Delays and time limits of the flow pass only when a test moves the clock.
enum class Link {
    // No server at all: enough for tests of when the dialog opens, and the way to get the "not
    // connected" refusal.
    None,
    // Connected but unencrypted, where the flow must refuse to send the password.
    Plain,
    // The default, because an identify request does go out over this link.
    Tls
};

// A root scope whose engine is connected as "ana" to a scripted server
// (plain, over TLS, or not at all), with the identify flow of a chat screen.
struct Flow : ScopeFixture {
    ScriptedIrcServer server;
    // Declared after the server and held in a struct derived from the scope's fixture, so it is
    // destroyed before both. The flow is built on that scope and must not outlive it.
    std::unique_ptr<NickIdentifyFlow> flow;
    // Numbers the markers of written(), so that two calls never wait for the same one.
    int syncs = 0;

    bool setUp(Link link = Link::Tls)
    {
        if (link != Link::None) {
            const bool tls = link == Link::Tls;
            if (!server.listen(tls ? ScriptedIrcServer::Mode::Tls : ScriptedIrcServer::Mode::Plain))
                return false;
            // Over TLS the client also gets the test authority's certificate, against which it can
            // check the scripted server's own.
            DeploymentSettings::setInstance(
                tls ? loopbackDeploymentSettings(server.address(), TestCa::instance().caCertPath())
                    : loopbackDeploymentSettings(server.address()));
            // Two levels: empty until the callback runs, then holding either an error or an empty
            // inner optional for success.
            std::optional<std::optional<AsyncError>> result;
            engine().connect(server.host(), QStringLiteral("ana"), server.port(), tls, std::nullopt,
                             [&](std::optional<AsyncError> e) { result = e; });
            if (!QTest::qWaitFor([&] { return result.has_value(); }, 5000) || result->has_value()
                || !server.waitForConnection())
                return false;
            // The welcome line is what makes the engine count as registered, which the return
            // value below requires for a connected link.
            line(QStringLiteral(":irc.test 001 ana :Bienvenido"));
        } else {
            // The settings are one shared instance, so an unconnected test replaces what an
            // earlier test left there.
            DeploymentSettings::setInstance(DeploymentSettings());
        }
        scope->read(currentNicknameProvider).set(QStringLiteral("ana"));
        flow = std::make_unique<NickIdentifyFlow>(*scope);
        // Without a link there is no registration to wait for, so setting up succeeds as it is.
        return link == Link::None || engine().isRegistered();
    }
    // Skips the socket: what the line causes in the engine can be checked as soon as the call
    // returns.
    void line(const QString& l) { engine().handleIncomingLine(l); }
    void allow(bool on = true) { scope->read(nickIdentifyModalAllowedProvider).set(on); }
    bool allowed() { return scope->read(nickIdentifyModalAllowedProvider).state(); }
    // What the engine wrote so far that starts with `prefix`, all of it arrived.
    QStringList written(const QString& prefix)
    {
        const QString token = QString::number(++syncs);
        // The marker is written last on the same connection, and a connection keeps its order.
        // Once the server has it, whatever the engine wrote earlier has arrived too, so an empty
        // result really means that nothing was sent.
        engine().sendRaw(ScriptedIrcServer::kSyncPrefix + token);
        if (!server.waitForSync(token))
            return { QStringLiteral("(the server got nothing)") };
        QStringList out;
        // The server keeps its lines from the start, so the result covers the whole connection and
        // not just the time since the last call.
        for (const QString& l : server.texts())
            if (l.startsWith(prefix))
                out << l;
        return out;
    }
    // A line of `sender` in conversation `key`, as the chat screen's hooks
    // get it: a service's name is the service, from the services' host; a
    // sender written "name@elsewhere" takes that name from another host.
    IRCMessage said(const QString& sender, const QString& text, const QString& key = QString())
    {
        const QString nick = sender.section(u'@', 0, 0);
        // Both conditions are needed. "NICKSERV" is a service name without a host and counts as
        // the service; "nick@elsewhere" has the right name but the wrong origin, and "Mallory" is
        // no service name.
        const bool fromService = !sender.contains(u'@') && serviceNamed(nick).has_value();
        // Without a key the conversation is the sender's nick in lower case, so "Bea" lands in
        // "bea". A given key puts the line in another conversation, whoever sent it.
        return IRCMessage(nick, key.isEmpty() ? nick.toLower() : key, text, clock.nowMs(), { .isFromService = fromService });
    }
    // The service's private line through the engine, so that its
    // conversation exists; the same line as the hooks get it.
    IRCMessage serviceSays(const QString& text)
    {
        // This gives the engine its conversation but does not tell the flow; the caller hands the
        // returned message to it.
        line(":nick!services@" + kTestServicesHost + " PRIVMSG ana :" + text);
        return said(QStringLiteral("nick"), text);
    }
    bool hasConversation(const QString& key) { return engine().channel(key) != nullptr; }
    // The dialog open and waiting for the service.
    bool submitted()
    {
        // The result of opening is not looked at; what counts is the state after sending. It is
        // true only if the request went out, since a refused one goes to Failed at once.
        flow->showNickIdentifyDialog();
        flow->submitNickIdentify(QStringLiteral("secreto"));
        return flow->nickIdentifyState() == NickIdentifyFlow::Waiting;
    }
};

} // namespace

// Each test method builds its own Flow, so no dialog state, flag or clock time passes from one row
// to the next.
class TstNickIdentifyFlow : public QObject {
    Q_OBJECT

private slots:
    // Which lines open the dialog by themselves, and only while nothing
    // else says no: the flag, an earlier automatic opening, an open dialog,
    // a password already given.
    void autoShow_data()
    {
        // Names the situation set up before the line arrives; empty means the flag is on and
        // nothing else stands in the way.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("opens");
        // The same text serves rows that open and rows that do not, so in those rows the situation
        // or the sender alone makes the difference.
        const QString registered = QStringLiteral("Este nick está registrado y protegido por su dueño.");
        QTest::newRow("flag off") << "flag off"
                                  << "nick" << registered << false;
        QTest::newRow("registered") << ""
                                    << "nick" << registered << true;
        // Neither the accent nor the case of the sender matters: "esta registrado" and "NICKSERV"
        // are recognised like the usual spelling.
        QTest::newRow("without accent, NickServ in capitals")
            << ""
            << "NICKSERV"
            << "Tu nick esta registrado." << true;
        QTest::newRow("already opened by itself") << "shown"
                                                  << "nick" << registered << false;
        QTest::newRow("dialog open") << "open"
                                     << "nick" << registered << false;
        QTest::newRow("password already given") << "remembered"
                                                << "nick" << registered << false;
        QTest::newRow("not registered") << ""
                                        << "nick"
                                        << "El nick ana no está registrado." << false;
        QTest::newRow("not registered, short") << ""
                                               << "nick"
                                               << "Nick no registrado." << false;
        QTest::newRow("protected") << ""
                                   << "nick"
                                   << "Este apodo es protegido." << true;
        // Differs from the row before by one word. "nombre" contains the letters "no", which are
        // read as a denial, so the dialog stays shut.
        QTest::newRow("protected, 'no' inside 'nombre'")
            << ""
            << "nick"
            << "Este nombre es protegido." << false;
        // "registrar" is not "registrado": the line talks of registering without saying that the
        // nick is registered.
        QTest::newRow("registration words, nothing decided")
            << ""
            << "nick"
            << "Para registrar tu nick escribe /msg nick register." << false;
        QTest::newRow("another sender") << ""
                                        << "Mallory" << registered << false;
        // The sender has to be the service's name as a whole; a nick that begins with it is
        // someone else.
        QTest::newRow("a sender whose nick holds 'nick'") << ""
                                                          << "nickfalso" << registered << false;
        QTest::newRow("NickServ from another host") << ""
                                                    << "NickServ@elsewhere" << registered << false;
        QTest::newRow("the service's nick from another host") << ""
                                                              << "nick@elsewhere" << registered << false;
    }
    void autoShow()
    {
        QFETCH(QString, before);
        QFETCH(QString, sender);
        QFETCH(QString, text);
        QFETCH(bool, opens);
        Flow f;
        QVERIFY(f.setUp(Link::None));
        f.allow(before != QLatin1String("flag off"));
        // A full automatic opening is played through and closed, then the flag is turned on again.
        // The only thing left to stop a second opening is the memory of the first.
        if (before == QLatin1String("shown")) {
            f.flow->noticeIncomingMessage(f.said(QStringLiteral("nick"), QStringLiteral("Tu nick está registrado.")));
            f.clock.fireDue();
            f.flow->dialogClosed();
            f.allow();
        } else if (before == QLatin1String("open")) {
            QVERIFY(f.flow->showNickIdentifyDialog());
        } else if (before == QLatin1String("remembered")) {
            // There is no link here, so this request fails, yet having given the password is
            // enough to keep the dialog from opening by itself.
            f.flow->submitNickIdentify(QStringLiteral("secreto"));
        }
        const IRCMessage message = f.said(sender, text);
        // The decision is asked for on its own first; the hook below must then act in agreement
        // with it.
        QCOMPARE(f.flow->_shouldAutoShowNickIdentifyDialog(message), opens);

        // The hook opens it after the current frame, once, and turns the
        // flag off; the line is not read as an answer.
        QSignalSpy opened(f.flow.get(), &NickIdentifyFlow::dialogOpened);
        // In the row with the dialog already open it stays open without a new signal, so the
        // earlier state is needed to judge the later one.
        const bool wasOpen = f.flow->isNickIdentifyDialogOpen();
        f.flow->noticeIncomingMessage(message);
        // Nothing may open inside the hook itself. The opening is queued and runs when the clock
        // fires what is due.
        QVERIFY(opened.isEmpty());
        f.clock.fireDue();
        QCOMPARE(opened.size(), opens ? 1 : 0);
        QCOMPARE(f.flow->isNickIdentifyDialogOpen(), opens || wasOpen);
        if (opens) {
            // The automatic opening uses up the permission and is remembered as well. The state is
            // still Idle because nobody has sent a password yet.
            QVERIFY(!f.allowed());
            QVERIFY(f.flow->nickIdentifyDialogShown());
            QCOMPARE(f.flow->nickIdentifyState(), int(NickIdentifyFlow::Idle));
            f.flow->dialogClosed();
            // With the flag back on, the same line must still not open the dialog again, so the
            // count stays at one.
            f.allow();
            f.flow->noticeIncomingMessage(message);
            f.clock.fireDue();
            QCOMPARE(opened.size(), 1);
        }
    }

    // Request, success, the service's conversation closed, the dialog gone
    // 3 s after the last success answer.
    void successClosesAfterThreeSeconds()
    {
        Flow f;
        QVERIFY(f.setUp());
        // Puts the service's conversation on screen, so that closing it has to clear the current
        // channel as well.
        f.scope->read(currentChannelProvider).set(QStringLiteral("nick"));
        QSignalSpy closeAsked(f.flow.get(), &NickIdentifyFlow::dialogCloseRequested);
        QVERIFY(f.flow->showNickIdentifyDialog());
        QCOMPARE(f.flow->nick(), QStringLiteral("ana"));
        // A dialog that is already open is not opened twice; the call says so by returning false.
        QVERIFY(!f.flow->showNickIdentifyDialog());
        // The blanks around the password are removed before sending, as the line the server
        // receives shows.
        f.flow->submitNickIdentify(QStringLiteral("  secreto "));
        QCOMPARE(f.flow->nickIdentifyState(), int(NickIdentifyFlow::Waiting));
        QCOMPARE(f.written(QStringLiteral("PRIVMSG nick")), QStringList { "PRIVMSG nick :identify secreto" });

        const IRCMessage accepted = f.serviceSays(QStringLiteral("Contraseña aceptada - ahora estás reconocido."));
        // The unread count and the recent entry are made by hand, as no chat screen is here to
        // make them; without them the checks for their removal would prove nothing.
        f.scope->read(unreadMessagesProvider).incrementUnread(QStringLiteral("nick"));
        f.scope->read(recentChannelsProvider).addRecent(QStringLiteral("nick"));
        QVERIFY(f.hasConversation(QStringLiteral("nick")));
        f.flow->noticeIncomingMessage(accepted);
        // True means that the flow took the line for itself. By then the conversation is gone
        // together with its unread count and its recent entry.
        QVERIFY(f.flow->takeIncomingMessage(accepted));
        QCOMPARE(f.flow->nickIdentifyState(), int(NickIdentifyFlow::Succeeded));
        QVERIFY(f.flow->nickIdentified());
        QVERIFY(!f.hasConversation(QStringLiteral("nick")));
        QVERIFY(!f.scope->read(unreadMessagesProvider).state().contains(QStringLiteral("nick")));
        QVERIFY(!f.scope->read(recentChannelsProvider).state().contains(QStringLiteral("nick")));
        QCOMPARE(f.scope->read(currentChannelProvider).state(), std::nullopt);

        // The 10 s wait ended with the answer.
        f.clock.advance(2999);
        QVERIFY(f.flow->isNickIdentifyDialogOpen());
        // A second success answer starts the three seconds anew. It comes at 2999 ms, so the
        // closing moves from 3000 to 5999 ms: at 5998 the dialog is still open, and the last
        // millisecond closes it.
        f.flow->takeIncomingMessage(f.said(QStringLiteral("nick"), QStringLiteral("Has sido reconocido.")));
        f.clock.advance(2999);
        QVERIFY(f.flow->isNickIdentifyDialogOpen());
        QVERIFY(closeAsked.isEmpty());
        f.clock.advance(1);
        QCOMPARE(closeAsked.size(), 1);
        QVERIFY(!f.flow->isNickIdentifyDialogOpen());
        QCOMPARE(f.flow->nickIdentifyState(), int(NickIdentifyFlow::Idle));
        // Lets the original answer limit pass as well. Neither a late failure nor a second closing
        // may come of it, and the nick stays identified though the dialog is gone.
        f.clock.advance(NickIdentifyFlow::kAnswerTimeoutMs);
        QCOMPARE(closeAsked.size(), 1);
        QVERIFY(f.flow->nickIdentified());
    }

    // The answers that end the wait, and those that do not.
    void answers_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("error");
        // The match ignores case, but the error shown is the service's own sentence with its
        // capitals.
        QTest::newRow("wrong password, its case kept")
            << "nick"
            << "Contraseña INCORRECTA para ana." << int(NickIdentifyFlow::Failed)
            << "Contraseña INCORRECTA para ana.";
        QTest::newRow("not registered")
            << "NickServ"
            << "El nick ana no está registrado." << int(NickIdentifyFlow::Failed)
            << "El nick ana no está registrado.";
        // The text holds the words of both outcomes, so this row fixes the order in which they are
        // looked for.
        QTest::newRow("both: success wins")
            << "nick"
            << "Contraseña aceptada (antes: contraseña incorrecta)" << int(NickIdentifyFlow::Succeeded) << "";
        QTest::newRow("another text") << "nick"
                                      << "Hola, ana." << int(NickIdentifyFlow::Waiting) << "";
        QTest::newRow("another sender's success")
            << "Mallory"
            << "Contraseña aceptada" << int(NickIdentifyFlow::Waiting) << "";
        // The conversation does not vouch for the sender: a line lying in the service's
        // conversation ends nothing unless it comes from the service.
        QTest::newRow("another sender in the service's conversation")
            << "Mallory"
            << "Contraseña incorrecta" << int(NickIdentifyFlow::Waiting) << "";
        QTest::newRow("NickServ's success from another host")
            << "NickServ@elsewhere"
            << "Contraseña aceptada" << int(NickIdentifyFlow::Waiting) << "";
        QTest::newRow("the service's failure from another host, in its conversation")
            << "nick@elsewhere"
            << "Contraseña incorrecta" << int(NickIdentifyFlow::Waiting) << "";
    }
    void answers()
    {
        QFETCH(QString, sender);
        QFETCH(QString, text);
        QFETCH(int, state);
        QFETCH(QString, error);
        Flow f;
        QVERIFY(f.setUp());
        QVERIFY(f.submitted());
        // Asked to open again, the waiting dialog stays as it is.
        QVERIFY(!f.flow->showNickIdentifyDialog());
        QCOMPARE(f.flow->nickIdentifyState(), int(NickIdentifyFlow::Waiting));
        // The row's name decides the key: with "conversation" in it the line goes into "nick",
        // otherwise into the sender's own conversation. Renaming a row can therefore change what
        // it tests.
        const bool inServiceConversation = QByteArray(QTest::currentDataTag()).contains("conversation");
        f.flow->takeIncomingMessage(f.said(sender, text, inServiceConversation ? QStringLiteral("nick") : QString()));
        QCOMPARE(f.flow->nickIdentifyState(), state);
        // Only a success marks the nick as identified; a failure and an ignored line leave it as
        // it was.
        QCOMPARE(f.flow->nickIdentified(), state == NickIdentifyFlow::Succeeded);
        if (state == NickIdentifyFlow::Failed)
            QCOMPARE(f.flow->errorText(), error);
        // A failure is final: the 10 s wait does not overwrite it.
        f.clock.advance(NickIdentifyFlow::kAnswerTimeoutMs);
        if (state == NickIdentifyFlow::Failed)
            QCOMPARE(f.flow->errorText(), error);

        // "Identificar" in the failed state shows the form again.
        f.flow->retry();
        // The rows that were waiting have timed out, so they go back to the form just like the
        // ones that failed. After a success there is no failed state to retry from.
        if (state != NickIdentifyFlow::Succeeded)
            QCOMPARE(f.flow->nickIdentifyState(), int(NickIdentifyFlow::Idle));
    }

    // No answer: the failed state after 10 s, not before; a closed dialog
    // is left alone.
    void noAnswerFailsAfterTenSeconds()
    {
        Flow f;
        QVERIFY(f.setUp());
        QVERIFY(f.submitted());
        // Stops one millisecond short of the limit, so that the next step shows the exact moment
        // of failure.
        f.clock.advance(NickIdentifyFlow::kAnswerTimeoutMs - 1);
        QCOMPARE(f.flow->nickIdentifyState(), int(NickIdentifyFlow::Waiting));
        f.clock.advance(1);
        QCOMPARE(f.flow->nickIdentifyState(), int(NickIdentifyFlow::Failed));
        QCOMPARE(f.flow->errorText(), NickIdentifyFlow::kTimeoutText);

        // A retry leads to a second request with a wait of its own, which the closing below then
        // has to cancel.
        f.flow->retry();
        f.flow->submitNickIdentify(QStringLiteral("otra"));
        QCOMPARE(f.flow->nickIdentifyState(), int(NickIdentifyFlow::Waiting));
        // Closing during the wait resets the state. When the limit passes afterwards, no failure
        // may appear and no error text may be left for the next opening.
        f.flow->dialogClosed();
        f.clock.advance(NickIdentifyFlow::kAnswerTimeoutMs);
        QVERIFY(!f.flow->isNickIdentifyDialogOpen());
        QCOMPARE(f.flow->nickIdentifyState(), int(NickIdentifyFlow::Idle));
        QCOMPARE(f.flow->nickIdentifyError(), std::nullopt);
    }

    // A request that did not go out fails at once and says why; nothing
    // waits for an answer that cannot come.
    void refusedRequestFailsAtOnce_data()
    {
        QTest::addColumn<int>("link");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not encrypted") << int(Link::Plain) << "secreto" << NickIdentifyFlow::kNotEncryptedText;
        QTest::newRow("not connected") << int(Link::None) << "secreto" << NickIdentifyFlow::kNotConnectedText;
        // Blanks are something typed, so the form lets them through, but nothing remains once they
        // are trimmed.
        QTest::newRow("blanks") << int(Link::Tls) << "   " << NickIdentifyFlow::kBlankPasswordText;
        // The line break would end the IRC line and turn "QUIT" into a command of its own, so the
        // whole password is refused instead of being cut.
        QTest::newRow("a second line inside") << int(Link::Tls) << "secreto\r\nQUIT" << NickIdentifyFlow::kUnsafePasswordText;
    }
    void refusedRequestFailsAtOnce()
    {
        QFETCH(int, link);
        QFETCH(QString, password);
        QFETCH(QString, reason);
        Flow f;
        QVERIFY(f.setUp(Link(link)));
        QVERIFY(f.flow->showNickIdentifyDialog());
        // The form's own rule accepts the password in each of these rows, so the failure that
        // follows comes from the sending step.
        QCOMPARE(NickIdentifyFlow::passwordError(password), QString());
        f.flow->submitNickIdentify(password);
        QCOMPARE(f.flow->nickIdentifyState(), int(NickIdentifyFlow::Failed));
        QCOMPARE(f.flow->errorText(), reason);
        // No wait was started, so the reason must not be replaced by the timeout text later.
        f.clock.advance(NickIdentifyFlow::kAnswerTimeoutMs);
        QCOMPARE(f.flow->errorText(), reason);
        // written() needs a connection for its marker, so the unconnected row is left out.
        if (Link(link) != Link::None)
            QCOMPARE(f.written(QStringLiteral("PRIVMSG nick")), QStringList());
    }

    // The form's one rule; without an own nick "Identificar" does nothing.
    void formAndOwnNick()
    {
        QCOMPARE(NickIdentifyFlow::passwordError(QString()), NickIdentifyFlow::kRequiredText);
        // A single blank passes here and is refused only on sending; the form's rule asks for no
        // more than a text that is not empty.
        QCOMPARE(NickIdentifyFlow::passwordError(QStringLiteral(" ")), QString());
        Flow f;
        QVERIFY(f.setUp());
        // Cleared after the flow was built: the nick is taken when the dialog opens, so the dialog
        // shows an empty one.
        f.scope->read(currentNicknameProvider).set(std::nullopt);
        QVERIFY(f.flow->showNickIdentifyDialog());
        QCOMPARE(f.flow->nick(), QString());
        f.flow->submitNickIdentify(QStringLiteral("secreto"));
        // Still Idle and not Failed: without a nick there is no attempt, so there is no error to
        // show either.
        QCOMPARE(f.flow->nickIdentifyState(), int(NickIdentifyFlow::Idle));
        QCOMPARE(f.written(QStringLiteral("PRIVMSG nick")), QStringList());
    }

    // The status query 6 s after a connect, once per window; the dialog
    // opens only for a registered nick that is not identified, while the
    // flag allows it and nothing opened it meanwhile.
    void statusCheckOnConnect_data()
    {
        QTest::addColumn<QString>("answer");
        // What happens between the query and its answer; empty means nothing does.
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("opens");
        QTest::newRow("registered, not identified (1)") << "STATUS ana 1"
                                                        << "" << true;
        QTest::newRow("registered, not identified (2)") << "STATUS ana 2"
                                                        << "" << true;
        QTest::newRow("identified (3)") << "STATUS ana 3"
                                        << "" << false;
        QTest::newRow("not registered (0)") << "STATUS ana 0"
                                            << "" << false;
        // A status that is not a number decides nothing, so it is treated like no answer.
        QTest::newRow("malformed") << "STATUS ana x"
                                   << "" << false;
        QTest::newRow("no answer") << ""
                                   << "" << false;
        QTest::newRow("opened by hand meanwhile") << "STATUS ana 1"
                                                  << "open" << false;
        // The flag is looked at before the query goes out, so turning it off afterwards does not
        // stop the answer from opening the dialog.
        QTest::newRow("flag off meanwhile") << "STATUS ana 1"
                                            << "flag off" << true;
        // The flow is destroyed while the engine still owes an answer; the answer then has to
        // arrive without reaching it.
        QTest::newRow("screen gone meanwhile") << "STATUS ana 1"
                                               << "gone" << false;
    }
    void statusCheckOnConnect()
    {
        QFETCH(QString, answer);
        QFETCH(QString, meanwhile);
        QFETCH(bool, opens);
        Flow f;
        QVERIFY(f.setUp());
        f.allow();
        QSignalSpy opened(f.flow.get(), &NickIdentifyFlow::dialogOpened);
        f.flow->_onIrcConnectedForNickStatusCheck();
        QVERIFY(f.flow->nickStatusCheckScheduled());
        f.clock.advance(3000);
        // The second connect comes at 3000 ms inside the first one's window. It must not push the
        // query back to 9000 ms: at 5999 ms nothing has been sent yet, and at 6000 ms the query
        // leaves.
        f.flow->_onIrcConnectedForNickStatusCheck();
        f.clock.advance(NickIdentifyFlow::kStatusCheckDelayMs - 3001);
        QCOMPARE(f.written(QStringLiteral("PRIVMSG nick")), QStringList());
        f.clock.advance(1);
        // The window is over once the query goes out, so a later connect could start a new one.
        QVERIFY(!f.flow->nickStatusCheckScheduled());
        QCOMPARE(f.written(QStringLiteral("PRIVMSG nick")), QStringList { "PRIVMSG nick :STATUS ana" });
        // The one ignored connect scheduled nothing more.
        f.clock.advance(NickIdentifyFlow::kStatusCheckDelayMs);
        QCOMPARE(f.written(QStringLiteral("PRIVMSG nick")).size(), 1);

        if (meanwhile == QLatin1String("open"))
            QVERIFY(f.flow->showNickIdentifyDialog());
        else if (meanwhile == QLatin1String("flag off"))
            f.allow(false);
        else if (meanwhile == QLatin1String("gone"))
            f.flow.reset();
        if (!answer.isEmpty())
            f.line(":nick!services@" + kTestServicesHost + " NOTICE ana :" + answer);
        // Enough for an opening queued by the answer to run, and in the row without one for the
        // query to be given up.
        f.clock.advance(10'000);
        // The opening by hand gives a signal too, hence one in that row although the check itself
        // opens nothing.
        QCOMPARE(opened.size(), opens ? 1 : meanwhile == QLatin1String("open") ? 1
                                                                               : 0);
        // Only automatic openings are remembered here, so the row opened by hand expects false. In
        // the row where the screen is gone there is no flow to ask.
        if (f.flow)
            QCOMPARE(f.flow->nickIdentifyDialogShown(), opens);
        // If the check opened the dialog, the flag must be off afterwards; in the other rows its
        // value does not matter.
        QVERIFY(!f.allowed() || !opens);
    }

    // What stops the check before it asks anything.
    void statusCheckNotAsked_data()
    {
        QTest::addColumn<QString>("why");
        QTest::newRow("flag off") << "flag off";
        QTest::newRow("password already given") << "remembered";
        QTest::newRow("no own nick") << "no nick";
        QTest::newRow("blank own nick") << "blank nick";
        QTest::newRow("dialog open") << "open";
    }
    void statusCheckNotAsked()
    {
        QFETCH(QString, why);
        Flow f;
        QVERIFY(f.setUp());
        f.allow(why != QLatin1String("flag off"));
        if (why == QLatin1String("remembered"))
            f.flow->submitNickIdentify(QStringLiteral("secreto"));
        else if (why == QLatin1String("no nick"))
            f.scope->read(currentNicknameProvider).set(std::nullopt);
        else if (why == QLatin1String("blank nick"))
            f.scope->read(currentNicknameProvider).set(QStringLiteral("  "));
        else if (why == QLatin1String("open"))
            f.flow->showNickIdentifyDialog();
        // Connected after the situation is set up, so the dialog opened by hand in the last row
        // does not count as a failure.
        f.flow->connect(f.flow.get(), &NickIdentifyFlow::dialogOpened, [] { QFAIL("opened"); });
        f.flow->_onIrcConnectedForNickStatusCheck();
        // Covers the delay before the query and then ample time for whatever an answer or its
        // absence could set off.
        f.clock.advance(NickIdentifyFlow::kStatusCheckDelayMs + 10'000);
        // The prefix goes as far as STATUS because the row with a password given has already sent
        // an identify request to the same nick.
        QCOMPARE(f.written(QStringLiteral("PRIVMSG nick :STATUS")), QStringList());
        QVERIFY(!f.flow->nickStatusCheckScheduled());
    }

    // Once identified, each new line of the service's conversation closes
    // it again and is neither counted nor notified; other conversations,
    // and the service's before identification, are left alone.
    void serviceConversationStaysClosed()
    {
        Flow f;
        QVERIFY(f.setUp());
        const IRCMessage early = f.serviceSays(QStringLiteral("Bienvenido a Orbelnet."));
        // False leaves the line to the caller as an ordinary message, since the nick is not
        // identified yet.
        QVERIFY(!f.flow->takeIncomingMessage(early));
        QVERIFY(f.hasConversation(QStringLiteral("nick")));

        QVERIFY(f.submitted());
        f.flow->takeIncomingMessage(f.serviceSays(QStringLiteral("Contraseña aceptada.")));
        // Closes the dialog early, so that what follows depends on the nick being identified and
        // not on an open dialog.
        f.flow->dialogClosed();
        QVERIFY(f.flow->nickIdentified());

        // A new private line makes the engine create the conversation again. It exists until the
        // flow takes the line, and then it goes together with the unread count added here.
        const IRCMessage later = f.serviceSays(QStringLiteral("Tienes 1 memo nuevo."));
        f.scope->read(unreadMessagesProvider).incrementUnread(QStringLiteral("nick"));
        QVERIFY(f.hasConversation(QStringLiteral("nick")));
        QVERIFY(f.flow->takeIncomingMessage(later));
        QVERIFY(!f.hasConversation(QStringLiteral("nick")));
        QVERIFY(!f.scope->read(unreadMessagesProvider).state().contains(QStringLiteral("nick")));

        f.line(QStringLiteral(":Bea!b@h PRIVMSG ana :hola"));
        QVERIFY(!f.flow->takeIncomingMessage(f.said(QStringLiteral("Bea"), QStringLiteral("hola"))));
        QVERIFY(f.hasConversation(QStringLiteral("bea")));
        // A nick that merely holds the service's name has a conversation of its own.
        f.line(QStringLiteral(":nickserv2!x@h PRIVMSG ana :Contraseña aceptada"));
        // The text would be a success if the service had said it, so both the name and the words
        // come close; the line still belongs to its sender.
        QVERIFY(!f.flow->takeIncomingMessage(f.said(QStringLiteral("nickserv2"), QStringLiteral("Contraseña aceptada"))));
        QVERIFY(f.hasConversation(QStringLiteral("nickserv2")));
    }

    // Where the screen goes when the service's conversation was on it.
    void closingTheCurrentConversation_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("otherConversation");
        QTest::addColumn<std::optional<QString>>("after");
        QTest::addColumn<std::optional<QString>>("last");
        // With nothing left to show, the screen has no current channel, and the remembered last
        // one is not touched.
        QTest::newRow("the only one") << "nick" << false << std::optional<QString>() << std::optional<QString>("#antes");
        // The current conversation is written in capitals and still counts as the service's. The
        // screen moves to the remaining channel, which also becomes the last one.
        QTest::newRow("another one left") << "NICK" << true << std::optional<QString>("#sala")
                                          << std::optional<QString>("#sala");
        // The service's conversation closes in the background, so neither the current channel nor
        // the last one changes.
        QTest::newRow("another on screen") << "#sala" << true << std::optional<QString>("#sala")
                                           << std::optional<QString>("#antes");
    }
    void closingTheCurrentConversation()
    {
        QFETCH(QString, current);
        QFETCH(bool, otherConversation);
        QFETCH(std::optional<QString>, after);
        QFETCH(std::optional<QString>, last);
        Flow f;
        QVERIFY(f.setUp());
        // The own nick joins, which gives the engine a second conversation to fall back to.
        if (otherConversation)
            f.line(QStringLiteral(":ana!a@h JOIN #sala"));
        f.serviceSays(QStringLiteral("Hola."));
        f.scope->read(currentChannelProvider).set(current);
        // A value found nowhere else in the test, so an untouched last channel can be told from
        // one that was set to "#sala".
        f.scope->read(lastChannelProvider).set(QStringLiteral("#antes"));
        // Called directly, so the closing is tested without a password request or a success answer
        // before it.
        f.flow->_closePrivateChat();
        QVERIFY(!f.hasConversation(QStringLiteral("nick")));
        QCOMPARE(f.scope->read(currentChannelProvider).state(), after);
        QCOMPARE(f.scope->read(lastChannelProvider).state(), last);
    }
};

WL_TEST_MAIN(TstNickIdentifyFlow)
#include "tst_nick_identify_flow.moc"
