// The WHOIS wait on the test clock: a cached record, the answer, another
// nick's record, the no-answer toast, a late answer, the end of listening,
// overlapping waits and the chat screen going away; the flags the dialog
// gets; and the robot test on a nick with what the screen knows.

#include "../../chat/chat_area_fixture.h"
#include "providers/custom_robots_provider.h"
#include "providers/runtime_providers.h"
#include "providers/user_actions.h"
#include "screens/moderation/moderation_layer_state.h"
#include "screens/moderation/whois/whois_window.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QTest>

namespace {

struct WhoisFixture : ChatAreaFixture {
    std::unique_ptr<ModerationLayerState> layer;
    std::unique_ptr<QSignalSpy> opened, closed, toasts, dialogs;

    bool start()
    {
        if (!connect())
            return false;
        layer = std::make_unique<ModerationLayerState>(*scope);
        WhoisWindow* w = layer->whois();
        opened = std::make_unique<QSignalSpy>(w, &WhoisWindow::waitCardOpened);
        closed = std::make_unique<QSignalSpy>(w, &WhoisWindow::waitCardClosed);
        toasts = std::make_unique<QSignalSpy>(w, &WhoisWindow::toastRequested);
        dialogs = std::make_unique<QSignalSpy>(w, &WhoisWindow::dialogRequested);
        return true;
    }
    WhoisWindow& window() { return *layer->whois(); }
    // A full WHOIS answer for `nick` from `host`, to a WHOIS the engine
    // wrote (whoever had it written: the window only waits).
    void answer(const QString& nick, const QString& host = QStringLiteral("casa.example.net"))
    {
        engine().sendWhois(nick);
        line(QStringLiteral(":irc.test 311 ana %1 u%1 %2 * :Nombre de %1").arg(nick, host));
        line(QStringLiteral(":irc.test 312 ana %1 irc.test :Servidor de pruebas").arg(nick));
        line(QStringLiteral(":irc.test 318 ana %1 :End of /WHOIS list.").arg(nick));
    }
    QString dialogNick(int i) const { return dialogs->at(i).at(0).value<WhoisRecord>().nick(); }
};

} // namespace

class TstWhoisWindow : public QObject {
    Q_OBJECT

private slots:
    // A cached record closes the card at once and opens the dialog 100 ms
    // later without waiting for the new answer; the cycle stops listening.
    void cachedRecordOpensAfterAShortPause()
    {
        WhoisFixture f;
        QVERIFY(f.start());
        f.answer(QStringLiteral("Bea"));
        const int listenersBefore = f.engine().listenerCounts().value(QStringLiteral("whois"));
        QVERIFY(f.layer->showWhoisResults(QStringLiteral("bea")));
        QCOMPARE(f.opened->size(), 1);
        QCOMPARE(f.closed->size(), 1);
        QCOMPARE(f.engine().listenerCounts().value(QStringLiteral("whois")), listenersBefore);
        f.clock.advance(WhoisWindow::kShowDelayMs - 1);
        QCOMPARE(f.dialogs->size(), 0);
        f.clock.advance(1);
        QCOMPARE(f.dialogs->size(), 1);
        QCOMPARE(f.dialogNick(0), QStringLiteral("Bea"));
        // The answer to the request just sent only refreshes the cache.
        f.answer(QStringLiteral("Bea"));
        f.clock.advance(WhoisWindow::kAnswerWaitMs);
        QCOMPARE(f.dialogs->size(), 1);
        QCOMPARE(f.toasts->size(), 0);
    }

    // Answers nobody asked for (a background walk's) only fill the cache:
    // no card, no toast, no dialog.
    void unaskedAnswersOpenNothing()
    {
        WhoisFixture f;
        QVERIFY(f.start());
        f.answer(QStringLiteral("bea"));
        f.answer(QStringLiteral("carla"));
        f.clock.advance(WhoisWindow::kAnswerWaitMs + WhoisWindow::kShowDelayMs);
        QCOMPARE(f.opened->size(), 0);
        QCOMPARE(f.dialogs->size(), 0);
        QCOMPARE(f.toasts->size(), 0);
        QVERIFY(f.engine().getWhoisInfo(QStringLiteral("bea")));
    }

    // Another nick's record (the own one after an away change) does not end
    // the wait; the requested nick's does, in any letter case.
    void answerForTheNickEndsTheWait()
    {
        WhoisFixture f;
        QVERIFY(f.start());
        const int listenersBefore = f.engine().listenerCounts().value(QStringLiteral("whois"));
        f.layer->showWhoisResults(QStringLiteral("bea"));
        QCOMPARE(f.window().waitingCycles(), 1);
        f.clock.advance(3000);
        f.answer(QStringLiteral("ana"));
        f.clock.advance(WhoisWindow::kShowDelayMs);
        QCOMPARE(f.closed->size(), 0);
        QCOMPARE(f.dialogs->size(), 0);
        f.answer(QStringLiteral("BEA"));
        QCOMPARE(f.closed->size(), 1);
        QCOMPARE(f.window().waitingCycles(), 0);
        QCOMPARE(f.engine().listenerCounts().value(QStringLiteral("whois")), listenersBefore);
        QCOMPARE(f.dialogs->size(), 0);
        f.clock.advance(WhoisWindow::kShowDelayMs);
        QCOMPARE(f.dialogs->size(), 1);
        QCOMPARE(f.dialogNick(0), QStringLiteral("BEA"));
        f.clock.advance(WhoisWindow::kAnswerWaitMs);
        QCOMPARE(f.toasts->size(), 0);
    }

    // A server sends the away line inside the answer, and the engine
    // reports it at once: the dialog still shows the whole answer.
    void awayLineInsideTheAnswer()
    {
        WhoisFixture f;
        QVERIFY(f.start());
        f.layer->showWhoisResults(QStringLiteral("Bea"));
        f.engine().sendWhois(QStringLiteral("Bea"));
        f.line(QStringLiteral(":irc.test 311 ana Bea ubea casa.example.net * :Bea"));
        f.line(QStringLiteral(":irc.test 301 ana Bea :comiendo"));
        QCOMPARE(f.closed->size(), 1);
        f.line(QStringLiteral(":irc.test 312 ana Bea irc.test :Servidor de pruebas"));
        f.line(QStringLiteral(":irc.test 318 ana Bea :End of /WHOIS list."));
        f.clock.advance(WhoisWindow::kShowDelayMs);
        QCOMPARE(f.dialogs->size(), 1);
        const WhoisInfo shown = f.dialogs->at(0).at(0).value<WhoisRecord>().info();
        QCOMPARE(shown.server(), std::optional<QString>(QStringLiteral("irc.test")));
        QCOMPARE(shown.host(), std::optional<QString>(QStringLiteral("casa.example.net")));
        QCOMPARE(shown.awayMessage(), std::optional<QString>(QStringLiteral("comiendo")));
    }

    // No answer in 8 s: the card closes and the toast says so; an answer
    // 10 s after the request still opens the dialog.
    void lateAnswerAfterTheToast()
    {
        WhoisFixture f;
        QVERIFY(f.start());
        f.layer->showWhoisResults(QStringLiteral("Bea"));
        f.clock.advance(WhoisWindow::kAnswerWaitMs - 1);
        QCOMPARE(f.toasts->size(), 0);
        f.clock.advance(1);
        QCOMPARE(f.closed->size(), 1);
        QCOMPARE(f.toasts->size(), 1);
        QCOMPARE(f.toasts->at(0).at(0).toString(),
                 QStringLiteral("No se recibió respuesta WHOIS para Bea. Intenta de nuevo."));
        QCOMPARE(f.toasts->at(0).at(1).toInt(), 3000);
        f.clock.advance(2000);
        f.answer(QStringLiteral("Bea"));
        f.clock.advance(WhoisWindow::kShowDelayMs);
        QCOMPARE(f.dialogs->size(), 1);
        QCOMPARE(f.closed->size(), 1); // closed once only
    }

    // A minute after the request the cycle stops listening: a later WHOIS
    // of that nick, made for other reasons, opens nothing.
    void listeningEndsAfterAMinute()
    {
        WhoisFixture f;
        QVERIFY(f.start());
        const int listenersBefore = f.engine().listenerCounts().value(QStringLiteral("whois"));
        f.layer->showWhoisResults(QStringLiteral("Bea"));
        f.clock.advance(WhoisWindow::kLateAnswerMs - 1);
        QCOMPARE(f.window().listeningCycles(), 1);
        f.clock.advance(1);
        QCOMPARE(f.window().listeningCycles(), 0);
        QCOMPARE(f.engine().listenerCounts().value(QStringLiteral("whois")), listenersBefore);
        f.answer(QStringLiteral("Bea"));
        f.clock.advance(WhoisWindow::kShowDelayMs);
        QCOMPARE(f.dialogs->size(), 0);
        QCOMPARE(f.toasts->size(), 1);
    }

    // The user may close the card early: the wait goes on.
    void dismissedCardStillOpensTheDialog()
    {
        WhoisFixture f;
        QVERIFY(f.start());
        f.layer->showWhoisResults(QStringLiteral("Bea"));
        const int cycle = f.opened->at(0).at(0).toInt();
        f.window().waitCardDismissed(cycle);
        QCOMPARE(f.window().waitingCycles(), 0);
        f.answer(QStringLiteral("Bea"));
        QCOMPARE(f.closed->size(), 0); // nothing left to close
        f.clock.advance(WhoisWindow::kShowDelayMs);
        QCOMPARE(f.dialogs->size(), 1);
        // And a dismissed card gives no toast either way.
        f.layer->showWhoisResults(QStringLiteral("Cris"));
        f.window().waitCardDismissed(f.opened->at(1).at(0).toInt());
        f.clock.advance(WhoisWindow::kAnswerWaitMs);
        QCOMPARE(f.closed->size(), 0);
        QCOMPARE(f.toasts->size(), 1);
    }

    // Waits run side by side, each with its own card, clock and listener.
    void overlappingWaits()
    {
        WhoisFixture f;
        QVERIFY(f.start());
        f.layer->showWhoisResults(QStringLiteral("Bea"));
        f.clock.advance(4000);
        f.layer->showWhoisResults(QStringLiteral("Cris"));
        QCOMPARE(f.window().waitingCycles(), 2);
        f.answer(QStringLiteral("Cris"));
        f.clock.advance(WhoisWindow::kShowDelayMs);
        QCOMPARE(f.dialogs->size(), 1);
        QCOMPARE(f.dialogNick(0), QStringLiteral("Cris"));
        QCOMPARE(f.closed->at(0).at(0).toInt(), f.opened->at(1).at(0).toInt());
        f.clock.advance(4000); // Bea's 8 s
        QCOMPARE(f.toasts->size(), 1);
        QVERIFY(f.toasts->at(0).at(0).toString().contains(QStringLiteral("Bea")));
        f.answer(QStringLiteral("Bea"));
        f.clock.advance(WhoisWindow::kShowDelayMs);
        QCOMPARE(f.dialogs->size(), 2);
        QCOMPARE(f.dialogNick(1), QStringLiteral("Bea"));
    }

    // With the chat screen gone, nothing of its waits is left: no listener,
    // no toast, no dialog, and a later answer is harmless.
    void screenGoneEndsEverything()
    {
        WhoisFixture f;
        QVERIFY(f.start());
        const int listenersBefore = f.engine().listenerCounts().value(QStringLiteral("whois"));
        f.layer->showWhoisResults(QStringLiteral("Bea"));
        f.layer->showWhoisResults(QStringLiteral("Cris"));
        f.answer(QStringLiteral("Cris")); // its dialog was still to come
        QSignalSpy gone(f.layer->whois(), &QObject::destroyed);
        f.layer.reset();
        QCOMPARE(gone.size(), 1);
        QCOMPARE(f.engine().listenerCounts().value(QStringLiteral("whois")), listenersBefore);
        f.answer(QStringLiteral("Bea"));
        f.clock.advance(WhoisWindow::kLateAnswerMs);
        QCOMPARE(f.dialogs->size(), 0);
        QCOMPARE(f.toasts->size(), 0);
    }

    // The flags the dialog opens with.
    void dialogFlags_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("isBot");
        QTest::addColumn<bool>("isOfficialBot");
        QTest::newRow("person") << "Bea"
                                << "casa.example.net"
                                << "#sala" << false << false;
        QTest::newRow("robot by nick") << "JukeBot"
                                       << "casa.example.net"
                                       << "#sala" << true << false;
        QTest::newRow("robot by host") << "Bea"
                                       << "robot.orbelnet.net"
                                       << "#sala" << true << false;
        QTest::newRow("official robot") << "Orbelnet"
                                        << "robot.orbelnet.net"
                                        << "#OrbelNet" << true << true;
        QTest::newRow("official robot elsewhere") << "orbelnet"
                                                  << "robot.orbelnet.net"
                                                  << "#sala" << true
                                                  << false;
        QTest::newRow("network nick, other host") << "orbelnet"
                                                  << "casa.example.net"
                                                  << "#orbelnet" << false
                                                  << false;
    }
    void dialogFlags()
    {
        QFETCH(QString, nick);
        QFETCH(QString, host);
        QFETCH(QString, current);
        QFETCH(bool, isBot);
        QFETCH(bool, isOfficialBot);
        WhoisFixture f;
        QVERIFY(f.start());
        f.scope->read(currentChannelProvider).set(current);
        f.layer->showWhoisResults(nick);
        f.answer(nick, host);
        f.clock.advance(WhoisWindow::kShowDelayMs);
        QCOMPARE(f.dialogs->size(), 1);
        QCOMPARE(f.dialogs->at(0).at(1).toBool(), isBot);
        QCOMPARE(f.dialogs->at(0).at(2).toBool(), isOfficialBot);
    }

    // A WHOIS refused before it is sent, with the robot list and the host
    // the current channel records.
    void botNickWithWhatTheScreenKnows_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("robot");
        QTest::newRow("built-in robot") << "QUILLON"
                                        << "#sala" << true;
        QTest::newRow("robot host in the channel") << "juan"
                                                   << "#sala" << true;
        QTest::newRow("robot host, another channel") << "juan"
                                                     << "#otra" << false;
        QTest::newRow("robot host, no channel") << "juan"
                                                << "" << false;
        QTest::newRow("admin host") << "Rita"
                                    << "#sala" << false;
        QTest::newRow("person") << "Maria"
                                << "#sala" << false;
        QTest::newRow("nick rule") << "TriviaBot"
                                   << "" << true;
        QTest::newRow("network word") << "orbelnet"
                                      << "" << true;
    }
    void botNickWithWhatTheScreenKnows()
    {
        QFETCH(QString, nick);
        QFETCH(QString, current);
        QFETCH(bool, robot);
        WhoisFixture f;
        QVERIFY(f.start());
        f.scope->read(customRobotsProvider);
        f.clock.fireDue(); // the stored robot list is read
        f.joined(QStringLiteral("#sala"));
        f.joined(QStringLiteral("#otra"));
        f.line(QStringLiteral(":Juan!j@robot.orbelnet.net JOIN #sala"));
        f.line(QStringLiteral(":Rita!r@robot.admin.orbelnet.net JOIN #sala"));
        f.line(QStringLiteral(":Maria!m@casa.example.net JOIN #sala"));
        if (current.isEmpty())
            f.scope->read(currentChannelProvider).set(std::nullopt);
        else
            f.scope->read(currentChannelProvider).set(current);
        QCOMPARE(user_actions::isRobot(*f.scope, nick), robot);
    }
};

WL_TEST_MAIN(TstWhoisWindow)
#include "tst_whois_window.moc"
