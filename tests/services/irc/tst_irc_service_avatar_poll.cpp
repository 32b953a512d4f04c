// The avatar poll: versions that changed since the last poll reach the
// listeners from the second poll on; an answer over the cap and a late answer
// are dropped. A scripted IRC server on a manual clock and a fake HTTPS
// avatar host.

#include "fake_http_server.h"
#include "life_harness.h"
#include "test_main.h"

#include <QTest>

using namespace life;

class TstIrcServiceAvatarPoll : public QObject {
    Q_OBJECT

private slots:
    void avatarPollReportsChangedVersionsFromTheSecondPoll()
    {
        FakeHttpServer http;
        QVERIFY(http.listen(FakeHttpServer::Mode::Https));
        int version = 3;
        int status = 200;
        http.route("GET", IRCService::kAvatarCheckPath, [&](const FakeHttpServer::Request&) {
            const QByteArray body = QStringLiteral(R"({"avatars":{"%1":{"png":%2},"%3":{"png":7}}})")
                                        .arg(avatarHash("Beto"))
                                        .arg(version)
                                        .arg(avatarHash("Carla"))
                                        .toUtf8();
            return FakeHttpServer::Response::json(body, status);
        });

        Life h;
        h.answerPings();
        QVERIFY(h.open(ScriptedIrcServer::Mode::Plain, http.baseUrl()));
        QVERIFY(h.welcome());
        // Beto is with us in two channels, Carla in one.
        QVERIFY(h.joinWith(QStringLiteral("#sala"), QStringLiteral("Beto")));
        QVERIFY(h.joinWith(QStringLiteral("#zeta"), QStringLiteral("Beto Carla")));
        QCOMPARE(h.engine->channel("#sala")->users(), (QStringList { "ana", "Beto" }));
        QStringList changed;
        h.engine->addAvatarChangedListener([&](const QString& nick) { changed << nick; });

        // First poll 10 s after the start: versions are only recorded.
        h.firstAvatarPoll();
        QVERIFY(http.waitForRequests(1));
        QVERIFY(h.waitForAvatarAnswers(1));
        QVERIFY(changed.isEmpty());

        // A failing poll changes nothing: 4 is not recorded.
        version = 4;
        status = 404;
        h.advanceAnswered(IRCService::kAvatarPollIntervalMs - IRCService::kAvatarFirstPollMs);
        QVERIFY(http.waitForRequests(2));
        QVERIFY(h.waitForAvatarAnswers(2));
        QVERIFY(changed.isEmpty());

        // 3 -> 4 (the first poll's 3 was kept): one notice, for the first
        // matching user; Carla's 7 is unchanged.
        status = 200;
        h.advanceAnswered(IRCService::kAvatarPollIntervalMs);
        QVERIFY(http.waitForRequests(3));
        QVERIFY(h.waitForAvatarAnswers(3));
        QCOMPARE(changed, QStringList({ QStringLiteral("Beto") }));
        QCOMPARE(h.disconnects, 0);
        QCOMPARE(http.requests().last().path, IRCService::kAvatarCheckPath);
        // Every poll went through the one kept-alive connection.
        QCOMPARE(http.connectionCount(), 1);
    }

    // An answer over the cap is dropped, however valid it is: the version
    // it holds is not recorded, so the next poll's version is no change.
    void avatarPollDropsAnOversizedAnswer_data()
    {
        QTest::addColumn<qint64>("padding");
        QTest::addColumn<bool>("taken");
        QTest::newRow("just under the cap") << IRCService::kAvatarMaxAnswerBytes - 100 << true;
        QTest::newRow("over the cap") << IRCService::kAvatarMaxAnswerBytes << false;
    }
    void avatarPollDropsAnOversizedAnswer()
    {
        QFETCH(qint64, padding);
        QFETCH(bool, taken);
        FakeHttpServer http;
        QVERIFY(http.listen(FakeHttpServer::Mode::Https));
        // Beto's version 1 in the padded answer, 2 next; Carla's 1 comes
        // with the second answer and 2 with the third, telling when the
        // second answer has surely been read.
        const QString beto = avatarHash("Beto");
        const QString carla = avatarHash("Carla");
        int polls = 0;
        http.route("GET", IRCService::kAvatarCheckPath, [&](const FakeHttpServer::Request&) {
            ++polls;
            if (polls == 1)
                return FakeHttpServer::Response::json(QStringLiteral(R"({"avatars":{"%1":{"png":1}})").arg(beto).toUtf8()
                                                      + QByteArray(padding, ' ') + "}");
            return FakeHttpServer::Response::json(
                QStringLiteral(R"({"avatars":{"%1":{"png":2},"%2":{"png":%3}}})").arg(beto, carla).arg(polls - 1).toUtf8());
        });
        Life h;
        h.answerPings();
        QVERIFY(h.open(ScriptedIrcServer::Mode::Plain, http.baseUrl()));
        QVERIFY(h.welcome());
        QVERIFY(h.joinWith(QStringLiteral("#sala"), QStringLiteral("Beto Carla")));
        QStringList changed;
        h.engine->addAvatarChangedListener([&](const QString& nick) { changed << nick; });

        h.firstAvatarPoll();
        QVERIFY(http.waitForRequests(1));
        for (int poll = 2; poll <= 3; ++poll) {
            QVERIFY(h.waitForAvatarAnswers(poll - 1));
            h.advanceAnswered(IRCService::kAvatarPollIntervalMs);
            QVERIFY(http.waitForRequests(poll));
        }
        QTRY_VERIFY(changed.contains(QStringLiteral("Carla")));
        QCOMPARE(changed, taken ? QStringList({ "Beto", "Carla" }) : QStringList({ "Carla" }));
    }

    void avatarPollTimesOutOnTheEngineClock()
    {
        FakeHttpServer http;
        QVERIFY(http.listen(FakeHttpServer::Mode::Https));
        // Beto's version is the poll's number; the first two answers are late.
        int polls = 0;
        http.route("GET", IRCService::kAvatarCheckPath, [&](const FakeHttpServer::Request&) {
            ++polls;
            FakeHttpServer::Response r = FakeHttpServer::Response::json(
                QStringLiteral(R"({"avatars":{"%1":{"png":%2}}})").arg(avatarHash("Beto")).arg(polls).toUtf8());
            r.delayMs = polls <= 2 ? 1000 : 0;
            return r;
        });
        Life h;
        h.answerPings();
        QVERIFY(h.open(ScriptedIrcServer::Mode::Plain, http.baseUrl()));
        QVERIFY(h.welcome());
        QVERIFY(h.joinWith(QStringLiteral("#sala"), QStringLiteral("Beto")));
        QStringList changed;
        h.engine->addAvatarChangedListener([&](const QString& nick) { changed << nick; });

        // Without the time-out the late answer is taken...
        h.firstAvatarPoll();
        QVERIFY(http.waitForRequests(1));
        QVERIFY(h.waitForAvatarAnswers(1));
        // ...with it, the request is abandoned: its version 2 is never
        // recorded, so only the third poll's 3 is a change (from 1).
        h.advanceAnswered(IRCService::kAvatarPollIntervalMs - IRCService::kAvatarFirstPollMs);
        QVERIFY(http.waitForRequests(2));
        h.clock.advance(IRCService::kAvatarRequestTimeoutMs);
        QVERIFY(h.waitForAvatarAnswers(2));
        QTest::qWait(1500); // the late answer would have come by now
        QVERIFY(changed.isEmpty());
        h.advanceAnswered(IRCService::kAvatarPollIntervalMs - IRCService::kAvatarRequestTimeoutMs);
        QVERIFY(http.waitForRequests(3));
        QVERIFY(h.waitForAvatarAnswers(3));
        QCOMPARE(changed, QStringList({ QStringLiteral("Beto") }));
    }
};

WL_TEST_GUILESS_MAIN(TstIrcServiceAvatarPoll)
#include "tst_irc_service_avatar_poll.moc"
