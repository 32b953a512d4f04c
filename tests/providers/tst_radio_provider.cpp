// The radio state against a fake web API over HTTPS (test CA) with the
// timers and the requests' time-outs on a manual clock: the network
// station's live show and song, the stations list merge, replies that come
// to nothing, the stored preferences and their migration, and the
// connection hook that stops the player when the link drops.

#include "fake_network_web_api.h"
#include "fake_stream_player.h"
#include "manual_time_source.h"
#include "recording_sound_service.h"
#include "recording_store.h"
#include "scripted_irc_server.h"
#include "test_ca.h"
#include "test_env.h"
#include "test_main.h"

#include "models/radio_names.h"
#include "platform/secure_store.h"
#include "platform/stream_player.h"
#include "providers/connection_state_providers.h"
#include "providers/irc_provider.h"
#include "providers/radio_hooks.h"
#include "providers/radio_provider.h"
#include "providers/radio_service_provider.h"
#include "providers/sound_service_provider.h"
#include "services/chat_history_service.h"
#include "services/irc/irc_service.h"
#include "services/network_http.h"
#include "services/radio_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <memory>
#include <optional>

using Api = FakeNetworkWebApi;

namespace {

// What the network station says of itself while no live show is on. The live rows below expect
// this text with a suffix appended, and the other rows expect it unchanged.
const QString kBase = QStringLiteral("Tessaly Radio - Canal #DirudozEvuze en IRC Orbelnet");

// An unknown station, then the network station with everything it may
// bring and a description and address it must not.
const QByteArray kMatchingList = R"([{"name":"Otra","genre":"Jazz"},{"name":"Tessaly_Radio","genre":"Rock","bitrate":192,"current_song":"S","description":"otra","source":"https://x/y"}])";

// A scope over a recording store, the fake web API on every host, and the
// radio's timers and request time-outs on one manual clock.
struct Env {
    Api api;
    RecordingStore prefs;
    MemorySecureStore secrets;
    ManualTimeSource clock;
    ChatHistoryService history { QString(), clock };
    std::unique_ptr<ProviderScope> scope;

    Env()
    {
        // NetworkHttp is one instance for the whole process, so the destructor has to take this
        // clock away again; otherwise the next test would be left with a pointer to a clock that
        // has been destroyed.
        NetworkHttp::instance().setTimeSource(&clock);
        restart();
    }
    ~Env()
    {
        // The scope ends first, while the history, the stores and the clock it was given are all
        // still alive.
        scope.reset();
        NetworkHttp::instance().setTimeSource(nullptr);
    }
    // A new run over the same stored preferences.
    void restart()
    {
        // Resetting before the assignment ends the old scope completely before the new one is
        // built. Assigning alone would construct the new scope first, and for a moment two scopes
        // would share the same stores and clock.
        scope.reset();
        scope = std::make_unique<ProviderScope>(prefs, secrets, clock);
        scope->setChatHistory(&history);
        scope->install(soundServiceProvider, std::make_unique<RecordingSoundService>());
    }
    // The first call after restart() builds the notifier, and that is when the stored preferences
    // are loaded. A test that prepares preferences or installs replacements must do so before it
    // calls this or state().
    RadioNotifier& radio() { return scope->read(radioProvider); }
    // This is a reference to the notifier's own state, so a test that compares before with after
    // has to copy it into a RadioState first.
    const RadioState& state() { return radio().state(); }

    // Runs an asynchronous operation to its end.
    bool run(const std::function<void(Done)>& operation, int timeoutMs = 10000)
    {
        // The flag is set by the operation's callback while qWaitFor() keeps the event loop
        // turning. The error argument is dropped, so true means that the operation ended, not that
        // it succeeded. The limit here is real time, independent of the manual clock that governs
        // request time-outs.
        bool finished = false;
        operation([&](std::optional<AsyncError>) { finished = true; });
        return QTest::qWaitFor([&] { return finished; }, timeoutMs);
    }
    bool checkLive()
    {
        return run([this](Done d) { radio()._checkLiveStreams(std::move(d)); });
    }
    bool refresh()
    {
        // Despite its name, refreshNowPlaying() asks for the stations list, as the request count
        // in stationsMerge() shows. The now-playing API is reached through checkLive().
        return run([this](Done d) { radio().refreshNowPlaying(std::move(d)); });
    }
};

// The network station as it stands in the list.
std::optional<RadioStation> networkIn(const RadioState& state)
{
    // The lookup goes by name and the result is a copy, so a station taken before a refresh keeps
    // its old values for comparison.
    for (const RadioStation& s : state.stations())
        if (s.name() == radio::kNetworkStationName)
            return s;
    return std::nullopt;
}

// isLive is a QJsonValue so that a row can send the text "true" in place of a boolean. All keys
// are written even when their texts are empty, which is why the row for absent keys spells out its
// own body.
QByteArray nowPlaying(const QString& text, const QString& artist, const QString& title, const QJsonValue& isLive,
                      const QString& streamer)
{
    const QJsonObject song { { "text", text }, { "artist", artist }, { "title", title } };
    const QJsonObject body { { "now_playing", QJsonObject { { "song", song } } },
                             { "live", QJsonObject { { "is_live", isLive }, { "streamer_name", streamer } } } };
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

bool connectToScripted(IRCService& engine, ScriptedIrcServer& server)
{
    if (!server.isListening() && !server.listen())
        return false;
    // The settings are made from the server's address, so the server must be listening before this
    // line, and the engine must not connect until after it.
    DeploymentSettings::setInstance(loopbackDeploymentSettings(server.address()));
    // The outer optional tells whether the callback has come, the inner one whether it brought an
    // error. A successful connection is therefore an outer value that holds an empty inner one.
    std::optional<std::optional<AsyncError>> result;
    engine.connect(server.host(), QStringLiteral("yo"), server.port(), false, std::nullopt,
                   [&](std::optional<AsyncError> e) { result = e; });
    // The order of the conditions matters: the inner optional may only be looked at once the outer
    // one has a value, and the server is asked last, when the engine has already reported success.
    return QTest::qWaitFor([&] { return result.has_value(); }, 5000) && !result->has_value() && server.waitForConnection();
}

} // namespace

class TstRadioProvider : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before the other tests and skips them if it fails, so an unusable
    // certificate authority shows up as one clear error instead of many failed HTTPS requests.
    void initTestCase() { QVERIFY2(TestCa::instance().isValid(), qPrintable(TestCa::instance().errorString())); }

    // --- the network station's live show and song ----------------------------------------

    void liveCheck_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("song"); // "-": none

        // The streamer's name is trimmed, "  Marta " becoming "Marta", and the live line takes the
        // place of the song: "Tema" is not shown.
        QTest::newRow("live with a streamer") << nowPlaying("Tema", "A", "B", true, "  Marta ")
                                              << kBase + " 🔴 EN VIVO (Marta)"
                                              << "En directo: Marta";
        // A name made only of blanks counts as no name, so the suffix has no brackets and a
        // general live text stands in for the song.
        QTest::newRow("live without a streamer") << nowPlaying("Tema", "A", "B", true, " ") << kBase + " 🔴 EN VIVO"
                                                 << "Emisión en directo";
        // Only a JSON boolean makes the show live. The streamer's name is then ignored too, and
        // the song is taken from the text as usual.
        QTest::newRow("is_live as text is not live") << nowPlaying("Tema", "", "", "true", "Marta") << kBase << "Tema";
        QTest::newRow("text wins") << nowPlaying(" Tema ", "A", "B", false, "") << kBase << "Tema";
        QTest::newRow("artist and title") << nowPlaying("", "A", "B", false, "") << kBase << "A - B";
        QTest::newRow("title only") << nowPlaying("", "", "B", false, "") << kBase << "B";
        // An artist without a title gives no song at all, while a title without an artist is
        // enough in the row above.
        QTest::newRow("artist only: none") << nowPlaying("", "A", "", false, "") << kBase << "-";
        // An empty object is still a valid answer: it clears the earlier song. This differs from a
        // field of the wrong type, which badRepliesKeepTheState() expects to leave the song alone.
        QTest::newRow("keys absent: none") << QByteArray("{}") << kBase << "-";
    }

    // Choosing the network station waits for the now-playing API and
    // takes its answer, replacing whatever the station said before.
    void liveCheck()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, description);
        QFETCH(QString, song);
        Env env;
        QVERIFY(env.api.isReady());
        // An earlier song gives the second answer something to replace. Without it, the rows that
        // expect no song would pass even if the old one were never cleared.
        env.api.answerJson(Api::RadioNowPlaying, nowPlaying("Antes", "", "", false, ""));
        QVERIFY(env.checkLive());
        QCOMPARE(networkIn(env.state())->currentSong(), std::optional<QString>("Antes"));

        env.api.answerJson(Api::RadioNowPlaying, body);
        QVERIFY(env.run([&](Done d) { env.radio().setActiveStation(RadioStation::networkStation(), std::move(d)); }));
        // One request came from checkLive() and one from choosing the station, so the choice asks
        // the API again instead of reusing the earlier answer.
        QCOMPARE(env.api.count(Api::RadioNowPlaying), 2);
        const std::optional<RadioStation> station = networkIn(env.state());
        QVERIFY(station);
        QCOMPARE(station->description(), description);
        QCOMPARE(station->currentSong(), song == "-" ? std::nullopt : std::optional<QString>(song));
        QCOMPARE(station->genre(), std::optional<QString>("VARIEDAD")); // the rest stays
        // The state holds the network station twice, in the list and as the active station, and an
        // update has to reach both.
        QCOMPARE(env.state().activeStation(), station);
        QCOMPARE(env.prefs.text(RadioNotifier::kActiveKey), radio::kNetworkStationName);
    }

    // --- the web host's stations list ------------------------------------------------------

    void stationsMerge_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("merges");
        QTest::addColumn<QString>("genre");
        QTest::addColumn<QString>("bitrate");
        QTest::addColumn<QString>("song"); // "-": none

        QTest::newRow("matching entry") << kMatchingList
                                        << true << "Rock"
                                        << "192"
                                        << "S";
        // The song is also accepted under the key currentArtistSong when current_song is missing.
        // Genre and bit rate fall back to fixed values.
        QTest::newRow("absent fields fall back") << QByteArray(R"([{"name":"Tessaly_Radio","currentArtistSong":"C"}])") << true
                                                 << "VARIEDAD"
                                                 << "128"
                                                 << "C";
        // Both entries match by name and the last one wins, so the genre is "Pop" and nothing of
        // "Rock" remains.
        QTest::newRow("a later entry replaces an earlier one")
            << QByteArray(R"([{"name":"Tessaly_Radio","genre":"Rock"},{"name":"Tessaly_Radio","genre":"Pop"}])") << true
            << "Pop"
            << "128"
            << "-";
        QTest::newRow("unknown name changes nothing") << QByteArray(R"([{"name":"Otra","genre":"Jazz","current_song":"S"}])")
                                                      << false << ""
                                                      << ""
                                                      << "";
        QTest::newRow("leading blanks before the array") << QByteArray(" \n [{\"name\":\"Tessaly_Radio\",\"genre\":\"Rock\"}]")
                                                         << true << "Rock"
                                                         << "128"
                                                         << "-";
        QTest::newRow("an object is ignored") << QByteArray(R"({"name":"Tessaly_Radio","genre":"Rock"})") << false << ""
                                              << ""
                                              << "";
        // The page contains "[Error]", so looking for a bracket anywhere in the body would mistake
        // it for a list; only the first character that is not a blank can tell the two apart.
        QTest::newRow("an HTML page is ignored") << QByteArray("<html><body>[Error]</body></html>") << false << ""
                                                 << ""
                                                 << "";
        // The first entry alone would merge, yet the bad second one undoes the whole reply, so a
        // list is never applied halfway.
        QTest::newRow("a non-text name fails the whole list")
            << QByteArray(R"([{"name":"Tessaly_Radio","genre":"Rock"},{"name":5}])") << false << ""
            << ""
            << "";
        QTest::newRow("a non-object element fails the whole list")
            << QByteArray(R"([{"name":"Tessaly_Radio","genre":"Rock"},1])") << false << ""
            << ""
            << "";
        QTest::newRow("broken JSON") << QByteArray(R"([{"name":"Tessaly_Radio")") << false << ""
                                     << ""
                                     << "";
    }

    // A matching entry brings its genre, bit rate and song and keeps the
    // station's own description and address; anything else leaves the
    // state as it was. One good answer is one request.
    void stationsMerge()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, merges);
        QFETCH(QString, genre);
        QFETCH(QString, bitrate);
        QFETCH(QString, song);
        Env env;
        QVERIFY(env.api.isReady());
        const RadioState before = env.state();
        const RadioStation original = *networkIn(before);
        // Every body goes out as application/json, even the HTML page, so the content type gives
        // no hint and the body itself has to be judged.
        env.api.setHandler(Api::RadioStationsList, [body](const Api::Request&) {
            return FakeHttpServer::Response::bytes(body, "application/json");
        });
        QVERIFY(env.refresh());
        // This is checked for the rows that do not merge as well: a reply with status 200 ends the
        // refresh even when its body is useless, and no second try follows.
        QCOMPARE(env.api.count(Api::RadioStationsList), 1);
        if (!merges) {
            QCOMPARE(env.state(), before);
            return;
        }
        const RadioStation station = *networkIn(env.state());
        QCOMPARE(station.genre(), std::optional<QString>(genre));
        QCOMPARE(station.bitrate(), std::optional<QString>(bitrate));
        QCOMPARE(station.currentSong(), song == "-" ? std::nullopt : std::optional<QString>(song));
        QCOMPARE(station.description(), original.description());
        QCOMPARE(station.source(), original.source());
        QCOMPARE(station.id(), original.id());
        // The active station was never chosen in this test; it is the network station by default
        // and has to follow the change made in the list.
        QCOMPARE(env.state().activeStation(), station);
    }

    // The first try failing, the second answers; without any answer
    // nothing changes.
    void stationsListSecondTry_data()
    {
        QTest::addColumn<QString>("firstTry");
        QTest::newRow("error status") << "500";
        QTest::newRow("time-out") << "slow";
    }

    void stationsListSecondTry()
    {
        QFETCH(QString, firstTry);
        Env env;
        QVERIFY(env.api.isReady());
        int asked = 0;
        // The first request gets either an error status or an answer held back for 3000 ms, and
        // later ones get the good list. The late answer is an empty array, so it could not produce
        // the "Rock" expected at the end.
        env.api.setHandler(Api::RadioStationsList, [&asked, firstTry](const Api::Request&) {
            if (asked++ == 0) {
                if (firstTry == "500")
                    return FakeHttpServer::Response::text("fallo", 500);
                FakeHttpServer::Response late = FakeHttpServer::Response::json("[]");
                late.delayMs = 3000;
                return late;
            }
            return FakeHttpServer::Response::json(R"([{"name":"Tessaly_Radio","genre":"Rock"}])");
        });
        bool finished = false;
        // The refresh is started directly and not through refresh(), which would wait for the end
        // and leave no chance to move the clock while the request is pending.
        env.radio().refreshNowPlaying([&](std::optional<AsyncError>) { finished = true; });
        // The request must have reached the server before the clock moves, so that the time-out
        // being tested is already running.
        QVERIFY(env.api.waitFor(Api::RadioStationsList, 1));
        if (firstTry == "slow") {
            // One millisecond short of the limit there must still be a single request, even after
            // 50 ms of real time for a stray one to arrive. The last millisecond then sets off the
            // second try.
            env.clock.advance(RadioNotifier::kRequestTimeoutMs - 1);
            QTest::qWait(50);
            QCOMPARE(env.api.count(Api::RadioStationsList), 1);
            env.clock.advance(1);
        }
        QVERIFY(QTest::qWaitFor([&] { return finished; }, 10000));
        QCOMPARE(env.api.count(Api::RadioStationsList), 2);
        QCOMPARE(networkIn(env.state())->genre(), std::optional<QString>("Rock"));
    }

    // Hosts down, time-outs, HTML, oversized bodies and wrong types: both
    // sources leave the state as it was and end.
    void badRepliesKeepTheState_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("hosts down") << "down";
        QTest::newRow("time-out") << "slow";
        QTest::newRow("HTML page") << "html";
        QTest::newRow("error status with JSON") << "404";
        QTest::newRow("oversized body") << "huge";
        QTest::newRow("wrong types") << "types";
    }

    void badRepliesKeepTheState()
    {
        QFETCH(QString, kind);
        Env env;
        QVERIFY(env.api.isReady());
        // Something to keep: a song from an earlier good answer.
        env.api.answerJson(Api::RadioNowPlaying, nowPlaying("", "A", "B", false, ""));
        QVERIFY(env.checkLive());
        // This is a copy, taken once the song "A - B" is in place, so the comparison at the end
        // would notice a song that was lost as well as one that was wrongly taken over.
        const RadioState before = env.state();
        QCOMPARE(networkIn(before)->currentSong(), std::optional<QString>("A - B"));

        // Both bodies would visibly change the state if they were applied: one turns the show
        // live, the other sets the genre to "Rock". The late, 404 and oversized replies carry
        // them, so those are refused for how they arrive and not for their content.
        const QByteArray liveBody = nowPlaying("", "", "", true, "Marta");
        const QByteArray listBody = R"([{"name":"Tessaly_Radio","genre":"Rock"}])";
        for (const Api::Endpoint endpoint : { Api::RadioNowPlaying, Api::RadioStationsList }) {
            const QByteArray good = endpoint == Api::RadioNowPlaying ? liveBody : listBody;
            if (kind == "slow") {
                env.api.setHandler(endpoint, [good](const Api::Request&) {
                    FakeHttpServer::Response late = FakeHttpServer::Response::json(good);
                    late.delayMs = 3000;
                    return late;
                });
            } else if (kind == "html") {
                env.api.setHandler(endpoint, [](const Api::Request&) {
                    return FakeHttpServer::Response::bytes("<!DOCTYPE html><html>Mantenimiento</html>", "text/html");
                });
            } else if (kind == "404") {
                env.api.fail(endpoint, 404, good);
            } else if (kind == "huge") {
                QByteArray padded = good;
                // The blanks go in after the first bracket or brace, where JSON allows them, so
                // the body stays valid. With kMaxReplyBytes blanks added to the original bytes it
                // is sure to exceed the limit, and size is the only reason to refuse it.
                padded.insert(1, QByteArray(RadioNotifier::kMaxReplyBytes, ' '));
                env.api.answerJson(endpoint, padded);
            } else if (kind == "types") {
                // Each reply has one field of the wrong type next to good ones: a number as the
                // artist beside the title "B", and an array as the genre beside a matching name.
                // The good fields must not be applied on their own.
                env.api.answerJson(endpoint, endpoint == Api::RadioNowPlaying ? QByteArray(R"({"now_playing":{"song":{"artist":5,"title":"B"}}})") : QByteArray(R"([{"name":"Tessaly_Radio","genre":["Rock"]}])"));
            }
        }
        if (kind == "down") {
            // Both hosts are pointed at a local port where no server is expected, so connecting
            // fails. The settings are copied, changed and put back as a whole, before either
            // request starts.
            DeploymentSettings settings = DeploymentSettings::instance();
            QVERIFY(settings.set("hosts/web", "https://127.0.0.1:1"));
            QVERIFY(settings.set("hosts/radio", "https://127.0.0.1:1"));
            DeploymentSettings::setInstance(settings);
        }

        bool liveDone = false;
        bool listDone = false;
        env.radio()._checkLiveStreams([&](std::optional<AsyncError>) { liveDone = true; });
        env.radio().refreshNowPlaying([&](std::optional<AsyncError>) { listDone = true; });
        if (kind == "slow") {
            // The now-playing count is already 1 from the good answer above, so 2 means that the
            // new request has arrived. The stations list has not been asked before and starts from
            // 1.
            QVERIFY(env.api.waitFor(Api::RadioNowPlaying, 2));
            QVERIFY(env.api.waitFor(Api::RadioStationsList, 1));
            // The first advance times out the first tries. The list is then asked a second time,
            // and that request needs an advance of its own, made only after it has reached the
            // server.
            env.clock.advance(RadioNotifier::kRequestTimeoutMs);
            QVERIFY(env.api.waitFor(Api::RadioStationsList, 2));
            env.clock.advance(RadioNotifier::kRequestTimeoutMs);
        }
        QVERIFY(QTest::qWaitFor([&] { return liveDone && listDone; }, 10000));
        QCOMPARE(env.state(), before);
        // A failed try is tried again; a 200 answer is the last, whatever it says.
        if (kind != "down")
            QCOMPARE(env.api.count(Api::RadioStationsList), kind == "html" || kind == "types" ? 1 : 2);
    }

    // A station chosen while a refresh waits for its answer stays chosen;
    // the answer still lands in the network station.
    void choiceDuringARefreshIsKept_data()
    {
        QTest::addColumn<int>("endpoint");
        QTest::newRow("now-playing API") << int(Api::RadioNowPlaying);
        QTest::newRow("stations list") << int(Api::RadioStationsList);
    }

    void choiceDuringARefreshIsKept()
    {
        QFETCH(int, endpoint);
        Env env;
        QVERIFY(env.api.isReady());
        const QByteArray body = endpoint == Api::RadioNowPlaying ? nowPlaying("Tema", "", "", false, "")
                                                                 : QByteArray(R"([{"name":"Tessaly_Radio","current_song":"Tema"}])");
        env.api.setHandler(Api::Endpoint(endpoint), [body](const Api::Request&) {
            FakeHttpServer::Response late = FakeHttpServer::Response::json(body);
            // The delay keeps the answer pending long enough for another station to be chosen in
            // between.
            late.delayMs = 300;
            return late;
        });
        bool finished = false;
        const auto done = [&](std::optional<AsyncError>) { finished = true; };
        if (endpoint == Api::RadioNowPlaying)
            env.radio()._checkLiveStreams(done);
        else
            env.radio().refreshNowPlaying(done);
        // Choosing before the request is on its way would test a different order, so the test
        // waits until the server has seen it.
        QVERIFY(env.api.waitFor(Api::Endpoint(endpoint), 1));
        const RadioStation other(QStringLiteral("o1"), QStringLiteral("Otra"), QString(), QString());
        QVERIFY(env.run([&](Done d) { env.radio().setActiveStation(other, std::move(d)); }));
        QVERIFY(QTest::qWaitFor([&] { return finished; }, 10000));
        // The late answer changes the network station in the list only. Writing it to the active
        // station as well would silently undo the listener's choice.
        QCOMPARE(env.state().activeStation(), std::optional<RadioStation>(other));
        QCOMPARE(networkIn(env.state())->currentSong(), std::optional<QString>("Tema"));
        QCOMPARE(env.prefs.text(RadioNotifier::kActiveKey), QStringLiteral("Otra"));
    }

    // --- preferences ------------------------------------------------------------------------

    void preferences_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<double>("volume");
        QTest::addColumn<QStringList>("starred");
        QTest::addColumn<QString>("active");
        QTest::addColumn<QStringList>("writes"); // of the first run
        QTest::addColumn<QVariantMap>("after");  // stored after the first run

        const QString net = radio::kNetworkStationName;
        // Defaults are used but not stored: a first run leaves the preferences empty.
        QTest::newRow("first run") << QVariantMap {} << 0.85 << QStringList {} << net << QStringList {} << QVariantMap {};
        QTest::newRow("stored volume and starred") << QVariantMap { { "radio_volume", 0.4 }, { "radio_starred", R"(["Otra","Tessaly_Radio"])" } }
                                                   << 0.4 << QStringList { "Otra", net } << net << QStringList {}
                                                   << QVariantMap { { "radio_starred", R"(["Otra","Tessaly_Radio"])" } };
        // The old name is translated on loading and stored back once under the current name.
        QTest::newRow("legacy active name") << QVariantMap { { "radio_active", "Orbel_Radio" } } << 0.85 << QStringList {} << net
                                            << QStringList { "set:radio_active" } << QVariantMap { { "radio_active", net } };
        // "Tessaly_FM" and "RadioOrbelnet" both turn into "Tessaly_Radio", so the five stored
        // names shrink to two, in the order in which they first appear.
        QTest::newRow("legacy starred names, repeats dropped")
            << QVariantMap { { "radio_starred", R"(["Otra","Tessaly_FM","Tessaly_Radio","RadioOrbelnet","Otra"])" } } << 0.85
            << QStringList { "Otra", net } << net << QStringList { "set:radio_starred" }
            << QVariantMap { { "radio_starred", R"(["Otra","Tessaly_Radio"])" } };
        // The fallback lives in the state only. The unknown name stays in the store, unlike a
        // legacy name, which is rewritten.
        QTest::newRow("unknown active name: the first station")
            << QVariantMap { { "radio_active", "Desaparecida" } } << 0.85 << QStringList {} << net << QStringList {}
            << QVariantMap { { "radio_active", "Desaparecida" } };
        // The number 5 makes the whole starred list unusable, "Otra" included, but the volume is
        // still read and nothing is written.
        QTest::newRow("damaged starred list keeps the volume")
            << QVariantMap { { "radio_volume", 0.3 }, { "radio_starred", R"(["Otra",5])" } } << 0.3 << QStringList {} << net
            << QStringList {} << QVariantMap { { "radio_volume", 0.3 } };
        // A stored 4.0 is limited to 1.0 on loading, and the limited value is not written back.
        QTest::newRow("volume out of range") << QVariantMap { { "radio_volume", 4.0 } } << 1.0 << QStringList {} << net
                                             << QStringList {} << QVariantMap {};
    }

    // The first run after a migration rewrites the old names; the next run
    // writes nothing.
    void preferences()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(double, volume);
        QFETCH(QStringList, starred);
        QFETCH(QString, active);
        QFETCH(QStringList, writes);
        QFETCH(QVariantMap, after);
        Env env;
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            env.prefs.setValue(it.key(), it.value());
        // The log is emptied after the values are put in place, so that it holds only what the
        // notifier writes by itself.
        env.prefs.log.clear();
        env.restart();

        const RadioState& state = env.state();
        QCOMPARE(state.volume(), volume);
        QCOMPARE(state.starredStations(), starred);
        QVERIFY(state.activeStation());
        QCOMPARE(state.activeStation()->name(), active);
        QCOMPARE(state.stations(), RadioStation::defaultStations());
        QCOMPARE(state.isPlaying(), false);
        QCOMPARE(state.hasError(), false);
        // The log is compared as a whole, so an additional write or a different order fails too.
        QCOMPARE(env.prefs.log, writes);
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            QCOMPARE(env.prefs.at(it.key()), it.value());

        env.prefs.log.clear();
        env.restart();
        // Reading the state builds the notifier of the second run. It has to come before the log
        // is checked, since the log would be empty anyway if nothing had been loaded.
        QCOMPARE(env.state().starredStations(), starred);
        QCOMPARE(env.prefs.log, QStringList {});
    }

    // Starring appends, unstarring removes, starring again appends; every
    // change and the volume are saved.
    void starringAndVolumeAreSaved()
    {
        Env env;
        RadioNotifier& radio = env.radio();
        const RadioStation net = env.state().stations().constFirst();
        // This station is not in the state's list. It can be starred by name all the same, but
        // getStarredStations() leaves it out.
        const RadioStation other(QStringLiteral("o1"), QStringLiteral("Otra"), QString(), QString());
        // Decodes the names from the stored JSON text, so the check covers what was really saved
        // and does not go through the notifier.
        const auto storedStarred = [&] {
            QStringList names;
            for (const QJsonValue& v : QJsonDocument::fromJson(env.prefs.text(RadioNotifier::kStarredKey).toUtf8()).array())
                names << v.toString();
            return names;
        };

        radio.toggleStarred(net);
        radio.toggleStarred(other);
        QCOMPARE(env.state().starredStations(), QStringList({ "Tessaly_Radio", "Otra" }));
        radio.toggleStarred(net);
        QCOMPARE(env.state().starredStations(), QStringList({ "Otra" }));
        QVERIFY(!env.state().isStarred(net));
        // Starring again puts the station at the end, behind "Otra", and not back in its first
        // place.
        radio.toggleStarred(net);
        QCOMPARE(env.state().starredStations(), QStringList({ "Otra", "Tessaly_Radio" }));
        QCOMPARE(storedStarred(), env.state().starredStations());
        QVERIFY(env.state().isStarred(net));
        // Only stations of the list, in the list's order.
        QCOMPARE(env.state().getStarredStations(), QList<RadioStation> { net });

        radio.setVolume(0.3);
        QCOMPARE(env.state().volume(), 0.3);
        QCOMPARE(env.prefs.getDouble(RadioNotifier::kVolumeKey), std::optional<double>(0.3));
        // The value is limited before it is saved, so 1.7 is stored as 1.0.
        radio.setVolume(1.7);
        QCOMPARE(env.prefs.getDouble(RadioNotifier::kVolumeKey), std::optional<double>(1.0));
        // No station was chosen in this test and loading writes nothing on a first run, so this
        // key was written along with the starred names or the volume.
        QCOMPARE(env.prefs.text(RadioNotifier::kActiveKey), radio::kNetworkStationName);

        // A store that refuses a write loses nothing already in the state.
        env.prefs.failOn = RadioNotifier::kVolumeKey;
        radio.setVolume(0.5);
        QCOMPARE(env.state().volume(), 0.5);

        // copyWith replaces the active station but cannot clear it.
        QCOMPARE(env.state().copyWith({ .isPlaying = true }).activeStation(), env.state().activeStation());
        QCOMPARE(env.state().copyWith({ .activeStation = other }).activeStation(), std::optional<RadioStation>(other));
    }

    // --- timers ----------------------------------------------------------------------------------

    // The live check at 5 s and every 60 s from the start, the stations
    // list every 30 s from the start.
    void timers()
    {
        Env env;
        QVERIFY(env.api.isReady());
        // Reading the provider builds the notifier and with it starts the timers. It must happen
        // at time zero, since the times below are counted from there.
        env.radio();
        const auto counts = [&] {
            QTest::qWait(50); // nothing else arrives
            return qMakePair(env.api.count(Api::RadioNowPlaying), env.api.count(Api::RadioStationsList));
        };
        // ms is a time since the start and not a step, so the clock moves by the difference. live
        // and list are the requests expected in total so far; the waits show that these arrived,
        // and counts() shows that no others did.
        const auto advanceTo = [&](qint64 ms, int live, int list) {
            env.clock.advance(ms - env.clock.elapsedMs());
            // Every answer is in before time moves on, so none times out.
            return env.api.waitFor(Api::RadioNowPlaying, live) && env.api.waitFor(Api::RadioStationsList, list)
                && QTest::qWaitFor([] { return NetworkHttp::instance().inFlightCount() == 0; }, 10000);
        };
        // Stopping one millisecond before each first firing proves that the timer does not fire
        // early.
        QVERIFY(advanceTo(4'999, 0, 0));
        QCOMPARE(counts(), qMakePair(0, 0));
        QVERIFY(advanceTo(5'000, 1, 0));
        QVERIFY(advanceTo(29'999, 1, 0));
        QCOMPARE(counts(), qMakePair(1, 0));
        QVERIFY(advanceTo(30'000, 1, 1));
        QVERIFY(advanceTo(59'999, 1, 1));
        QCOMPARE(counts(), qMakePair(1, 1));
        // The second live check comes at 60 s and not at 65 s, because the repeating timer runs
        // from the start and not from the check at 5 s.
        QVERIFY(advanceTo(60'000, 2, 2));
        QVERIFY(advanceTo(90'000, 2, 3));
        QCOMPARE(counts(), qMakePair(2, 3));
        // By now the live check has run at 5, 60 and 120 s, which makes three, and the list was
        // asked at 30, 60, 90 and 120 s, which makes four.
        QVERIFY(advanceTo(120'000, 3, 4));
        QCOMPARE(counts(), qMakePair(3, 4));
    }

    // --- the connection hook -------------------------------------------------------------------

    // A lost connection stops the real player (no player afterwards) and
    // the views stop showing it as playing.
    void lostConnectionStopsTheRadio()
    {
        Env env;
        int made = 0;
        // The raw pointer is kept for the checks below, while install() takes over ownership. It
        // stays valid as long as the scope does.
        RadioService* player = new RadioService(env.clock, env.scope->read(soundServiceProvider), [&made, &env] {
            ++made;
            return std::make_unique<FakeStreamPlayer>(env.clock, FakeStreamPlayer::Script {});
        });
        // The service has to be installed before the hook is read and initialized, so that the
        // hook works on this one with its fake player.
        QVERIFY(env.scope->install(radioServiceProvider, std::unique_ptr<RadioService>(player)));
        env.scope->read(radioConnectionHookProvider).initialize();
        QCOMPARE(made, 1);
        QVERIFY(player->hasPlayer());
        // This marks only the state as playing, so that the lost connection has something to reset
        // there besides the player itself.
        env.radio().setPlaying(true);

        ScriptedIrcServer server;
        IRCService& engine = env.scope->read(ircServiceProvider);
        QVERIFY(connectToScripted(engine, server));
        QVERIFY(env.radio().state().isPlaying()); // connecting changes nothing
        server.closeConnection();
        // The drop is noticed asynchronously. Waiting for both the status provider and the engine
        // makes sure that the news has arrived before the hook's effects are checked.
        QTRY_VERIFY_WITH_TIMEOUT(!env.scope->read(connectionStatusProvider).state() && !engine.isConnected(), 5000);
        QVERIFY(!player->hasPlayer());
        QCOMPARE(env.radio().state().isPlaying(), false);
    }
};

WL_TEST_GUILESS_MAIN(TstRadioProvider)
#include "tst_radio_provider.moc"
