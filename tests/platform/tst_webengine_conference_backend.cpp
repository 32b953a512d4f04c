// The real conference page in the real web engine, up to the signalling
// connection: no engine before the first room, the page reaching a
// stand-in signalling endpoint with the room's token and failing in time
// when refused (also as the call page shows it, with its retry), and
// addresses and keys it must refuse before it tries.
// (Media are not tested: no conferencing server runs here.)

#include "config/deployment_settings.h"
#include "platform/webengine_conference_backend.h"
#include "screens/calls/call_client.h"
#include "screens/calls/page/call_page_state.h"
#include "services/livekit_service.h"
#include "services/network_http.h"
#include "signalling_stand_in.h"
#include "test_main.h"
#include "webengine_test_setup.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest/QTest>

#include <unistd.h>

namespace {

// The web engine's helper processes that are children of this one.
int webEngineChildren()
{
    int count = 0;
    const QString self = QString::number(getpid());
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QString line = QString::fromLatin1(stat.readAll());
        // pid (comm) state ppid ...
        const int close = line.lastIndexOf(QLatin1Char(')'));
        const QString comm = line.mid(line.indexOf(QLatin1Char('(')) + 1, close - line.indexOf(QLatin1Char('(')) - 1);
        const QStringList rest = line.mid(close + 2).split(QLatin1Char(' '));
        if (rest.value(1) == self && comm.startsWith(QLatin1String("QtWebEngine")))
            ++count;
    }
    return count;
}

bool webEngineLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

// Every message the process logs while a test runs.
QStringList g_logged;
void recordMessage(QtMsgType, const QMessageLogContext&, const QString& message) { g_logged << message; }

struct ConnectResult {
    bool done = false;
    bool ok = false;
    QString error;
};

ConferenceRoomOptions options(const QString& room, const QByteArray& key)
{
    return ConferenceRoomOptions { room, key };
}

} // namespace

class TstWebEngineConferenceBackend : public QObject {
    Q_OBJECT

    std::unique_ptr<WebEngineConferenceBackend> _backend;

private slots:
    // First: nothing of the web engine may run before the first room.
    void noEngineBeforeTheFirstRoom()
    {
        _backend = std::make_unique<WebEngineConferenceBackend>();
        QCoreApplication::processEvents();
        QVERIFY(!_backend->pageStarted());
        QCOMPARE(_backend->videoSurface(), nullptr);
        QCOMPARE(webEngineChildren(), 0);
        QVERIFY2(!webEngineLoaded(), "the web engine's library was loaded before any call");
        _backend->placeVideos({ { QStringLiteral("ana"), QRectF(0, 0, 10, 10) } });
        QCOMPARE(webEngineChildren(), 0);
    }

    void refusedSignallingFailsInTimeAfterSeeingTheToken()
    {
        SignallingStandIn signalling;
        QVERIFY(signalling.listen());
        auto room = _backend->createRoom(options(QStringLiteral("sala"), QByteArrayLiteral("prefijo-sala")));
        QVERIFY(room);
        QVERIFY(_backend->pageStarted());
        QVERIFY(_backend->videoSurface());

        // A token with characters a URL query must escape.
        const QString token = QStringLiteral("eyJ.a+b/c=&ñ");
        ConnectResult result;
        QElapsedTimer clock;
        clock.start();
        room->connectTo(signalling.url(), token, [&](bool ok, const QString& error) {
            QVERIFY(!result.done);
            result = { true, ok, error };
        });
        QCOMPARE(room->connectionState(), ConferenceRoom::ConnectionState::Connecting);
        QTRY_VERIFY_WITH_TIMEOUT(result.done, 40'000);
        qInfo("connect failed after %lld ms: %s", clock.elapsed(), qPrintable(result.error));
        QVERIFY(!result.ok);
        // The page sends the upgrade only once the client said it can
        // encrypt in this engine (the pinned client version's check).
        QVERIFY(!signalling.upgradeTokens().isEmpty());
        for (const QString& seen : signalling.upgradeTokens())
            QCOMPARE(seen, token);
        QCOMPARE(room->connectionState(), ConferenceRoom::ConnectionState::Disconnected);
        QVERIFY(webEngineChildren() > 0);

        // The page's console is logged without the tokens it quotes (a failed
        // WebSocket prints its address).
        g_logged.clear();
        const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
        QMetaObject::invokeMethod(_backend->videoSurface(), "runScript", Q_ARG(QVariant, QStringLiteral("log")),
                                  Q_ARG(QVariant,
                                        QStringLiteral("console.error(`WebSocket to ws://h/rtc?access_token=${encodeURIComponent('%1')}&sdk=js failed; `"
                                                       "+ 'token eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJhbmEifQ.c2lnbmF0dXJl')")
                                            .arg(token)));
        const bool logged = QTest::qWaitFor([] { return g_logged.join(QLatin1Char('\n')).contains(QLatin1String("failed;")); }, 10'000);
        qInstallMessageHandler(previous);
        QVERIFY(logged);
        for (const QString& line : std::as_const(g_logged))
            QVERIFY2(!line.contains(QLatin1String("eyJ.a")) && !line.contains(QLatin1String("eyJhbGci")), qPrintable(line));

        // Leaving a room that never connected still answers.
        bool left = false;
        room->disconnectRoom([&] { left = true; });
        QTRY_VERIFY_WITH_TIMEOUT(left, 10'000);

        // The same page serves the next room.
        QQuickItem* const surface = _backend->videoSurface();
        auto next = _backend->createRoom(options(QStringLiteral("otra"), QByteArrayLiteral("prefijo-otra")));
        const qsizetype before = signalling.upgradeTokens().size();
        ConnectResult second;
        next->connectTo(signalling.url(), QStringLiteral("segundo"), [&](bool ok, const QString& error) { second = { true, ok, error }; });
        QTRY_VERIFY_WITH_TIMEOUT(second.done, 40'000);
        QVERIFY(!second.ok);
        QCOMPARE(signalling.upgradeTokens().mid(before).value(0), QStringLiteral("segundo"));
        QCOMPARE(_backend->videoSurface(), surface);
    }

    // The whole road of a refused call as a person sees it: the call page
    // asks the call client, which takes a token and hands the page's room
    // to the real page; the signalling endpoint reads the token and refuses;
    // the page says so in time and "Reintentar" tries again.
    void callPageShowsTheRefusalAndRetries()
    {
        SignallingStandIn signalling;
        QVERIFY(signalling.listen());
        DeploymentSettings settings;
        QVERIFY(settings.set(QStringLiteral("conference/call_key_prefix"), QStringLiteral("prefijo-de-prueba")));
        DeploymentSettings::setInstance(settings);
        LiveKitService service(_backend.get());
        // An http conferencing host signals over ws: the stand-in's port.
        service.configure(QStringLiteral("http://127.0.0.1:%1").arg(signalling.url().port()));
        QCOMPARE(service.serverUrl().scheme(), QStringLiteral("ws"));
        int tokenRequests = 0;
        service.setTokenRequester([&](const NetworkHttp::Request&, QObject* context, NetworkHttp::Done done) {
            ++tokenRequests;
            QTimer::singleShot(0, context, [done = std::move(done)] {
                NetworkHttp::Response answer;
                answer.outcome = NetworkHttp::Outcome::Answered;
                answer.status = 200;
                answer.body = R"({"token":"ficha-de-la-sala"})";
                done(answer);
            });
        });
        LiveKitCallClient client(service);
        CallPageState page(client, CallPageState::Options { QStringLiteral("orbelnet-private-1"), QStringLiteral("ana") });
        QCOMPARE(page.body(), CallPageState::Body::Connecting);

        QElapsedTimer clock;
        clock.start();
        QTRY_COMPARE_WITH_TIMEOUT(page.body(), CallPageState::Body::Failed, 30'000);
        qInfo("the page showed the refusal after %lld ms", clock.elapsed());
        // It says what failed: the token came, the connection did not.
        QCOMPARE(page.error(), QStringLiteral("No se pudo conectar a la sala: falló la conexión con el servidor de llamadas"));
        QCOMPARE(tokenRequests, 1);
        QCOMPARE(signalling.upgradeTokens().value(0), QStringLiteral("ficha-de-la-sala"));

        const qsizetype seen = signalling.upgradeTokens().size();
        page.join(); // "Reintentar"
        QCOMPARE(page.body(), CallPageState::Body::Connecting);
        QTRY_COMPARE_WITH_TIMEOUT(page.body(), CallPageState::Body::Failed, 30'000);
        QCOMPARE(tokenRequests, 2);
        QVERIFY(signalling.upgradeTokens().size() > seen);
        DeploymentSettings::setInstance(DeploymentSettings());
    }

    void refusedBeforeTrying_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QByteArray>("key");
        QTest::newRow("http address") << QUrl(QStringLiteral("http://127.0.0.1:9/")) << QByteArray("k");
        QTest::newRow("no host") << QUrl(QStringLiteral("wss:///rtc")) << QByteArray("k");
        QTest::newRow("credentials in the address") << QUrl(QStringLiteral("wss://a:b@127.0.0.1:9")) << QByteArray("k");
        QTest::newRow("empty address") << QUrl() << QByteArray("k");
        QTest::newRow("no key: never unencrypted") << QUrl(QStringLiteral("ws://127.0.0.1:9")) << QByteArray();
    }

    void refusedBeforeTrying()
    {
        QFETCH(QUrl, url);
        QFETCH(QByteArray, key);
        SignallingStandIn signalling;
        QVERIFY(signalling.listen());
        auto room = _backend->createRoom(options(QStringLiteral("sala"), key));
        ConnectResult result;
        room->connectTo(url, QStringLiteral("t"), [&](bool ok, const QString& error) { result = { true, ok, error }; });
        QVERIFY(result.done);
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
        QCOMPARE(room->connectionState(), ConferenceRoom::ConnectionState::Disconnected);
    }

    void roomOutlivingItsBackendAnswersAlone()
    {
        auto backend = std::make_unique<WebEngineConferenceBackend>();
        auto room = backend->createRoom(options(QStringLiteral("sala"), QByteArrayLiteral("k")));
        backend.reset();
        ConnectResult result;
        room->connectTo(QUrl(QStringLiteral("ws://127.0.0.1:9")), QStringLiteral("t"), [&](bool ok, const QString& error) { result = { true, ok, error }; });
        QVERIFY(result.done);
        QVERIFY(!result.ok);
        bool left = false;
        room->disconnectRoom([&] { left = true; });
        QVERIFY(left);
        room.reset();
    }

    void cleanupTestCase() { _backend.reset(); }
};

WL_TEST_ENTRY(argc, argv)
{
    prepareWebEngineForTests();
    QGuiApplication app(argc, argv);
    TstWebEngineConferenceBackend test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_webengine_conference_backend.moc"
