// The call client: the token request against a local HTTPS server (its
// exact body, every kind of answer, the time-out on a manual clock), and
// the connection rules over a scripted conferencing backend: one attempt per
// room, switching rooms, leaving while connecting, who is in a call, the
// channel conference's room name and each room's key.

#include "fake_http_server.h"
#include "manual_time_source.h"
#include "scripted_conference_backend.h"
#include "test_ca.h"
#include "test_env.h"
#include "test_main.h"

#include "config/deployment_settings.h"
#include "platform/preference_store.h"
#include "platform/secure_store.h"
#include "providers/provider_scope.h"
#include "providers/video_provider.h"
#include "services/livekit_service.h"
#include "services/network_http.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <optional>

// The token endpoint rows carry a whole answer as a column, which needs the type known to Qt's
// meta types before its first use there.
Q_DECLARE_METATYPE(FakeHttpServer::Response)

namespace {

const QString kPrefix = QStringLiteral("Pr3fijo-de-prueba");

// The deployment with a call key prefix (or none) and the given extras;
// restores the delivered settings when it ends.
struct Deployment {
    explicit Deployment(const QString& prefix = kPrefix, DeploymentSettings base = DeploymentSettings())
    {
        // `base` is the constructor's own copy, so the caller's settings stay unchanged. A
        // constructor cannot fail a test, and going on with a refused prefix would give misleading
        // results, so the run ends here.
        if (!base.set(QStringLiteral("conference/call_key_prefix"), prefix))
            qFatal("prefix refused");
        DeploymentSettings::setInstance(base);
    }
    ~Deployment() { DeploymentSettings::setInstance(DeploymentSettings()); }
};

// One outcome of connectToRoom, waited for on the event loop.
struct Outcome {
    // Empty until the callback runs, which keeps "not answered yet" apart from "answered: not
    // connected".
    std::optional<bool> value;
    LiveKitService::Connected callback()
    {
        // The callback writes into this object, so the object must stay in place until the attempt
        // is over.
        return [this](bool connected) { value = connected; };
    }
    bool arrived(int ms = 5000)
    {
        // Returns at once when the value is already there. Tests also use it negated with a short
        // limit to show that nothing has come yet.
        return QTest::qWaitFor([this] { return value.has_value(); }, ms);
    }
};

// A call client over a scripted backend whose token requests the test sees
// and answers (at once with a token unless told to hold them).
struct Client {
    // The order of these members matters. The settings stand before the service is built and
    // outlive it, and the service gets the address of a backend declared ahead of it.
    Deployment deployment;
    ScriptedConferenceBackend backend;
    LiveKitService service { &backend };
    // Destroyed before the service and the backend, since members go in reverse order. That cuts
    // the leave counter's connections before the service is torn down.
    QObject context;

    struct TokenRequest {
        QByteArray body;
        NetworkHttp::Done done;
    };
    // In the order asked. The index is what answerToken and roomOfToken take, and entries stay in
    // the list after being answered.
    QList<TokenRequest> tokens;
    bool holdTokens = false;
    // Rooms wait for the test to answer their connect; or fail it.
    bool holdConnects = false;
    bool failConnects = false;
    // Leave requests per room name, counted as they come.
    QHash<QString, int> leaves;

    explicit Client(const QString& prefix = kPrefix)
        : deployment(prefix)
    {
        // Reads the flags each time a room is set up, so a test sets them before the attempt that
        // makes the room. Changing them later does not touch an existing room.
        backend.setUp = [this](ScriptedConferenceRoom& room) {
            room.autoConnect = !holdConnects;
            room.autoConnectOk = !failConnects;
            // The name is copied into the handler, so counting does not depend on the room. Two
            // rooms of the same name add to one count.
            QObject::connect(&room, &ScriptedConferenceRoom::disconnectAsked, &context,
                             [this, name = room.options.roomName] { ++leaves[name]; });
        };
        service.configure(QStringLiteral("https://meet.example.org"));
        // Takes the place of the network: requests end up in `tokens` and no server is involved.
        // The entry is stored before it is answered because answerToken looks it up by index.
        service.setTokenRequester([this](const NetworkHttp::Request& request, QObject*, NetworkHttp::Done done) {
            tokens.append({ request.body, done });
            if (!holdTokens)
                answerToken(tokens.size() - 1);
        });
    }

    static NetworkHttp::Response answer(int status, const QByteArray& body)
    {
        NetworkHttp::Response r;
        r.outcome = NetworkHttp::Outcome::Answered;
        r.status = status;
        r.body = body;
        return r;
    }
    void answerToken(int i, int status = 200, const QByteArray& body = R"({"token":"tok"})")
    {
        // The stored callback is taken out before it is called, so a second answer to the same
        // request does nothing. As a local copy it also survives the list growing, should the
        // answer lead to another request.
        if (NetworkHttp::Done done = std::exchange(tokens[i].done, {}))
            done(answer(status, body));
    }
    QString roomOfToken(int i) const
    {
        return QJsonDocument::fromJson(tokens.at(i).body).object().value(QStringLiteral("room")).toString();
    }

    bool connect(const QString& room, const QString& identity = QStringLiteral("Ana"), bool isOwner = false)
    {
        Outcome o;
        service.connectToRoom(room, identity, isOwner, &context, o.callback());
        // False stands for both a refusal and no answer in time; tests that need the difference
        // use an Outcome directly. The check of arrived() comes first because `value` must not be
        // read while empty.
        return o.arrived() && *o.value;
    }

    QHash<QString, QString> statuses() const
    {
        QHash<QString, QString> out;
        // Keyed by identity, so the order of the list plays no part in comparisons.
        for (const UserVideoStatus& s : service.usersVideoStatus())
            out.insert(s.identity, s.room);
        return out;
    }
};

} // namespace

// The two token tests go through the real HTTP client to a local server. Most of the others use
// Client, where tokens and connects are answered by hand, so each step of an attempt can be held
// and inspected.
class TstLiveKitService : public QObject {
    Q_OBJECT

private slots:
    // --- the token endpoint, over HTTPS ----------------------------------------------

    void tokenAnswers_data()
    {
        QTest::addColumn<FakeHttpServer::Response>("answer");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("defaultMute");
        // Why it did not connect, as the call page and the flows say it.
        QTest::addColumn<QString>("failure");

        using R = FakeHttpServer::Response;
        const QString bad = QStringLiteral("respuesta no válida del servidor de llamadas");
        QTest::newRow("token") << R::json(R"({"token":"abc.def"})") << true << false << "";
        QTest::newRow("token, muted") << R::json(R"({"token":"abc.def","defaultMute":true})") << true << true << "";
        // Only a JSON true mutes: the text "true" here and the number 1 below count as false, and
        // neither stops the connection.
        QTest::newRow("token, mute as text") << R::json(R"({"token":"abc.def","defaultMute":"true"})") << true << false
                                             << "";
        QTest::newRow("token, mute as 1") << R::json(R"({"token":"abc.def","defaultMute":1})") << true << false << "";
        // The mute flag is taken from the answer even though the missing token makes the attempt
        // fail.
        QTest::newRow("no token") << R::json(R"({"defaultMute":true})") << false << true << bad;
        QTest::newRow("token not a text") << R::json(R"({"token":42})") << false << false << bad;
        QTest::newRow("not JSON") << R::text("<html>token</html>") << false << false << bad;
        QTest::newRow("an array") << R::json(R"(["abc.def"])") << false << false << bad;
        // The status decides before the body: a valid token under 403 or 500 is not used. 403 is
        // told apart as a room that wants a password.
        QTest::newRow("password required") << R::json(R"({"token":"abc.def"})", 403) << false << false
                                           << "la sala pide una contraseña";
        QTest::newRow("server error") << R::json(R"({"token":"abc.def"})", 500) << false << false
                                      << "el servidor de llamadas no está disponible ahora (error 500)";
        // 404 and 501 share one sentence, saying that the server does not offer entry to rooms,
        // while 401 has its own about being refused. The code is added in brackets.
        QTest::newRow("not found") << R::empty(404) << false << false
                                   << "el servidor de llamadas no ofrece la entrada a salas (error 404)";
        QTest::newRow("not implemented") << R::empty(501) << false << false
                                         << "el servidor de llamadas no ofrece la entrada a salas (error 501)";
        QTest::newRow("unauthorised") << R::empty(401) << false << false
                                      << "el servidor de llamadas no dejó entrar (error 401)";
    }
    void tokenAnswers()
    {
        QFETCH(FakeHttpServer::Response, answer);
        QFETCH(bool, connected);
        QFETCH(bool, defaultMute);
        QFETCH(QString, failure);

        QVERIFY(TestCa::instance().isValid());
        FakeHttpServer http;
        QVERIFY2(http.listen(FakeHttpServer::Mode::Https), qPrintable(http.errorString()));
        DeploymentSettings settings = loopbackDeploymentSettings(http.address(), TestCa::instance().caCertPath());
        QVERIFY(settings.set(QStringLiteral("hosts/conference"), http.baseUrl()));
        // Installed before configure(), which is called without a host here and takes it from
        // these settings.
        Deployment deployment(kPrefix, settings);
        http.route("POST", QStringLiteral("/token"), answer);

        ScriptedConferenceBackend backend;
        LiveKitService service(&backend);
        service.configure();
        QCOMPARE(service.tokenUrl().toString(), http.baseUrl() + QStringLiteral("/token"));
        // The signalling address keeps host and port of the HTTPS one and changes only the scheme
        // to wss.
        QCOMPARE(service.serverUrl().scheme(), QStringLiteral("wss"));
        QCOMPARE(service.serverUrl().host(), http.address().toString());
        QCOMPARE(service.serverUrl().port(), int(http.port()));

        QObject context;
        Outcome o;
        // Quotes, an ampersand and accents in the name put the JSON escaping of the request to the
        // test.
        service.connectToRoom(QStringLiteral("sala \"1\" & ñú"), QStringLiteral("Ana"), true, &context, o.callback());
        QVERIFY(o.arrived(10'000));
        QCOMPARE(*o.value, connected);
        QCOMPARE(service.lastFailure(), failure);
        QCOMPARE(service.defaultMute(), defaultMute);
        QCOMPARE(service.isConnected(), connected);
        // A room exists only with a token.
        QCOMPARE(backend.created.size(), connected ? 1 : 0);
        // Reads the last room only when there is one, since failed answers create none.
        if (connected) {
            QCOMPARE(backend.last()->token, QStringLiteral("abc.def"));
            QCOMPARE(backend.last()->connectedTo, service.serverUrl());
        }

        // The request, exactly: one POST of JSON with the keys in order.
        const QList<FakeHttpServer::Request> requests = http.requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].method, QByteArray("POST"));
        QCOMPARE(requests[0].path, QStringLiteral("/token"));
        QCOMPARE(requests[0].header("Content-Type"), QByteArray("application/json"));
        // Compared byte for byte: quotes are escaped, the ampersand and accented letters stay as
        // plain UTF-8, and the keys come as room, identity, isOwner. A QJsonObject would write its
        // keys sorted, so it cannot give this order.
        const QByteArray expected = QStringLiteral("{\"room\":\"sala \\\"1\\\" & ñú\",\"identity\":\"Ana\",\"isOwner\":true}").toUtf8();
        QCOMPARE(requests[0].body, expected);
    }

    // A token request that never answers ends the attempt after 10 s, and
    // the next attempt asks again.
    void tokenTimeOut()
    {
        QVERIFY(TestCa::instance().isValid());
        FakeHttpServer http;
        QVERIFY2(http.listen(FakeHttpServer::Mode::Https), qPrintable(http.errorString()));
        DeploymentSettings settings = loopbackDeploymentSettings(http.address(), TestCa::instance().caCertPath());
        QVERIFY(settings.set(QStringLiteral("hosts/conference"), http.baseUrl()));
        Deployment deployment(kPrefix, settings);
        ManualTimeSource clock;
        NetworkHttp::instance().setTimeSource(&clock);
        // Declared after the clock, so it runs first and detaches the clock before that is
        // destroyed, also when a check returns early.
        auto restoreClock = qScopeGuard([] { NetworkHttp::instance().setTimeSource(nullptr); });

        FakeHttpServer::Response hung = FakeHttpServer::Response::json(R"({"token":"late"})");
        hung.delayMs = 120'000;
        http.route("POST", QStringLiteral("/token"), hung);

        ScriptedConferenceBackend backend;
        LiveKitService service(&backend);
        service.configure();
        QObject context;
        Outcome first;
        service.connectToRoom(QStringLiteral("sala"), QStringLiteral("Ana"), false, &context, first.callback());
        // Time may only pass once the request is out; the short wait after it lets pending events
        // settle before the clock is moved.
        QVERIFY(http.waitForRequests(1));
        QTest::qWait(50);
        // One millisecond short of the limit, so the attempt must still be open. The single
        // millisecond added next ends it, which fixes the limit exactly.
        clock.advance(LiveKitService::kTokenTimeoutMs - 1);
        QVERIFY(!first.arrived(100));
        clock.advance(1);
        QVERIFY(first.arrived());
        QCOMPARE(*first.value, false);
        QCOMPARE(service.lastFailure(), QStringLiteral("el servidor de llamadas no respondió a tiempo"));
        QVERIFY(!service.isConnecting());
        QVERIFY(backend.created.isEmpty());

        // From here the same path answers at once, so the second attempt can only succeed by
        // sending a request of its own.
        http.route("POST", QStringLiteral("/token"), FakeHttpServer::Response::json(R"({"token":"now"})"));
        Outcome second;
        service.connectToRoom(QStringLiteral("sala"), QStringLiteral("Ana"), false, &context, second.callback());
        QVERIFY(second.arrived(10'000));
        QVERIFY(*second.value);
        // Success clears the reason left by the failed attempt.
        QCOMPARE(service.lastFailure(), QString());
        QCOMPARE(backend.last()->token, QStringLiteral("now"));
    }

    // --- connecting ------------------------------------------------------------------

    // Without a conferencing host or without a call key prefix there is no
    // call: nothing is asked and no room is made.
    void nothingWithoutHostOrKey_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("failure");
        const QString noHost = QStringLiteral("no hay ningún servidor de llamadas configurado");
        QTest::newRow("no host") << QString() << kPrefix << noHost;
        QTest::newRow("no key prefix") << QStringLiteral("https://meet.example.org") << QString()
                                       << "falta la clave de las llamadas en la configuración";
        // With both missing, the host is the one reported.
        QTest::newRow("neither") << QString() << QString() << noHost;
    }
    void nothingWithoutHostOrKey()
    {
        QFETCH(QString, host);
        QFETCH(QString, prefix);
        Client c(prefix);
        // Replaces the host that Client set when it was built, so the rows decide whether there is
        // one.
        c.service.configure(host);
        QCOMPARE(c.service.tokenUrl().isEmpty(), host.isEmpty());
        QVERIFY(!c.connect(QStringLiteral("sala")));
        QTEST(c.service.lastFailure(), "failure");
        QVERIFY(c.tokens.isEmpty());
        QVERIFY(c.backend.created.isEmpty());
        QVERIFY(!c.service.room());
        QVERIFY(c.service.usersVideoStatus().isEmpty());
    }

    void signallingAddress_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("token");
        // https becomes wss and http becomes ws, with the port kept and no path, while the token
        // address adds "/token" to the host as given. An address without a scheme, or with a
        // different one, leaves both empty.
        QTest::newRow("https") << "https://meet.example.org"
                               << "wss://meet.example.org"
                               << "https://meet.example.org/token";
        QTest::newRow("http test host") << "http://127.0.0.1:8080"
                                        << "ws://127.0.0.1:8080"
                                        << "http://127.0.0.1:8080/token";
        QTest::newRow("no scheme") << "meet.example.org" << QString() << QString();
        QTest::newRow("other scheme") << "ftp://meet.example.org" << QString() << QString();
    }
    void signallingAddress()
    {
        QFETCH(QString, host);
        ScriptedConferenceBackend backend;
        LiveKitService service(&backend);
        service.configure(host);
        QTEST(service.serverUrl().toString(), "server");
        QTEST(service.tokenUrl().toString(), "token");
    }

    // Calls for the room being joined share one attempt; once in, the same
    // room succeeds at once without asking again.
    void singleFlight()
    {
        Client c;
        c.holdConnects = true;
        QSignalSpy connected(&c.service, &VideoConferenceService::conferenceConnected);
        Outcome a, b;
        c.service.connectToRoom(QStringLiteral("sala"), QStringLiteral("Ana"), false, &c.context, a.callback());
        // Different identity and owner flag on purpose: the call joins the attempt under way and
        // its own values go unused, as the single entry for Ana at the end shows.
        c.service.connectToRoom(QStringLiteral("sala"), QStringLiteral("Otra"), true, &c.context, b.callback());
        QVERIFY(c.service.isConnecting());
        // Client answers tokens at once, so by now the attempt has its room and waits for the
        // connect alone.
        QCOMPARE(c.tokens.size(), 1);
        QCOMPARE(c.backend.created.size(), 1);
        QVERIFY(!a.arrived(50));
        // One answer settles both callers, and the connected signal still comes only once.
        c.backend.last()->answerConnect(true);
        QVERIFY(a.arrived() && b.arrived());
        QVERIFY(*a.value && *b.value);
        QCOMPARE(connected.count(), 1);
        QCOMPARE(connected.at(0).at(0).toString(), QStringLiteral("sala"));
        QVERIFY(c.service.conferences().contains(QStringLiteral("sala")));

        QVERIFY(c.connect(QStringLiteral("sala")));
        QCOMPARE(c.tokens.size(), 1);
        QCOMPARE(c.backend.created.size(), 1);
        QCOMPARE(c.statuses(), (QHash<QString, QString> { { "Ana", "sala" } }));
    }

    // A call for room B while in (or on the way into) room A: A's attempt
    // ends, A is left, B is joined.
    void otherRoom_data()
    {
        QTest::addColumn<bool>("whileConnecting");
        QTest::newRow("while in A") << false;
        QTest::newRow("while connecting to A") << true;
    }
    void otherRoom()
    {
        QFETCH(bool, whileConnecting);
        Client c;
        c.holdConnects = true;
        Outcome a;
        c.service.connectToRoom(QStringLiteral("A"), QStringLiteral("Ana"), false, &c.context, a.callback());
        // A QPointer because leaving room A may delete it during the test.
        QPointer<ScriptedConferenceRoom> roomA = c.backend.last();
        if (!whileConnecting) {
            roomA->answerConnect(true);
            QVERIFY(a.arrived());
        }
        Outcome b;
        c.service.connectToRoom(QStringLiteral("B"), QStringLiteral("Ana"), false, &c.context, b.callback());
        if (whileConnecting) {
            // B waits for A.
            QCOMPARE(c.tokens.size(), 1);
            roomA->answerConnect(true);
            QVERIFY(a.arrived());
        }
        QVERIFY(*a.value);
        // The second room does not appear within the call, as A has to be left first, so the test
        // waits for it.
        QVERIFY(QTest::qWaitFor([&] { return c.backend.created.size() == 2; }, 5000));
        QCOMPARE(c.leaves.value(QStringLiteral("A")), 1);
        QCOMPARE(c.roomOfToken(1), QStringLiteral("B"));
        c.backend.last()->answerConnect(true);
        QVERIFY(b.arrived());
        QVERIFY(*b.value);
        QCOMPARE(c.service.room(), c.backend.last());
        QCOMPARE(c.backend.last()->options.roomName, QStringLiteral("B"));
        QCOMPARE(c.statuses(), (QHash<QString, QString> { { "Ana", "B" } }));

        // B again: already there.
        QVERIFY(c.connect(QStringLiteral("B")));
        QCOMPARE(c.backend.created.size(), 2);
        // Asking for the room one is already in neither leaves it nor makes another.
        QCOMPARE(c.leaves.value(QStringLiteral("B")), 0);
    }

    // A failed connect keeps its room until the next attempt leaves it.
    void failedConnectIsLeftByTheNext()
    {
        Client c;
        c.failConnects = true;
        QVERIFY(!c.connect(QStringLiteral("sala")));
        QCOMPARE(c.service.lastFailure(), QStringLiteral("falló la conexión con el servidor de llamadas"));
        QPointer<ScriptedConferenceRoom> failed = c.backend.last();
        // After a failure room() still returns the failed room, so a room being present does not
        // mean being connected. isConnected() is what tells.
        QCOMPARE(c.service.room(), failed.data());
        QVERIFY(!c.service.isConnected());
        QVERIFY(c.service.usersVideoStatus().isEmpty());

        // Affects only rooms set up from now on; the failed one stays failed.
        c.failConnects = false;
        QVERIFY(c.connect(QStringLiteral("sala")));
        QCOMPARE(c.backend.created.size(), 2);
        QCOMPARE(c.leaves.value(QStringLiteral("sala")), 1);
        // The QPointer turns null when the old room is deleted, which happens some time after it
        // was left, hence the wait.
        QVERIFY(QTest::qWaitFor([&] { return !failed; }, 2000));
        QVERIFY(c.service.isConnected());
    }

    // "Salir" while connecting: the caller hears it did not connect, no
    // room is held, and a room that connects afterwards is left at once.
    void leavingWhileConnecting_data()
    {
        QTest::addColumn<bool>("roomMade");
        // The first row never gets a room, so this value plays no part there.
        QTest::addColumn<bool>("lateConnectOk");
        QTest::newRow("waiting for the token") << false << true;
        QTest::newRow("room connecting, then connects") << true << true;
        QTest::newRow("room connecting, then fails") << true << false;
    }
    void leavingWhileConnecting()
    {
        QFETCH(bool, roomMade);
        QFETCH(bool, lateConnectOk);
        Client c;
        c.holdConnects = true;
        // Holding the token stops the attempt before a room exists, and letting it through stops
        // it at the held connect.
        c.holdTokens = !roomMade;
        QSignalSpy connected(&c.service, &VideoConferenceService::conferenceConnected);
        Outcome a;
        c.service.connectToRoom(QStringLiteral("sala"), QStringLiteral("Ana"), false, &c.context, a.callback());
        QCOMPARE(c.backend.created.size(), roomMade ? 1 : 0);
        QPointer<ScriptedConferenceRoom> room = c.backend.last();

        bool left = false;
        c.service.disconnectFromRoom(&c.context, [&left] { left = true; });
        // Leaving ends the attempt for its caller at once with false, without waiting for the
        // token or the connect it was held on.
        QVERIFY(a.arrived());
        QCOMPARE(*a.value, false);
        QVERIFY(QTest::qWaitFor([&] { return left; }, 2000));
        QVERIFY(!c.service.room());
        QVERIFY(!c.service.isConnecting());

        // What the attempt was waiting for comes late.
        if (roomMade) {
            QCOMPARE(c.leaves.value(QStringLiteral("sala")), 1);
            QVERIFY(room);
            room->answerConnect(lateConnectOk);
            // The first leave came from the disconnect itself. A room that connects after that has
            // to be left again, making 2, while one that fails needs nothing more and stays at 1.
            QCOMPARE(c.leaves.value(QStringLiteral("sala")), lateConnectOk ? 2 : 1);
            QVERIFY(room->connectionState() == ConferenceRoom::ConnectionState::Disconnected);
            // The abandoned room must also be deleted in the end, since no later attempt would
            // clear it up.
            QVERIFY(QTest::qWaitFor([&] { return !room; }, 2000));
        } else {
            // A token that arrives after leaving is dropped, and no room is made from it.
            c.answerToken(0);
            QVERIFY(c.backend.created.isEmpty());
        }
        QTest::qWait(20);
        QVERIFY(!c.service.room());
        QVERIFY(!c.service.isConnected());
        // The late connect must not be announced either.
        QCOMPARE(connected.count(), 0);
        QVERIFY(c.service.usersVideoStatus().isEmpty());

        // The next call goes through.
        c.holdTokens = false;
        c.holdConnects = false;
        QVERIFY(c.connect(QStringLiteral("sala")));
        QVERIFY(c.service.isConnected());
    }

    // A call for another room queued behind one being left goes too.
    void leavingEndsQueuedAttempts()
    {
        Client c;
        c.holdConnects = true;
        Outcome a, b;
        c.service.connectToRoom(QStringLiteral("A"), QStringLiteral("Ana"), false, &c.context, a.callback());
        // A is held in its connect, so B is queued and has asked for nothing yet.
        c.service.connectToRoom(QStringLiteral("B"), QStringLiteral("Ana"), false, &c.context, b.callback());
        // Called without context or callback; both outcomes arrive through the attempts' own
        // callbacks.
        c.service.disconnectFromRoom();
        QVERIFY(a.arrived() && b.arrived());
        QVERIFY(!*a.value && !*b.value);
        QTest::qWait(20);
        // One room and one token, both for A: the queued attempt was ended, not merely postponed.
        QCOMPARE(c.backend.created.size(), 1);
        QCOMPARE(c.tokens.size(), 1);
    }

    // --- who is in a call ---------------------------------------------------------------

    void presence()
    {
        Client c;
        QSignalSpy changed(&c.service, &VideoConferenceService::usersVideoStatusChanged);
        QVERIFY(c.connect(QStringLiteral("sala")));
        QCOMPARE(changed.count(), 1); // the own entry
        QPointer<ScriptedConferenceRoom> room = c.backend.last();
        // Set after joining, so the own entry keeps the requested name while entries made from
        // events take the name the server reports.
        room->serverName = QStringLiteral("sala-del-servidor");

        room->raise(ConferenceEvent::Kind::ParticipantConnected, QStringLiteral("Bea"));
        QCOMPARE(c.statuses().value(QStringLiteral("Bea")), QStringLiteral("sala-del-servidor"));
        // Every expected count below is the running total: 1 for the own entry, 2 with Bea.
        QCOMPARE(changed.count(), 2);
        // The same identity again replaces its entry and says so.
        room->serverName = QStringLiteral("sala");
        room->raise(ConferenceEvent::Kind::ParticipantConnected, QStringLiteral("Bea"));
        QCOMPARE(c.statuses().value(QStringLiteral("Bea")), QStringLiteral("sala"));
        QCOMPARE(changed.count(), 3);
        // Leaving someone who was not there says nothing.
        room->raise(ConferenceEvent::Kind::ParticipantDisconnected, QStringLiteral("Zed"));
        QCOMPARE(changed.count(), 3);
        // Other events change nothing.
        room->raise(ConferenceEvent::Kind::TrackMuted, QStringLiteral("Bea"));
        QCOMPARE(changed.count(), 3);
        room->raise(ConferenceEvent::Kind::ParticipantConnected, QStringLiteral("Cris"));
        room->raise(ConferenceEvent::Kind::ParticipantDisconnected, QStringLiteral("Cris"));
        // Cris joining and leaving are two changes, 3 + 2.
        QCOMPARE(changed.count(), 5);
        // The signal carries the whole list and not just the change; Ana and Bea are left.
        QCOMPARE(changed.last().at(0).value<VideoConferenceService::Statuses>().size(), 2);

        // Leaving removes the own entry only; the room's events stop.
        bool left = false;
        c.service.disconnectFromRoom(&c.context, [&left] { left = true; });
        QVERIFY(QTest::qWaitFor([&] { return left; }, 2000));
        // Bea stays listed although the room has been left, so entries of others are not cleared
        // by leaving.
        QCOMPARE(c.statuses(), (QHash<QString, QString> { { "Bea", "sala" } }));
        QVERIFY(!c.service.room());
        // The room may already be deleted at this point. If it still lives, its events must no
        // longer reach the list.
        if (room)
            room->raise(ConferenceEvent::Kind::ParticipantConnected, QStringLiteral("Dani"));
        QVERIFY(!c.statuses().contains(QStringLiteral("Dani")));
    }

    // Events raised while the room connects are already seen.
    void eventsWhileConnectingCount()
    {
        Client c;
        c.holdConnects = true;
        Outcome a;
        c.service.connectToRoom(QStringLiteral("sala"), QStringLiteral("Ana"), false, &c.context, a.callback());
        c.backend.last()->raise(ConferenceEvent::Kind::ParticipantConnected, QStringLiteral("Bea"));
        // No server name is set on this room, so the entry is stored with an empty one. It keeps
        // that after the connect, as the last comparison shows; only the own entry carries the
        // requested name.
        QCOMPARE(c.statuses(), (QHash<QString, QString> { { "Bea", "" } }));
        c.backend.last()->answerConnect(true);
        QVERIFY(a.arrived() && *a.value);
        QCOMPARE(c.statuses(), (QHash<QString, QString> { { "Bea", "" }, { "Ana", "sala" } }));
    }

    // The user list's entries follow the client without making a room.
    void entriesFollowTheClient()
    {
        // The scope is built on the two stores and the clock, so these are declared first and
        // destroyed after it.
        Deployment deployment;
        MemoryPreferenceStore prefs;
        MemorySecureStore secrets;
        ManualTimeSource clock;
        ProviderScope scope(prefs, secrets, clock);
        auto backend = std::make_unique<ScriptedConferenceBackend>();
        // Kept as a plain pointer because ownership moves into the scope on the next line.
        ScriptedConferenceBackend* scripted = backend.get();
        QVERIFY(scope.install(conferenceBackendProvider, std::move(backend)));

        VideoPresence& presence = scope.read(videoPresenceProvider);
        // No value yet, as opposed to an empty list: nothing has been reported so far. The
        // presence object already answers with an empty map.
        QVERIFY(!scope.read(usersVideoStatusProvider).state().has_value());
        QVERIFY(!scope.read(remoteVideoPresenceProvider).state().has_value());
        QVERIFY(presence.userStatuses().isEmpty());
        QVERIFY(scripted->created.isEmpty());

        QSignalSpy changed(&presence, &VideoPresence::changed);
        LiveKitService& service = scope.read(videoConferenceServiceProvider);
        // Entries can be added directly, without connecting. The presence and the list both
        // follow, and no room is made.
        service.addUserToVideo(QStringLiteral("Bea"), QStringLiteral("channel_ayuda_1700000000"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(scope.read(usersVideoStatusProvider).state()->size(), 1);
        QCOMPARE(presence.userStatuses(),
                 (VideoPresence::Statuses { { QStringLiteral("Bea"), QStringLiteral("channel_ayuda_1700000000") } }));
        service.removeUserFromVideo(QStringLiteral("Bea"));
        QCOMPARE(changed.count(), 2);
        QVERIFY(presence.userStatuses().isEmpty());
        // After the last entry is removed the state is an empty list and does not go back to
        // having no value.
        QVERIFY(scope.read(usersVideoStatusProvider).state().has_value());
        QVERIFY(scripted->created.isEmpty());
    }

    // --- rooms and keys ----------------------------------------------------------------

    void channelConference_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("name");
        QTest::newRow("one #") << "#ayuda"
                               << "ayuda";
        // Every hash is removed, those inside and at the end too, not only the leading ones.
        QTest::newRow("several #") << "##a#b#"
                                   << "ab";
        QTest::newRow("case and accents kept") << "#Café"
                                               << "Café";
    }
    void channelConference()
    {
        QFETCH(QString, channel);
        QFETCH(QString, name);
        Client c;
        // Two levels: the outer one tells whether the callback came, the inner one holds the room
        // name or nothing when the conference failed.
        std::optional<std::optional<QString>> result;
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        c.service.startChannelConference(channel, QStringLiteral("Ana"), &c.context,
                                         [&result](const std::optional<QString>& room) { result = room; });
        QVERIFY(QTest::qWaitFor([&] { return result.has_value(); }, 5000));
        QVERIFY(result->has_value());
        const QString room = **result;
        const QRegularExpressionMatch m
            = QRegularExpression(QStringLiteral("^channel_(.*)_(\\d+)$")).match(room);
        QVERIFY2(m.hasMatch(), qPrintable(room));
        QCOMPARE(m.captured(1), name);
        // The number is the time in milliseconds when the call was started, so it cannot be lower
        // than the one taken before.
        QVERIFY(m.captured(2).toLongLong() >= before);
        // Joined as the room's owner, under the room's own key.
        const QJsonObject body = QJsonDocument::fromJson(c.tokens.at(0).body).object();
        QCOMPARE(body.value(QStringLiteral("isOwner")), QJsonValue(true));
        // The returned name is the very one the room was made with. Others need exactly this name,
        // because the key is derived from it.
        QCOMPARE(c.backend.created.at(0).roomName, room);
        QCOMPARE(c.backend.created.at(0).e2eeKey, (kPrefix + room).toUtf8());
    }

    void channelConferenceThatFails()
    {
        Client c;
        // The token still arrives, but making the room fails. The callback must come all the same,
        // with no name in it, and no room may be held.
        c.backend.failCreate = true;
        std::optional<std::optional<QString>> result;
        c.service.startChannelConference(QStringLiteral("#ayuda"), QStringLiteral("Ana"), &c.context,
                                         [&result](const std::optional<QString>& room) { result = room; });
        QVERIFY(QTest::qWaitFor([&] { return result.has_value(); }, 5000));
        QVERIFY(!result->has_value());
        QVERIFY(!c.service.room());
    }

    // Every client derives a room's key the same way: the prefix, then the
    // room name as given.
    void roomKey_data()
    {
        QTest::addColumn<QString>("room");
        // None of the names is changed on its way to the room: no trimming, escaping or change of
        // case.
        QTest::newRow("private call") << "orbelnet-private-1700000000000";
        QTest::newRow("voice room") << "42";
        QTest::newRow("quotes, & and accents") << "sala \"ñ\" & #a";
    }
    void roomKey()
    {
        QFETCH(QString, room);
        Client c;
        QVERIFY(c.connect(room));
        QCOMPARE(c.backend.created.size(), 1);
        QCOMPARE(c.backend.created.at(0).roomName, room);
        // Prefix and name are joined without a separator and encoded as UTF-8. For the room "42"
        // the key is the prefix directly followed by 42, so changing either part locks out clients
        // that use the old form.
        QCOMPARE(c.backend.created.at(0).e2eeKey, (kPrefix + room).toUtf8());
        QCOMPARE(c.backend.last()->connectedTo, QUrl(QStringLiteral("wss://meet.example.org")));
        // The token Client gives by default, handed on to the room unchanged.
        QCOMPARE(c.backend.last()->token, QStringLiteral("tok"));
    }

    // Failures reach the debug log, never with the token or the key.
    void logsKeepSecrets()
    {
        // Static because the handler below is a plain function pointer and its lambda can capture
        // nothing; emptied because it outlives a run.
        static QStringList lines;
        lines.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("wyrmlight.*.debug=true"));
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
            lines << m;
        });
        // Puts handler and rules back if a check returns early before the normal path does so.
        auto restore = qScopeGuard([previous] {
            qInstallMessageHandler(previous);
            QLoggingCategory::setFilterRules(QString());
        });

        const QByteArray secretToken = "eyJ-secreto-del-token";
        // Built after the handler is in place, so what its setup logs is checked as well.
        Client c;
        c.holdTokens = true;
        c.failConnects = true;
        // The room refuses the connect; then the endpoint's answer is no JSON.
        Outcome a;
        c.service.connectToRoom(QStringLiteral("sala"), QStringLiteral("Ana"), false, &c.context, a.callback());
        c.answerToken(0, 200, "{\"token\":\"" + secretToken + "\"}");
        QVERIFY(a.arrived() && !*a.value);
        Outcome b;
        c.service.connectToRoom(QStringLiteral("sala"), QStringLiteral("Ana"), false, &c.context, b.callback());
        // The body contains the token but is not JSON, so an error line quoting the raw answer
        // would give it away.
        c.answerToken(1, 200, "token=" + secretToken);
        QVERIFY(b.arrived() && !*b.value);

        // The reset is done by hand now, so that failing checks below print normally; dismissing
        // the guard keeps it from running twice.
        restore.dismiss();
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        const QStringList ours = lines.filter(QStringLiteral("❌ [LiveKit]"));
        // One line for each failed attempt, in order: first the refused connect, then the
        // unreadable token answer.
        QCOMPARE(ours.size(), 2);
        QVERIFY2(ours[0].startsWith(QStringLiteral("❌ [LiveKit] Connection error: ")), qPrintable(ours[0]));
        QVERIFY2(ours[1].startsWith(QStringLiteral("❌ [LiveKit] Error getting token: ")), qPrintable(ours[1]));
        // Looks through all collected lines, not just the two above. The room key begins with the
        // prefix, so searching for the prefix covers the key too.
        for (const QString& line : lines) {
            QVERIFY2(!line.contains(QString::fromUtf8(secretToken)), qPrintable(line));
            QVERIFY2(!line.contains(kPrefix), qPrintable(line));
        }
    }

    // A caller that went away is not called.
    void goneCallerIsNotCalled()
    {
        Client c;
        c.holdConnects = true;
        bool called = false;
        {
            // Destroyed at the end of the block, while the connect is still held, so the answer
            // comes after it is gone.
            QObject caller;
            c.service.connectToRoom(QStringLiteral("sala"), QStringLiteral("Ana"), false, &caller,
                                    [&called](bool) { called = true; });
        }
        c.backend.last()->answerConnect(true);
        QTest::qWait(20);
        QVERIFY(!called);
        // The attempt belongs to the service and not to the caller: it goes on and connects, and
        // only the callback is dropped.
        QVERIFY(c.service.isConnected());
    }
};

WL_TEST_GUILESS_MAIN(TstLiveKitService)
#include "tst_livekit_service.moc"
