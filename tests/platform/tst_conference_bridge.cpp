// The conference page's bridge in the real web engine, with a scripted
// conferencing client bundled in place of the real one: the client's room
// events reach the program as ConferenceEvents with current participants,
// the key handed to the client's key provider is the room's key exactly,
// the room is made with the call settings, and a page whose script does not
// load fails a connect in time with a Spanish reason.

#include "platform/webengine_conference_backend.h"
#include "test_main.h"
#include "webengine_test_setup.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

// Used two ways: as the page time handed to the shared backend and as the upper limit of each wait
// in its tests. The waits end as soon as their condition holds, so the 20 seconds are spent only
// when something fails.
constexpr int kPageWaitMs = 20'000;

// `done` is kept apart from `ok` so that a connect that never answered can be told from one that
// answered with a failure.
struct ConnectResult {
    bool done = false;
    bool ok = false;
    QString error;
};

} // namespace

// Qt Test runs the slots in the order they are declared, and the tests up to
// serverClosingTheRoomEndsIt share one connected room whose state carries over. The event rows
// leave "bea" in the room, the microphone test leaves the own camera on for the placement test,
// and that test hides the video before the drawing test reads a pixel. Moving one of them, or
// running it alone, changes what it starts from. The later tests make their own rooms.
class TstConferenceBridge : public QObject {
    Q_OBJECT

    std::unique_ptr<WebEngineConferenceBackend> _backend;
    // Declared after the backend that creates it, so it is destroyed first.
    std::unique_ptr<ConferenceRoom> _room;
    // Gives each script run by evaluate() its own tag, so a late answer to an earlier script is
    // not taken for the current one.
    int _scripts = 0;

    // Runs `script` in the page and yields its value.
    QVariant evaluate(const QString& script)
    {
        QQuickItem* view = _backend->videoSurface();
        if (!view)
            return {};
        // The spy exists before the script is started, so an answer that comes during the call is
        // recorded too. The signal is named as text because QQuickItem does not declare it; it is
        // looked up on the actual object at run time.
        QSignalSpy finished(view, SIGNAL(scriptFinished(QString, QVariant)));
        const QString tag = QString::number(++_scripts);
        QMetaObject::invokeMethod(view, "runScript", Q_ARG(QVariant, tag), Q_ARG(QVariant, script));
        // Each round reads what has arrived and then lets the event loop run for up to 50 ms, at
        // most 400 rounds for 20 seconds. wait() returns early on a signal, so the real time can
        // be shorter.
        for (int waited = 0; waited < kPageWaitMs; waited += 50) {
            for (const auto& args : std::as_const(finished)) {
                if (args.value(0).toString() == tag)
                    return args.value(1);
            }
            finished.wait(50);
        }
        // With no view or no answer the value is an invalid QVariant, which turns into an empty
        // string and makes the callers' comparisons fail.
        return {};
    }

    QString json(const QString& expression)
    {
        // The value comes back as compact JSON text, so expected texts must match it exactly: no
        // spaces, keys in the order the page set them, and strings with their quotes.
        return evaluate(QStringLiteral("JSON.stringify(%1)").arg(expression)).toString();
    }

    // Creates a room on the shared backend and blocks, with the event loop running, until the
    // connect has answered. Yields null on a failure or a timeout, so callers check the result
    // before using it.
    std::unique_ptr<ConferenceRoom> connectedRoom(const QString& name, const QByteArray& key)
    {
        auto room = _backend->createRoom(ConferenceRoomOptions { name, key });
        ConnectResult result;
        room->connectTo(QUrl(QStringLiteral("wss://conferencias.example:7443")), QStringLiteral("token-1"),
                        [&](bool ok, const QString& error) { result = { true, ok, error }; });
        // `done` is tested first: after a timeout the warning has an empty reason, after a refusal
        // it has the bridge's text.
        if (!QTest::qWaitFor([&] { return result.done; }, kPageWaitMs) || !result.ok) {
            qWarning("connect: %s", qPrintable(result.error));
            return nullptr;
        }
        return room;
    }

private slots:
    void initTestCase()
    {
        _backend = std::make_unique<WebEngineConferenceBackend>(QStringLiteral(":/conference_scripted"), kPageWaitMs);
        _room = connectedRoom(QStringLiteral("sala"), QByteArrayLiteral("prefijo-sala"));
        // A failure here makes Qt Test skip the test functions, which is why they can use _room
        // without checking it.
        QVERIFY(_room);
    }

    void connectedRoomMirrorsTheClient()
    {
        QCOMPARE(_room->connectionState(), ConferenceRoom::ConnectionState::Connected);
        // The room was asked for as "sala", so this name can only have come from the client in the
        // page.
        QCOMPARE(_room->name(), QStringLiteral("scripted-room"));
        QVERIFY(_room->localParticipant());
        QCOMPARE(_room->localParticipant()->identity, QStringLiteral("me"));
        QVERIFY(_room->localParticipant()->isLocal);
        // The first row of eventsReachTheProgram relies on this empty start.
        QVERIFY(_room->remoteParticipants().isEmpty());
        // at(-1) takes the latest connect the scripted client recorded. It travels as JSON text
        // and is read back into a map so its fields can be compared singly.
        const QVariantMap connect = QJsonDocument::fromJson(json(QStringLiteral("fakeLivekit.connects.at(-1)")).toUtf8()).toVariant().toMap();
        QCOMPARE(connect.value(QStringLiteral("url")).toString(), QStringLiteral("wss://conferencias.example:7443"));
        QCOMPARE(connect.value(QStringLiteral("token")).toString(), QStringLiteral("token-1"));
        // Encryption is on before the client connects.
        QCOMPARE(connect.value(QStringLiteral("e2ee")).toBool(), true);
    }

    void roomSettings_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        // The path doubles as the row's name, so a failed row shows which setting differs.
        const auto row = [](const char* path, const char* expected) { QTest::newRow(path) << QString::fromLatin1(path) << QString::fromLatin1(expected); };
        row("options.adaptiveStream", "true");
        row("options.dynacast", "true");
        row("options.stopLocalTrackOnUnpublish", "true");
        // Compared as one text, so an added, missing or reordered key fails the row as well as a
        // changed number.
        row("options.videoCaptureDefaults", R"({"resolution":{"width":1280,"height":720,"frameRate":30},"facingMode":"user"})");
        row("options.audioCaptureDefaults", R"({"echoCancellation":true,"noiseSuppression":true,"autoGainControl":true,"voiceIsolation":true})");
        row("options.publishDefaults.videoEncoding", R"({"maxBitrate":1700000,"maxFramerate":30})");
        row("options.publishDefaults.screenShareEncoding", R"({"maxBitrate":2500000,"maxFramerate":15})");
        // The inner quotes belong to the expected text, since JSON.stringify keeps them around a
        // string.
        row("options.publishDefaults.videoCodec", R"("vp8")");
        row("options.publishDefaults.simulcast", "true");
        row("options.publishDefaults.backupCodec", R"({"codec":"vp8"})");
        row("options.publishDefaults.dtx", "true");
        row("options.publishDefaults.red", "true");
        row("options.publishDefaults.preConnectBuffer", "false");
        // The path may be any expression over `options`. Here only the presence of the two objects
        // is checked, not their content.
        row("options.e2ee.keyProvider !== undefined && options.e2ee.worker !== undefined", "true");
    }

    void roomSettings()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        // The function wrapper keeps `options` local to each run, so the next row can declare it
        // again. For the path "options.dynacast" the page evaluates a function returning that
        // field, and the text compared is "true".
        QCOMPARE(json(QStringLiteral("(() => { const options = fakeLivekit.rooms.at(-1).options; return %1; })()").arg(path)), expected);
    }

    void connectSettings()
    {
        QCOMPARE(json(QStringLiteral("fakeLivekit.connects.at(-1).options")),
                 QStringLiteral(R"({"autoSubscribe":true,"websocketTimeout":10000,"peerConnectionTimeout":10000})"));
    }

    // The rows change one shared room, so `remotes` holds the whole expected list after each step,
    // not just the participant concerned. A row run alone would not find the participants that
    // earlier rows brought in.
    void eventsReachTheProgram_data()
    {
        using K = ConferenceEvent::Kind;
        QTest::addColumn<QString>("raised");
        QTest::addColumn<QString>("identity");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("remotes"); // identity:name:muted:video after the event
        // One participant's visit, in order: each row starts where the last ended.
        QTest::newRow("connected") << "participantConnected"
                                   << "ana" << int(K::ParticipantConnected) << "ana:ANA:muted:-";
        QTest::newRow("unmuted") << "trackUnmuted"
                                 << "ana" << int(K::TrackUnmuted) << "ana:ANA:-:-";
        QTest::newRow("subscribed") << "trackSubscribed"
                                    << "ana" << int(K::TrackSubscribed) << "ana:ANA:-:video";
        QTest::newRow("muted") << "trackMuted"
                               << "ana" << int(K::TrackMuted) << "ana:ANA:muted:video";
        // Ana's muted state and video must survive the arrival of another participant, and the
        // list keeps the order of arrival.
        QTest::newRow("second participant") << "participantConnected"
                                            << "bea" << int(K::ParticipantConnected)
                                            << "ana:ANA:muted:video,bea:BEA:muted:-";
        QTest::newRow("unsubscribed") << "trackUnsubscribed"
                                      << "ana" << int(K::TrackUnsubscribed) << "ana:ANA:muted:-,bea:BEA:muted:-";
        // The two local rows carry the own identity and leave the remote list as it was: the own
        // participant must not appear in it.
        QTest::newRow("local published") << "localTrackPublished"
                                         << "me" << int(K::LocalTrackPublished) << "ana:ANA:muted:-,bea:BEA:muted:-";
        QTest::newRow("local unpublished") << "localTrackUnpublished"
                                           << "me" << int(K::LocalTrackUnpublished)
                                           << "ana:ANA:muted:-,bea:BEA:muted:-";
        // Leaves "bea" in the room without video, which the placement test uses.
        QTest::newRow("disconnected") << "participantDisconnected"
                                      << "ana" << int(K::ParticipantDisconnected) << "bea:BEA:muted:-";
    }

    void eventsReachTheProgram()
    {
        QFETCH(QString, raised);
        QFETCH(QString, identity);
        QFETCH(int, kind);
        QFETCH(QString, remotes);
        // A new spy for each row, set before the event is raised, so the count of one covers this
        // row's event alone.
        QSignalSpy events(_room.get(), &ConferenceRoom::roomEvent);
        evaluate(QStringLiteral("fakeLivekit.rooms.at(-1).raise('%1', '%2')").arg(raised, identity));
        QTRY_COMPARE_WITH_TIMEOUT(events.size(), 1, kPageWaitMs);
        const auto seen = events.at(0).at(0).value<ConferenceEvent>();
        QCOMPARE(int(seen.kind), kind);
        QCOMPARE(seen.identity, identity);
        // The room's copy was current when the event was handed on.
        QStringList now;
        for (const auto& p : _room->remoteParticipants()) {
            QVERIFY(!p.isLocal);
            // Ana with her microphone on and her video showing becomes "ana:ANA:-:video".
            now << QStringLiteral("%1:%2:%3:%4").arg(p.identity, p.name, p.muted ? "muted" : "-", p.hasVideo ? "video" : "-");
        }
        QCOMPARE(now.join(QLatin1Char(',')), remotes);
    }

    void microphoneAndCamera()
    {
        bool micDone = false;
        bool micOk = false;
        // The callback writes to locals by reference, so the wait below has to see it arrive
        // before the function ends normally.
        _room->setMicrophoneEnabled(true, [&](bool ok, const QString&) { micDone = true; micOk = ok; });
        QTRY_VERIFY_WITH_TIMEOUT(micDone, kPageWaitMs);
        QVERIFY(micOk);
        QVERIFY(!_room->localParticipant()->muted);
        bool camDone = false;
        // Here the flag takes `ok` itself, so a refused camera shows as a timeout of the wait and
        // not as a separate failed check.
        _room->setCameraEnabled(true, [&](bool ok, const QString&) { camDone = ok; });
        QTRY_VERIFY_WITH_TIMEOUT(camDone, kPageWaitMs);
        QVERIFY(_room->localParticipant()->hasVideo);
    }

    void videosGoWhereTheCallPagePlacesThem()
    {
        // The own camera is on (previous test); nobody else shows video.
        _backend->placeVideos({ { QStringLiteral("me"), QRectF(10, 20, 300, 200) }, { QStringLiteral("bea"), QRectF(0, 0, 5, 5) } });
        // placeVideos() reports no completion, so the page is asked again until the styles match.
        // The rectangle 10, 20, 300, 200 becomes left, top, width and height in pixels.
        QTRY_COMPARE_WITH_TIMEOUT(json(QStringLiteral("[...document.querySelectorAll('.participant-video')].map("
                                                      "e => [e.style.left, e.style.top, e.style.width, e.style.height, e.style.display])")),
                                  QStringLiteral(R"([["10px","20px","300px","200px","block"]])"), kPageWaitMs);
        // Without a placement a video is hidden.
        _backend->placeVideos({});
        QTRY_COMPARE_WITH_TIMEOUT(json(QStringLiteral("[...document.querySelectorAll('.participant-video')].map(e => e.style.display)")),
                                  QStringLiteral(R"(["none"])"), kPageWaitMs);
    }

    void pageDrawsInTheCallPagesWindow()
    {
        // The call page borrows the view: what the page draws shows there.
        QQuickWindow window;
        window.resize(240, 160);
        QQuickItem* view = _backend->videoSurface();
        QVERIFY(view);
        // This sets the visual parent only; it does not hand ownership of the view to the window.
        view->setParentItem(window.contentItem());
        view->setSize(QSizeF(240, 160));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        evaluate(QStringLiteral("document.body.style.background = 'rgb(200, 30, 40)'"));
        // Reads the centre of the 240 by 160 window, repeatedly, because the page paints some time
        // after the script has answered. The own video placed earlier would have covered this
        // point, but the previous test hid it.
        QTRY_VERIFY_WITH_TIMEOUT(window.grabWindow().pixelColor(120, 80) == QColor(200, 30, 40), kPageWaitMs);
        // The view is taken out before the local window is destroyed, so it is not left attached
        // to a window that is gone.
        view->setParentItem(nullptr);
        evaluate(QStringLiteral("document.body.style.background = ''"));
        // The view outlives the window that borrowed it.
        QCOMPARE(_backend->videoSurface(), view);
    }

    void serverClosingTheRoomEndsIt()
    {
        QSignalSpy events(_room.get(), &ConferenceRoom::roomEvent);
        // The identity is empty because this event concerns the room and not a participant.
        evaluate(QStringLiteral("fakeLivekit.rooms.at(-1).raise('disconnected', '')"));
        QTRY_COMPARE_WITH_TIMEOUT(events.size(), 1, kPageWaitMs);
        QCOMPARE(events.at(0).at(0).value<ConferenceEvent>().kind, ConferenceEvent::Kind::Disconnected);
        QCOMPARE(_room->connectionState(), ConferenceRoom::ConnectionState::Disconnected);
        bool left = false;
        // Leaving a room that the server has already closed must still call back, or a caller
        // waiting for it would hang.
        _room->disconnectRoom([&] { left = true; });
        QTRY_VERIFY_WITH_TIMEOUT(left, kPageWaitMs);
        _room.reset();
    }

    void keyProviderGetsTheRoomKey_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("plain") << "channel_chan_1700000000000"
                               << "k3yPr3f1x-15chr";
        // Both kinds of quotes would end a script string early if the key were put into the page's
        // script unescaped.
        QTest::newRow("quotes and ampersand") << R"(Sala "a" & 'b')"
                                              << "p";
        // These characters take two to four bytes each in UTF-8, and the headphones sign takes two
        // UTF-16 units, so a wrong conversion on the way shows as a different key.
        QTest::newRow("non-ASCII") << "Sala ñandú 🎧"
                                   << "prefijo€";
    }

    void keyProviderGetsTheRoomKey()
    {
        QFETCH(QString, room);
        QFETCH(QString, prefix);
        const QString key = prefix + room;
        auto connected = connectedRoom(room, key.toUtf8());
        QVERIFY(connected);
        // The key went in as UTF-8 bytes and is read back as the string the page gave its key
        // provider; the two must be equal character by character.
        QCOMPARE(evaluate(QStringLiteral("fakeLivekit.keys.at(-1)")).toString(), key);
        bool left = false;
        connected->disconnectRoom([&] { left = true; });
        QTRY_VERIFY_WITH_TIMEOUT(left, kPageWaitMs);
    }

    void leavingWhileThePageLoadsNeverConnects()
    {
        // A fresh page: the connect waits for it to load, the leave comes first.
        WebEngineConferenceBackend fresh(QStringLiteral(":/conference_scripted"), kPageWaitMs);
        auto room = fresh.createRoom(ConferenceRoomOptions { QStringLiteral("sala"), QByteArrayLiteral("k") });
        ConnectResult result;
        room->connectTo(QUrl(QStringLiteral("wss://conferencias.example")), QStringLiteral("t"),
                        [&](bool ok, const QString& error) { result = { true, ok, error }; });
        bool left = false;
        // Called before the event loop has run again, so the connect above is still waiting for
        // the page.
        room->disconnectRoom([&] { left = true; });
        // Both callbacks are due: the leave completes, and the abandoned connect is answered with
        // a failure instead of being dropped.
        QTRY_VERIFY_WITH_TIMEOUT(left && result.done, kPageWaitMs);
        QVERIFY(!result.ok);
        // Once the page is up, the room it would have joined was never asked for.
        auto other = fresh.createRoom(ConferenceRoomOptions { QStringLiteral("otra"), QByteArrayLiteral("k") });
        bool otherDone = false;
        // This flag records only that an answer came. The token list read below shows that this
        // connect did reach the client.
        other->connectTo(QUrl(QStringLiteral("wss://conferencias.example")), QStringLiteral("t2"), [&](bool, const QString&) { otherDone = true; });
        QTRY_VERIFY_WITH_TIMEOUT(otherDone, kPageWaitMs);
        QQuickItem* view = fresh.videoSurface();
        QSignalSpy finished(view, SIGNAL(scriptFinished(QString, QVariant)));
        // evaluate() works on the shared backend, so the script is run by hand on this one's view.
        QMetaObject::invokeMethod(view, "runScript", Q_ARG(QVariant, QStringLiteral("t")),
                                  Q_ARG(QVariant, QStringLiteral("JSON.stringify(fakeLivekit.connects.map(c => c.token))")));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kPageWaitMs);
        // Had the abandoned connect gone through, its token "t" would be in the list beside "t2".
        QCOMPARE(finished.at(0).at(1).toString(), QStringLiteral(R"(["t2"])"));
        QCOMPARE(room->connectionState(), ConferenceRoom::ConnectionState::Disconnected);
    }

    void pageWithoutItsScriptFailsInTime()
    {
        // The page loads, its script does not run: the connect fails once the
        // page has had its time, with a text the call page can show.
        WebEngineConferenceBackend broken(QStringLiteral(":/conference_broken"), 3'000);
        auto room = broken.createRoom(ConferenceRoomOptions { QStringLiteral("sala"), QByteArrayLiteral("k") });
        QVERIFY(room);
        ConnectResult result;
        QElapsedTimer clock;
        clock.start();
        room->connectTo(QUrl(QStringLiteral("wss://conferencias.example")), QStringLiteral("t"),
                        [&](bool ok, const QString& error) { result = { true, ok, error }; });
        QTRY_VERIFY_WITH_TIMEOUT(result.done, 10'000);
        QVERIFY(!result.ok);
        QCOMPARE(result.error, QStringLiteral("No se pudo cargar el cliente de llamadas"));
        QVERIFY(clock.elapsed() < 10'000);
        // A retry tries again and ends the same way, once.
        int answers = 0;
        room->connectTo(QUrl(QStringLiteral("wss://conferencias.example")), QStringLiteral("t"), [&](bool, const QString&) { ++answers; });
        QTRY_COMPARE_WITH_TIMEOUT(answers, 1, 10'000);
        // Gives a second, unwanted answer time to arrive; the wait above stops at the first one.
        QTest::qWait(200);
        QCOMPARE(answers, 1);
    }

    void missingPageFailsAtOnce()
    {
        WebEngineConferenceBackend missing(QStringLiteral(":/no_such_page"), 3'000);
        auto room = missing.createRoom(ConferenceRoomOptions { QStringLiteral("sala"), QByteArrayLiteral("k") });
        QVERIFY(room);
        QVERIFY(!missing.pageStarted());
        ConnectResult result;
        room->connectTo(QUrl(QStringLiteral("wss://conferencias.example")), QStringLiteral("t"),
                        [&](bool ok, const QString& error) { result = { true, ok, error }; });
        // Checked without running the event loop, so the callback must have been called inside
        // connectTo() itself.
        QVERIFY(result.done);
        QVERIFY(!result.ok);
        QCOMPARE(result.error, QStringLiteral("No se pudo cargar el cliente de llamadas"));
    }

    void cleanupTestCase()
    {
        // The room goes before the backend that made it. After serverClosingTheRoomEndsIt the room
        // is already null and this does nothing.
        _room.reset();
        _backend.reset();
    }
};

WL_TEST_ENTRY(argc, argv)
{
    // Comes before the application object, because Qt WebEngine needs its set-up in place by the
    // time that object is constructed.
    prepareWebEngineForTests();
    QGuiApplication app(argc, argv);
    TstConferenceBridge test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_conference_bridge.moc"
