// The avatar service against a fake network web API over HTTPS (test CA),
// with the cache and the requests' time-outs on a manual clock: the proxy
// rule, one request per nick and preference, the 60 s cache, invalidation,
// the default-avatar copy and its rest, the GIF upload's every result, and
// answers that come to nothing.

#include "fake_network_web_api.h"
#include "irc/engine_harness.h"
#include "manual_time_source.h"
#include "test_ca.h"
#include "test_main.h"

#include "services/avatar_service.h"
#include "services/network_http.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTest>
#include <QUrlQuery>

#include <algorithm>
#include <memory>
#include <optional>

using Api = FakeNetworkWebApi;
using Answer = std::optional<QString>;

namespace {

// The literal contains NUL bytes. QByteArrayLiteral takes its length from the array, so all the
// bytes are kept; the plain QByteArray(const char*) constructor would stop at the first NUL and
// shorten every upload and comparison made with it.
const QByteArray kGif = QByteArrayLiteral("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x00\x00\x00\x00");

// Works out the expected key apart from the service: the lower-case hex of the MD5 digest, with no
// trimming or case change. A test that expects the trimmed nick's key therefore has to pass the
// trimmed nick, as md5("Ana") does for " Ana ".
QString md5(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// An answer that promises 900 bytes and ends after 10.
FakeHttpServer::Response cutMidBody()
{
    FakeHttpServer::Response r = FakeHttpServer::Response::bytes(QByteArray(10, 'x'), "image/png");
    // The length is stated by hand and the response marked withoutLength, so that the false 900
    // stands beside a body of only 10 bytes. The receiver then sees the connection end early,
    // which the tests expect to be treated as a failure and not as a short picture.
    r.headers.append(qMakePair(QByteArray("Content-Length"), QByteArray("900")));
    r.withoutLength = true;
    return r;
}

// The fake API, the service and the requests' time-outs on one manual
// clock, the caches empty.
struct Env {
    Api api;
    ManualTimeSource clock;
    // The receiver for answers when a test names none of its own. It goes away with the Env, and
    // an answer whose receiver is gone is not delivered.
    QObject context;

    Env()
    {
        // The service is used through static functions, so its state would carry over from one
        // test to the next. Clearing it before the new clock is set means that no entry stamped by
        // another test's clock can decide an answer here.
        AvatarService::resetForTests();
        AvatarService::setTimeSourceForTests(&clock);
        NetworkHttp::instance().setTimeSource(&clock);
    }
    // The body of a destructor runs before the members are destroyed, so the clock is still alive
    // while the service and NetworkHttp are told to let go of it. Both outlast this Env; without
    // these calls they would keep a pointer to a dead clock.
    ~Env()
    {
        AvatarService::resetForTests();
        AvatarService::setTimeSourceForTests(nullptr);
        NetworkHttp::instance().setTimeSource(nullptr);
    }

    // Asks for the best avatar without waiting; the answer lands in `into`.
    void ask(const QString& nick, bool animated, std::optional<Answer>& into, QObject* ctx = nullptr)
    {
        // The callback holds a reference to `into`, so the caller's variable must live until the
        // answer has come or the receiver is gone. Passing another `ctx` lets a test destroy the
        // asker while the request is running.
        AvatarService::getBestAvatarUrl(nick, animated, ctx ? ctx : &context, [&into](const Answer& a) { into = a; });
    }
    // Asks and waits for the answer.
    std::optional<Answer> best(const QString& nick, bool animated = false)
    {
        // Two layers of optional tell two things apart. An empty outer value means that no answer
        // came within ten seconds of real time; a filled outer value with an empty inner one means
        // the service answered "no avatar". The wait does not move the manual clock, so request
        // time-outs do not run down meanwhile.
        std::optional<Answer> answer;
        ask(nick, animated, answer);
        (void)QTest::qWaitFor([&] { return answer.has_value(); }, 10000);
        return answer;
    }
    // Counts the HEAD requests that reached the proxy. This is how the cache tests tell a cached
    // answer, which leaves the number alone, from a new lookup, which raises it by one.
    int heads() const { return api.count(Api::AvatarProxy, "HEAD"); }

    std::optional<UploadAvatarResult> upload(const QString& nick, const QByteArray& bytes)
    {
        // Empty on return only if the callback did not come within ten real seconds. A refused
        // upload still gives a value, with `success` false, so tests check that a result exists
        // before they read it.
        std::optional<UploadAvatarResult> result;
        AvatarService::uploadAvatarGif(nick, bytes, &context, [&](const UploadAvatarResult& r) { result = r; });
        (void)QTest::qWaitFor([&] { return result.has_value(); }, 10000);
        return result;
    }

    // Every default-avatar copy under way has ended (the upload answered
    // or the chain stopped), as the requests tell.
    bool settled() const
    {
        // This holds at once when nothing is in flight, which is also the case before a chain has
        // sent its first request. Callers therefore first wait for a request they expect at the
        // fake API, and only then ask whether all has settled.
        if (!QTest::qWaitFor([] { return NetworkHttp::instance().inFlightCount() == 0; }, 10000))
            return false;
        QTest::qWait(20); // the last answer's callback runs on the next turn
        return true;
    }
};

} // namespace

class TstAvatarService : public QObject {
    Q_OBJECT

private slots:
    // Each test with an Env talks HTTPS under this CA. If it could not be made, failing here stops
    // the whole run with one clear reason, since Qt Test runs no test function after a failed
    // initTestCase.
    void initTestCase() { QVERIFY2(TestCa::instance().isValid(), qPrintable(TestCa::instance().errorString())); }

    // --- keys and addresses ---------------------------------------------------------

    void avatarKey_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("key");
        // A nick that is empty after trimming has the empty string as its key, not the MD5 of an
        // empty string. Callers can thus tell "no nick" from a real key.
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("blanks only") << "  \t "
                                     << "";
        QTest::newRow("plain") << "Ana" << md5("Ana");
        QTest::newRow("blanks around") << " Ana " << md5("Ana");
        // Keys keep the case, so Ana and ana are two pictures for the server. The cache folds the
        // case instead, and several tests below rest on that difference.
        QTest::newRow("case kept") << "ana" << md5("ana");
        QTest::newRow("non-ASCII as UTF-8") << "Ñandú" << md5(QStringLiteral("Ñandú").toUtf8());
        QTest::newRow("emoji") << "Zoë🦊" << md5(QStringLiteral("Zoë🦊").toUtf8());
    }
    void avatarKey()
    {
        QFETCH(QString, nick);
        QFETCH(QString, key);
        QCOMPARE(AvatarService::_generateAvatarHash(nick), key);
        // The fake API must use the same key as the service. If the two drifted apart, pictures
        // set by nick in the fake would no longer be found and the other tests would fail for a
        // misleading reason.
        QCOMPARE(Api::hashOf(nick), key);
    }

    // The engine's avatar poll names a changed picture by the same key: the
    // members whose key the service gives for the asked spelling are the
    // ones the engine reports (its user lists hold IRC nicks only, so the
    // non-ASCII keys are checked by the table above).
    void keyMatchesTheEngines()
    {
        FakeHttpServer http;
        QVERIFY(http.listen(FakeHttpServer::Mode::Https));
        // Spellings chosen against the channel's members Beto, Carla and [Zoe]|afk. " Beto " is
        // trimmed and matches, "carla" does not match Carla because the case counts, "[Zoe]|afk"
        // matches as it is, and the two blank ones share the empty key. That leaves two changes to
        // report.
        const QStringList asked { " Beto ", "carla", "[Zoe]|afk", "   ", "" };
        int polls = 0;
        http.route("GET", IRCService::kAvatarCheckPath, [&](const FakeHttpServer::Request&) {
            // The poll number doubles as the version of each picture: 1 in the first answer and 2
            // in the second. Every listed key therefore looks changed on the second poll, and only
            // the key match decides which members are reported.
            ++polls;
            QJsonObject avatars;
            for (const QString& nick : asked)
                avatars.insert(AvatarService::_generateAvatarHash(nick), QJsonObject { { "png", polls } });
            return FakeHttpServer::Response::json(QJsonDocument(QJsonObject { { "avatars", avatars } }).toJson());
        });
        EngineHarness h;
        // The scripted server returns the token of each numeric PING, so the engine's pings stay
        // answered while the clock is moved on in large amounts.
        h.server.onLine(QRegularExpression(QStringLiteral("^PING (\\d+)$")), { QStringLiteral(":irc.test PONG irc.test :\\1") });
        QVERIFY(h.connect());
        // The settings are shared by the whole process, so a copy is changed and put back as the
        // instance. This happens before the welcome, so the host and the test CA are in place
        // before the clock reaches the first poll.
        DeploymentSettings settings = DeploymentSettings::instance();
        settings.set("hosts/avatar", http.baseUrl());
        settings.set("tls/extra_ca_bundle", TestCa::instance().caCertPath());
        DeploymentSettings::setInstance(settings);
        QVERIFY(h.welcome());
        QVERIFY(h.sendAndWait(":ana!a@me.example JOIN #sala"));
        QVERIFY(h.sendAndWait(QStringLiteral(":irc.test 353 ana = #sala :ana Beto Carla [Zoe]|afk")));
        QStringList changed;
        h.engine->addAvatarChangedListener([&](const QString& nick) { changed << nick; });

        // The first poll records versions, the second reports the changes.
        auto advance = [&](qint64 ms) {
            for (qint64 done = 0; done < ms; done += 5000) {
                h.clock.advance(std::min<qint64>(5000, ms - done));
                h.settle(20);
            }
        };
        advance(IRCService::kAvatarFirstPollMs);
        QTRY_COMPARE_WITH_TIMEOUT(polls, 1, 5000);
        // The route counts a poll before its answer has left the server. This real pause gives the
        // engine time to take in the first versions; without them the second poll would have
        // nothing to differ from.
        QTest::qWait(100);
        // Only the difference is added, because the second poll is due one full interval after the
        // start and not one interval after the first poll.
        advance(IRCService::kAvatarPollIntervalMs - IRCService::kAvatarFirstPollMs);
        QTRY_COMPARE_WITH_TIMEOUT(polls, 2, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(changed.size(), 2, 5000);
        // The order in which members are reported is not part of the check. Sorting goes by code
        // unit, which puts "Beto" before "[Zoe]|afk" because 'B' is 0x42 and '[' is 0x5B.
        changed.sort();
        QCOMPARE(changed, (QStringList { "Beto", "[Zoe]|afk" }));
        // Puts default settings back, so that later tests do not inherit the address of this
        // test's server.
        DeploymentSettings::setInstance(DeploymentSettings());
    }

    // The addresses: hosts from the deployment, the nick encoded, the time
    // stamp in milliseconds of the service's clock.
    void addresses()
    {
        Env env;
        QVERIFY2(env.api.isReady(), qPrintable(env.api.errorString()));
        // The manual clock stands still unless a test advances it, so this one stamp fits all the
        // addresses built below.
        const QString stamp = QString::number(env.clock.nowMs());
        QCOMPARE(AvatarService::_proxyAvatarUrl("abc"),
                 env.api.baseUrl() + "/api/avatar_image_proxy.php?hash=abc&v=" + stamp);
        QCOMPARE(AvatarService::_proxyAvatarUrl("abc", true),
                 env.api.baseUrl() + "/api/avatar_image_proxy.php?hash=abc&v=" + stamp + "&img=.gif");
        // The nick holds the characters that would break a query. The space becomes %20, Ñ its two
        // UTF-8 bytes %C3%91, & becomes %26 and = becomes %3D. An unencoded & would end the
        // username at "Ana Ñ" and add a parameter x of its own.
        QCOMPARE(AvatarService::getDefaultAvatarUrl("Ana Ñ&x=1"),
                 env.api.baseUrl() + "/generate-default-avatar.php?username=Ana%20%C3%91%26x%3D1&size=400&format=png&t="
                     + stamp);
    }

    // --- the proxy rule -------------------------------------------------------------

    // Only 200 with "x-avatar-exists: true" is an avatar; anything else,
    // bad answers included, is none.
    void proxyRule_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<bool>("found");
        QTest::newRow("announced") << 200 << QByteArray("true") << true;
        // A null QByteArray in this column means that the header is not sent at all, which the
        // handler tells by isNull().
        QTest::newRow("200 without the header") << 200 << QByteArray() << false;
        QTest::newRow("header not exactly true") << 200 << QByteArray("TRUE") << false;
        QTest::newRow("header false") << 200 << QByteArray("false") << false;
        // Shows that the header alone is not enough: the same "true" that counts with 200 is
        // ignored with 404.
        QTest::newRow("404 announced") << 404 << QByteArray("true") << false;
        QTest::newRow("500") << 500 << QByteArray() << false;
    }
    void proxyRule()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, header);
        QFETCH(bool, found);
        Env env;
        QVERIFY(env.api.isReady());
        env.api.setHandler(Api::AvatarProxy, [&](const Api::Request&) {
            Api::Response r = Api::Response::bytes(kGif, "image/gif", status);
            if (!header.isNull())
                r.headers.append(qMakePair(QByteArray("x-avatar-exists"), header));
            return r;
        });
        const auto answer = env.best("Ana");
        QVERIFY(answer);
        QCOMPARE(answer->has_value(), found);
        if (found) {
            // The address a GET shows the picture at: the one asked.
            const QUrl url(**answer);
            QCOMPARE(QUrlQuery(url).queryItemValue("hash"), md5("Ana"));
            // The ask was for the static preference, so the address must not carry the "img"
            // marker that the animated form adds.
            QVERIFY(!QUrlQuery(url).hasQueryItem("img"));
        }
        const QList<Api::Request> heads = env.api.requests(Api::AvatarProxy);
        QCOMPARE(heads.size(), 1);
        QCOMPARE(heads[0].method, QByteArray("HEAD"));
        QCOMPARE(heads[0].query.queryItemValue("hash"), md5("Ana"));
        // The stamp in the request is the service's clock, not the computer's time, so it can be
        // compared exactly.
        QCOMPARE(heads[0].query.queryItemValue("v"), QString::number(env.clock.nowMs()));
    }

    // Answers that come to nothing: none, and no crash.
    void badProxyAnswersAreNone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("slow") << "slow";
        QTest::newRow("untrusted certificate") << "untrusted";
        QTest::newRow("refused connection") << "refused";
    }
    void badProxyAnswersAreNone()
    {
        QFETCH(QString, kind);
        Env env;
        QVERIFY(env.api.isReady());
        // The picture exists on the server, so an answer of "none" below can only come from the
        // failure being tested.
        env.api.setAvatar("Ana", kGif);
        if (kind == "slow") {
            env.api.setDelay(Api::AvatarProxy, 3000);
        } else if (kind == "untrusted") {
            // The fake API is already up, and only what the client trusts is changed, before the
            // ask. The TLS handshake then fails on the certificate, not on a missing server.
            DeploymentSettings settings = DeploymentSettings::instance();
            settings.set("tls/extra_ca_bundle", QString());
            DeploymentSettings::setInstance(settings);
        } else {
            DeploymentSettings settings = DeploymentSettings::instance();
            // Nothing is expected to listen on port 1 of the loopback address, so the connection
            // is turned down at once and no clock needs moving.
            settings.set("hosts/web", "https://127.0.0.1:1");
            DeploymentSettings::setInstance(settings);
        }
        std::optional<Answer> answer;
        env.ask("Ana", false, answer);
        if (kind == "slow") {
            // The clock may move only once the request has arrived; moved earlier, the time would
            // pass before the request's time-out had started. The 3000 ms delay is real time and
            // leaves room to reach the time-out on the manual clock first.
            QVERIFY(env.api.waitFor(Api::AvatarProxy, 1));
            // Checks the limit from both sides: one millisecond short of it there must be no
            // answer yet, and the last millisecond must bring it.
            env.clock.advance(AvatarService::kProxyTimeoutMs - 1);
            QTest::qWait(50);
            QVERIFY(!answer);
            env.clock.advance(1);
        }
        QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 10000);
        // A failure must still be answered, with an empty inner value. An asker left without any
        // answer would fail the wait above.
        QCOMPARE(*answer, Answer());
    }

    // --- the cache ------------------------------------------------------------------

    // Ten views asking at once cost one HEAD and all get its answer, the
    // first asker's going away included.
    void simultaneousAsksShareOneRequest()
    {
        Env env;
        QVERIFY(env.api.isReady());
        env.api.setAvatar("Ana", kGif);
        // Keeps the first HEAD open for 200 ms of real time, so that the later asks come while it
        // is running. With an immediate answer they could be served from the cache, and the
        // sharing of one request would go untested.
        env.api.setDelay(Api::AvatarProxy, 200);
        // The callbacks hold references to these elements, so the vector has its full size from
        // the start. Growing it later would move the elements and leave the references dangling.
        std::vector<std::optional<Answer>> answers(10);
        auto first = std::make_unique<QObject>();
        std::optional<Answer> gone;
        env.ask("Ana", true, gone, first.get());
        for (int i = 0; i < 10; ++i)
            env.ask(i % 2 ? "Ana" : "ANA", true, answers[i]);
        // The asker that started the request is destroyed while it is running. The request must go
        // on for the ten others, and the one who left must get nothing, which the end of the test
        // checks.
        first.reset();
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(answers.begin(), answers.end(), [](const auto& a) { return a.has_value(); }),
                                 10000);
        QCOMPARE(env.heads(), 1);
        for (const auto& a : answers) {
            QVERIFY(a->has_value());
            // All ten hold the same address, though half of them asked for "ANA", whose own key
            // differs. The shared request was made for the first spelling, "Ana".
            QCOMPARE(**a, answers[0]->value());
        }
        QTest::qWait(50);
        QVERIFY(!gone);
    }

    // An answer, found or not, serves for 59.999 s on the service's clock;
    // at 60 s the proxy is asked again.
    void answersServeForSixtySeconds_data()
    {
        QTest::addColumn<bool>("hasAvatar");
        QTest::newRow("found") << true;
        QTest::newRow("none is cached too") << false;
    }
    void answersServeForSixtySeconds()
    {
        QFETCH(bool, hasAvatar);
        Env env;
        QVERIFY(env.api.isReady());
        if (hasAvatar)
            env.api.setAvatar("Ana", kGif);
        const auto first = env.best("Ana");
        QVERIFY(first);
        QCOMPARE(first->has_value(), hasAvatar);
        QCOMPARE(env.heads(), 1);

        env.clock.advance(59'000);
        // Comparing the whole address shows that it came from the cache: it holds the time stamp
        // of the first ask, and one built now would carry a stamp 59 s later.
        QCOMPARE(env.best("Ana"), first);
        // 59,000 + 999 = 59,999 ms, the last moment at which the entry still serves. The next
        // millisecond makes 60,000 and the entry is too old.
        env.clock.advance(999);
        QCOMPARE(env.best("ana"), first);
        QCOMPARE(env.heads(), 1);

        env.clock.advance(1);
        QVERIFY(env.best("Ana"));
        QCOMPARE(env.heads(), 2);
        // The new answer is cached from when it came.
        env.clock.advance(30'000);
        // This is 90 s after the first answer but only 30 s after the second. If the entry had
        // kept its first time, a third HEAD would be seen.
        QVERIFY(env.best("Ana"));
        QCOMPARE(env.heads(), 2);
    }

    // Alice and alice share an entry; each preference has its own.
    void keysFollowTheLowerCaseNickAndThePreference()
    {
        Env env;
        QVERIFY(env.api.isReady());
        env.api.setAvatar("Alice", kGif);
        const auto upper = env.best("Alice");
        QVERIFY(upper && upper->has_value());
        QCOMPARE(env.best("alice"), upper); // the first answer, though alice's key differs
        QCOMPARE(env.heads(), 1);
        QVERIFY(AvatarService::hasCacheEntryForTests("alice#static"));

        // The static answer is already cached, yet the animated ask must send its own HEAD,
        // because the preference is part of the cache key.
        QVERIFY(env.best("Alice", true));
        QCOMPARE(env.heads(), 2);
        QVERIFY(AvatarService::hasCacheEntryForTests("alice#anim"));
    }

    // An empty or blank nick is none at once, without a request, and cached.
    void blankNickAsksNothing_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "   ";
    }
    void blankNickAsksNothing()
    {
        QFETCH(QString, nick);
        Env env;
        QVERIFY(env.api.isReady());
        QCOMPARE(env.best(nick), std::optional<Answer>(Answer()));
        // The cache key takes the nick lower-cased but not trimmed, so three blanks give an entry
        // whose key begins with three blanks. Trimming is done for the picture's key, not for this
        // one.
        QVERIFY(AvatarService::hasCacheEntryForTests(nick.toLower() + "#static"));
        // A request sent by mistake would take a moment to arrive, so the zero below is read only
        // after a short real wait.
        QTest::qWait(50);
        QCOMPARE(env.api.http().requests().size(), 0);
    }

    // Invalidation drops every key beginning with the lower-cased nick:
    // both preferences, and longer nicks; the next ask refetches.
    void invalidationRefetches()
    {
        Env env;
        QVERIFY(env.api.isReady());
        for (const char* nick : { "Ana", "anabel", "Bea" })
            QVERIFY(env.best(nick));
        QVERIFY(env.best("Ana", true));
        // Three static asks and one animated ask, each with a cache key of its own, make four
        // HEADs.
        QCOMPARE(env.heads(), 4);

        AvatarService::invalidateCache("Ana");
        QVERIFY(!AvatarService::hasCacheEntryForTests("ana#static"));
        QVERIFY(!AvatarService::hasCacheEntryForTests("ana#anim"));
        // The match is by prefix: "anabel#static" begins with "ana" and is dropped too. That costs
        // one extra request later, while "bea#static" stays.
        QVERIFY(!AvatarService::hasCacheEntryForTests("anabel#static"));
        QVERIFY(AvatarService::hasCacheEntryForTests("bea#static"));
        env.api.setAvatar("Ana", kGif);
        // The picture was set for "Ana", and this ask sends the key of "ana", so the server has
        // none for it. The animated ask below spells it "Ana" and finds it, bringing the count to
        // six.
        const auto fresh = env.best("ana");
        QCOMPARE(env.heads(), 5);
        QVERIFY(fresh && !fresh->has_value()); // ana's key, not Ana's
        QVERIFY(env.best("Ana", true)->has_value());
        QCOMPARE(env.heads(), 6);

        // Removing the own avatar forgets locally and sends nothing.
        QVERIFY(!AvatarService::deleteCustomAvatar("  "));
        QVERIFY(AvatarService::deleteCustomAvatar(" Bea "));
        QVERIFY(!AvatarService::hasCacheEntryForTests("bea#static"));
        AvatarService::invalidateAllCache();
        QVERIFY(!AvatarService::hasCacheEntryForTests("ana#anim"));
        QTest::qWait(50);
        // Still the six HEADs from the asks above, so neither removing an avatar nor emptying the
        // cache has sent anything.
        QCOMPARE(env.api.http().requests().size(), 6);
    }

    // --- the default-avatar copy ------------------------------------------------------

    // HEAD (none there), GET of the generated picture, POST of it as
    // "avatar" = key + ".png"; then the cache of the nick is dropped and
    // the proxy serves the copy.
    void defaultCopy()
    {
        Env env;
        QVERIFY(env.api.isReady());
        const QByteArray png = Api::generatedPicture("Bea");
        env.api.setDefaultAvatar("Bea", png);
        // Leaves a cached "none" for the nick. The copy must drop that entry at its end, or the
        // last check of this test would go on getting "none" for up to 60 s.
        QVERIFY(env.best("Bea") == std::optional<Answer>(Answer()));

        AvatarService::saveDefaultAvatarToServer("  Bea ");
        QVERIFY(env.api.waitFor(Api::DefaultAvatarUpload, 1));
        QVERIFY(env.settled());
        // One HEAD is from the ask above and one from the copy itself. The copy asks the proxy
        // again instead of relying on the cached "none".
        QCOMPARE(env.heads(), 2);
        const QList<Api::Request> gets = env.api.requests(Api::DefaultAvatar);
        QCOMPARE(gets.size(), 1);
        QCOMPARE(gets[0].query.queryItemValue("username"), QStringLiteral("Bea"));
        QCOMPARE(gets[0].query.queryItemValue("size"), QStringLiteral("400"));
        QCOMPARE(gets[0].query.queryItemValue("format"), QStringLiteral("png"));
        const QList<FakeHttpServer::MultipartPart> parts = env.api.requests(Api::DefaultAvatarUpload)[0].multipart();
        // The parts are checked by position as well as by name, so reordering them in the service
        // breaks this test. The nick was passed with blanks around it, and both the key and the
        // username must be the trimmed form.
        QCOMPARE(parts.size(), 3);
        QCOMPARE(parts[0].name, QStringLiteral("hash"));
        QCOMPARE(parts[0].data, md5("Bea").toLatin1());
        QCOMPARE(parts[1].name, QStringLiteral("username"));
        QCOMPARE(parts[1].data, QByteArray("Bea"));
        QCOMPARE(parts[2].name, QStringLiteral("avatar"));
        QCOMPARE(parts[2].fileName, md5("Bea") + ".png");
        QCOMPARE(parts[2].contentType, QByteArray("image/png"));
        QCOMPARE(parts[2].data, png);
        QVERIFY(!AvatarService::hasCacheEntryForTests("bea#static"));
        QVERIFY(env.best("Bea")->has_value());
    }

    // The copy stops early: an avatar already there, a failed or empty
    // generator answer, a blank nick; a refused upload keeps the cache.
    void defaultCopyStops_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("gets");
        QTest::addColumn<int>("posts");
        // The last two columns are the GETs to the generator and the POSTs of the copy. Together
        // they show how far the chain went: 0 and 0 stops at or before the HEAD, 1 and 0 after the
        // GET, 1 and 1 at the upload.
        QTest::newRow("avatar already there") << "Bea"
                                              << "exists" << 0 << 0;
        QTest::newRow("generator fails") << "Bea"
                                         << "generator 500" << 1 << 0;
        QTest::newRow("generator empty") << "Bea"
                                         << "generator empty" << 1 << 0;
        QTest::newRow("generator slow") << "Bea"
                                        << "generator slow" << 1 << 0;
        QTest::newRow("generator cut mid-body") << "Bea"
                                                << "generator cut" << 1 << 0;
        QTest::newRow("upload refused") << "Bea"
                                        << "upload 500" << 1 << 1;
        QTest::newRow("blank nick") << "  "
                                    << "" << 0 << 0;
    }
    void defaultCopyStops()
    {
        QFETCH(QString, nick);
        QFETCH(QString, kind);
        QFETCH(int, gets);
        QFETCH(int, posts);
        Env env;
        QVERIFY(env.api.isReady());
        // Serves as a witness. Only a completed copy drops the nick's entry, so it must still be
        // there at the end of every row.
        AvatarService::_setCache("bea#static", std::nullopt);
        if (kind == "exists")
            env.api.setAvatar("Bea", kGif);
        else if (kind == "generator 500")
            env.api.fail(Api::DefaultAvatar, 500, "roto");
        else if (kind == "generator empty")
            env.api.setDefaultAvatar("Bea", QByteArray());
        else if (kind == "generator slow")
            env.api.setDelay(Api::DefaultAvatar, 3000);
        else if (kind == "generator cut")
            env.api.setHandler(Api::DefaultAvatar, [](const Api::Request&) { return cutMidBody(); });
        else if (kind == "upload 500")
            env.api.fail(Api::DefaultAvatarUpload, 500);

        AvatarService::saveDefaultAvatarToServer(nick);
        if (kind == "generator slow") {
            // The time-out of the GET starts with the GET, so the clock is moved only after the
            // generator has been asked; the HEAD before it is then over.
            QVERIFY(env.api.waitFor(Api::DefaultAvatar, 1));
            env.clock.advance(AvatarService::kDefaultGetTimeoutMs);
        }
        // A blank nick sends no HEAD, so waiting for one would only run into the wait's limit and
        // fail.
        if (!nick.trimmed().isEmpty())
            QVERIFY(env.api.waitFor(Api::AvatarProxy, 1));
        QVERIFY(env.settled());
        QTest::qWait(50);
        QCOMPARE(env.api.count(Api::DefaultAvatar), gets);
        QCOMPARE(env.api.count(Api::DefaultAvatarUpload), posts);
        QVERIFY(AvatarService::hasCacheEntryForTests("bea#static"));
    }

    // One copy per nick under way however many views ask, and none again
    // for that nick for ten minutes on the service's clock.
    void oneCopyPerNickPerTenMinutes()
    {
        Env env;
        QVERIFY(env.api.isReady());
        // With every upload refused, the HEAD keeps finding no avatar. Each allowed copy therefore
        // runs through all three requests and can be counted by its upload.
        env.api.fail(Api::DefaultAvatarUpload, 500); // so the proxy never has one
        env.api.setDelay(Api::AvatarProxy, 100);
        // "Bea" and " Bea" are the same nick after trimming, so the five calls make one copy.
        // Carla makes the second, which shows that the limit is held per nick.
        for (int i = 0; i < 5; ++i)
            AvatarService::saveDefaultAvatarToServer(i % 2 ? "Bea" : " Bea");
        AvatarService::saveDefaultAvatarToServer("Carla");
        QVERIFY(env.api.waitFor(Api::DefaultAvatarUpload, 2));
        QVERIFY(env.settled());
        QCOMPARE(env.api.count(Api::DefaultAvatarUpload), 2);
        QCOMPARE(env.heads(), 2);

        // The clock has not moved since the copies began, so the rest is measured exactly: one
        // millisecond short of it no HEAD goes out, and at its end a new copy may run. The rest
        // holds although the upload failed.
        env.clock.advance(AvatarService::kDefaultCopyRestMs - 1);
        AvatarService::saveDefaultAvatarToServer("Bea");
        QTest::qWait(100);
        QCOMPARE(env.heads(), 2);

        env.clock.advance(1);
        AvatarService::saveDefaultAvatarToServer("Bea");
        QVERIFY(env.api.waitFor(Api::DefaultAvatarUpload, 3));
        QCOMPARE(env.heads(), 3);
        // Another spelling is another key, so another copy.
        AvatarService::saveDefaultAvatarToServer("bea");
        QVERIFY(env.api.waitFor(Api::DefaultAvatarUpload, 4));
        QVERIFY(env.settled());
    }

    // --- the GIF upload --------------------------------------------------------------

    void uploadResults_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message"); // "-": none
        QTest::addColumn<bool>("sent");
        const QByteArray kNull;
        // The first two rows are refused before anything is sent, as `sent` false says. The status
        // and body columns have no effect there.
        QTest::newRow("blank nick") << " " << kGif << 200 << kNull << false << "Nick o datos vacíos" << false;
        QTest::newRow("no bytes") << "Ana" << QByteArray() << 200 << kNull << false << "Nick o datos vacíos" << false;
        QTest::newRow("stored, with message")
            << " Ana " << kGif << 200 << QByteArray(R"({"success":true,"message":"Avatar guardado"})") << true
            << "Avatar guardado" << true;
        // With status 200, a body that is not a JSON object counts as stored, without a message.
        // Once the body is an object, its "success" field decides, as the following rows show.
        QTest::newRow("200 plain text") << "Ana" << kGif << 200 << QByteArray("OK") << true << "-" << true;
        QTest::newRow("200 JSON not an object") << "Ana" << kGif << 200 << QByteArray("[1,2]") << true << "-" << true;
        QTest::newRow("refused without message") << "Ana" << kGif << 200 << QByteArray(R"({"success":false})") << false
                                                 << "Error en servidor al subir avatar GIF" << true;
        // The string "true" is not the boolean true, so the upload counts as failed. With no
        // message from the server, the service's own text is given.
        QTest::newRow("success not boolean true") << "Ana" << kGif << 200 << QByteArray(R"({"success":"true"})") << false
                                                  << "Error en servidor al subir avatar GIF" << true;
        QTest::newRow("refused with message") << "Ana" << kGif << 200
                                              << QByteArray(R"({"success":false,"message":"Demasiado grande"})") << false
                                              << "Demasiado grande" << true;
        QTest::newRow("status 500") << "Ana" << kGif << 500 << QByteArray("fallo interno") << false
                                    << "HTTP 500: fallo interno" << true;
    }
    void uploadResults()
    {
        QFETCH(QString, nick);
        QFETCH(QByteArray, bytes);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(QString, message);
        QFETCH(bool, sent);
        Env env;
        QVERIFY(env.api.isReady());
        env.api.setHandler(Api::AvatarUpload, [&](const Api::Request&) { return Api::Response::text(body, status); });
        // An entry to watch: a successful upload must drop it and a failed one must leave it. The
        // key is lower-case because the cache folds the case, though the uploads are for "Ana".
        AvatarService::_setCache("ana#static", std::nullopt);

        const auto result = env.upload(nick, bytes);
        QVERIFY(result);
        QCOMPARE(result->success, success);
        QCOMPARE(result->message, message == "-" ? std::nullopt : std::optional<QString>(message));
        // The address is present exactly when the upload succeeded, so a caller can read it after
        // checking `success`.
        QCOMPARE(result->url.has_value(), success);
        // Success drops the nick's cache, so views find the new picture.
        QCOMPARE(AvatarService::hasCacheEntryForTests("ana#static"), !success);
        if (success) {
            const QUrl url(*result->url);
            QCOMPARE(url.path(), QStringLiteral("/api/avatar_image_proxy.php"));
            QCOMPARE(QUrlQuery(url).queryItemValue("hash"), md5("Ana"));
            // The address given back is the animated form, so it can show the GIF just stored and
            // not a still picture.
            QVERIFY(result->url->endsWith("&img=.gif"));
        }
        QCOMPARE(env.api.count(Api::AvatarUpload), sent ? 1 : 0);
        if (!sent)
            return;
        const QList<FakeHttpServer::MultipartPart> parts = env.api.requests(Api::AvatarUpload)[0].multipart();
        QCOMPARE(parts.size(), 3);
        QCOMPARE(parts[0].name, QStringLiteral("hash"));
        QCOMPARE(parts[0].data, md5("Ana").toLatin1());
        QCOMPARE(parts[1].name, QStringLiteral("username"));
        QCOMPARE(parts[1].data, QByteArray("Ana"));
        QCOMPARE(parts[2].name, QStringLiteral("avatar"));
        QCOMPARE(parts[2].fileName, md5("Ana") + ".gif");
        QCOMPARE(parts[2].contentType, QByteArray("image/gif"));
        // The bytes must arrive unchanged, NUL bytes included, so the service may not treat them
        // as text on the way.
        QCOMPARE(parts[2].data, bytes);
    }

    // Failures on the way give a Spanish reason; the caller's going away
    // gives it nothing.
    void uploadFailures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("slow") << "slow"
                              << "Tiempo de espera agotado al subir avatar GIF";
        QTest::newRow("over the cap") << "big"
                                      << "Respuesta demasiado grande del servidor";
        QTest::newRow("untrusted certificate") << "untrusted"
                                               << "No se pudo conectar con el servidor";
        QTest::newRow("cut mid-body") << "cut"
                                      << "No se pudo conectar con el servidor";
    }
    void uploadFailures()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        Env env;
        QVERIFY(env.api.isReady());
        if (kind == "slow") {
            env.api.setDelay(Api::AvatarUpload, 3000);
        } else if (kind == "big") {
            env.api.setHandler(Api::AvatarUpload, [](const Api::Request&) {
                // Ten bytes more than one MiB, all blanks. What is tested is the size of the
                // answer, not its content, and the message differs from the one for a broken
                // connection.
                return Api::Response::json(QByteArray(int(NetworkHttp::kMiB) + 10, ' '));
            });
        } else if (kind == "cut") {
            env.api.setHandler(Api::AvatarUpload, [](const Api::Request&) { return cutMidBody(); });
        } else {
            // The remaining kind, "untrusted". The CA is taken away after the fake API is up, so
            // the server is there but its certificate is not accepted. The reason given is the
            // same as for a body cut short.
            DeploymentSettings settings = DeploymentSettings::instance();
            settings.set("tls/extra_ca_bundle", QString());
            DeploymentSettings::setInstance(settings);
        }
        std::optional<UploadAvatarResult> result;
        // Called directly and not through env.upload(), which would wait for the result before the
        // clock could be moved for the slow case.
        AvatarService::uploadAvatarGif("Ana", kGif, &env.context, [&](const UploadAvatarResult& r) { result = r; });
        if (kind == "slow") {
            QVERIFY(env.api.waitFor(Api::AvatarUpload, 1));
            env.clock.advance(AvatarService::kUploadTimeoutMs);
        }
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 10000);
        QVERIFY(!result->success);
        QCOMPARE(result->message, std::optional<QString>(message));
        QVERIFY(!result->url);
    }

    void goneCallerGetsNoUploadResult()
    {
        Env env;
        QVERIFY(env.api.isReady());
        // The delay leaves time to destroy the caller after the request has arrived and before its
        // answer goes out.
        env.api.setDelay(Api::AvatarUpload, 200);
        // The callback must stay silent here, so the disappearance of this entry is the only sign
        // that the upload was carried through to its end.
        AvatarService::_setCache("ana#static", std::nullopt);
        bool called = false;
        auto caller = std::make_unique<QObject>();
        AvatarService::uploadAvatarGif("Ana", kGif, caller.get(), [&](const UploadAvatarResult&) { called = true; });
        QVERIFY(env.api.waitFor(Api::AvatarUpload, 1));
        caller.reset();
        // The upload still completes: the cache learns of it.
        QTRY_VERIFY_WITH_TIMEOUT(!AvatarService::hasCacheEntryForTests("ana#static"), 5000);
        // The cache is dropped while the answer is being handled, so a wrongly delivered callback
        // might still come just after it. The short wait gives it the chance to show itself.
        QTest::qWait(50);
        QVERIFY(!called);
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so the moc file has
// to be included after it; without that include the program would not link.
WL_TEST_MAIN(TstAvatarService)
#include "tst_avatar_service.moc"
