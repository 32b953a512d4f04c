// The radio status against a fake of the network's web API over HTTPS (test
// CA): what a reply becomes (kept status, error text, the streamer handed to
// the live-DJ holder), the last good status surviving every failure, the
// 12 s time-out on a manual clock, and the 30 s polling.

#include "fake_network_web_api.h"
#include "scope_fixture.h"
#include "test_main.h"

#include "providers/tessaly_radio_dj_provider.h"
#include "providers/tessaly_radio_status_provider.h"
#include "services/network_http.h"

#include <QSignalSpy>
#include <QTest>

#include <optional>

using Http = FakeHttpServer;

namespace {

// Runs the status notifier against a local server and compares its state, and the live-DJ holder
// it feeds, after each reply. Every test builds its own Env, sets a reply with answer() and then
// starts a refresh or the polling. Two clocks are in play: the manual one moves fetch times,
// time-outs and poll ticks, while the qWaitFor calls let real time pass for the network traffic.
// This seed is the good reply loaded first; its "Antes" text tells a kept status from a replaced
// one.
const QByteArray kSeed = R"({"ok":true,"fetched_at":1,"now_playing":{"display":"Antes"}})";

// Member order matters: the two references are read from f.scope, so f must come before them, and
// the server in api is built before the scope and outlives it.
struct Env {
    FakeNetworkWebApi api;
    ScopeFixture f;
    DirudozEvuzeStatusNotifier& status = f.scope->read(dirudozEvuzeStatusProvider);
    DirudozEvuzeLiveDjNotifier& dj = f.scope->read(dirudozEvuzeLiveDjProvider);

    // Calling it again swaps the reply for later requests, which is how a test turns a good server
    // into a failing one.
    void answer(const Http::Response& response)
    {
        api.http().route("GET", DirudozEvuzeApiService::kPath, response);
    }
    // Counts requests as the server receives them, answered or not, so a test can wait for a
    // request whose reply is still held back.
    int fetches() const
    {
        int n = 0;
        for (const auto& r : const_cast<FakeNetworkWebApi&>(api).http().requests())
            n += r.path == DirudozEvuzeApiService::kPath;
        return n;
    }
    // True means that the completion callback ran, not that the fetch succeeded: failed replies
    // complete too, so callers must look at the state.
    bool refresh(bool showLoading = true)
    {
        bool done = false;
        status.refresh(showLoading, [&] { done = true; });
        return QTest::qWaitFor([&] { return done; }, 10'000);
    }
};

} // namespace

class TstTessalyRadioStatus : public QObject {
    Q_OBJECT

private slots:
    void replies_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("body");
        // Empty: the refresh succeeds. Otherwise a text the error must hold.
        QTest::addColumn<QString>("error");
        QTest::addColumn<qint64>("serverTime");
        QTest::addColumn<bool>("onAir");
        QTest::addColumn<QString>("streamer");
        QTest::addColumn<QString>("nowPlaying");
        QTest::addColumn<bool>("request");
        // The live-DJ holder's value after the refresh (it held "Previo").
        QTest::addColumn<QString>("dj");

        const QString prev = "Previo";
        // A good reply without a streamer still reaches the holder and clears "Previo"; missing
        // sections read as zero, false or empty.
        QTest::newRow("only ok") << 200 << QByteArray(R"({"ok":true})") << "" << qint64(0) << false << ""
                                 << "" << false << "";
        // The fraction of fetched_at is dropped (12.9 gives 12). The status keeps the streamer's
        // blanks, the holder gets the trimmed name. List entries that are not objects, here 5 and
        // "x", do not fail the reply.
        QTest::newRow("everything")
            << 200
            << QByteArray(R"({"ok":true,"fetched_at":12.9,"channel":"#tessalyradio","dj_room":null,
                "station":{"name":"Tessaly","requests_enabled":"si"},
                "live":{"is_live":true,"label":"EN VIVO","streamer_name":" Luz "},
                "now_playing":{"display":"A - B","artist":"A","is_request":true},"playing_next":{"display":"C"},
                "listeners":{"current":3,"unique":2.5},"stream":{"bitrate":128,"format":"mp3"},
                "quillon":{"commands":[5,{"command":".pedir","description":"Pide"},"x"]}})")
            << "" << qint64(12) << true << " Luz "
            << "A - B" << true << "Luz";
        QTest::newRow("streamer of blanks is nobody")
            << 200 << QByteArray(R"({"ok":true,"live":{"is_live":true,"streamer_name":"  "}})") << "" << qint64(0) << true << "  "
            << "" << false << "";
        // The text "true" and the number 1 both count as false. The status still carries "Luz",
        // but off the air the holder is given nobody.
        QTest::newRow("flags only as booleans")
            << 200 << QByteArray(R"({"ok":true,"live":{"is_live":"true","streamer_name":"Luz"},"now_playing":{"is_request":1}})")
            << "" << qint64(0) << false << "Luz"
            << "" << false << "";
        QTest::newRow("nulls read as absent")
            << 200 << QByteArray(R"({"ok":true,"error":null,"live":null,"fetched_at":null,"quillon":{"commands":null}})") << ""
            << qint64(0) << false << ""
            << "" << false << "";

        // A failed reply must leave the holder at "Previo". The other value columns are fillers,
        // since replies() does not read them when an error is expected.
        auto failure = [&](const char* name, int code, const QByteArray& body, const QString& error) {
            QTest::newRow(name) << code << body << error << qint64(0) << false << ""
                                << "" << false << prev;
        };
        failure("ok as text", 200, R"({"ok":"true"})", "Estado de radio no disponible");
        failure("ok false without error", 200, R"({"ok":false})", "Estado de radio no disponible");
        failure("ok false with error", 200, R"({"ok":false,"error":"Radio en mantenimiento"})", "Radio en mantenimiento");
        // The body alone would pass, so this row shows that the HTTP code decides.
        failure("404", 404, R"({"ok":true})", "HTTP 404");
        failure("503", 503, "", "HTTP 503");
        // A value of the wrong type fails the whole reply, and the error names the field by its
        // dotted path; list entries add no index, as in quillon.commands.command.
        failure("station name a number", 200, R"({"ok":true,"station":{"name":5}})", "station.name");
        failure("live a list", 200, R"({"ok":true,"live":[]})", "live");
        failure("playing_next a text", 200, R"({"ok":true,"playing_next":"C"})", "playing_next");
        failure("fetched_at a text", 200, R"({"ok":true,"fetched_at":"12"})", "fetched_at");
        // A valid JSON number, but far outside what a qint64 can hold.
        failure("fetched_at beyond range", 200, R"({"ok":true,"fetched_at":1e300})", "fetched_at");
        failure("listeners a text", 200, R"({"ok":true,"listeners":{"current":"3"}})", "listeners.current");
        failure("commands an object", 200, R"({"ok":true,"quillon":{"commands":{}}})", "quillon.commands");
        failure("command text a number", 200, R"({"ok":true,"quillon":{"commands":[{"command":1}]}})", "quillon.commands.command");
        failure("error a number", 200, R"({"ok":false,"error":7})", "error");
        failure("html page", 200, "<html><body>Mantenimiento</body></html>", "no válida");
        failure("json list", 200, "[1,2]", "no válida");
        failure("empty body", 200, "", "no válida");
        // The padding alone fills the limit and the JSON around it adds 20 bytes. The body is
        // otherwise a good reply, so its size is the sole reason to refuse it.
        failure("oversized body", 200, R"({"ok":true,"pad":")" + QByteArray(DirudozEvuzeApiService::kMaxBytes, 'x') + "\"}",
                "demasiado grande");
    }
    void replies()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        QFETCH(qint64, serverTime);
        QFETCH(bool, onAir);
        QFETCH(QString, streamer);
        QFETCH(QString, nowPlaying);
        QFETCH(bool, request);
        QFETCH(QString, dj);

        Env env;
        QVERIFY2(env.api.isReady(), qPrintable(env.api.errorString()));
        env.answer(Http::Response::json(kSeed));
        QVERIFY(env.refresh());
        // A copy, because the notifier's state moves on with the next refresh and the failure rows
        // compare against this one.
        const DirudozEvuzeStatusState seeded = env.status.state();
        QVERIFY(seeded.hasStatus() && seeded.lastFetch());
        // Set after the seed refresh, which names no streamer and would have cleared it.
        env.dj.applyLiveStreamer(QStringLiteral("Previo"));

        // Moves the clock off the seed's fetch time, so a renewed lastFetch can be told from a
        // kept one.
        env.f.clock.advance(1000);
        env.answer(Http::Response::bytes(body, body.startsWith('<') ? "text/html" : "application/json", code));
        QVERIFY(env.refresh());
        const DirudozEvuzeStatusState& s = env.status.state();
        QVERIFY(!s.isLoading());
        // An empty holder and an empty name both compare as "".
        QCOMPARE(env.dj.state().value_or(QString()), dj);
        if (error.isEmpty()) {
            QVERIFY2(!s.error(), qPrintable(s.errorOrEmpty()));
            QVERIFY(s.status());
            QCOMPARE(s.status()->ok(), true);
            QCOMPARE(s.status()->serverTime(), serverTime);
            QCOMPARE(s.status()->onAir(), onAir);
            QCOMPARE(s.status()->streamer(), streamer);
            QCOMPARE(s.status()->nowPlayingText(), nowPlaying);
            QCOMPARE(s.status()->playingRequest(), request);
            QCOMPARE(s.lastFetch()->toMSecsSinceEpoch(), env.f.clock.nowMs());
        } else {
            QVERIFY2(s.errorOrEmpty().contains(error), qPrintable(s.errorOrEmpty()));
            // The last good reply and its time stay.
            QCOMPARE(s.status(), seeded.status());
            QCOMPARE(s.lastFetch(), seeded.lastFetch());
        }
    }

    // The loading state shows only when asked for: it clears the error at
    // the start; a quiet refresh passes through no other state.
    void loadingStatesShowOnlyWhenAsked()
    {
        Env env;
        QVERIFY2(env.api.isReady(), qPrintable(env.api.errorString()));
        // No seed here: the first fetch fails, so there is an error to clear and no status yet, as
        // the loading state below expects.
        env.answer(Http::Response::empty(500));
        QVERIFY(env.refresh());
        QCOMPARE(env.status.state().errorOrEmpty(), QStringLiteral("HTTP 500"));

        QList<DirudozEvuzeStatusState> seen;
        connect(&env.status, &NotifierBase::changed, this, [&] { seen << env.status.state(); });
        QVERIFY(env.refresh(false));
        // The one change is the result itself, announced even though the error text is the same as
        // before.
        QCOMPARE(seen.size(), 1);
        QVERIFY(!seen[0].isLoading());
        QCOMPARE(seen[0].errorOrEmpty(), QStringLiteral("HTTP 500"));

        seen.clear();
        env.answer(Http::Response::json(kSeed));
        QVERIFY(env.refresh(true));
        QCOMPARE(seen.size(), 2);
        QVERIFY(seen[0].isLoading() && !seen[0].hasError() && !seen[0].hasStatus());
        QVERIFY(!seen[1].isLoading() && !seen[1].hasError() && seen[1].hasStatus());
    }

    // No answer within 12 s on the requests' clock: a failure, the status kept.
    void noAnswerInTimeFails()
    {
        Env env;
        QVERIFY2(env.api.isReady(), qPrintable(env.api.errorString()));
        NetworkHttp::instance().setTimeSource(&env.f.clock);
        // The HTTP instance is shared by the whole process, so the clock must be taken out again,
        // also when a QVERIFY returns early. Declared after env, the guard runs before the clock
        // is destroyed.
        auto restore = qScopeGuard([] { NetworkHttp::instance().setTimeSource(nullptr); });

        env.answer(Http::Response::json(kSeed));
        QVERIFY(env.refresh());
        const auto seeded = env.status.state().status();

        Http::Response slow = Http::Response::json(R"({"ok":true})");
        // Real milliseconds, longer than the 50 ms and 2000 ms waits below, so that the completion
        // seen there comes from the time-out and not from this good reply.
        slow.delayMs = 3000;
        env.answer(slow);
        bool done = false;
        env.status.refresh(true, [&] { done = true; });
        // The seed was fetch one. The clock may move only after the second request has reached the
        // server, or the time-out would not be measured from a request under way.
        QVERIFY(QTest::qWaitFor([&] { return env.fetches() == 2; }, 5000));
        env.f.clock.advance(DirudozEvuzeApiService::kTimeoutMs - 1);
        QTest::qWait(50);
        QVERIFY(!done);
        QVERIFY(env.status.state().isLoading());
        env.f.clock.advance(1);
        QVERIFY(QTest::qWaitFor([&] { return done; }, 2000));
        QVERIFY2(env.status.state().errorOrEmpty().contains("a tiempo"), qPrintable(env.status.state().errorOrEmpty()));
        QVERIFY(!env.status.state().isLoading());
        QCOMPARE(env.status.state().status(), seeded);
    }

    // Two starts: two fetches, one 30 s timer; ticks are quiet and keep the
    // error until a fetch succeeds; after the stop nothing more is asked.
    void pollingEveryThirtySeconds()
    {
        Env env;
        QVERIFY2(env.api.isReady(), qPrintable(env.api.errorString()));
        env.answer(Http::Response::empty(502));
        env.status.startPolling();
        env.status.startPolling();
        QVERIFY(env.status.isPolling());
        // Both conditions are needed: the count rises when a request arrives, while its reply is
        // still to be handled.
        QVERIFY(QTest::qWaitFor([&] { return env.fetches() == 2 && !env.status.state().isLoading(); }, 10'000));
        QCOMPARE(env.status.state().errorOrEmpty(), QStringLiteral("HTTP 502"));

        bool loadingSeen = false, errorCleared = false;
        // Connected after the two starting fetches, whose loading states must not count. The flags
        // accumulate, so even a brief change between two checks is caught.
        connect(&env.status, &NotifierBase::changed, this, [&] {
            loadingSeen |= env.status.state().isLoading();
            errorCleared |= !env.status.state().hasError();
        });
        env.f.clock.advance(DirudozEvuzeStatusNotifier::kPollIntervalMs - 1);
        QTest::qWait(100);
        QCOMPARE(env.fetches(), 2);
        env.f.clock.advance(1);
        QVERIFY(QTest::qWaitFor([&] { return env.fetches() == 3; }, 10'000));
        QTest::qWait(200); // a second timer would have asked again by now
        QCOMPARE(env.fetches(), 3);
        QVERIFY(!loadingSeen);
        QVERIFY(!errorCleared);

        env.answer(Http::Response::json(kSeed));
        // This tick is the fourth fetch. The errorCleared flag is not checked after it, because
        // success is meant to clear the error.
        env.f.clock.advance(DirudozEvuzeStatusNotifier::kPollIntervalMs);
        QVERIFY(QTest::qWaitFor([&] { return !env.status.state().hasError(); }, 10'000));
        QVERIFY(!loadingSeen);
        QCOMPARE(env.status.state().status()->nowPlayingText(), QStringLiteral("Antes"));

        env.status.stopPolling();
        QVERIFY(!env.status.isPolling());
        // Five intervals pass on the manual clock, then real time for any request to arrive. The
        // total stays at 4: two from the starts and two from the ticks.
        env.f.clock.advance(5 * DirudozEvuzeStatusNotifier::kPollIntervalMs);
        QTest::qWait(200);
        QCOMPARE(env.fetches(), 4);
    }
};

WL_TEST_GUILESS_MAIN(TstTessalyRadioStatus)
#include "tst_tessaly_radio_status.moc"
