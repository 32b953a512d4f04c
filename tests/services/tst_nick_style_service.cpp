// Published nick styles: the web client's wire format and its failures
// against a local HTTPS server trusted through the extra CA bundle, and the
// cache of other users' styles on a manual clock: batching, refetch delay,
// one request in flight per nick, the 30 s publish and offline marking.

#include "../providers/scope_fixture.h"
#include "fake_http_server.h"
#include "scripted_irc_server.h"
#include "test_ca.h"
#include "test_env.h"
#include "test_main.h"

#include "config/deployment_settings.h"
#include "models/irc_channel.h"
#include "models/irc_message.h"
#include "providers/connection_state_providers.h"
#include "providers/messages_provider.h"
#include "providers/nick_display.h"
#include "providers/notification_settings_provider.h"
#include "providers/remote_nick_styles.h"
#include "providers/runtime_providers.h"
#include "services/irc/irc_service.h"
#include "services/nick_style_service.h"
#include "utils/nick_colors.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

#include <optional>

// QTest::addColumn and QFETCH know a column's type through the meta-type system, so the optional
// needs an entry there. The macro specialises a Qt template and has to stand at global scope,
// outside the unnamed namespace below.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

using Styles = NickStyleService::Styles;
// Fetching and publishing share this one path and differ in the HTTP method alone, which is why
// the helpers below count and filter requests by method.
const QString kPath = QStringLiteral("/api/nick_style.php");

// An HTTPS server standing in for the web API, a scope on a manual clock and
// the deployment pointed at both.
struct Web {
    // Members are destroyed in reverse order: the spy goes first, then the IRC server, then the
    // scope with the service and the cache, and this server last. The scope's objects therefore
    // still have an HTTPS server to talk to while they go down.
    FakeHttpServer http;
    ScopeFixture fx;
    // The default is a valid answer without styles. The GET route reads this field when a request
    // arrives, so a test can change it between two requests without setting the route again.
    QByteArray answer = "{}";

    // A constructor cannot report failure, so an early return leaves `ready` false and each test
    // starts with QVERIFY(w.ready). Both servers must listen before the settings are built,
    // because the settings take their addresses from them.
    Web()
    {
        if (!TestCa::instance().isValid() || !http.listen(FakeHttpServer::Mode::Https))
            return;
        // Every IRC host is the scripted server (a test connects only when
        // it needs the engine connected).
        if (!irc.listen())
            return;
        // Answers each PING with a PONG that carries the same token back: \1 is the text the
        // pattern captured after the blank.
        irc.onLine(QRegularExpression(QStringLiteral("^PING (.*)$")), { QStringLiteral("PONG \\1") });
        DeploymentSettings settings = loopbackDeploymentSettings(irc.address(), TestCa::instance().caCertPath());
        settings.set(QStringLiteral("hosts/nick_style_api"), http.baseUrl());
        DeploymentSettings::setInstance(settings);
        // The handler captures `this` and builds its response per request. A test that needs a
        // status or a delay sets a fixed response on the same method and path, which takes the
        // place of this one.
        http.route("GET", kPath, [this](const FakeHttpServer::Request&) { return FakeHttpServer::Response::json(answer); });
        http.route("POST", kPath, FakeHttpServer::Response::text("ok"));
        // Watches the network manager found among the service's children. The spy is set up before
        // any request is made, so its count starts at zero and covers GET and POST replies alike,
        // failed ones included.
        replies = std::make_unique<QSignalSpy>(service().findChild<QNetworkAccessManager*>(),
                                               &QNetworkAccessManager::finished);
        ready = true;
    }
    // The settings instance outlives the test. Putting the default back keeps the next test from
    // working with the addresses of servers that are gone.
    ~Web() { DeploymentSettings::setInstance(DeploymentSettings()); }

    bool ready = false;
    ScriptedIrcServer irc;

    // Connects the scope's engine to the scripted server (socket open, not
    // registered) and waits until the engine counts as connected.
    bool connectIrc()
    {
        // The number of connections is read before connecting, so the last wait asks for one more
        // than there were. That keeps the helper usable for a second or third connection in the
        // same test.
        IRCService& engine = fx.engine();
        const int before = irc.connectionCount();
        // Two levels of optional: the outer one tells whether the callback ran, the inner one
        // whether it brought an error. Assigning an empty error still fills the outer level, so
        // success is "outer set, inner empty".
        std::optional<std::optional<AsyncError>> result;
        engine.connect(irc.host(), QStringLiteral("Ana"), irc.port(), false, std::nullopt,
                       [&](std::optional<AsyncError> e) { result = e; });
        // The order of the conditions matters: `result` is dereferenced only after the wait has
        // shown that it holds a value. The engine's own view and the server's view of the
        // connection are both required.
        return QTest::qWaitFor([&] { return result.has_value(); }, 5000) && !result->has_value() && engine.isConnected()
            && irc.waitForConnection(before + 1);
    }
    // The server drops the latest connection; true once the engine saw it.
    bool dropIrc()
    {
        irc.closeConnection();
        return QTest::qWaitFor([&] { return !fx.engine().isConnected(); }, 5000);
    }
    NickStyleService& service() { return fx.scope->read(nickStyleServiceProvider); }
    RemoteNickStyles& remote() { return fx.scope->read(remoteNickStylesProvider); }

    QList<FakeHttpServer::Request> requests(const QByteArray& method) const
    {
        // Copies the matching requests in the order the server logged them, so index n in the
        // helpers and tests means the n-th request of that method, not of the whole log.
        QList<FakeHttpServer::Request> out;
        for (const auto& r : http.requests())
            if (r.method == method)
                out << r;
        return out;
    }
    int count(const QByteArray& method) const { return int(requests(method).size()); }
    // The "nicks" value of the n-th GET, as sent.
    QByteArray nicksOf(int n) const
    {
        // Works on the raw query so that the encoding itself can be compared:
        // "nicks=ana%2Cbob&_=5" is cut at "&" and loses its first six characters, leaving
        // "ana%2Cbob". The n-th GET must have arrived already, since at() does not accept an index
        // out of range. A query that starts with another parameter gives an empty array.
        const QByteArray raw = requests("GET").at(n).rawQuery.toUtf8();
        const QByteArray first = raw.split('&').value(0);
        return first.startsWith("nicks=") ? first.mid(6) : QByteArray();
    }
    bool waitFor(const QByteArray& method, int n)
    {
        // True once the server has seen at least n requests. This says nothing about the client
        // having handled the answer, for which waitReplies() exists, and more than n also passes,
        // so tests that need an exact number compare count() afterwards.
        return QTest::qWaitFor([&] { return count(method) >= n; }, 5000);
    }
    // Lets a request that should not be made have its chance to arrive.
    void idle() { QTest::qWait(100); }
    // Until `n` replies of the web client ended and were handled: the
    // manager's signal comes right before the client's own handler, within
    // the same emission.
    bool waitReplies(int n)
    {
        // Counts the replies of both methods together. Tests wait here before they move the clock
        // or look a nick up again, because a nick whose request is still running is not asked for
        // a second time.
        return QTest::qWaitFor([&] { return replies->count() >= n; }, 5000);
    }
    // Held by pointer because the manager to watch can be reached only in the constructor's body.
    // As the last member it is destroyed before the scope whose object it observes.
    std::unique_ptr<QSignalSpy> replies;

    std::optional<Styles> fetch(const QStringList& nicks)
    {
        // Stays empty only when the callback did not run within five seconds. A failed request or
        // a list of blank nicks gives a set optional with an empty map, so callers can tell "no
        // answer" from "nothing found".
        std::optional<Styles> result;
        service().fetch(nicks, [&](Styles s) { result = std::move(s); });
        (void)QTest::qWaitFor([&] { return result.has_value(); }, 5000);
        return result;
    }
};

QByteArray md5(const QString& s)
{
    // Gives 32 lower-case hex digits of the UTF-8 bytes, the form in which the published avatar
    // hash is expected.
    return QCryptographicHash::hash(s.toUtf8(), QCryptographicHash::Md5).toHex();
}

} // namespace

class TstNickStyleService : public QObject {
    Q_OBJECT

private slots:
    void genderCode_data()
    {
        // The input is optional because a missing gender and an empty one are separate cases,
        // though both end without a code.
        QTest::addColumn<std::optional<QString>>("input");
        QTest::addColumn<std::optional<QString>>("code");
        // The symbols are not ASCII, so the literals are read explicitly as UTF-8.
        const auto s = [](const char* t) { return std::optional<QString>(QString::fromUtf8(t)); };
        QTest::newRow("male symbol") << s("♂") << s("M");
        // Blanks around the letter are ignored and so is its case.
        QTest::newRow("m with blanks") << s(" m ") << s("M");
        QTest::newRow("female symbol") << s("♀") << s("F");
        QTest::newRow("F") << s("F") << s("F");
        QTest::newRow("f") << s("f") << s("F");
        QTest::newRow("other symbol") << s("⚧") << s("O");
        QTest::newRow("O") << s("O") << s("O");
        QTest::newRow("o") << s("o") << s("O");
        // An unknown letter gives no code at all; it is not folded into "O".
        QTest::newRow("x") << s("x") << std::optional<QString>();
        QTest::newRow("empty") << s("") << std::optional<QString>();
        QTest::newRow("missing") << std::optional<QString>() << std::optional<QString>();
    }
    void genderCode()
    {
        QFETCH(std::optional<QString>, input);
        QFETCH(std::optional<QString>, code);
        QCOMPARE(genderCodeFor(input), code);
    }

    void parseAnswer_data()
    {
        QTest::addColumn<QByteArray>("body");
        // Zero entries and -1 are different outcomes: "{}" is a valid answer that knows none of
        // the nicks, while -1 expects no map at all.
        QTest::addColumn<int>("entries"); // -1: the whole answer is dropped
        QTest::newRow("empty object") << QByteArray("{}") << 0;
        QTest::newRow("full style") << QByteArray(R"({"ana":{"aura":"fire","color":7,"avatarHash":"h","gender":"F","presence":"away"}})") << 1;
        // A null counts as a field that is not there, so the entry is kept.
        QTest::newRow("nulls") << QByteArray(R"({"ana":{"aura":null,"color":null,"gender":null}})") << 1;
        // A value that is no object still makes an entry, just as an empty object does, hence two.
        // Only a wrong type inside an object spoils the answer.
        QTest::newRow("number instead of object") << QByteArray(R"({"ana":5,"bob":{}})") << 2;
        // One field of the wrong type drops everything, including the valid entry for "ana" before
        // it.
        QTest::newRow("colour as text") << QByteArray(R"({"ana":{},"bob":{"color":"red"}})") << -1;
        // A colour has to be a whole number; 1.5 is refused, not rounded.
        QTest::newRow("fractional colour") << QByteArray(R"({"ana":{"color":1.5}})") << -1;
        QTest::newRow("aura as number") << QByteArray(R"({"ana":{"aura":3}})") << -1;
        QTest::newRow("presence as bool") << QByteArray(R"({"ana":{"presence":true}})") << -1;
        QTest::newRow("array") << QByteArray("[1,2]") << -1;
        QTest::newRow("not json") << QByteArray("<html>error</html>") << -1;
        QTest::newRow("empty body") << QByteArray() << -1;
    }
    void parseAnswer()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, entries);
        const std::optional<Styles> styles = NickStyleService::parseFetchAnswer(body);
        // Folds both expectations into one column: -1 demands an empty optional, anything from 0
        // up demands a map, whose size is then compared.
        QCOMPARE(styles.has_value(), entries >= 0);
        if (styles)
            QCOMPARE(int(styles->size()), entries);
    }

    void fetchWireFormatAndAnswer()
    {
        Web w;
        QVERIFY(w.ready);
        // The colour 4278190335 is 0xFF0000FF, above the largest signed 32-bit number
        // (2147483647), so it shows that colours are carried in 64 bits. The bare 7 for "Bob Jr"
        // checks that such an entry becomes a default style.
        w.answer = R"({"Ana":{"aura":"fire","color":4278190335,"avatarHash":"abc","gender":"F","presence":"online"},"Bob Jr":7})";
        const std::optional<Styles> got = w.fetch({ QStringLiteral("Ana"), QStringLiteral("  "), QStringLiteral("Bob Jr"),
                                                    QStringLiteral("ñú!*'()~") });
        QVERIFY(got);
        QCOMPARE(w.count("GET"), 1);
        const FakeHttpServer::Request r = w.requests("GET").first();
        // The commas between nicks are encoded as %2C, the blank becomes "+", the accented letters
        // their UTF-8 bytes, and !*'()~ stay as they are. The "_" parameter is the scope's clock
        // in milliseconds, predictable because the clock is manual. QString::arg() replaces only
        // the lowest-numbered marker, so it fills the %1 at the end and leaves the "%2" inside
        // "%2C" alone.
        QCOMPARE(r.path, kPath);
        // Blank nicks are left out, the others go unchanged as one component.
        QCOMPARE(r.rawQuery, QStringLiteral("nicks=Ana%2CBob+Jr%2C%C3%B1%C3%BA!*'()~&_=%1").arg(w.fx.clock.nowMs()));

        QCOMPARE(got->size(), 2);
        QCOMPARE(got->value(QStringLiteral("Ana")),
                 NickStyle(QStringLiteral("fire"), 0xFF0000FFLL, QStringLiteral("abc"), QStringLiteral("F"), QStringLiteral("online")));
        // Keys keep the spelling of the answer at this level. Lower-casing happens in the cache,
        // whose tests look styles up in any case.
        QCOMPARE(got->value(QStringLiteral("Bob Jr")), NickStyle());
        QCOMPARE(got->value(QStringLiteral("Bob Jr")).aura(), QStringLiteral("none"));
    }

    void fetchSendsAtMostFiftyNicksAndNothingForBlankOnes()
    {
        Web w;
        QVERIFY(w.ready);
        // Sixty nicks, n0 to n59, of which the first fifty are to go out. Letters and digits need
        // no encoding, so each "%" in the value belongs to a comma: 49 of them split it into 50
        // parts, and the last nick sent is n49.
        QStringList many;
        for (int i = 0; i < 60; ++i)
            many << QStringLiteral("n%1").arg(i);
        QVERIFY(w.fetch(many));
        QCOMPARE(w.nicksOf(0).split('%').size(), 50); // 49 encoded commas
        QVERIFY(w.nicksOf(0).endsWith("n49"));

        // With no usable nick the callback still runs and brings an empty map, but no request is
        // made. The short wait gives a stray second GET time to arrive before the count is
        // compared.
        const std::optional<Styles> none = w.fetch({ QStringLiteral(" "), QString() });
        QVERIFY(none && none->isEmpty());
        QTest::qWait(50);
        QCOMPARE(w.count("GET"), 1);
    }

    void failedFetchGivesEmptyMap_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("delayMs");
        // The body alone would parse into one entry, so the empty result shows that the status is
        // looked at first.
        QTest::newRow("server error") << 500 << QByteArray(R"({"ana":{}})") << 0;
        QTest::newRow("not json") << 200 << QByteArray("<html>hola</html>") << 0;
        QTest::newRow("wrong type") << 200 << QByteArray(R"({"ana":{"color":"rojo"}})") << 0;
        // Valid JSON padded with blanks beyond the size limit: without the limit it would give one
        // entry, so nothing but its length can reject it.
        QByteArray huge = "{\"ana\":{}" + QByteArray(NickStyleService::kMaxAnswerBytes + 10, ' ') + "}";
        QTest::newRow("huge") << 200 << huge << 0;
        // The server holds the answer back far longer than this test waits in real time. The
        // request therefore ends through the time-out, which runs on the manual clock.
        QTest::newRow("time-out") << 200 << QByteArray(R"({"ana":{}})") << 30'000;
    }
    void failedFetchGivesEmptyMap()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, delayMs);
        Web w;
        QVERIFY(w.ready);
        FakeHttpServer::Response response = FakeHttpServer::Response::json(body, status);
        response.delayMs = delayMs;
        w.http.route("GET", kPath, response);

        std::optional<Styles> result;
        // Calls the service directly instead of w.fetch(), which would block until an answer came
        // and leave no chance to move the clock in between.
        w.service().fetch({ QStringLiteral("ana") }, [&](Styles s) { result = std::move(s); });
        QVERIFY(w.waitFor("GET", 1));
        // Checks the exact limit: one millisecond before kRequestTimeoutMs the callback has not
        // run, and the last millisecond ends the request. The real waits let queued events run, so
        // an early result would show.
        if (delayMs > 0) {
            QTest::qWait(100);
            QVERIFY(!result);
            w.fx.clock.advance(NickStyleService::kRequestTimeoutMs - 1);
            QTest::qWait(50);
            QVERIFY(!result);
            w.fx.clock.advance(1);
        }
        QVERIFY(QTest::qWaitFor([&] { return result.has_value(); }, 5000));
        QVERIFY(result->isEmpty());
    }

    void untrustedCertificateGivesEmptyMap()
    {
        Web w;
        QVERIFY(w.ready);
        // The settings change after Web has already created the service, so the test also relies
        // on the CA bundle being looked up when the request is made and not when the service is
        // built.
        DeploymentSettings settings = deployment();
        settings.set(QStringLiteral("tls/extra_ca_bundle"), QString());
        DeploymentSettings::setInstance(settings);
        // A valid style, so an empty map can only mean that the answer did not get through. The
        // handshake fails before any HTTP is sent, which is why the server counts no GET while the
        // callback still runs.
        w.answer = R"({"ana":{"aura":"fire"}})";
        const std::optional<Styles> got = w.fetch({ QStringLiteral("ana") });
        QVERIFY(got && got->isEmpty());
        QCOMPARE(w.count("GET"), 0);
    }

    void publishBodies()
    {
        Web w;
        QVERIFY(w.ready);
        // Each finished save adds one. The three calls start without waiting for each other, so
        // the order in which the server sees them is not fixed.
        int done = 0;
        w.service().save(QStringLiteral("Ana"), QStringLiteral("fire"), 7, QStringLiteral("F"), QStringLiteral("online"),
                         QStringLiteral("h1"), 1700000000, [&] { ++done; });
        // An unset colour is sent as null, whereas an unset gender, avatar hash or time leaves its
        // key out of the body altogether.
        w.service().save(QStringLiteral("Ana"), QStringLiteral("none"), std::nullopt, std::nullopt, QStringLiteral("away"),
                         std::nullopt, std::nullopt, [&] { ++done; });
        w.service().savePresence(QStringLiteral("Ana"), QStringLiteral("offline"), 1700000001, [&] { ++done; });
        QVERIFY(QTest::qWaitFor([&] { return done == 3; }, 5000));

        QStringList bodies;
        for (const auto& r : w.requests("POST")) {
            QCOMPARE(r.path, kPath);
            QCOMPARE(r.header("Content-Type"), QByteArray("text/plain;charset=UTF-8"));
            bodies << QString::fromUtf8(r.body);
        }
        // Sorting makes the comparison independent of arrival order: "aura":"fire" comes before
        // "aura":"none", and both before "presence". The bodies are compared as text, so the order
        // of the keys is part of what is checked.
        bodies.sort();
        QCOMPARE(bodies,
                 QStringList({
                     R"({"nick":"Ana","aura":"fire","color":7,"avatarHash":"h1","gender":"F","presence":"online","presenceAt":1700000000})",
                     R"({"nick":"Ana","aura":"none","color":null,"presence":"away"})",
                     R"({"nick":"Ana","presence":"offline","presenceAt":1700000001})",
                 }));

        // A blank nick sends nothing and still finishes.
        w.service().savePresence(QStringLiteral("  "), QStringLiteral("online"), 1, [&] { ++done; });
        w.service().save(QString(), QStringLiteral("fire"), 1, std::nullopt, QStringLiteral("online"), std::nullopt,
                         std::nullopt, [&] { ++done; });
        // Compared without running the event loop: for a blank nick the callback is called before
        // the method returns.
        QCOMPARE(done, 5);
        QTest::qWait(50);
        QCOMPARE(w.count("POST"), 3);
    }

    // --- the cache -----------------------------------------------------------

    void lookupsBatchOverTheDelayWithOneRequestInFlightPerNick()
    {
        Web w;
        QVERIFY(w.ready);
        RemoteNickStyles& remote = w.remote();
        // The answer is held back for 300 ms of real time so that the request is still running
        // when "ana" is looked up again below.
        FakeHttpServer::Response slow = FakeHttpServer::Response::json(R"({"ana":{"aura":"fire"},"bob":{"color":3}})");
        slow.delayMs = 300;
        w.http.route("GET", kPath, slow);

        // An empty nick has no style and is not queued either, as the request below names just the
        // other two.
        QCOMPARE(remote.styleFor(QString()), std::nullopt);
        QCOMPARE(remote.styleFor(QStringLiteral("Ana")), std::nullopt);
        // The first lookup starts the delay and later ones do not restart it: lookups at 0 and 100
        // ms, nothing at 199, one request with both nicks at 200. A delay restarted by "BOB" would
        // end at 300 and fail the wait for the GET.
        w.fx.clock.advance(100);
        QCOMPARE(remote.styleFor(QStringLiteral("BOB")), std::nullopt);
        w.fx.clock.advance(99);
        QTest::qWait(50);
        QCOMPARE(w.count("GET"), 0);
        w.fx.clock.advance(1);
        QVERIFY(w.waitFor("GET", 1));
        QCOMPARE(w.nicksOf(0), QByteArray("ana%2Cbob"));

        // Asked again while its request runs: no second request.
        QVERIFY(remote.styleFor(QStringLiteral("ana")) == std::nullopt);
        w.fx.clock.advance(RemoteNickStyles::kBatchDelayMs);
        // Created before the event loop runs again, so the notification that the delayed answer
        // causes is counted from the first.
        QSignalSpy changed(&remote, &NotifierBase::changed);
        QVERIFY(changed.wait(5000));
        QCOMPARE(changed.count(), 1); // one notification for the whole answer
        QCOMPARE(w.count("GET"), 1);
        QCOMPARE(remote.styleFor(QStringLiteral("Ana"))->aura(), QStringLiteral("fire"));
        // The state is keyed by the lower-case nick. styleFor() finds an entry under any spelling,
        // but code that reads state() directly must use the lower-case key.
        QCOMPARE(remote.state().value(QStringLiteral("bob")).color(), std::optional<qint64>(3));
    }

    void aBatchHoldsAtMostFiftyNicks()
    {
        Web w;
        QVERIFY(w.ready);
        // Seventy lookups fall into one delay. Only one request of fifty nicks goes out; the pause
        // before counting would reveal a second one sent right behind it.
        for (int i = 0; i < 70; ++i)
            w.remote().styleFor(QStringLiteral("n%1").arg(i));
        w.fx.clock.advance(RemoteNickStyles::kBatchDelayMs);
        QVERIFY(w.waitFor("GET", 1));
        w.idle();
        QCOMPARE(w.count("GET"), 1);
        QCOMPARE(w.nicksOf(0).split('%').size(), 50);
    }

    void answeredNickIsAskedAgainOnlyAfterFifteenSeconds()
    {
        Web w;
        QVERIFY(w.ready);
        RemoteNickStyles& remote = w.remote();
        w.answer = R"({"ana":{"aura":"fire"}})";
        remote.styleFor(QStringLiteral("ana"));
        w.fx.clock.advance(RemoteNickStyles::kBatchDelayMs);
        QVERIFY(w.waitFor("GET", 1));
        // The answer has to be stored before the clock moves. As the manual clock stands still
        // meanwhile, request and answer share one moment and the 15 seconds can be counted from it
        // exactly.
        QVERIFY(QTest::qWaitFor([&] { return remote.state().contains(QStringLiteral("ana")); }, 5000));

        w.fx.clock.advance(14'000);
        // A lookup within the delay still returns the cached style; what it does not do is queue
        // the nick again.
        QCOMPARE(remote.styleFor(QStringLiteral("ana"))->aura(), QStringLiteral("fire"));
        w.fx.clock.advance(RemoteNickStyles::kBatchDelayMs);
        w.idle();
        QCOMPARE(w.count("GET"), 1);

        // 14,000 ms and one batch delay have passed, so this step brings the total to exactly
        // 15,000. The lookup at that moment is the first one that asks again.
        w.fx.clock.advance(15'000 - 14'000 - RemoteNickStyles::kBatchDelayMs);
        remote.styleFor(QStringLiteral("ana"));
        w.fx.clock.advance(RemoteNickStyles::kBatchDelayMs);
        QVERIFY(w.waitFor("GET", 2));

        // invalidate() makes the next lookup ask at once.
        QVERIFY(w.waitReplies(2));
        // The second reply was awaited first, because a lookup during a running request starts no
        // new one, invalidated or not. The other spelling shows that the entry is found whatever
        // the case.
        remote.invalidate(QStringLiteral("ANA"));
        remote.styleFor(QStringLiteral("ana"));
        w.fx.clock.advance(RemoteNickStyles::kBatchDelayMs);
        QVERIFY(w.waitFor("GET", 3));
    }

    void emptyAnswerWaitsFifteenSecondsPartialAnswerAsksTheRestAgain()
    {
        Web w;
        QVERIFY(w.ready);
        RemoteNickStyles& remote = w.remote();
        remote.styleFor(QStringLiteral("ana"));
        remote.styleFor(QStringLiteral("bob"));
        w.fx.clock.advance(RemoteNickStyles::kBatchDelayMs);
        QVERIFY(w.waitFor("GET", 1));
        // The default answer "{}" has to be handled before the next lookups. It names neither
        // nick, and yet both now wait, as the unchanged count after 1,000 ms plus a batch delay
        // shows.
        QVERIFY(w.waitReplies(1));
        w.fx.clock.advance(1000);
        remote.styleFor(QStringLiteral("ana"));
        remote.styleFor(QStringLiteral("bob"));
        w.fx.clock.advance(RemoteNickStyles::kBatchDelayMs);
        w.idle();
        QCOMPARE(w.count("GET"), 1);

        // This answer knows only one of the two nicks. In an answer that is not empty, a nick left
        // out gets no waiting time, unlike in the empty answer above.
        w.answer = R"({"ana":{"aura":"heart"}})";
        w.fx.clock.advance(RemoteNickStyles::kRefetchAfterMs);
        remote.styleFor(QStringLiteral("ana"));
        remote.styleFor(QStringLiteral("bob"));
        w.fx.clock.advance(RemoteNickStyles::kBatchDelayMs);
        QVERIFY(w.waitFor("GET", 2));
        QCOMPARE(w.nicksOf(1), QByteArray("ana%2Cbob"));
        QVERIFY(w.waitReplies(2));
        QCOMPARE(remote.styleFor(QStringLiteral("ana"))->aura(), QStringLiteral("heart"));
        // This lookup does two things: it shows that "bob" has no style, and it queues him for the
        // third request, which names him alone because "ana" has just been answered.
        QCOMPARE(remote.styleFor(QStringLiteral("bob")), std::nullopt);
        w.fx.clock.advance(RemoteNickStyles::kBatchDelayMs);
        QVERIFY(w.waitFor("GET", 3));
        QCOMPARE(w.nicksOf(2), QByteArray("bob"));
    }

    void equalAnswerLeavesTheStateUntouched()
    {
        Web w;
        QVERIFY(w.ready);
        RemoteNickStyles& remote = w.remote();
        w.answer = R"({"ana":{"aura":"fire","color":7}})";
        remote.styleFor(QStringLiteral("ana"));
        w.fx.clock.advance(RemoteNickStyles::kBatchDelayMs);
        QVERIFY(QTest::qWaitFor([&] { return remote.state().contains(QStringLiteral("ana")); }, 5000));

        // The spy starts after the first style was stored, so it counts only what the repeated
        // answers cause.
        QSignalSpy changed(&remote, &NotifierBase::changed);
        remote.invalidate(QStringLiteral("ana"));
        remote.styleFor(QStringLiteral("ana"));
        w.fx.clock.advance(RemoteNickStyles::kBatchDelayMs);
        QVERIFY(w.waitFor("GET", 2));
        // An equal answer sends no signal to wait for. Only after the reply has been handled does
        // a count of zero mean anything.
        QVERIFY(w.waitReplies(2));
        QCOMPARE(changed.count(), 0);

        w.answer = R"({"ana":{"aura":"fire","color":8}})";
        // invalidate() lifts the waiting time but keeps the stored style, so the new answer can
        // still be compared with the old one. Here the colour differs, 8 against 7, and a
        // notification follows.
        remote.invalidate(QStringLiteral("ana"));
        remote.styleFor(QStringLiteral("ana"));
        w.fx.clock.advance(RemoteNickStyles::kBatchDelayMs);
        QVERIFY(changed.wait(5000));
        QCOMPARE(remote.state().value(QStringLiteral("ana")).color(), std::optional<qint64>(8));
    }

    void publishedStyleDrivesNickColourAndAura()
    {
        Web w;
        QVERIFY(w.ready);
        ProviderScope& scope = *w.fx.scope;
        w.answer = R"({"Ana":{"aura":"fire","color":7},"Eva":{"aura":"sparkles","color":16777215},"Ada":{"aura":"none"}})";
        // Before any answer the colour falls back to the one derived from the nick and there is no
        // aura. These three calls also queue their nicks, which is why one batch delay later all
        // three styles are there.
        QCOMPARE(displayColorForNick(QStringLiteral("Ana"), scope), colorForNick(QStringLiteral("Ana")));
        QCOMPARE(displayAuraForNick(QStringLiteral("Eva"), scope, false), std::nullopt);
        QCOMPARE(displayAuraForNick(QStringLiteral("Ada"), scope, true), std::nullopt);
        w.fx.clock.advance(RemoteNickStyles::kBatchDelayMs);
        QVERIFY(QTest::qWaitFor([&] { return w.remote().state().size() == 3; }, 5000));

        // A small published colour is an index into the palette: 7 selects kNickColors[7].
        QCOMPARE(displayColorForNick(QStringLiteral("ana"), scope).rgba(), kNickColors[7]);
        // Eva's number is not taken as a configured colour, so her display colour stays the one
        // derived from her nick.
        QCOMPARE(configuredColorForNick(QStringLiteral("Eva"), scope), std::nullopt);
        QCOMPARE(displayColorForNick(QStringLiteral("Eva"), scope), colorForNick(QStringLiteral("Eva")));
        QCOMPARE(displayAuraForNick(QStringLiteral("ana"), scope, false), std::optional<NickAura>(NickAura::fire));
        QCOMPARE(displayAuraForNick(QStringLiteral("Eva"), scope, false), std::nullopt); // unknown aura name
        QCOMPARE(displayAuraForNick(QStringLiteral("Ada"), scope, false), std::nullopt);

        // The own nick shows the local aura, and the published one while the
        // local choice is "none".
        QString ownAura = QStringLiteral("heart");
        // The source is called at the time of each lookup and captures the variable by reference,
        // so assigning `ownAura` is enough to change the result; no sync or notification is
        // needed.
        w.remote().setOwnStyleSource([&] {
            RemoteNickStyles::OwnStyle s;
            s.aura = ownAura;
            return s;
        });
        QCOMPARE(displayAuraForNick(QStringLiteral("ana"), scope, true), std::optional<NickAura>(NickAura::heart));
        // The local aura wins even over a published "none".
        QCOMPARE(displayAuraForNick(QStringLiteral("Ada"), scope, true), std::optional<NickAura>(NickAura::heart));
        ownAura = QStringLiteral("none");
        QCOMPARE(displayAuraForNick(QStringLiteral("ana"), scope, true), std::optional<NickAura>(NickAura::fire));
        // An unknown local name is not the same as "none": it does not let the published "fire"
        // through, and no aura is shown.
        ownAura = QStringLiteral("bogus");
        QCOMPARE(displayAuraForNick(QStringLiteral("ana"), scope, true), std::nullopt);
    }

    // --- publishing and offline --------------------------------------------------

    void syncPostsPresenceAndTheFullStyleOnlyWhenItChanged()
    {
        Web w;
        QVERIFY(w.ready);
        RemoteNickStyles& remote = w.remote();
        // The source hands out this object as it is at each sync, so the steps below publish a new
        // style just by changing its fields.
        RemoteNickStyles::OwnStyle own;
        remote.setOwnStyleSource([&] { return own; });
        w.fx.scope->read(currentNicknameProvider).set(QStringLiteral("Ana"));
        // A sync posts only while the engine is connected and an own nick is known, so both are
        // set up before the clock moves.
        QVERIFY(w.connectIrc());

        // The n-th POST must have arrived before this is called, which is why a waitFor() comes
        // before each use.
        auto bodyOf = [&](int n) { return QJsonDocument::fromJson(w.requests("POST").at(n).body).object(); };

        // The first run comes 30 s after the first read.
        w.fx.clock.advance(RemoteNickStyles::kSyncIntervalMs - 1);
        QTest::qWait(50);
        QCOMPARE(w.count("POST"), 0);
        w.fx.clock.advance(1);
        QVERIFY(w.waitFor("POST", 1));
        // With a style that is still at its defaults only the presence goes out. The time is in
        // seconds, while the clock counts milliseconds.
        QCOMPARE(QString::fromUtf8(w.requests("POST").at(0).body),
                 QStringLiteral(R"({"nick":"Ana","presence":"online","presenceAt":%1})").arg(w.fx.clock.nowMs() / 1000));

        own.aura = QStringLiteral("fire");
        own.gender = QStringLiteral("♀");
        w.fx.clock.advance(RemoteNickStyles::kSyncIntervalMs);
        QVERIFY(w.waitFor("POST", 2));
        // The whole style is sent as soon as something in it is set: the unset colour appears as
        // null, the avatar hash is the MD5 of the nick, and the symbol has become the code "F".
        // The first arg() inserts hex digits only, so the second one still finds its own marker.
        QCOMPARE(QString::fromUtf8(w.requests("POST").at(1).body),
                 QStringLiteral(R"({"nick":"Ana","aura":"fire","color":null,"avatarHash":"%1","gender":"F","presence":"online","presenceAt":%2})")
                     .arg(QString::fromLatin1(md5(QStringLiteral("Ana"))))
                     .arg(w.fx.clock.nowMs() / 1000));
        QVERIFY(w.waitReplies(2));

        w.fx.clock.advance(RemoteNickStyles::kSyncIntervalMs);
        QVERIFY(w.waitFor("POST", 3));
        // Nothing changed since the last full post, so this one carries the presence without the
        // style. Changing the colour below brings the full form back.
        QVERIFY(!bodyOf(2).contains(QStringLiteral("aura")));

        own.color = 5;
        w.fx.clock.advance(RemoteNickStyles::kSyncIntervalMs);
        QVERIFY(w.waitFor("POST", 4));
        QCOMPARE(bodyOf(3).value(QStringLiteral("color")).toInt(), 5);
        QCOMPARE(w.count("GET"), 0); // nothing on screen to refresh
    }

    void syncPublishesTheOwnStyleOfTheNotificationSettings()
    {
        Web w;
        QVERIFY(w.ready);
        // Reading the provider here creates the cache and starts its 30-second rhythm. No own
        // style source is set, so the style has to come from the notification settings by default.
        RemoteNickStyles& remote = w.remote();
        NotificationSettingsNotifier& settings = w.fx.scope->read(notificationSettingsProvider);
        w.fx.clock.advance(1); // the settings load
        NotificationSettings::Changes changes;
        changes.nickAura = QStringLiteral("crown");
        changes.nickColor = std::optional<qint64>(12);
        changes.gender = QStringLiteral("⚧");
        changes.presenceStatus = QStringLiteral("away");
        settings.update(changes);
        w.fx.scope->read(currentNicknameProvider).set(QStringLiteral("Ana"));
        QVERIFY(w.connectIrc());

        w.fx.clock.advance(RemoteNickStyles::kSyncIntervalMs);
        // Already the first post is a full one, because the settings above differ from an empty
        // style. The gender symbol is turned into its code on the way, here "O".
        QVERIFY(w.waitFor("POST", 1));
        const QJsonObject body = QJsonDocument::fromJson(w.requests("POST").at(0).body).object();
        QCOMPARE(body.value(QStringLiteral("aura")).toString(), QStringLiteral("crown"));
        QCOMPARE(body.value(QStringLiteral("color")).toInt(), 12);
        QCOMPARE(body.value(QStringLiteral("gender")).toString(), QStringLiteral("O"));
        QCOMPARE(body.value(QStringLiteral("presence")).toString(), QStringLiteral("away"));
        QCOMPARE(displayAuraForNick(QStringLiteral("Ana"), *w.fx.scope, true), std::optional<NickAura>(NickAura::crown));
        Q_UNUSED(remote);
    }

    void disconnectPostsOwnOfflineOnce()
    {
        Web w;
        QVERIFY(w.ready);
        RemoteNickStyles& remote = w.remote();
        IRCService& engine = w.fx.engine();
        w.fx.scope->read(currentNicknameProvider).set(QStringLiteral("Ana"));

        // Nothing was published yet: a disconnect posts nothing.
        QVERIFY(w.connectIrc());
        // The connection is lost before any sync has run, so nobody was told that the user is
        // online and there is nothing to take back.
        QVERIFY(w.dropIrc());
        QTest::qWait(50);
        QCOMPARE(w.count("POST"), 0);

        QVERIFY(w.connectIrc()); // the user's connect ends the armed reconnect
        w.fx.clock.advance(RemoteNickStyles::kSyncIntervalMs);
        QVERIFY(w.waitFor("POST", 1));
        // The online post has to be finished before the connection drops, so that the disconnect
        // finds a presence that was really published.
        QVERIFY(w.waitReplies(1));

        QVERIFY(w.dropIrc());
        QVERIFY(w.waitFor("POST", 2));
        // The loss itself triggers this post; the clock has not moved since the sync, so no timer
        // can have caused it.
        QCOMPARE(QString::fromUtf8(w.requests("POST").at(1).body),
                 QStringLiteral(R"({"nick":"Ana","presence":"offline","presenceAt":%1})").arg(w.fx.clock.nowMs() / 1000));
        // Another loss, with no sync since the last one, posts nothing; the
        // server is gone for good, so no reconnect comes back either.
        QVERIFY(w.connectIrc());
        w.irc.shutdown();
        QVERIFY(QTest::qWaitFor([&] { return !engine.isConnected(); }, 5000));
        // A sync while disconnected posts nothing either.
        w.fx.clock.advance(RemoteNickStyles::kSyncIntervalMs);
        // Covers both quiet cases at once, the repeated loss and the sync without a connection.
        // The count of two stands for one online and one offline post.
        QTest::qWait(100);
        QCOMPARE(w.count("POST"), 2);
        Q_UNUSED(remote);
    }

    void quitOfACachedUserShowsHimOfflineOnce()
    {
        Web w;
        QVERIFY(w.ready);
        RemoteNickStyles& remote = w.remote();
        IRCService& engine = w.fx.engine();
        w.fx.scope->read(currentNicknameProvider).set(QStringLiteral("Ana"));
        w.answer = R"({"bob":{"aura":"fire","presence":"online"},"ana":{"presence":"online"}})";
        remote.styleFor(QStringLiteral("bob"));
        remote.styleFor(QStringLiteral("ana"));
        w.fx.clock.advance(RemoteNickStyles::kBatchDelayMs);
        // Both styles must be cached first: a QUIT matters only for nicks the cache knows, and
        // "ana" is cached to show that the own nick is left out all the same.
        QVERIFY(QTest::qWaitFor([&] { return remote.state().size() == 2; }, 5000));

        // A QUIT tells the engine's offline-nick listeners.
        engine.handleIncomingLine(QStringLiteral(":Zed!z@h.example QUIT :adiós")); // no cached style
        engine.handleIncomingLine(QStringLiteral(":ANA!a@h.example QUIT :adiós")); // the own nick
        engine.handleIncomingLine(QStringLiteral("QUIT :sin prefijo"));            // no nick at all
        // The three lines above are checked through the posts: had one of them published
        // something, the first POST below would not be Bob's.
        QSignalSpy changed(&remote, &NotifierBase::changed);
        engine.handleIncomingLine(QStringLiteral(":Bob!b@h.example QUIT :adiós"));
        // Compared right after the line was handled, without waiting: the cache marks the user
        // within the same call.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(remote.state().value(QStringLiteral("bob")).presence(), std::optional<QString>(QStringLiteral("offline")));
        // Only the presence is replaced; the rest of the cached style stays.
        QCOMPARE(remote.state().value(QStringLiteral("bob")).aura(), QStringLiteral("fire"));
        QVERIFY(w.waitFor("POST", 1));
        // The nick is posted as the QUIT line spells it, "Bob", although the cache keys him as
        // "bob".
        QCOMPARE(QString::fromUtf8(w.requests("POST").at(0).body),
                 QStringLiteral(R"({"nick":"Bob","presence":"offline","presenceAt":%1})").arg(w.fx.clock.nowMs() / 1000));

        // He is already marked offline, so a second QUIT, in another spelling, neither posts nor
        // notifies.
        engine.handleIncomingLine(QStringLiteral(":bob!b@h.example QUIT :otra vez"));
        QTest::qWait(100);
        QCOMPARE(w.count("POST"), 1);
        QCOMPARE(changed.count(), 1);
        // Marked just now: a lookup does not ask for him again yet.
        remote.styleFor(QStringLiteral("bob"));
        w.fx.clock.advance(RemoteNickStyles::kBatchDelayMs);
        w.idle();
        QCOMPARE(w.count("GET"), 1);
    }

    void syncRefreshesRecentSendersAndTheUsersOnScreen()
    {
        Web w;
        QVERIFY(w.ready);
        IRCService& engine = w.fx.engine();
        // The channel's topic reply, then its names: Zoe and Bob are in it.
        engine.handleIncomingLine(QStringLiteral(":irc.test 332 yo #sala :tema"));
        engine.handleIncomingLine(QStringLiteral(":irc.test 353 yo = #sala :Zoe Bob"));
        QCOMPARE(engine.channel(QStringLiteral("#sala"))->users(), (QStringList { "Zoe", "Bob" }));
        RemoteNickStyles& remote = w.remote();
        const qint64 t = w.fx.clock.nowMs();
        // The list covers the cases for collecting senders: "ANA" repeats "Ana" in another case
        // and one message has no sender.
        w.fx.scope->read(messagesProvider).set({
            IRCMessage(QStringLiteral("Ana"), QStringLiteral("#sala"), QStringLiteral("hola"), t),
            IRCMessage(QStringLiteral("bob"), QStringLiteral("#sala"), QStringLiteral("hey"), t),
            IRCMessage(QString(), QStringLiteral("#sala"), QStringLiteral("sistema"), t),
            IRCMessage(QStringLiteral("ANA"), QStringLiteral("#sala"), QStringLiteral("otra"), t),
        });
        // Spelled differently from the channel the server named, "#sala"; its users are found all
        // the same.
        w.fx.scope->read(currentChannelProvider).set(QStringLiteral("#Sala"));
        w.answer = R"({"zoe":{"aura":"heart"}})";

        w.fx.clock.advance(RemoteNickStyles::kSyncIntervalMs);
        QVERIFY(w.waitFor("GET", 1));
        // Senders come first, lower-cased and without repeats or blanks, then the channel's users
        // in the order of the names reply. The two lists are joined as they are, so "bob" stands
        // in both parts. The request leaves at the sync itself, with no batch delay after it.
        QCOMPARE(w.nicksOf(0), QByteArray("ana%2Cbob%2Czoe%2Cbob"));
        QVERIFY(QTest::qWaitFor([&] { return remote.state().contains(QStringLiteral("zoe")); }, 5000));
        QCOMPARE(w.count("POST"), 0); // no own nick: nothing published
    }
};

// The test class has a Q_OBJECT macro in a source file, so the generated moc code is included
// below, where the class is already declared.
WL_TEST_GUILESS_MAIN(TstNickStyleService)
#include "tst_nick_style_service.moc"
