// The translation web client against a local HTTPS server trusted through the
// extra CA bundle, on a manual clock: what it asks, which answers count as a
// translation, the Spanish cache and the spacing of requests.

#include "fake_http_server.h"
#include "manual_time_source.h"
#include "test_ca.h"
#include "test_env.h"
#include "test_main.h"

#include "config/deployment_settings.h"
#include "services/translation_service.h"

#include <QTest>

#include <optional>

// Checks the translation client on two levels: whole HTTPS round trips through Web, and the cache
// and spacing rules on a bare service without a server. Network traffic runs on the real event
// loop while the service's time moves only when a case advances the manual clock. A case therefore
// waits for a request or an answer first and advances the clock afterwards. Web also replaces the
// process-wide deployment settings for its lifetime, so only one may exist at a time.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(FakeHttpServer::Response)

namespace {

// Exposes the spacing rule and the cache's insertion to the tests.
class OpenTranslationService final : public TranslationService {
public:
    using TranslationService::_cacheAndReturn;
    using TranslationService::_rateLimit;
    using TranslationService::TranslationService;
};

// Members are built in the order declared, so the clock exists before the service that takes it
// and is destroyed after it.
struct Web {
    FakeHttpServer http;
    ManualTimeSource clock;
    OpenTranslationService service { clock };
    // Stays false when the constructor gave up early; each case checks it before using the server.
    bool ready = false;
    // What "/get" answers next.
    FakeHttpServer::Response answer = FakeHttpServer::Response::json(R"({"responseData":{"translatedText":"hola"}})");

    Web()
    {
        if (!TestCa::instance().isValid() || !http.listen(FakeHttpServer::Mode::Https))
            return;
        // The settings need the server's address, so they can only be made once it is listening.
        // The CA path is what lets the client accept the local certificate.
        DeploymentSettings settings = loopbackDeploymentSettings(http.address(), TestCa::instance().caCertPath());
        settings.set(QStringLiteral("hosts/translation"), http.baseUrl());
        DeploymentSettings::setInstance(settings);
        // The handler reads the answer member at each request, so a case can change it after
        // construction. It captures this, so a Web must stay where it was built.
        http.route("GET", QStringLiteral("/get"), [this](const FakeHttpServer::Request&) { return answer; });
        ready = true;
    }
    // Back to the defaults, so that a later case does not inherit the address of a server that is
    // gone.
    ~Web() { DeploymentSettings::setInstance(DeploymentSettings()); }

    // The answer of one call, waited for on the event loop; none when it
    // did not come.
    template <typename Call>
    std::optional<std::optional<QString>> run(Call call)
    {
        // Two levels of absence: the outer one means the callback has not run, the inner one that
        // the service answered without a translation.
        std::optional<std::optional<QString>> result;
        call([&result](std::optional<QString> t) { result = std::move(t); });
        // The five seconds are real time and nothing here moves the manual clock. A request held
        // back by the spacing rule would never leave during this wait, so callers advance the
        // clock before a second request.
        if (!QTest::qWaitFor([&] { return result.has_value(); }, 5000))
            return std::nullopt;
        return result;
    }
    std::optional<std::optional<QString>> toSpanish(const QString& text)
    {
        return run([&](TranslationService::Result done) { service.translateToSpanish(text, std::move(done)); });
    }
    std::optional<std::optional<QString>> toEnglish(const QString& text)
    {
        return run([&](TranslationService::Result done) { service.translateToEnglish(text, std::move(done)); });
    }
};

} // namespace

class TstTranslationService : public QObject {
    Q_OBJECT

private slots:
    void requestIsTheApiGet_data()
    {
        QTest::addColumn<bool>("spanish");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("rawQ");
        QTest::addColumn<QString>("langpair");
        // The blanks at both ends go, inner spaces become %20, "&" becomes %26 and "?" becomes
        // %3F. Left bare, the "&" would end the q item early.
        QTest::newRow("en to es, trimmed, encoded as a component")
            << true << QStringLiteral("  good morning & more?  ")
            << QStringLiteral("q=good%20morning%20%26%20more%3F") << QStringLiteral("en|es");
        QTest::newRow("es to en, UTF-8") << false << QStringLiteral("¿qué tal?")
                                         << QStringLiteral("q=%C2%BFqu%C3%A9%20tal%3F") << QStringLiteral("es|en");
        // A single character is enough in this direction, whereas translation to Spanish needs
        // three.
        QTest::newRow("es to en, one character") << false << QStringLiteral("a") << QStringLiteral("q=a") << QStringLiteral("es|en");
    }
    void requestIsTheApiGet()
    {
        QFETCH(bool, spanish);
        QFETCH(QString, text);
        QFETCH(QString, rawQ);
        QFETCH(QString, langpair);
        Web w;
        QVERIFY(w.ready);
        const auto result = spanish ? w.toSpanish(text) : w.toEnglish(text);
        QVERIFY(result.has_value());
        QCOMPARE(*result, std::optional<QString>(QStringLiteral("hola")));
        QCOMPARE(w.http.requests().size(), 1);
        const FakeHttpServer::Request r = w.http.requests().constFirst();
        QCOMPARE(r.method, QByteArray("GET"));
        QCOMPARE(r.path, QStringLiteral("/get"));
        // The URL class always writes "|" as "%7C"; the API reads both alike.
        QCOMPARE(r.rawQuery.section(u'&', 0, 0), rawQ);
        QCOMPARE(r.query.queryItemValue(QStringLiteral("langpair"), QUrl::FullyDecoded), langpair);
        // Only q and langpair may arrive; an unescaped "&" in the text would add a third item.
        QCOMPARE(r.query.queryItems().size(), 2);
    }

    void answers_data()
    {
        QTest::addColumn<FakeHttpServer::Response>("response");
        QTest::addColumn<std::optional<QString>>("spanish");
        QTest::addColumn<std::optional<QString>>("english");
        using R = FakeHttpServer::Response;
        const std::optional<QString> none;
        QTest::newRow("200 JSON, trimmed") << R::json(R"( {"responseData":{"translatedText":"  la casa "}} )")
                                           << std::optional<QString>(QStringLiteral("la casa"))
                                           << std::optional<QString>(QStringLiteral("la casa"));
        // The body is a good translation, so the status alone must turn it into none.
        QTest::newRow("not 200") << R::json(R"({"responseData":{"translatedText":"la casa"}})", 500) << none << none;
        QTest::newRow("HTML body") << R::bytes("<html><body>{}</body></html>", "text/html") << none << none;
        QTest::newRow("empty body") << R::empty(200) << none << none;
        QTest::newRow("malformed JSON") << R::json(R"({"responseData":)") << none << none;
        QTest::newRow("translatedText null") << R::json(R"({"responseData":{"translatedText":null}})") << none << none;
        QTest::newRow("translatedText absent") << R::json(R"({"responseData":{}})") << none << none;
        // A number is not converted to the text "7".
        QTest::newRow("translatedText a number") << R::json(R"({"responseData":{"translatedText":7}})") << none << none;
        QTest::newRow("responseData a text") << R::json(R"({"responseData":"x"})") << none << none;
        // English gives an empty or unchanged answer as it came; Spanish has nothing to show.
        QTest::newRow("translatedText empty") << R::json(R"({"responseData":{"translatedText":"  "}})") << none
                                              << std::optional<QString>(QString());
        // The source sent is "the house"; it equals this answer when case is ignored, which counts
        // as untranslated for Spanish only.
        QTest::newRow("the source in other letter case")
            << R::json(R"({"responseData":{"translatedText":"THE HOUSE"}})") << none
            << std::optional<QString>(QStringLiteral("THE HOUSE"));
    }
    void answers()
    {
        QFETCH(FakeHttpServer::Response, response);
        QFETCH(std::optional<QString>, spanish);
        QFETCH(std::optional<QString>, english);
        Web w;
        QVERIFY(w.ready);
        w.answer = response;
        auto result = w.toSpanish(QStringLiteral("the house"));
        QVERIFY(result.has_value());
        QCOMPARE(*result, spanish);
        // Remembered, whatever it was: asked again, no request.
        QCOMPARE(w.service.cacheSize(), 1);
        // The added blanks show that the cache key is the trimmed text: the request count stays at
        // 1.
        result = w.toSpanish(QStringLiteral(" the house "));
        QVERIFY(result.has_value());
        QCOMPARE(*result, spanish);
        QCOMPARE(w.http.requests().size(), 1);

        // The Spanish request opened a spacing interval; without this step the English one would
        // stay queued until run gives up.
        w.clock.advance(TranslationService::kMinRequestSpacingMs);
        result = w.toEnglish(QStringLiteral("the house"));
        QVERIFY(result.has_value());
        QCOMPARE(*result, english);
        // English answers are not stored. Nor is the Spanish entry used for them, as the rows
        // where the two expected results differ show.
        QCOMPARE(w.service.cacheSize(), 1);
    }

    void unreachableHostAnswersNone()
    {
        Web w;
        QVERIFY(w.ready);
        QString goneUrl;
        {
            // The inner scope yields an address that was really in use and then ends the server's
            // life, leaving nothing to answer there.
            FakeHttpServer gone;
            QVERIFY(gone.listen(FakeHttpServer::Mode::Https));
            goneUrl = gone.baseUrl();
        }
        // Starts from a copy of the current settings, so the CA path stays and only the host
        // changes.
        DeploymentSettings settings = DeploymentSettings::instance();
        settings.set(QStringLiteral("hosts/translation"), goneUrl);
        DeploymentSettings::setInstance(settings);
        // The service was built before the host changed. Had it kept the old address, the first
        // server would have answered "hola", so the host must be read when the request is made.
        const auto result = w.toEnglish(QStringLiteral("hola"));
        QVERIFY(result.has_value());
        QVERIFY(!result->has_value());
    }

    void stallTimesOutAfterFifteenSeconds()
    {
        Web w;
        QVERIFY(w.ready);
        w.answer = FakeHttpServer::Response::json(R"({"responseData":{"translatedText":"tarde"}})");
        // Longer than the request timeout, so the timeout and not this answer has to end the call.
        w.answer.delayMs = 16'000;
        std::optional<std::optional<QString>> result;
        w.service.translateToSpanish(QStringLiteral("too late"), [&result](std::optional<QString> t) { result = t; });
        // The request must be under way before the clock moves, so that the advance counts against
        // its timeout.
        QVERIFY(w.http.waitForRequests(1));
        // One millisecond short of the limit the call must still be pending; the single
        // millisecond added below completes it.
        w.clock.advance(TranslationService::kRequestTimeoutMs - 1);
        QTest::qWait(0);
        QVERIFY(!result.has_value());
        w.clock.advance(1);
        // The clock step triggers the timeout, but the callback may need a turn of the event loop,
        // hence the retrying check.
        QTRY_VERIFY(result.has_value());
        QVERIFY(!result->has_value());
        // Remembered as untranslated until the cache is emptied.
        QCOMPARE(w.service.cacheSize(), 1);
        w.service.clearCache();
        QCOMPARE(w.service.cacheSize(), 0);
    }

    // A request nobody wants any more at its turn: nothing sent or cached,
    // its caller told none, and the next request takes the turn at once.
    void unwantedRequestIsDroppedAtItsTurn()
    {
        Web w;
        QVERIFY(w.ready);
        std::optional<std::optional<QString>> first;
        std::optional<std::optional<QString>> dropped;
        std::optional<std::optional<QString>> last;
        bool wanted = true;
        // This one leaves at 0 ms. The other two queue behind it, with turns that would normally
        // come at 500 and 1000 ms.
        w.service.translateToSpanish(QStringLiteral("first text"), [&](std::optional<QString> t) { first = t; });
        // The last argument is asked when the turn comes, not when the call is made: it would say
        // true now and says false by 500 ms.
        w.service.translateToSpanish(
            QStringLiteral("gone text"), [&](std::optional<QString> t) { dropped = t; }, {}, [&] { return wanted; });
        w.service.translateToSpanish(QStringLiteral("last text"), [&](std::optional<QString> t) { last = t; });
        QVERIFY(w.http.waitForRequests(1));
        QTRY_VERIFY(first.has_value());
        wanted = false;
        // One interval serves two queued requests: the unwanted one is dropped at 500 ms and the
        // last one leaves at that same moment instead of at 1000.
        w.clock.advance(TranslationService::kMinRequestSpacingMs);
        // Checked without running the event loop: the caller must have been told none during the
        // advance itself. The outer optional is set, the inner one empty.
        QCOMPARE(dropped, std::optional<std::optional<QString>>(std::optional<QString>()));
        QVERIFY(w.http.waitForRequests(2));
        QTRY_VERIFY(last.has_value());
        QCOMPARE(w.http.requests().size(), 2);
        QCOMPARE(w.http.requests().at(1).query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded),
                 QStringLiteral("last text"));
        // Not remembered: asked again, it is sent.
        QCOMPARE(w.service.cacheSize(), 2);
        // The last request left at 500 ms, so another full interval has to pass before the next
        // may go.
        w.clock.advance(TranslationService::kMinRequestSpacingMs);
        QVERIFY(w.toSpanish(QStringLiteral("gone text")).has_value());
        QCOMPARE(w.http.requests().size(), 3);
    }

    void shortSpanishTextIsNotAsked_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("asked");
        QTest::newRow("two characters") << QStringLiteral("ok") << false;
        // Length is counted after trimming: six characters come in, two remain, and the text is
        // refused.
        QTest::newRow("two once trimmed") << QStringLiteral("  ok \t") << false;
        QTest::newRow("three") << QStringLiteral("yes") << true;
    }
    void shortSpanishTextIsNotAsked()
    {
        QFETCH(QString, text);
        QFETCH(bool, asked);
        Web w;
        QVERIFY(w.ready);
        const auto result = w.toSpanish(text);
        QVERIFY(result.has_value());
        QCOMPARE(result->has_value(), asked);
        QCOMPARE(w.http.requests().size(), asked ? 1 : 0);
        // A text refused for its length takes no cache entry either.
        QCOMPARE(w.service.cacheSize(), asked ? 1 : 0);
    }

    void blankEnglishTextIsNotAsked()
    {
        Web w;
        QVERIFY(w.ready);
        // Nothing is left after trimming, so the caller gets none without a request, but still
        // gets its callback.
        const auto result = w.toEnglish(QStringLiteral("   "));
        QVERIFY(result.has_value());
        QVERIFY(!result->has_value());
        QCOMPARE(w.http.requests().size(), 0);
    }

    void cacheDropsTheOldestBeyondTwoHundred()
    {
        ManualTimeSource clock;
        OpenTranslationService service(clock);
        // Inserted directly, without any network. As the oldest entry it is the first to go, and
        // its absent value must still count as an entry.
        service._cacheAndReturn(QStringLiteral("first"), std::nullopt);
        // Starts at 1 because "first" already takes a place: 1 + 199 entries fill the cache to its
        // limit of 200.
        for (int i = 1; i < TranslationService::kMaxCacheEntries; ++i)
            service._cacheAndReturn(QStringLiteral("text %1").arg(i), QStringLiteral("texto %1").arg(i));
        QCOMPARE(service.cacheSize(), 200);

        // The first (an absent answer) is still remembered: no request.
        int answers = 0;
        // A remembered answer is delivered inside the call, so the counter can be checked right
        // after it with no event loop.
        service.translateToSpanish(QStringLiteral("first"), [&](std::optional<QString> t) {
            ++answers;
            QCOMPARE(t, std::nullopt);
        });
        QCOMPARE(answers, 1);

        // Entry 201 pushes one out. "first" was read just before and goes all the same, so age is
        // counted from insertion, not from last use; otherwise "text 1" would be missing below.
        QCOMPARE(service._cacheAndReturn(QStringLiteral("text 200"), QStringLiteral("texto 200")),
                 std::optional<QString>(QStringLiteral("texto 200")));
        QCOMPARE(service.cacheSize(), 200);
        service.translateToSpanish(QStringLiteral("text 1"), [&](std::optional<QString> t) {
            ++answers;
            QCOMPARE(t, std::optional<QString>(QStringLiteral("texto 1")));
        });
        QCOMPARE(answers, 2);
        // "first" was evicted: it now has to be asked (nothing answers at once).
        service.translateToSpanish(QStringLiteral("first"), [&](std::optional<QString>) { ++answers; });
        // Still 2: a cache hit would have raised it to 3 before the call returned.
        QCOMPARE(answers, 2);
    }

    void spacingFromThePreviousRelease_data()
    {
        QTest::addColumn<qint64>("gapMs");
        QTest::addColumn<qint64>("waitMs");
        // Released at 0, asked again at 100: the next turn is at 500, so 400 ms remain.
        QTest::newRow("100 ms after waits 400") << qint64(100) << qint64(400);
        QTest::newRow("499 ms after waits 1") << qint64(499) << qint64(1);
        QTest::newRow("500 ms after goes at once") << qint64(500) << qint64(0);
        QTest::newRow("600 ms after goes at once") << qint64(600) << qint64(0);
    }
    void spacingFromThePreviousRelease()
    {
        QFETCH(qint64, gapMs);
        QFETCH(qint64, waitMs);
        ManualTimeSource clock;
        OpenTranslationService service(clock);
        // The first release goes through at once and starts the interval that the second is
        // measured against.
        service._rateLimit([] {});
        clock.advance(gapMs);
        std::optional<qint64> releasedAt;
        service._rateLimit([&] { releasedAt = clock.monotonicMs(); });
        clock.advance(waitMs);
        QVERIFY(releasedAt.has_value());
        // Comparing the recorded time also catches an early release: with a gap of 100 it must
        // read 500, not 100. With a gap of 600 the wait is 0 and it reads 600.
        QCOMPARE(*releasedAt, gapMs + waitMs);
    }

    // Started together, requests still leave 500 ms apart, in order.
    void burstIsReleasedOneByOne()
    {
        ManualTimeSource clock;
        OpenTranslationService service(clock);
        QList<qint64> releases;
        for (int i = 0; i < 10; ++i)
            service._rateLimit([&] { releases << clock.monotonicMs(); });
        // With no release before it, the first call runs its callback immediately; the other nine
        // are waiting.
        QCOMPARE(releases, QList<qint64> { 0 });
        // One jump of 5000 ms covers the whole queue. Each callback must still see its own due
        // time on the clock, the last being 9 x 500 = 4500, rather than the end of the jump.
        clock.advance(10 * TranslationService::kMinRequestSpacingMs);
        QCOMPARE(releases, (QList<qint64> { 0, 500, 1000, 1500, 2000, 2500, 3000, 3500, 4000, 4500 }));
    }

    void burstReachesTheServerSpaced()
    {
        Web w;
        QVERIFY(w.ready);
        QList<std::optional<QString>> results;
        // Ten different texts, sent to English because that direction does not use the cache, so
        // each call needs its own request.
        for (int i = 0; i < 10; ++i)
            w.service.translateToEnglish(QStringLiteral("frase %1").arg(i),
                                         [&results](std::optional<QString> t) { results << t; });
        for (int i = 1; i <= 10; ++i) {
            QVERIFY(w.http.waitForRequests(i));
            QCOMPARE(w.http.requests().size(), i);
            // Request i carries phrase i - 1, so the queue keeps the order of the calls.
            QCOMPARE(w.http.requests().at(i - 1).query.queryItemValue(QStringLiteral("q")),
                     QStringLiteral("frase %1").arg(i - 1));
            // Stops at 499 ms and gives the event loop 20 real milliseconds, so that a request
            // sent too early would reach the server and be counted. The last millisecond then
            // releases the next one.
            w.clock.advance(TranslationService::kMinRequestSpacingMs - 1);
            QTest::qWait(20);
            QCOMPARE(w.http.requests().size(), i);
            w.clock.advance(1);
        }
        // The loop waits for requests only, so the final answers may still be on their way here.
        QTRY_COMPARE(results.size(), 10);
    }
};

WL_TEST_GUILESS_MAIN(TstTranslationService)
#include "tst_translation_service.moc"
