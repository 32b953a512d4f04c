// The radio bar's rules: where next and previous land, the volume and mute
// steps, the stop rule, what a failed start shows, and when the status
// polling runs.

#include "../../providers/scope_fixture.h"
#include "fake_network_web_api.h"
#include "fake_stream_player.h"
#include "test_main.h"

#include "models/radio_names.h"
#include "providers/radio_provider.h"
#include "providers/radio_service_provider.h"
#include "providers/runtime_providers.h"
#include "providers/tessaly_radio_status_provider.h"
#include "screens/radio/radio_controls_state.h"
#include "services/network_http.h"
#include "services/radio_service.h"
#include "services/tessaly_radio_api_service.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

namespace {

RadioStation station(const QString& name) { return RadioStation(name, name, QStringLiteral("d"), "https://s/" + name); }

// The order is part of the tests: the wrap-around rows of skip_data() count on A being first and D
// last.
const QList<RadioStation> kStations = { station("A"), station("B"), station("C"), station("D") };

// A scope with the fake web API on every host, a player over fake streams
// scripted by the test, and one manual clock for all of it.
struct Env {
    // Declared first, so it is built before the scope and destroyed after it; nothing in the scope
    // outlives the server it talks to.
    FakeNetworkWebApi api;
    ScopeFixture f;
    // Read each time the service asks for a player, so a test may change it after Env is built,
    // but before the start it is meant for.
    FakeStreamPlayer::Script script;
    // Not owned: the service holds the player. Null means that no player was ever made, and the
    // tests only compare it with null.
    FakeStreamPlayer* lastPlayer = nullptr;
    // Belongs to the scope and is valid only as long as the scope is.
    RadioNotifier* radio = nullptr;
    // Built on a reference to the scope, so it has to go before the scope does.
    std::unique_ptr<RadioControlsState> bar;

    Env()
    {
        // Network time-outs now follow the manual clock too, so they pass only when a test
        // advances it.
        NetworkHttp::instance().setTimeSource(&f.clock);
        // Installed before radioProvider is first read below, so that nothing is built on a
        // service with real streams.
        f.scope->install(radioServiceProvider,
                         std::make_unique<RadioService>(f.scope->time(), f.scope->read(soundServiceProvider), [this] {
                             // The plain pointer is taken before the return hands ownership to the
                             // service.
                             auto p = std::make_unique<FakeStreamPlayer>(f.clock, script);
                             lastPlayer = p.get();
                             return p;
                         }));
        radio = &f.scope->read(radioProvider);
    }
    // The bar goes before the scope it refers to. The shared NetworkHttp instance outlives this
    // Env, so it must let go of the clock before the members, the clock among them, are destroyed.
    ~Env()
    {
        bar.reset();
        f.scope.reset();
        NetworkHttp::instance().setTimeSource(nullptr);
    }
    // The reference holds until the next makeBar() or the end of the Env; a second call destroys
    // the first bar.
    RadioControlsState& makeBar()
    {
        bar = std::make_unique<RadioControlsState>(*f.scope);
        return *bar;
    }
    // Writes the whole state at once, without asking for a start or a stop. An empty name means no
    // active station, and the starred ones are given by name.
    void setState(const QStringList& starred, const QString& active, bool playing, double volume = 0.85)
    {
        std::optional<RadioStation> activeStation;
        if (!active.isEmpty())
            activeStation = station(active);
        radio->set(RadioState(kStations, activeStation, playing, volume, starred));
    }
    const RadioState& state() const { return radio->state(); }
    RadioService& player() { return f.scope->read(radioServiceProvider); }
    // Moves the clock in small steps until `done` holds (or 20 s passed).
    bool drive(const std::function<bool()>& done)
    {
        // 200 steps of 100 ms. Pending events run before each check, so queued work counts, and a
        // condition that already holds costs no clock time. The check after the loop catches what
        // the last step brought about.
        for (int i = 0; i < 200; ++i) {
            QCoreApplication::processEvents();
            if (done())
                return true;
            f.clock.advance(100);
        }
        return done();
    }
    void settle()
    {
        // The condition never holds, so the full 20 seconds of manual time pass. Tests use this to
        // show that nothing more happens, which a wait for a result could not.
        drive([] { return false; });
    }
    void setChannel(const std::optional<QString>& channel) { f.scope->read(currentChannelProvider).set(channel); }
    DirudozEvuzeStatusNotifier& status() { return f.scope->read(dirudozEvuzeStatusProvider); }
};

} // namespace

// Each test builds its own Env, puts the radio into a known state, calls the bar as a button
// would, and compares the radio state, the player service and the requested snack bars. Time is
// the manual clock's and moves only through drive() and settle(), except in silentStatusServer(),
// which waits in real time for HTTP answers. No window is involved.
class TstRadioControlsState : public QObject {
    Q_OBJECT

private slots:
    // Direction 1 is next and -1 is previous. Starred stations narrow the round only when there
    // are at least two of them; otherwise all four take part.
    void skip_data()
    {
        QTest::addColumn<QStringList>("starred");
        QTest::addColumn<QString>("active");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("expected");

        const QStringList none;
        QTest::newRow("one starred steps through all") << QStringList { "C" } << "B" << false << 1 << "C";
        // The round is B, D: next from B passes over C, and next from D wraps to B, not to A.
        QTest::newRow("two starred step through them") << QStringList { "D", "B" } << "B" << false << 1 << "D";
        QTest::newRow("starred keep the list's order") << QStringList { "D", "B" } << "D" << false << 1 << "B";
        // D is at index 3, and 3 + 1 = 4 wraps to 0. From A, 0 - 1 wraps to 3.
        QTest::newRow("next wraps to the first") << none << "D" << false << 1 << "A";
        QTest::newRow("previous wraps to the last") << none << "A" << false << -1 << "D";
        QTest::newRow("previous among the starred wraps") << QStringList { "B", "C" } << "B" << false << -1 << "C";
        // Both directions are needed here. A "not found" index of -1 would happen to work for next
        // (-1 + 1 = 0) but not for previous (-1 - 1 = -2).
        QTest::newRow("no active: next is the first") << none << "" << false << 1 << "A";
        QTest::newRow("no active: previous is the last") << none << "" << false << -1 << "D";
        // A is outside the round of B and C, so it counts as no active station: next enters at the
        // front, previous at the back.
        QTest::newRow("active not starred: next is the first starred")
            << QStringList { "B", "C" } << "A" << false << 1 << "B";
        QTest::newRow("active not starred: previous is the last starred")
            << QStringList { "B", "C" } << "A" << false << -1 << "C";
        QTest::newRow("playing: the new station starts") << none << "A" << true << 1 << "B";
    }
    void skip()
    {
        QFETCH(QStringList, starred);
        QFETCH(QString, active);
        QFETCH(bool, playing);
        QFETCH(int, direction);
        QFETCH(QString, expected);

        Env env;
        RadioControlsState& bar = env.makeBar();
        // Set after the bar exists, so the bar has to read the radio state when it skips and not
        // when it is built.
        env.setState(starred, active, playing);
        bar.skipStation(direction);
        // Gives a wanted start time to finish and an unwanted one time to show itself.
        env.settle();

        QVERIFY(env.state().activeStation());
        QCOMPARE(env.state().activeStation()->name(), expected);
        if (playing) {
            // The service and the state are checked separately, since the bar could show a station
            // the player is not playing.
            QVERIFY(env.player().isPlaying());
            QCOMPARE(env.player().currentStation()->name(), expected);
            QVERIFY(env.state().isPlaying());
        } else {
            // Only the choice moves; nothing starts.
            QVERIFY(!env.player().isPlaying());
            // Stricter than not playing: the service never even asked for a player.
            QVERIFY(env.lastPlayer == nullptr);
            QVERIFY(!env.state().isPlaying());
        }
    }

    // An empty list has no first or last station to wrap to, and a remainder by its length would
    // divide by zero. Both directions must leave the choice empty.
    void skipWithoutStationsDoesNothing()
    {
        Env env;
        RadioControlsState& bar = env.makeBar();
        env.radio->set(RadioState(QList<RadioStation> {}));
        bar.skipStation(1);
        bar.skipStation(-1);
        env.settle();
        QVERIFY(!env.state().activeStation());
    }

    // Zero has its own icon; the steps above it change at 0.35 and 0.7, and each limit belongs to
    // the louder step: 0.34 is volume_mute, 0.35 volume_down, 0.7 volume_up. The tooltip depends
    // only on whether the volume is zero, so volume_mute still offers "Silenciar".
    void volumeLooks_data()
    {
        QTest::addColumn<double>("volume");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("silent") << 0.0 << "0%"
                                << "volume_off"
                                << "Activar sonido";
        QTest::newRow("low") << 0.05 << "5%"
                             << "volume_mute"
                             << "Silenciar";
        QTest::newRow("just under 0.35") << 0.34 << "34%"
                                         << "volume_mute"
                                         << "Silenciar";
        QTest::newRow("0.35") << 0.35 << "35%"
                              << "volume_down"
                              << "Silenciar";
        QTest::newRow("just under 0.7") << 0.69 << "69%"
                                        << "volume_down"
                                        << "Silenciar";
        QTest::newRow("0.7") << 0.7 << "70%"
                             << "volume_up"
                             << "Silenciar";
        QTest::newRow("0.85") << 0.85 << "85%"
                              << "volume_up"
                              << "Silenciar";
        QTest::newRow("full") << 1.0 << "100%"
                              << "volume_up"
                              << "Silenciar";
    }
    void volumeLooks()
    {
        QFETCH(double, volume);
        QFETCH(QString, text);
        QFETCH(QString, icon);
        QFETCH(QString, tooltip);
        Env env;
        RadioControlsState& bar = env.makeBar();
        // Goes in through the slider's own path; the text, icon and tooltip are then all derived
        // from that one value.
        bar.setVolume(volume);
        QCOMPARE(bar.volumeText(), text);
        QCOMPARE(bar.muteIcon(), icon);
        QCOMPARE(bar.muteTooltip(), tooltip);
    }

    void muteRestoresTheUsualVolume()
    {
        Env env;
        RadioControlsState& bar = env.makeBar();
        // 0.4 differs from the usual 0.85, which shows below that unmuting does not bring back the
        // earlier level.
        env.setState({}, "A", false, 0.4);
        bar.toggleMute();
        // State and player are compared each time, as a mute that reached only one of them would
        // show silence and still sound, or the reverse.
        QCOMPARE(env.state().volume(), 0.0);
        QCOMPARE(env.player().volume(), 0.0);
        bar.toggleMute();
        QCOMPARE(env.state().volume(), 0.85);
        QCOMPARE(env.player().volume(), 0.85);
        // The slider is clamped.
        bar.setVolume(1.7);
        // 1.7 becomes 1.0 and -0.2 becomes 0.0, so no value outside 0 to 1 reaches the state.
        QCOMPARE(env.state().volume(), 1.0);
        bar.setVolume(-0.2);
        QCOMPARE(env.state().volume(), 0.0);
    }

    // One bar goes through the whole cycle, and each step starts from the state the last one left:
    // nothing chosen, playing A, paused on A, playing again, stopped.
    void playPauseStop()
    {
        Env env;
        RadioControlsState& bar = env.makeBar();
        env.radio->set(RadioState(kStations));
        // Stop is off only while nothing plays and nothing is chosen.
        QVERIFY(!bar.stopEnabled());
        QCOMPARE(bar.playTooltip(), QStringLiteral("Reproducir"));
        // With no station chosen the bar shows this name in place of an empty one.
        QCOMPARE(bar.stationName(), QStringLiteral("Tessaly Radio"));

        // Play without a station takes the first.
        bar.playOrPause();
        // A start is confirmed only later, so the clock has to be driven until the state says
        // playing.
        QVERIFY(env.drive([&] { return env.state().isPlaying(); }));
        QCOMPARE(env.state().activeStation()->name(), QStringLiteral("A"));
        QCOMPARE(bar.playTooltip(), QStringLiteral("Pausa"));
        QCOMPARE(bar.playIcon(), QStringLiteral("pause"));
        QVERIFY(bar.stopEnabled());

        bar.playOrPause();
        // Pausing needs no driving: the state has changed by the time the call returns.
        QVERIFY(!env.state().isPlaying());
        QVERIFY(bar.stopEnabled()); // a station is still chosen

        // Without an argument and with A still chosen, this plays A again.
        bar._playStation();
        QVERIFY(env.drive([&] { return env.state().isPlaying(); }));
        bar.stopStation();
        QVERIFY(env.drive([&] { return !env.state().isPlaying(); }));
        QVERIFY(!env.player().isPlaying());
    }

    // Pressing play with an empty list both tells the user and loads the list again, so that the
    // next press has something to play.
    void playWithoutStations()
    {
        Env env;
        RadioControlsState& bar = env.makeBar();
        env.radio->set(RadioState(QList<RadioStation> {}));
        QSignalSpy snacks(&bar, &RadioControlsState::snackBarRequested);
        bar._playStation();
        QVERIFY(env.drive([&] { return !snacks.isEmpty(); }));
        // The signal's arguments are the text, the duration in milliseconds, the colour and the
        // action label, in that order.
        QCOMPARE(snacks.first().at(0).toString(), RadioControlsState::kNoStationsText);
        QCOMPARE(snacks.first().at(1).toInt(), 2000);
        // The stations were loaded again.
        QVERIFY(!env.state().stations().isEmpty());
    }

    void failedStart_data()
    {
        // Decides both the state's active station and the call: with true, B is active and is
        // passed on; with false, neither is given.
        QTest::addColumn<bool>("withStation");
        QTest::addColumn<QString>("error");
        // Empty: no snack bar at all.
        QTest::addColumn<QString>("snack");
        QTest::addColumn<int>("durationMs");
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("action");

        // No other station plays without a speaker: the advice says so.
        QTest::newRow("no audio output") << true << "No hay ninguna salida de audio disponible."
                                         << "No se pudo reproducir B\n\nNo hay ninguna salida de audio disponible.\n"
                                            "Conecta unos altavoces o unos auriculares y vuelve a intentarlo."
                                         << 6000 << "#E65100"
                                         << "Cerrar";
        // The player's reason is shown as it came, never a guess.
        QTest::newRow("what failed") << true
                                     << "No se pudo iniciar la reproducción: el certificado del servidor de la emisora "
                                        "no es de confianza."
                                     << "No se pudo reproducir B\n\nError: No se pudo iniciar la reproducción: el "
                                        "certificado del servidor de la emisora no es de confianza.\nIntenta con otra "
                                        "estación."
                                     << 6000 << "#E65100"
                                     << "Cerrar";
        // Runs of spaces, tabs and line breaks become one space and the ends are trimmed, leaving
        // "sin respuesta del servidor".
        QTest::newRow("blanks collapse") << true << "  sin\n  respuesta\t del  servidor "
                                         << "No se pudo reproducir B\n\nError: sin respuesta del servidor\n"
                                            "Intenta con otra estación."
                                         << 6000 << "#E65100"
                                         << "Cerrar";
        const QString long300 = QString(300, QLatin1Char('x'));
        // The first 220 characters are kept and U+2026 is added after them, so the shown error is
        // 221 characters long.
        QTest::newRow("300 characters are cut to 220") << true << long300
                                                       << "No se pudo reproducir B\n\nError: " + QString(220, 'x')
                + QChar(0x2026) + "\nIntenta con otra estación."
                                                       << 6000 << "#E65100"
                                                       << "Cerrar";
        // The limit itself: at exactly 220 nothing is cut and no ellipsis appears.
        QTest::newRow("220 characters stay whole") << true << QString(220, 'y')
                                                   << "No se pudo reproducir B\n\nError: " + QString(220, 'y')
                + "\nIntenta con otra estación."
                                                   << 6000 << "#E65100"
                                                   << "Cerrar";
        // Nobody asked for a certain station, so the text names none and gives no advice; it stays
        // 3 seconds instead of 6 and has no action button.
        QTest::newRow("without a station: the red form") << false << "sin salida"
                                                         << "Error al reproducir la radio: sin salida" << 3000
                                                         << "#D32F2F"
                                                         << "";
    }
    void failedStart()
    {
        QFETCH(bool, withStation);
        QFETCH(QString, error);
        QFETCH(QString, snack);
        QFETCH(int, durationMs);
        QFETCH(QString, color);
        QFETCH(QString, action);

        Env env;
        // Has to be set before the start, since a player gets its script when it is made.
        env.script.playError = error;
        RadioControlsState& bar = env.makeBar();
        // Without a given station the active one plays; only without that
        // the first station is taken.
        env.setState({}, withStation ? "B" : "", false);
        QSignalSpy snacks(&bar, &RadioControlsState::snackBarRequested);
        if (withStation)
            bar._playStation(station("B"));
        else
            bar._playStation();
        QVERIFY(env.drive([&] { return !snacks.isEmpty(); }));
        // The wait above ends at the first snack bar; this further time would reveal a second one
        // for the same failure.
        env.settle();
        QCOMPARE(snacks.size(), 1);
        QCOMPARE(snacks.first().at(0).toString(), snack);
        QCOMPARE(snacks.first().at(1).toInt(), durationMs);
        QCOMPARE(snacks.first().at(2).toString(), color);
        QCOMPARE(snacks.first().at(3).toString(), action);
        // The error stays in the state after the snack bar was requested, and the bar reports it
        // from there.
        QVERIFY(env.state().hasError());
        QVERIFY(bar.radioError());
        QVERIFY(!env.state().isPlaying());
    }

    // A start that the user's own stop (or a newer start) overtakes ends as
    // cancelled: nothing failed.
    void cancelledStartIsNoError_data()
    {
        QTest::addColumn<bool>("byStop");
        QTest::newRow("stopped") << true;
        QTest::newRow("newer start") << false;
    }
    void cancelledStartIsNoError()
    {
        QFETCH(bool, byStop);
        Env env;
        RadioControlsState& bar = env.makeBar();
        env.setState({}, "A", false);
        QSignalSpy snacks(&bar, &RadioControlsState::snackBarRequested);
        bar._playStation(station("A"));
        // The stream opened; the player has not yet confirmed that it plays.
        QVERIFY(env.drive([&] { return env.lastPlayer != nullptr; }));
        QVERIFY(!env.state().isPlaying());
        if (byStop)
            bar.stopStation();
        else
            bar._playStation(station("C"));
        // Lets the overtaken start come to its end, which is when it could wrongly report a
        // failure.
        env.settle();
        QVERIFY(snacks.isEmpty());
        QVERIFY(!env.state().hasError());
        // After a stop nothing plays; after a newer start C does, and the late end of A's start
        // must not undo that.
        QCOMPARE(env.state().isPlaying(), !byStop);
        if (!byStop)
            QCOMPARE(env.state().activeStation()->name(), QStringLiteral("C"));
    }

    // Entering the radio channel starts the polling and entering another channel stops it. A
    // private conversation or no conversation at all changes nothing, so the polling goes on. In
    // "switches" an empty string stands for none.
    void pollingFollowsTheChannel_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("switches");
        QTest::addColumn<bool>("polling");

        QTest::newRow("first shown in the radio channel") << "#tessalyradio" << QStringList {} << true;
        QTest::newRow("first shown elsewhere") << "#general" << QStringList {} << false;
        QTest::newRow("entering, any case") << "#general" << QStringList { "#TessalyRadio" } << true;
        QTest::newRow("leaving for another channel")
            << "#general" << QStringList { "#tessalyradio", "#general" } << false;
        QTest::newRow("leaving for a private conversation")
            << "#general" << QStringList { "#tessalyradio", "marta" } << true;
        QTest::newRow("leaving for none") << "#tessalyradio" << QStringList { "" } << true;
        QTest::newRow("back from a private conversation")
            << "#general" << QStringList { "#tessalyradio", "marta", "#tessalyradio" } << true;
    }
    void pollingFollowsTheChannel()
    {
        QFETCH(QString, before);
        QFETCH(QStringList, switches);
        QFETCH(bool, polling);

        Env env;
        // Set before the bar is built and started, so this channel is seen by start() and not as a
        // switch.
        env.setChannel(before);
        RadioControlsState& bar = env.makeBar();
        bar.start();
        for (const QString& channel : switches)
            env.setChannel(channel.isEmpty() ? std::nullopt : std::optional<QString>(channel));
        // Checked without driving the clock: the bar reacts within the channel change itself.
        QCOMPARE(env.status().isPolling(), polling);
        // Not the same question as polling. After "#tessalyradio" and then "marta" the polling
        // still runs, but the radio channel is no longer the current one.
        QCOMPARE(bar.radioChannelCurrent(), !switches.isEmpty() ? switches.last().toLower() == radio::kChannel : before == radio::kChannel);
    }

    // Only entering the channel starts the polling: neither a repeated
    // start of the same bar nor the same channel set again does.
    void nothingElseStartsThePolling()
    {
        Env env;
        env.setChannel(radio::kChannel);
        RadioControlsState& bar = env.makeBar();
        bar.start();
        QVERIFY(env.status().isPolling());
        // Stopped by hand, so that a wrong restart by either of the next two calls would be
        // visible.
        env.status().stopPolling();
        bar.start();
        env.setChannel(radio::kChannel);
        QVERIFY(!env.status().isPolling());
    }

    // A status server that does not answer leaves no "En directo" claim:
    // the bar says the radio's server is silent until a status comes.
    void silentStatusServer()
    {
        Env env;
        QVERIFY2(env.api.isReady(), qPrintable(env.api.errorString()));
        // The server does answer, but with 503, which has to count as unreachable just as silence
        // would.
        env.api.http().route("GET", DirudozEvuzeApiService::kPath, FakeHttpServer::Response::json("{}", 503));
        env.setChannel(radio::kChannel);
        RadioControlsState& bar = env.makeBar();
        // Before the first request nothing has failed yet, so the bar makes no complaint.
        QVERIFY(!bar.statusUnreachable());
        // The answers come in real time; the clock stays (no time-out).
        bar.start();
        QTRY_VERIFY_WITH_TIMEOUT(bar.statusUnreachable(), 10'000);
        // The HTTP code is kept in the error, which shows that the 503 caused it and not a failed
        // connection.
        QVERIFY(env.status().state().errorOrEmpty().contains(QLatin1String("503")));
        env.api.http().route("GET", DirudozEvuzeApiService::kPath,
                             FakeHttpServer::Response::json(R"({"ok":true})"));
        // Asked for by hand, because the manual clock stands still here and no later poll would
        // come due.
        env.status().refresh(false);
        QTRY_VERIFY_WITH_TIMEOUT(env.status().state().hasStatus(), 10'000);
        QVERIFY(!bar.statusUnreachable());
    }

    // start() alone creates the player, gives it the volume from the state and fills an empty
    // station list, all before anyone presses play. 0.3 is not the usual 0.85, so the player can
    // only have it from the state.
    void startPreparesThePlayer()
    {
        Env env;
        env.radio->set(RadioState(QList<RadioStation> {}, std::nullopt, false, 0.3));
        RadioControlsState& bar = env.makeBar();
        bar.start();
        env.settle();
        QVERIFY(env.player().hasPlayer());
        QCOMPARE(env.player().volume(), 0.3);
        QVERIFY(!env.state().stations().isEmpty());
    }
};

// The rules live in the state object, so the tests run without a GUI application.
WL_TEST_GUILESS_MAIN(TstRadioControlsState)
#include "tst_radio_controls_state.moc"
