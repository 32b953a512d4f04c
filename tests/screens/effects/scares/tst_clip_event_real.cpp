// The clips on the real media player and a real audio output (the
// PulseAudio null sink of scripts/test): each plays to its end and shows
// pictures at its own aspect ratio, a missing clip ends at once, and a clip
// still playing is cut when its safety time is up. Without an audio output
// the cases that play are skipped, or fail under CI=true.

#include "../../../providers/scope_fixture.h"
#include "screens/effects/scares/clip_event.h"
#include "test_env.h"
#include "test_main.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QSignalSpy>
#include <QTest>
#include <QVideoSink>

namespace {

bool hasAudioOutput() { return !QMediaDevices::audioOutputs().isEmpty(); }

struct ClipRig : ScopeFixture {
    QVideoSink sink;
    std::unique_ptr<ClipEvent> event;

    explicit ClipRig(const QString& clip, bool soft = false)
    {
        event = std::make_unique<ClipEvent>(*scope);
        event->setClip(clip);
        event->setSoft(soft);
        event->setVideoSink(&sink);
    }
};

} // namespace

class TstClipEventReal : public QObject {
    Q_OBJECT
private slots:
    void playsToItsEnd_data()
    {
        QTest::addColumn<QString>("clip");
        QTest::addColumn<bool>("soft");
        QTest::newRow("lantern") << "lantern" << true;
        QTest::newRow("corridor") << "corridor" << false;
        QTest::newRow("hooded") << "hooded" << false;
    }
    void playsToItsEnd()
    {
        WL_REQUIRE_SERVICE(hasAudioOutput(), "an audio output (PulseAudio null sink)");
        QFETCH(QString, clip);
        QFETCH(bool, soft);
        ClipRig rig(clip, soft);
        QSignalSpy done(rig.event.get(), &ClipEvent::done);
        QSignalSpy frames(&rig.sink, &QVideoSink::videoFrameChanged);
        rig.event->start();
        QTRY_VERIFY_WITH_TIMEOUT(rig.event->ready(), 5000);
        QCOMPARE(rig.event->backdropOpacity(), soft ? 0.6 : 0.84);
        // The clips last 3 to 4 s.
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 10000);
        QVERIFY(frames.count() > 10);
        QVERIFY(qAbs(rig.event->aspectRatio() - 320.0 / 198.0) < 0.02);
    }

    void missingClipEndsAtOnce()
    {
        ClipRig rig("nosuch");
        QSignalSpy done(rig.event.get(), &ClipEvent::done);
        rig.event->start();
        QCOMPARE(done.count(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(done.count(), 1);
        QVERIFY(!rig.event->player());
        QCOMPARE(rig.event->aspectRatio(), ClipEvent::kDefaultAspect);
    }

    void cutAtTheSafetyTime()
    {
        WL_REQUIRE_SERVICE(hasAudioOutput(), "an audio output (PulseAudio null sink)");
        ClipRig rig("corridor");
        QSignalSpy done(rig.event.get(), &ClipEvent::done);
        rig.event->start();
        QTRY_VERIFY_WITH_TIMEOUT(rig.event->player()->playbackState() == QMediaPlayer::PlayingState, 5000);
        // The clip is still playing when the scope's clock reaches 16 s.
        rig.clock.advance(ClipEvent::kSafetyMs - 1);
        QCOMPARE(done.count(), 0);
        rig.clock.advance(1);
        QCOMPARE(done.count(), 1);
        QCOMPARE(rig.event->player()->playbackState(), QMediaPlayer::PlayingState);
    }

    // A tap ends the clip at once.
    void tapEndsIt()
    {
        ClipRig rig("lantern", true);
        QSignalSpy done(rig.event.get(), &ClipEvent::done);
        rig.event->start();
        rig.event->dismiss();
        QCOMPARE(done.count(), 1);
    }
};

WL_TEST_MAIN(TstClipEventReal)
#include "tst_clip_event_real.moc"
