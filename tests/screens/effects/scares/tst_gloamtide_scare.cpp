// The local scare on a clock the test drives: scare sounds and jumpscares
// kept apart (each sound on a player of its own, disposed once it ended),
// no clip under reduced motion, the clip slot's late ends, the mass scare's
// exact line and what it tells the user, and other users' scares through
// the remote-effect gate.

#include "../../chat/chat_area_fixture.h"
#include "platform/sound_player.h"
#include "providers/composer_preference_providers.h"
#include "providers/service_providers.h"
#include "recording_scare_stage.h"
#include "screens/chat/topic/topic_bar_state.h"
#include "screens/effects/scares/clip_slot.h"
#include "screens/effects/scares/gloamtide_scare.h"
#include "screens/effects/scares/scare_stage.h"
#include "screens/effects/scares/scare_stage_state.h"
#include "services/privacy_service.h"
#include "services/sound_service_io.h"
#include "shell/requests/shell_requests.h"
#include "shell/requests/shell_router.h"
#include "test_main.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace {

// A player that answers at once and reaches its end when told.
class EndingSoundPlayer final : public SoundPlayer {
public:
    QString source;
    bool playing = false;

    void stop(Done done) override
    {
        playing = false;
        done(std::nullopt);
    }
    void setSource(const QString& asset, const QString&, Done done) override
    {
        source = asset;
        done(std::nullopt);
    }
    void setVolume(double, Done done) override { done(std::nullopt); }
    void resume(Done done) override
    {
        playing = true;
        done(std::nullopt);
    }
    void setLooping(bool, Done done) override { done(std::nullopt); }
    bool isPlaying() const override { return playing; }
    void reachEnd()
    {
        playing = false;
        emit completed();
    }
};

// A scope of its own whose sounds go through the real service on players
// the test ends.
struct SoundRig {
    MemoryPreferenceStore prefs;
    MemorySecureStore secrets;
    ManualTimeSource clock;
    ChatHistoryService history { QString(), clock };
    std::unique_ptr<ProviderScope> scope;
    QList<QPointer<EndingSoundPlayer>> players;
    RecordingScareStage stage;

    SoundRig()
    {
        scope = std::make_unique<ProviderScope>(prefs, secrets, clock);
        scope->setChatHistory(&history);
        scope->install(soundServiceProvider,
                       std::make_unique<AssetSoundService>(
                           [this] {
                               auto p = std::make_unique<EndingSoundPlayer>();
                               players << p.get();
                               return p;
                           },
                           readApplicationAsset));
        scope->read(scareStageSlotProvider).setScareStage(&stage);
        GloamtideScare::_reset();
    }
    ~SoundRig() { scope->read(scareStageSlotProvider).clearScareStage(&stage); }
    AssetSoundService& sounds() { return static_cast<AssetSoundService&>(scope->read(soundServiceProvider)); }
};

struct ScareFixture : ChatAreaFixture {
    RecordingScareStage stage;
    ScareFixture()
    {
        GloamtideScare::_reset();
        scope->read(scareStageSlotProvider).setScareStage(&stage);
        // The scares answer the shell, as the stage's layer has them do.
        scope->read(gloamtideScaresProvider);
    }
    ~ScareFixture() { scope->read(scareStageSlotProvider).clearScareStage(&stage); }
    QStringList screams() { return sounds().oneShotRequests().filter(QStringLiteral("gt_scream")); }
};

// What draws the bodies, as the stage calls it: by operation name.
class RecordingBodies : public QObject {
    Q_OBJECT
public:
    QStringList calls;
public slots:
    void showNunSlam() { calls << "showNunSlam"; }
    void showStare() { calls << "showStare"; }
    void showZoneCritter(bool roach) { calls << QStringLiteral("showZoneCritter %1").arg(roach); }
    void showHandGlass() { calls << "showHandGlass"; }
    void showBlackout() { calls << "showBlackout"; }
};

} // namespace

class TstGloamtideScare : public QObject {
    Q_OBJECT
private slots:
    void soundsKeptApart_data()
    {
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<int>("played");
        QTest::newRow("500 ms apart") << 500 << 1;
        QTest::newRow("750 ms apart") << 750 << 2;
        QTest::newRow("800 ms apart") << 800 << 2;
    }
    void soundsKeptApart()
    {
        QFETCH(int, gapMs);
        QFETCH(int, played);
        SoundRig rig;
        GloamtideScare::playSound(*rig.scope, "growl");
        rig.clock.advance(gapMs);
        GloamtideScare::playSound(*rig.scope, "sting");
        // Each sound on a player of its own, playing.
        QCOMPARE(rig.players.size(), played);
        QCOMPARE(rig.sounds().oneShotPlayers(), played);
        const QStringList expected = QStringList { "sounds/gt_growl.wav", "sounds/gt_sting.wav" }.mid(0, played);
        for (int i = 0; i < played; ++i) {
            QCOMPARE(rig.players.at(i)->source, expected.at(i));
            QVERIFY(rig.players.at(i)->isPlaying());
        }
        // Once each has ended its player is gone.
        for (const auto& p : rig.players)
            p->reachEnd();
        QCOMPARE(rig.sounds().oneShotPlayers(), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const auto& p : rig.players)
            QVERIFY(!p);
    }

    // A sound the program does not carry is not heard and leaves no player.
    void missingSoundLeavesNoPlayer()
    {
        AssetSoundService sounds(mediaSoundPlayerFactory(), readApplicationAsset);
        sounds.playOnce("sounds/gt_nothing.wav", 0.9);
        QCOMPARE(sounds.oneShotPlayers(), 0);
    }

    void triggersKeptApart_data()
    {
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<bool>("reduceMotion");
        QTest::addColumn<int>("screams");
        QTest::addColumn<QStringList>("clips");
        const QString hooded = "clip hooded full";
        QTest::newRow("1 s apart") << 1000 << false << 2 << QStringList { hooded };
        QTest::newRow("3 s apart") << 3000 << false << 2 << QStringList { hooded };
        QTest::newRow("7 s apart") << 7000 << false << 2 << QStringList { hooded, hooded };
        QTest::newRow("7 s apart, reduced motion") << 7000 << true << 2 << QStringList {};
    }
    void triggersKeptApart()
    {
        QFETCH(int, gapMs);
        QFETCH(bool, reduceMotion);
        ScareFixture f;
        f.scope->read(reduceMotionProvider).setReduceMotion(reduceMotion);
        GloamtideScare::trigger(*f.scope);
        f.clock.advance(gapMs);
        GloamtideScare::trigger(*f.scope);
        QTEST(int(f.screams().size()), "screams");
        QTEST(f.stage.clips(), "clips");
    }

    // A new clip replaces the one shown; a late end of the replaced one
    // takes nothing away, nor does a second end of the same clip.
    void clipSlotKeepsTheNewestClip()
    {
        ClipSlot slot;
        QSignalSpy changed(&slot, &ClipSlot::changed);
        slot.show("lantern", true);
        const int first = slot.entry();
        QCOMPARE(slot.clip(), QStringLiteral("lantern"));
        QVERIFY(slot.soft());
        slot.show("hooded", false);
        const int second = slot.entry();
        QVERIFY(second != first);
        QCOMPARE(slot.clip(), QStringLiteral("hooded"));
        QVERIFY(!slot.soft());
        slot.done(first);
        QCOMPARE(slot.entry(), second);
        QCOMPARE(slot.clip(), QStringLiteral("hooded"));
        slot.done(second);
        QCOMPARE(slot.entry(), 0);
        QCOMPARE(slot.clip(), QString());
        slot.done(second);
        QCOMPARE(changed.count(), 3);
        // Only the program's own clip names: nothing else becomes a path.
        for (const QString& odd : { QStringLiteral("../x"), QStringLiteral("clip/x"), QString() })
            slot.show(odd, false);
        QCOMPARE(slot.entry(), 0);
    }

    // The screen's stage: in the scope's stage slot while it lives (and the
    // scares then answer the shell), clips
    // into its slot, bodies to what draws them (nothing while none does).
    void screenStage()
    {
        ChatAreaFixture f;
        GloamtideScare::_reset();
        ScareStageSlot& slot = f.scope->read(scareStageSlotProvider);
        RecordingBodies bodies;
        {
            ScareStageState stage(*f.scope);
            QCOMPARE(slot.scareStage(), static_cast<ScareStage*>(&stage));
            QVERIFY(f.scope->read(shellRouterProvider).handles<shell::SendMassScare>());
            QVERIFY(f.scope->read(shellRouterProvider).handles<shell::ShowRemoteScare>());
            stage.showStare();
            stage.setBodies(&bodies);
            GloamtideScare::trigger(*f.scope);
            QCOMPARE(stage.clipSlot()->clip(), QStringLiteral("hooded"));
            QVERIFY(!stage.clipSlot()->soft());
            stage.showNunSlam();
            stage.showZoneCritter(true);
            stage.showHandGlass();
            stage.showBlackout();
            stage.showClip("lantern", true);
            QCOMPARE(stage.clipSlot()->clip(), QStringLiteral("lantern"));
        }
        QCOMPARE(bodies.calls,
                 QStringList({ "showNunSlam", "showZoneCritter 1", "showHandGlass", "showBlackout" }));
        QCOMPARE(slot.scareStage(), nullptr);
    }

    void massScare_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("conversation");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("snacks");
        QTest::addColumn<int>("screams");
        const QString sent = "Susto masivo enviado al canal";
        const QString notSent = "No se envió el susto: no estás conectado.";
        QTest::newRow("channel") << true << "#sala" << QStringList { "PRIVMSG #sala :\x01"
                                                                     "ACTION 🎃\x01" }
                                 << QStringList { sent } << 1;
        QTest::newRow("private") << true << "beto" << QStringList { "PRIVMSG beto :\x01"
                                                                    "ACTION 🎃\x01" }
                                 << QStringList { sent } << 1;
        QTest::newRow("not connected") << false << "#sala" << QStringList {} << QStringList { notSent } << 1;
        QTest::newRow("service tab") << true << "@Servicios" << QStringList {} << QStringList {} << 0;
        QTest::newRow("no conversation") << true << "" << QStringList {} << QStringList {} << 0;
    }
    void massScare()
    {
        QFETCH(bool, connected);
        QFETCH(QString, conversation);
        ScareFixture f;
        if (connected) {
            QVERIFY(f.connect());
            f.joined("#sala");
        }
        TopicBarState bar(*f.scope);
        bar.setConversation(conversation);
        QSignalSpy snack(&bar, &TopicBarState::snackBarRequested);
        bar.sendMassScare();
        QFETCH(QStringList, lines);
        if (connected)
            QCOMPARE(f.written("PRIVMSG"), lines);
        else
            QVERIFY(!f.engine().isConnected());
        QStringList snacks;
        for (const auto& s : snack)
            snacks << s.value(0).toString();
        QTEST(snacks, "snacks");
        QTEST(int(f.screams().size()), "screams");
    }

    // Other users' kisses and pumpkins: nothing from a blocked sender, one
    // per sender every 10 s, and one full-screen clip from others a minute
    // (the scream still comes).
    void scaresFromOthersPassTheGate_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("screams");
        QTest::addColumn<int>("clips");
        QTest::newRow("one") << QStringList { "bea" } << 1 << 1;
        QTest::newRow("blocked") << QStringList { "block mal", "mal" } << 0 << 0;
        QTest::newRow("same sender within 10 s") << QStringList { "bea", "wait 5000", "bea" } << 1 << 1;
        QTest::newRow("same sender after 10 s, clip within a minute")
            << QStringList { "bea", "wait 10000", "bea" } << 2 << 1;
        QTest::newRow("two senders 7 s apart") << QStringList { "bea", "wait 7000", "cris" } << 2 << 1;
        QTest::newRow("a minute later") << QStringList { "bea", "wait 60000", "cris" } << 2 << 2;
    }
    void scaresFromOthersPassTheGate()
    {
        QFETCH(QStringList, steps);
        ScareFixture f;
        shell::Router& router = f.scope->read(shellRouterProvider);
        for (const QString& step : steps) {
            if (step.startsWith("wait "))
                f.clock.advance(step.mid(5).toLongLong());
            else if (step.startsWith("block "))
                f.scope->read(privacyServiceProvider).blockUser(step.mid(6));
            else
                router.offer(shell::ShowRemoteScare { step });
        }
        QTEST(int(f.screams().size()), "screams");
        QTEST(int(f.stage.clips().size()), "clips");
    }
};

WL_TEST_MAIN(TstGloamtideScare)
#include "tst_gloamtide_scare.moc"
