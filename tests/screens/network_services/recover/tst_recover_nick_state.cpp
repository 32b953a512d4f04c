// Nick recovery without a window: what the dialog offers as it opens, which
// input is refused and with what message, the exact line the nick service
// gets, the confirmation only when that line went out, and no copy of the
// line (it holds the password) anywhere in the client. Also the way in from
// the conversation options, through the moderation tools to this dialog.

#include "../../chat/chat_area_fixture.h"
#include "models/irc_message.h"
#include "providers/messages_provider.h"
#include "providers/not_sent_text.h"
#include "screens/network_services/network_services_layer_state.h"
#include "screens/network_services/recover/recover_nick_state.h"
#include "shell/requests/shell_requests.h"
#include "shell/requests/shell_router.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QTest>

class TstRecoverNickState : public QObject {
    Q_OBJECT

private slots:
    // The dialog offers the own nick, or nothing without one, and opens
    // without the messages of the last time.
    void opensWithOwnNick()
    {
        ChatAreaFixture f;
        RecoverNickState state(*f.scope);
        state.open();
        QCOMPARE(state.initialNick(), QString());

        QVERIFY(f.connect());
        QVERIFY(!state.submit(QStringLiteral("ana bel"), QStringLiteral("x")));
        QVERIFY(!state.nickError().isEmpty());
        state.open();
        QCOMPARE(state.initialNick(), QStringLiteral("ana"));
        QCOMPARE(state.nickError(), QString());
    }

    void submit_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("nickError");
        QTest::addColumn<QString>("passwordError");
        QTest::addColumn<QString>("line"); // "" when nothing may be written

        const QString nickBad = RecoverNickState::kNickBlankText;
        const QString pwBad = RecoverNickState::kPasswordBlankText;
        // Empty fields do nothing and say nothing.
        QTest::newRow("empty nick") << ""
                                    << "secreto"
                                    << ""
                                    << ""
                                    << "";
        QTest::newRow("blank nick") << "   "
                                    << "secreto"
                                    << ""
                                    << ""
                                    << "";
        QTest::newRow("empty password") << "Beto"
                                        << ""
                                        << ""
                                        << ""
                                        << "";
        QTest::newRow("blank password") << "Beto"
                                        << " \t "
                                        << ""
                                        << ""
                                        << "";
        // The service would read a second word as the password.
        QTest::newRow("blank inside nick") << "Beto Carla"
                                           << "secreto" << nickBad << ""
                                           << "";
        QTest::newRow("tab inside nick") << "Beto\tCarla"
                                         << "secreto" << nickBad << ""
                                         << "";
        QTest::newRow("comma in nick") << "Beto,Carla"
                                       << "secreto" << nickBad << ""
                                       << "";
        QTest::newRow("line break in nick") << "Beto\r\nQUIT"
                                            << "secreto" << nickBad << ""
                                            << "";
        // ... and only the first word of the password.
        QTest::newRow("blank inside password") << "Beto"
                                               << "mi clave"
                                               << "" << pwBad << "";
        QTest::newRow("line break in password") << "Beto"
                                                << "clave\r\nQUIT"
                                                << "" << pwBad << "";
        QTest::newRow("both refused") << "a b"
                                      << "c d" << nickBad << pwBad << "";
        // What goes out: both trimmed, the password as it is otherwise.
        QTest::newRow("trimmed") << "  Beto  "
                                 << " secreto\t"
                                 << ""
                                 << ""
                                 << "PRIVMSG nick :recover Beto secreto";
        QTest::newRow("another nick, colon in password")
            << "Carla"
            << ":x:y"
            << ""
            << ""
            << "PRIVMSG nick :recover Carla :x:y";
    }
    void submit()
    {
        QFETCH(QString, nick);
        QFETCH(QString, password);
        QFETCH(QString, nickError);
        QFETCH(QString, passwordError);
        QFETCH(QString, line);

        ChatAreaFixture f;
        QVERIFY(f.connect());
        RecoverNickState state(*f.scope);
        QSignalSpy closes(&state, &RecoverNickState::closeRequested);
        QSignalSpy snacks(&state, &RecoverNickState::snackBarRequested);
        state.open();

        QCOMPARE(state.submit(nick, password), !line.isEmpty());
        QCOMPARE(state.nickError(), nickError);
        QCOMPARE(state.passwordError(), passwordError);
        QCOMPARE(state.sendError(), QString());
        QCOMPARE(f.written(QStringLiteral("^PRIVMSG")), line.isEmpty() ? QStringList() : QStringList { line });
        QCOMPARE(closes.size(), line.isEmpty() ? 0 : 1);
        if (line.isEmpty()) {
            QCOMPARE(snacks.size(), 0);
            return;
        }
        QCOMPARE(snacks.size(), 1);
        const QString target = nick.trimmed();
        QCOMPARE(snacks.at(0).at(0).toString(), QStringLiteral("Enviando comando RECOVER para ") + target + "...");
        QCOMPARE(snacks.at(0).at(1).toInt(), 2000);

        // The password is nowhere on this side: no stored line, no
        // conversation with the service.
        for (const IRCMessage& m : f.scope->read(messagesProvider).state())
            QVERIFY2(!m.message().contains(password.trimmed()), qPrintable(m.message()));
        QVERIFY(!f.engine().channel(QStringLiteral("nick")));
    }

    // A password too long for one line is refused whole, never cut in two
    // (the service would take the head for the password): the dialog stays
    // with the reason.
    void tooLongForOneLine()
    {
        ChatAreaFixture f;
        QVERIFY(f.connect());
        RecoverNickState state(*f.scope);
        QSignalSpy closes(&state, &RecoverNickState::closeRequested);
        state.open();
        QVERIFY(!state.submit(QStringLiteral("Beto"), QString(600, u'c')));
        QCOMPARE(state.sendError(), IRCService::kServiceCommandTooLongText);
        QCOMPARE(f.written(QStringLiteral("^PRIVMSG")), QStringList());
        QCOMPARE(closes.size(), 0);
    }

    // Without a connection nothing goes out: no confirmation, the dialog
    // stays with the reason; a later send that works clears it.
    void notSentKeepsDialog()
    {
        ChatAreaFixture f;
        RecoverNickState state(*f.scope);
        QSignalSpy closes(&state, &RecoverNickState::closeRequested);
        QSignalSpy snacks(&state, &RecoverNickState::snackBarRequested);
        state.open();
        QVERIFY(!state.submit(QStringLiteral("Beto"), QStringLiteral("secreto")));
        QCOMPARE(state.sendError(), kNotSentText);
        QCOMPARE(closes.size(), 0);
        QCOMPARE(snacks.size(), 0);

        QVERIFY(f.connect());
        QVERIFY(state.submit(QStringLiteral("Beto"), QStringLiteral("secreto")));
        QCOMPARE(state.sendError(), QString());
        QCOMPARE(closes.size(), 1);
    }

    // The conversation options ask the shell; while the network-service
    // layer is up the request reaches its dialogs.
    void optionsReachTheLayer()
    {
        ChatAreaFixture f;
        shell::Router& router = f.scope->read(shellRouterProvider);
        QVERIFY(!router.offer(shell::OpenRecoverNick {}));
        {
            NetworkServicesLayerState layer(*f.scope);
            QSignalSpy recover(&layer, &NetworkServicesLayerState::recoverNickDialogRequested);
            QSignalSpy templates(&layer, &NetworkServicesLayerState::moderationTemplatesRequested);
            QSignalSpy insights(&layer, &NetworkServicesLayerState::channelInsightsRequested);
            QVERIFY(router.offer(shell::OpenRecoverNick {}));
            QVERIFY(router.offer(shell::OpenModerationTemplates { QStringLiteral("#Sala") }));
            QVERIFY(router.offer(shell::OpenChannelInsights { QStringLiteral("#Otra") }));
            QCOMPARE(recover.size(), 1);
            QCOMPARE(templates.value(0).value(0).toString(), QStringLiteral("#Sala"));
            QCOMPARE(insights.value(0).value(0).toString(), QStringLiteral("#Otra"));
        }
        QVERIFY(!router.offer(shell::OpenRecoverNick {}));
    }
};

WL_TEST_MAIN(TstRecoverNickState)
#include "tst_recover_nick_state.moc"
