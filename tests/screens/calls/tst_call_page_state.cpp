// The call page without a window, over a scripted call client: its states
// from connecting to the participants, the microphone the token answer
// asks for, viewer-only and audio-only pages, a retry after a failure,
// the tiles and their columns, and leaving exactly once however the call
// ends (the server, "Salir" twice, the page going, leaving while
// connecting).

#include "screens/calls/page/call_page_state.h"
#include "scripted_call_client.h"
#include "test_main.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

ConferenceParticipantInfo person(const QString& identity, bool muted = false, bool hasVideo = false,
                                 const QString& name = {})
{
    return ConferenceParticipantInfo { identity, name, false, muted, hasVideo };
}

struct PageFixture {
    ScriptedCallClient client;
    std::unique_ptr<CallPageState> page;
    std::unique_ptr<QSignalSpy> closes;
    QStringList finished;

    PageFixture()
    {
        onCallFinished = [this](const QString& room) { finished << room; };
    }
    ~PageFixture()
    {
        page.reset();
        onCallFinished = nullptr;
    }
    CallPageState& open(CallPageState::Options options = { QStringLiteral("sala"), QStringLiteral("ana") })
    {
        page = std::make_unique<CallPageState>(client, options);
        closes = std::make_unique<QSignalSpy>(page.get(), &CallPageState::closeRequested);
        return *page;
    }
    bool settled()
    {
        return QTest::qWaitFor([this] { return page->body() != CallPageState::Body::Connecting; }, 2000);
    }
    int leaves() const { return int(client.asked.filter(QStringLiteral("leave")).size()); }
    QStringList labels() const
    {
        QStringList out;
        for (const CallTileModel::Tile& tile : page->tiles()->tiles())
            out << tile.label + (tile.muted ? "/muted" : "") + (tile.showsVideo ? "/video" : "");
        return out;
    }
};

} // namespace

class TstCallPageState : public QObject {
    Q_OBJECT

private slots:
    // Connecting first, then the participants: the own tile first, the
    // room's in its order; one participant fills one column, more take two.
    void connectsAndShowsTheParticipants_data()
    {
        QTest::addColumn<QList<ConferenceParticipantInfo>>("remotes");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<int>("columns");
        QTest::newRow("alone") << QList<ConferenceParticipantInfo> {} << QStringList { "me" } << 1;
        QTest::newRow("three") << QList<ConferenceParticipantInfo> { person("bea", true), person("", false, false, "Carla") }
                               << QStringList { "me", "bea/muted", "Carla" } << 2;
    }
    void connectsAndShowsTheParticipants()
    {
        QFETCH(QList<ConferenceParticipantInfo>, remotes);
        QFETCH(QStringList, labels);
        QFETCH(int, columns);
        PageFixture f;
        f.client.scripted.setUp = [remotes](ScriptedConferenceRoom& room) {
            room.local = ConferenceParticipantInfo { "me", {}, true, false, false };
            room.remotes = remotes;
        };
        CallPageState& page = f.open();
        QAbstractItemModelTester tester(page.tiles(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(page.body(), CallPageState::Body::Connecting);
        QCOMPARE(page.title(), QStringLiteral("Videollamada · sala"));
        QVERIFY(f.settled());
        QCOMPARE(f.client.asked.first(), QStringLiteral("connect sala ana guest"));
        QCOMPARE(page.body(), CallPageState::Body::Participants);
        QCOMPARE(f.labels(), labels);
        QCOMPARE(page.columns(), columns);
        QCOMPARE(page.error(), QString());

        // Everybody left but the room goes on: "Sin participantes".
        f.client.current()->local.reset();
        f.client.current()->remotes.clear();
        f.client.current()->raise(ConferenceEvent::Kind::ParticipantDisconnected, "bea");
        QCOMPARE(page.body(), CallPageState::Body::Empty);
    }

    // The initial and the label of a tile, decided once for QML.
    void tileLooks_data()
    {
        QTest::addColumn<QString>("identity");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("initial");
        QTest::newRow("identity") << "bea"
                                  << "Beatriz"
                                  << "bea"
                                  << "B";
        QTest::newRow("name when no identity") << ""
                                               << "carla"
                                               << "carla"
                                               << "C";
        QTest::newRow("nothing") << ""
                                 << ""
                                 << ""
                                 << "?";
        QTest::newRow("emoji") << "😀x"
                               << ""
                               << "😀x"
                               << "😀";
        QTest::newRow("accented") << "ñu"
                                  << ""
                                  << "ñu"
                                  << "Ñ";
    }
    void tileLooks()
    {
        QFETCH(QString, identity);
        QFETCH(QString, name);
        const CallTileModel::Tile tile = CallTileModel::tileFor(person(identity, false, false, name), true);
        QTEST(tile.label, "label");
        QTEST(tile.initial, "initial");
    }

    // The token answer's "defaultMute" decides the microphone at the start;
    // a viewer never switches it on and has no microphone button.
    void microphoneAtTheStart_data()
    {
        QTest::addColumn<bool>("defaultMute");
        QTest::addColumn<bool>("viewerOnly");
        QTest::addColumn<QList<bool>>("requests");
        QTest::addColumn<QString>("caption");
        QTest::newRow("speaking") << false << false << QList<bool> { true } << "Silenciar";
        QTest::newRow("muted by the server") << true << false << QList<bool> { false } << "Activar";
        QTest::newRow("viewer") << false << true << QList<bool> {} << "Activar";
    }
    void microphoneAtTheStart()
    {
        QFETCH(bool, defaultMute);
        QFETCH(bool, viewerOnly);
        QFETCH(QList<bool>, requests);
        PageFixture f;
        f.client.mutedByDefault = defaultMute;
        CallPageState& page = f.open({ "sala", "ana", false, false, viewerOnly });
        QVERIFY(f.settled());
        QCOMPARE(f.client.current()->microphoneRequests, requests);
        QTEST(page.micCaption(), "caption");
        QCOMPARE(page.showsMicButton(), !viewerOnly);
        page.toggleMic();
        QCOMPARE(f.client.current()->microphoneRequests.size(), requests.size() + (viewerOnly ? 0 : 1));
        if (!viewerOnly)
            QCOMPARE(page.micOn(), defaultMute);
    }

    // Microphone and camera failures leave the buttons as they were; the
    // camera starts off and only its button turns it on.
    void devicesFollowTheirButtons()
    {
        PageFixture f;
        CallPageState& page = f.open();
        page.toggleCam(); // before the room exists: nothing
        QVERIFY(f.settled());
        QVERIFY(f.client.current()->cameraRequests.isEmpty());
        QVERIFY(!page.camOn());
        page.toggleCam();
        QCOMPARE(f.client.current()->cameraRequests, QList<bool> { true });
        QCOMPARE(page.camCaption(), QStringLiteral("Parar video"));
        f.client.current()->autoDevicesOk = false;
        page.toggleCam();
        page.toggleMic();
        QVERIFY(page.camOn());
        QVERIFY(page.micOn());
        QCOMPARE(page.camCaption(), QStringLiteral("Parar video"));
    }

    // An audio-only page has no camera and shows no video, even from a
    // participant who sends it; a video page with a video surface does.
    void audioOnlyShowsNoVideo_data()
    {
        QTest::addColumn<bool>("audioOnly");
        QTest::addColumn<bool>("surface");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("video call") << false << true << QStringList { "me", "bea/video" };
        QTest::newRow("no video surface") << false << false << QStringList { "me", "bea" };
        QTest::newRow("voice room") << true << true << QStringList { "me", "bea" };
    }
    void audioOnlyShowsNoVideo()
    {
        QFETCH(bool, audioOnly);
        QFETCH(bool, surface);
        PageFixture f;
        f.client.showsVideo = surface;
        f.client.scripted.setUp = [](ScriptedConferenceRoom& room) {
            room.local = ConferenceParticipantInfo { "me", {}, true, false, false };
            room.remotes = { person("bea", false, true) };
        };
        CallPageState& page = f.open({ "sala", "ana", audioOnly });
        QVERIFY(f.settled());
        QTEST(f.labels(), "labels");
        QCOMPARE(page.showsCameraButton(), !audioOnly);
        QCOMPARE(page.title(), audioOnly ? QStringLiteral("Canal de voz · sala") : QStringLiteral("Videollamada · sala"));
        page.toggleCam();
        QCOMPARE(f.client.current()->cameraRequests.size(), audioOnly ? 0 : 1);
    }

    // A failed join shows its reason; "Reintentar" that works shows the
    // participants, not the old error. A connection without a room says so.
    void retryAfterAFailure()
    {
        PageFixture f;
        f.client.scripted.setUp = [](ScriptedConferenceRoom& room) { room.autoConnectOk = false; };
        f.client.failure = QStringLiteral("falló la conexión con el servidor de llamadas");
        CallPageState& page = f.open();
        QVERIFY(f.settled());
        QCOMPARE(page.body(), CallPageState::Body::Failed);
        QCOMPARE(page.error(), QStringLiteral("No se pudo conectar a la sala: falló la conexión con el servidor de llamadas"));

        f.client.scripted.setUp = nullptr;
        page.join();
        QCOMPARE(page.body(), CallPageState::Body::Connecting);
        QVERIFY(f.settled());
        QCOMPARE(page.body(), CallPageState::Body::Participants);
        QCOMPARE(page.error(), QString());

        f.client.loseRoom = true;
        page.join();
        QVERIFY(f.settled());
        QCOMPARE(page.error(), QStringLiteral("Sala no disponible"));
        QCOMPARE(f.finished, QStringList {});
    }

    // However the call ends, the page leaves once and runs the hook once;
    // it closes itself unless it is already going.
    void finishesOnce_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("closes");
        QTest::newRow("server closes the room") << "server" << 1;
        QTest::newRow("Salir twice") << "leave twice" << 1;
        QTest::newRow("Salir, then the room's end") << "leave then server" << 1;
        QTest::newRow("Cerrar") << "close" << 1;
        QTest::newRow("page goes") << "dispose" << 0;
    }
    void finishesOnce()
    {
        QFETCH(QString, how);
        PageFixture f;
        CallPageState& page = f.open();
        QVERIFY(f.settled());
        ScriptedConferenceRoom* room = f.client.current();
        if (how == "server") {
            room->dropConnection();
        } else if (how == "leave twice") {
            page.leave();
            page.leave();
        } else if (how == "leave then server") {
            page.leave();
            room->dropConnection();
        } else if (how == "close") {
            page.close();
            page.leave();
        } else {
            f.page.reset();
        }
        QVERIFY(QTest::qWaitFor([&f] { return !f.finished.isEmpty(); }, 2000));
        QTest::qWait(20);
        QCOMPARE(f.finished, QStringList { "sala" });
        QCOMPARE(f.leaves(), 1);
        QCOMPARE(room->disconnectRequests, 1);
        if (f.page) {
            QTEST(int(f.closes->size()), "closes");
            QVERIFY(f.page->finished());
        }
    }

    // "Salir" while still connecting: the attempt that gets in afterwards
    // does not stay in the room, and the page never shows it.
    void leavingWhileConnectingEndsDisconnected()
    {
        PageFixture f;
        f.client.scripted.setUp = [](ScriptedConferenceRoom& room) { room.autoConnect = false; };
        CallPageState& page = f.open();
        QVERIFY(QTest::qWaitFor([&f] { return f.client.current() != nullptr; }, 2000));
        ScriptedConferenceRoom* room = f.client.current();
        page.leave();
        QVERIFY(QTest::qWaitFor([&f] { return !f.finished.isEmpty(); }, 2000));
        room->answerConnect(true);
        QTest::qWait(20);
        QCOMPARE(room->connectionState(), ConferenceRoom::ConnectionState::Disconnected);
        QCOMPARE(page.body(), CallPageState::Body::Connecting);
        QVERIFY(room->microphoneRequests.isEmpty());
        QCOMPARE(f.finished, QStringList { "sala" });
        QCOMPARE(f.closes->size(), 1);
    }

    // The video surface hears where each shown video goes while the page
    // is up, and nothing once it has gone.
    void videoPlacements()
    {
        PageFixture f;
        f.client.showsVideo = true;
        CallPageState& page = f.open();
        QCOMPARE(page.videoSurface(), &f.client.withSurface.surface);
        page.placeVideos({ QVariantMap { { "identity", "bea" }, { "x", 1 }, { "y", 2 }, { "width", 30 }, { "height", 40 } } });
        QCOMPARE(f.client.withSurface.placements.last(),
                 (QList<ConferenceVideoPlacement> { { "bea", QRectF(1, 2, 30, 40) } }));
        page.close();
        QCOMPARE(f.client.withSurface.placements.last(), QList<ConferenceVideoPlacement> {});
        QVERIFY(!f.client.withSurface.surface.isVisible());
    }
};

WL_TEST_MAIN(TstCallPageState)
#include "tst_call_page_state.moc"
