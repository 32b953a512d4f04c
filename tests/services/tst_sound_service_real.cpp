// The program's sounds on the real media player and a real audio output
// (the PulseAudio null sink of scripts/test): the jingle plays to its end,
// the ambient loop follows and keeps going past its own length, and a stop
// is never taken for the jingle's end. Without an audio output those cases
// are skipped, or fail under CI=true; the silent case without one runs in a
// CTest entry of its own.

#include "platform/sound_player.h"
#include "services/sound_service_io.h"
#include "test_env.h"
#include "test_main.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// The service on real players; the test keeps an eye on each one made.
struct RealRig {
    std::vector<MediaSoundPlayer*> players; // owned by the service
    AssetSoundService service {
        [this] {
            auto player = std::make_unique<MediaSoundPlayer>();
            players.push_back(player.get());
            return player;
        },
        readApplicationAsset,
    };

    SoundPlayer* player(const char* key) const { return service._existingPlayer(QString::fromLatin1(key)); }
};

bool hasAudioOutput() { return !QMediaDevices::audioOutputs().isEmpty(); }

// The ambient loop's length, in ms (gt_ambient.wav: 4 s).
constexpr int kAmbientMs = 4000;

} // namespace

class TestSoundServiceReal : public QObject {
    Q_OBJECT

private slots:
    void jingleEndsAndTheLoopKeepsGoing()
    {
        WL_REQUIRE_SERVICE(hasAudioOutput(), "an audio output (PulseAudio null sink)");
        RealRig rig;
        rig.service.playConnectionMusic();
        SoundPlayer* jingle = rig.player("connection");
        QVERIFY(jingle);
        QSignalSpy jingleEnds(jingle, &SoundPlayer::completed);
        QTRY_VERIFY_WITH_TIMEOUT(jingle->isPlaying(), 3000);
        QVERIFY(!rig.player("ambient"));

        // The jingle lasts about 2.7 s.
        QTRY_COMPARE_WITH_TIMEOUT(jingleEnds.count(), 1, 8000);
        SoundPlayer* ambient = rig.player("ambient");
        QVERIFY(ambient);
        QSignalSpy ambientEnds(ambient, &SoundPlayer::completed);
        QTRY_VERIFY_WITH_TIMEOUT(ambient->isPlaying(), 3000);

        // Past its own length it is still playing: it loops.
        QTest::qWait(kAmbientMs + 1500);
        QVERIFY(ambient->isPlaying());
        QCOMPARE(ambientEnds.count(), 0);

        rig.service.stopConnectionMusic();
        QTRY_VERIFY_WITH_TIMEOUT(!ambient->isPlaying(), 2000);
        QVERIFY(!jingle->isPlaying());
    }

    // The radio starting a station during the jingle stops it: the loop
    // must not follow.
    void stoppedJingleStartsNoLoop()
    {
        WL_REQUIRE_SERVICE(hasAudioOutput(), "an audio output (PulseAudio null sink)");
        RealRig rig;
        rig.service.playConnectionMusic();
        SoundPlayer* jingle = rig.player("connection");
        QVERIFY(jingle);
        QSignalSpy jingleEnds(jingle, &SoundPlayer::completed);
        QTRY_VERIFY_WITH_TIMEOUT(jingle->isPlaying(), 3000);
        QTest::qWait(300);
        rig.service.stopConnectionMusic();
        QTRY_VERIFY_WITH_TIMEOUT(!jingle->isPlaying(), 2000);
        QTest::qWait(3500);
        QCOMPARE(jingleEnds.count(), 0);
        QVERIFY(!rig.player("ambient"));
    }

    // The short sounds each play to their end; two mentions in a row give
    // one end, the second having cut the first off.
    void shortSoundsPlayToTheirEnd()
    {
        WL_REQUIRE_SERVICE(hasAudioOutput(), "an audio output (PulseAudio null sink)");
        RealRig rig;
        rig.service.playMentionCuack();
        rig.service.playMentionCuack();
        QSignalSpy cuackEnds(rig.player("cuack"), &SoundPlayer::completed);
        rig.service.playSystemAlert();
        QSignalSpy alertEnds(rig.player("alert"), &SoundPlayer::completed);
        rig.service.playSystemClick();
        QSignalSpy clickEnds(rig.player("click"), &SoundPlayer::completed);
        QCOMPARE(rig.players.size(), std::size_t(3));
        QTRY_COMPARE_WITH_TIMEOUT(cuackEnds.count(), 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(alertEnds.count(), 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(clickEnds.count(), 1, 5000);
        QTest::qWait(300);
        QCOMPARE(cuackEnds.count(), 1);
    }

    // Run with no audio output (its own CTest entry points PulseAudio at
    // nothing): every sound is silent, nothing hangs, nothing crashes.
    void noAudioOutputIsSilent()
    {
        if (hasAudioOutput())
            QSKIP("an audio output is present: this case runs under tst_sound_service_real_no_output");
        RealRig rig;
        int mentions = 0;
        rig.service.playConnectionMusic();
        rig.service.playMentionCuack([&](std::optional<AsyncError> e) {
            QVERIFY(!e);
            ++mentions;
        });
        rig.service.playSystemAlert();
        rig.service.playSystemClick();
        rig.service.playMentionCuack([&](std::optional<AsyncError> e) {
            QVERIFY(!e);
            ++mentions;
        });
        QCOMPARE(mentions, 2);
        QTest::qWait(500);
        for (MediaSoundPlayer* player : rig.players)
            QVERIFY(!player->isPlaying());
        QVERIFY(!rig.player("ambient"));
        rig.service.stopConnectionMusic();
    }

    // Bad input on the real player, with or without a device: a missing
    // asset fails the source step and a play without a source fails too.
    void missingAssetIsSilent()
    {
        MediaSoundPlayer player;
        std::optional<AsyncError> sourceError;
        bool sourceDone = false;
        player.setSource(QStringLiteral("sounds/no_such_sound.mp3"), QStringLiteral("audio/mpeg"),
                         [&](std::optional<AsyncError> e) {
                             sourceDone = true;
                             sourceError = e;
                         });
        QVERIFY(sourceDone);
        QVERIFY(sourceError);
        std::optional<AsyncError> resumeError;
        player.resume([&](std::optional<AsyncError> e) { resumeError = e; });
        QVERIFY(resumeError);
        QVERIFY(!player.isPlaying());
    }
};

WL_TEST_GUILESS_MAIN(TestSoundServiceReal)
#include "tst_sound_service_real.moc"
