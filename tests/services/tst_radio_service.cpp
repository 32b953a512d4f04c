// The radio player on virtual time: the waits of a start, its errors, the
// restarts after an end of stream, the health watch's stall back-off, and
// starts overtaken by a stop, a pause or a newer start.

#include "fake_stream_player.h"
#include "manual_time_source.h"
#include "platform/media_stream_player.h"
#include "recording_sound_service.h"
#include "services/radio_service.h"
#include "test_main.h"

#include <QtTest>

#include <memory>
#include <optional>

using State = StreamPlayer::State;

namespace {

const QString kEmptySource = QStringLiteral("URL de la estación está vacía");
const QString kCancelled = QStringLiteral("Reproduccion cancelada");
const QString kStoppedAfterPlay
    = QStringLiteral("No se pudo iniciar la reproducción: la emisora dejó de sonar nada más empezar.");
const QString kBadAddress
    = QStringLiteral("No se pudo iniciar la reproducción: la dirección de la emisora no es una dirección web.");
const QString kNotPlaying = QStringLiteral("No se pudo iniciar la reproducción. Estado: %1, Error: %2");
const QString kAfterTries = QStringLiteral("No se pudo iniciar la reproducción después de varios intentos");

RadioStation station(const QString& source = QStringLiteral("http://radio.example/stream"),
                     const QString& id = QStringLiteral("uno"))
{
    return RadioStation(id, QStringLiteral("Radio ") + id, QString(), source);
}

struct Outcome {
    bool finished = false;
    std::optional<AsyncError> error;
    qint64 atMs = -1;
};

struct Radio {
    ManualTimeSource clock;
    RecordingSoundService sounds;
    FakeStreamPlayers players { clock };
    RadioService radio { clock, sounds, players.factory() };

    std::shared_ptr<Outcome> play(const RadioStation& s = station())
    {
        auto outcome = std::make_shared<Outcome>();
        radio.playStation(s, [this, outcome](std::optional<AsyncError> error) {
            QVERIFY(!outcome->finished);
            outcome->finished = true;
            outcome->error = std::move(error);
            outcome->atMs = clock.elapsedMs();
        });
        return outcome;
    }

    // Starts a station that plays and lets the start confirm it.
    bool playConfirmed(const RadioStation& s = station())
    {
        auto outcome = play(s);
        clock.advance(1500);
        return outcome->finished && !outcome->error && radio.isPlaying();
    }
};

} // namespace

class TestRadioService : public QObject {
    Q_OBJECT
private slots:
    // --- one start --------------------------------------------------------------------------------

    void startOutcome_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("playError"); // empty: play works
        QTest::addColumn<State>("afterPlay");
        QTest::addColumn<QString>("resumeError"); // empty: resume works
        QTest::addColumn<State>("afterResume");
        QTest::addColumn<QString>("error"); // empty: no error
        QTest::addColumn<qint64>("doneAtMs");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<int>("playersMade");

        const QString url = QStringLiteral("http://radio.example/stream");
        const QString none;
        // Play, 1 s, 500 ms: confirmed.
        QTest::newRow("confirmed after the waits") << url << none << State::Playing << none << State::Playing << QString() << qint64(1500) << true << 1;
        // Paused at the second look: resumed, 500 ms later it plays.
        QTest::newRow("resumed") << url << none << State::Paused << none << State::Playing << QString() << qint64(2000) << true << 1;
        // The end came before the confirmation: the start ends quietly.
        QTest::newRow("ended before confirmed") << url << none << State::Completed << none << State::Playing << QString() << qint64(1500) << false << 1;
        // Each failing run is tried once more 600 ms later.
        QTest::newRow("empty source") << QString() << none << State::Playing << none << State::Playing << kEmptySource << qint64(600) << false << 2;
        QTest::newRow("play refused") << url << QStringLiteral("No hay ninguna salida de audio disponible.") << State::Playing << none << State::Playing
                                      << QStringLiteral("No hay ninguna salida de audio disponible.") << qint64(600) << false << 2;
        QTest::newRow("stopped at the first look") << url << none << State::Stopped << none << State::Playing << kStoppedAfterPlay << qint64(1000 + 600 + 1000) << false << 2;
        QTest::newRow("does not resume") << url << none << State::Paused << none << State::Paused << kNotPlaying.arg("paused", kAfterTries)
                                         << qint64(2000 + 600 + 2000) << false << 2;
        QTest::newRow("resume fails") << url << none << State::Paused << QStringLiteral("sin sonido") << State::Playing
                                      << kNotPlaying.arg("paused", "sin sonido") << qint64(1500 + 600 + 1500) << false << 2;
    }

    void startOutcome()
    {
        QFETCH(QString, source);
        QFETCH(QString, playError);
        QFETCH(State, afterPlay);
        QFETCH(QString, resumeError);
        QFETCH(State, afterResume);
        QFETCH(QString, error);
        QFETCH(qint64, doneAtMs);
        QFETCH(bool, playing);
        QFETCH(int, playersMade);

        Radio r;
        auto optional = [](const QString& text) { return text.isEmpty() ? std::nullopt : std::optional<QString>(text); };
        r.players.script = { optional(playError), false, afterPlay, optional(resumeError), afterResume, true };
        auto outcome = r.play(station(source));
        r.clock.advance(10'000);

        QVERIFY(outcome->finished);
        QCOMPARE(outcome->atMs, doneAtMs);
        QCOMPARE(outcome->error ? outcome->error->message : QString(), error);
        QCOMPARE(r.radio.isPlaying(), playing);
        QCOMPARE(r.radio.currentStation().has_value(), playing);
        QCOMPARE(r.players.made.size(), playersMade);
        // A failed start leaves no player; a working one plays at the set volume.
        QCOMPARE(r.radio.hasPlayer(), error.isEmpty());
        if (playing) {
            QCOMPARE(r.players.last()->url(), source);
            QCOMPARE(r.players.last()->volume(), 0.85);
        }
        // Starting a station ends the connection jingle and its loop.
        QCOMPARE(r.sounds.stopConnectionMusicRequests(), 1);
        QCOMPARE(r.sounds.connectionMusicRequests(), 0);
    }

    // Starting while a station plays stops it, waits 200 ms, and opens the
    // new one; a start after a pause opens the stream anew.
    void startWhilePlayingAndAfterPause()
    {
        Radio r;
        QVERIFY(r.playConfirmed());
        FakeStreamPlayer* first = r.players.last();
        auto second = r.play(station(QStringLiteral("http://radio.example/otra"), QStringLiteral("dos")));
        QVERIFY(!r.radio.isPlaying());
        QVERIFY(first == nullptr || first->stops() == 1);
        r.clock.advance(1700);
        QVERIFY(second->finished && !second->error);
        QCOMPARE(r.players.madeAtMs.last(), 1500 + 200);
        QCOMPARE(r.radio.currentStation()->id(), QStringLiteral("dos"));

        r.radio.pause();
        QVERIFY(!r.radio.isPlaying());
        QCOMPARE(r.players.last()->pauses(), 1);
        QVERIFY(r.radio.hasPlayer());
        QCOMPARE(r.radio.currentStation()->id(), QStringLiteral("dos"));
        auto again = r.play(station(QStringLiteral("http://radio.example/otra"), QStringLiteral("dos")));
        r.clock.advance(300 + 1500);
        QVERIFY(again->finished && !again->error);
        QCOMPARE(r.players.made.size(), 3);
        QCOMPARE(r.players.last()->resumes(), 0);
        QCOMPARE(r.sounds.stopConnectionMusicRequests(), 3);
    }

    // The real player refuses before the platform is asked anything: it
    // never plays without an audio output (Qt would crash there), and it
    // only opens web streams, whatever a stations list says.
    void realPlayerRefuses_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("hasOutput");
        QTest::addColumn<QString>("error");
        QTest::newRow("no audio output") << "http://radio.example/stream" << false << "No hay ninguna salida de audio disponible.";
        QTest::newRow("local file") << "file:///etc/hostname" << true << kBadAddress;
        QTest::newRow("not a url") << "radio sin dirección" << true << kBadAddress;
    }

    void realPlayerRefuses()
    {
        QFETCH(QString, source);
        QFETCH(bool, hasOutput);
        QFETCH(QString, error);
        ManualTimeSource clock;
        RecordingSoundService sounds;
        int checks = 0;
        RadioService radio(clock, sounds, [&] {
            return std::make_unique<MediaStreamPlayer>(clock, [&] {
                ++checks;
                return hasOutput;
            });
        });
        std::optional<AsyncError> outcome;
        bool finished = false;
        radio.playStation(station(source), [&](std::optional<AsyncError> e) {
            finished = true;
            outcome = e;
        });
        clock.advance(1000);
        QVERIFY(finished);
        QVERIFY(outcome);
        QCOMPARE(outcome->message, error);
        QCOMPARE(checks, hasOutput ? 0 : 2);
        QVERIFY(!radio.hasPlayer());
        QVERIFY(!radio.isPlaying());
    }

    // --- automatic restarts -----------------------------------------------------------------------

    // Every start clears the count, so an end of stream after a restart is
    // rescheduled after 3 s again; the delays grow only for ends in a row,
    // and the sixth in a row resets the count.
    void endOfStreamReconnects()
    {
        Radio r;
        QVERIFY(r.playConfirmed());
        for (int round = 0; round < 3; ++round) {
            const int made = r.players.made.size();
            r.players.last()->endStream();
            QVERIFY(!r.radio.isPlaying());
            QCOMPARE(r.radio.pendingRestartDelayMs(), std::optional<qint64>(3000));
            r.clock.advance(2999);
            QCOMPARE(r.players.made.size(), made);
            // 3 s, then the old player released and 300 ms, then a new one.
            r.clock.advance(1 + 300);
            QCOMPARE(r.players.made.size(), made + 1);
            r.clock.advance(1500);
            QVERIFY(r.radio.isPlaying());
        }

        QList<qint64> delays;
        for (int end = 0; end < 7; ++end) {
            r.players.last()->endStream();
            delays.append(r.radio.pendingRestartDelayMs().value_or(-1));
        }
        // The sixth arms nothing new (the fifth's 15 s stays); the seventh starts over.
        QCOMPARE(delays, (QList<qint64> { 3000, 6000, 9000, 12000, 15000, 15000, 3000 }));

        // A stop ends all of it.
        r.radio.stop();
        QVERIFY(!r.radio.pendingRestartDelayMs());
        const int made = r.players.made.size();
        r.clock.advance(60'000);
        QCOMPARE(r.players.made.size(), made);
    }

    // Stalls recover at once, then after 8, 12 … 28 s; the eighth gives up.
    // A stall noted while a recovery is pending changes nothing: with
    // recoveries that play but never know their position, the watch keeps
    // ticking during the longer waits without moving them.
    void stallBackOff_data()
    {
        QTest::addColumn<bool>("recoveryPlays");
        QTest::newRow("recoveries fail") << false;
        QTest::newRow("recoveries play, position unknown") << true;
    }

    void stallBackOff()
    {
        QFETCH(bool, recoveryPlays);
        Radio r;
        QVERIFY(r.playConfirmed());
        const qint64 confirmedAt = r.clock.elapsedMs();
        if (recoveryPlays) {
            r.players.last()->setPositionKnown(false);
            r.players.script.positionKnown = false;
        } else {
            r.players.last()->setStateSilently(State::Stopped);
            r.players.script.playError = QStringLiteral("sin red");
        }
        r.clock.advance(10 * 60'000);

        // When each recovery's first player is made (a recovery reopens the
        // stream: 200 ms after its stop).
        QList<qint64> expected;
        qint64 stallAt = confirmedAt + 8000;
        for (qint64 delay : { 0, 8000, 12000, 16000, 20000, 24000, 28000 }) {
            const qint64 startAt = stallAt + delay + (recoveryPlays || delay == 0 ? 200 : 0);
            expected.append(startAt);
            // Fails: the start's own retry 600 ms later, then the next stall.
            // Plays: confirmed 1.5 s later, the first check finds no position.
            stallAt = recoveryPlays ? startAt + 1500 + 8000 : startAt + 600;
        }
        QList<qint64> firstAttempts;
        for (int i = 1; i < r.players.madeAtMs.size(); ++i) {
            if (recoveryPlays || i % 2 == 1)
                firstAttempts.append(r.players.madeAtMs.at(i));
        }
        QCOMPARE(firstAttempts, expected);
        QVERIFY(!r.radio.pendingRestartDelayMs());
    }

    // A position that stops moving gets one resume; the next frozen check is
    // a stall, recovered at once. A moving one is left alone.
    void frozenPosition()
    {
        Radio r;
        QVERIFY(r.playConfirmed());
        FakeStreamPlayer* player = r.players.last();
        r.clock.advance(3 * 8000);
        QCOMPARE(player->resumes(), 0);
        QCOMPARE(r.players.made.size(), 1);

        player->freeze();
        r.clock.advance(8000);
        QCOMPARE(player->resumes(), 1);
        QCOMPARE(r.players.made.size(), 1);
        // The stall: recovered at once, the new player 200 ms after the stop.
        r.clock.advance(8000 + 200);
        QCOMPARE(player->resumes(), 1);
        QCOMPARE(r.players.made.size(), 2);
        QCOMPARE(r.players.madeAtMs.last(), 1500 + 5 * 8000 + 200);
        r.clock.advance(1500);
        QVERIFY(r.radio.isPlaying());
    }

    // Playlist streams: pause leaves the audio on, volume is only stored,
    // and the health watch leaves them alone.
    void playlistStream()
    {
        Radio r;
        QVERIFY(r.playConfirmed(station(QStringLiteral("http://radio.example/live/index.m3u8"))));
        FakeStreamPlayer* player = r.players.last();
        player->setPositionKnown(false);
        r.radio.setVolume(0.3);
        QCOMPARE(r.radio.volume(), 0.3);
        QCOMPARE(player->volume(), 0.85);
        r.clock.advance(60'000);
        QCOMPARE(r.players.made.size(), 1);
        r.radio.pause();
        QVERIFY(!r.radio.isPlaying());
        QCOMPARE(player->pauses(), 0);
        QCOMPARE(player->state(), State::Playing);

        // An ordinary stream gets both.
        Radio plain;
        QVERIFY(plain.playConfirmed());
        plain.radio.setVolume(1.7);
        QCOMPARE(plain.players.last()->volume(), 1.0);
        plain.radio.pause();
        QCOMPARE(plain.players.last()->pauses(), 1);
    }

    // --- overtaken starts -------------------------------------------------------------------------

    // A start that a stop, a pause or a newer start overtook ends with the
    // cancellation and is not tried again: no music comes back.
    void overtakenStart_data()
    {
        QTest::addColumn<QString>("by");
        QTest::addColumn<qint64>("afterMs");
        QTest::addColumn<bool>("firstFails");
        QTest::newRow("stop while opening") << "stop" << qint64(500) << false;
        QTest::newRow("stop before the confirmation") << "stop" << qint64(1200) << false;
        QTest::newRow("stop during the retry pause") << "stop" << qint64(1300) << true;
        QTest::newRow("pause while opening") << "pause" << qint64(500) << false;
        QTest::newRow("newer start while opening") << "start" << qint64(500) << false;
        QTest::newRow("newer start during the retry pause") << "start" << qint64(1300) << true;
    }

    void overtakenStart()
    {
        QFETCH(QString, by);
        QFETCH(qint64, afterMs);
        QFETCH(bool, firstFails);

        Radio r;
        if (firstFails)
            r.players.script.afterPlay = State::Stopped; // fails at the first look (1 s)
        auto first = r.play();
        r.clock.advance(afterMs);
        QVERIFY(!first->finished);
        r.players.script.afterPlay = State::Playing;
        const int made = r.players.made.size();
        std::shared_ptr<Outcome> second;
        if (by == "stop")
            r.radio.stop();
        else if (by == "pause")
            r.radio.pause();
        else
            second = r.play(station(QStringLiteral("http://radio.example/otra"), QStringLiteral("dos")));
        r.clock.advance(20'000);

        QVERIFY(first->finished);
        QCOMPARE(first->error ? first->error->message : QString(), kCancelled);
        if (second) {
            QVERIFY(second->finished);
            QVERIFY(!second->error);
            QVERIFY(r.radio.isPlaying());
            QCOMPARE(r.radio.currentStation()->id(), QStringLiteral("dos"));
            QCOMPARE(r.players.made.size(), made + 1);
            QCOMPARE(r.players.last()->url(), QStringLiteral("http://radio.example/otra"));
        } else {
            QCOMPARE(r.players.made.size(), made);
            QVERIFY(!r.radio.isPlaying());
            QVERIFY(!r.radio.currentStation());
            for (const auto& p : r.players.made)
                QVERIFY(!p || p->state() != State::Playing);
        }
    }
};

WL_TEST_GUILESS_MAIN(TestRadioService)
#include "tst_radio_service.moc"
