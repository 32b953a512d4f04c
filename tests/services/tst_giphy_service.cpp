// GIF search against a local HTTPS server trusted through the extra CA
// bundle, on a manual clock: the request and its parameters, the answers
// that give hits, and every problem that gives the empty list, with nothing
// asked without a key or a query.

#include "fake_http_server.h"
#include "manual_time_source.h"
#include "test_ca.h"
#include "test_env.h"
#include "test_main.h"

#include "config/deployment_settings.h"
#include "services/giphy_service.h"
#include "services/network_http.h"

#include <QLoggingCategory>
#include <QTest>

#include <optional>

// Lets data rows carry a whole server answer as a column. It has to stand before the first use of
// the type as a meta type.
Q_DECLARE_METATYPE(FakeHttpServer::Response)

namespace {

// Letters and digits only, so it appears unencoded in the request address and a plain text search
// finds it in a log line.
const QString kKey = QStringLiteral("Ab12Cd34Ef56Gh78Ij90Kl12Mn34Op56");

// One hit as the API writes it; `original` is spliced in as given.
QByteArray hit(const QByteArray& id, const QByteArray& small, const QByteArray& original)
{
    // The id is inserted as raw JSON, so callers bring their own quotes: "\"b1\"" makes a text,
    // "42" a number. That is how the rows below build entries of the wrong type.
    return "{\"id\":" + id + ",\"images\":{\"fixed_height\":{\"url\":\"" + small
        + "\",\"width\":\"267\",\"height\":\"200\"},\"original\":" + original + "}}";
}

QByteArray answerOf(const QList<QByteArray>& hits)
{
    QByteArray data;
    // The comma goes in front of every hit but the first, which keeps the array valid for none,
    // one or several.
    for (const QByteArray& h : hits)
        data += (data.isEmpty() ? "" : ",") + h;
    return "{\"data\":[" + data + "],\"pagination\":{\"count\":" + QByteArray::number(hits.size()) + "}}";
}

// Sets up one search environment: server, settings, clock and route. The settings and the clock
// are installed process-wide, so two of these must not live at once.
struct Api {
    FakeHttpServer http;
    ManualTimeSource clock;
    QObject context;
    bool ready = false;
    // What the search path answers next.
    FakeHttpServer::Response answer = FakeHttpServer::Response::json(answerOf({}));

    explicit Api(const QString& key = kKey)
    {
        // A constructor cannot fail a test, so any step that does not work leaves `ready` false,
        // and each test checks it first.
        if (!TestCa::instance().isValid() || !http.listen(FakeHttpServer::Mode::Https))
            return;
        DeploymentSettings settings = loopbackDeploymentSettings(http.address(), TestCa::instance().caCertPath());
        if (!settings.set(QStringLiteral("hosts/gif_search"), http.baseUrl())
            || !settings.set(QStringLiteral("gif/api_key"), key))
            return;
        DeploymentSettings::setInstance(settings);
        NetworkHttp::instance().setTimeSource(&clock);
        // The handler reads `answer` at each request, so a test can change it after construction.
        // It holds a pointer to this object, which must therefore stay where it is.
        http.route("GET", GiphyService::kPath, [this](const FakeHttpServer::Request&) { return answer; });
        ready = true;
    }
    ~Api()
    {
        // Runs before the members are destroyed, so the HTTP client lets go of the clock while it
        // still exists.
        NetworkHttp::instance().setTimeSource(nullptr);
        DeploymentSettings::setInstance(DeploymentSettings());
    }

    // The list a search gives, waited for on the event loop; none when it
    // did not come.
    std::optional<QList<GiphyResult>> search(const QString& query)
    {
        std::optional<QList<GiphyResult>> result;
        GiphyService::search(query, &context, [&result](const QList<GiphyResult>& r) { result = r; });
        // This limit is real time, apart from the manual clock that drives the request's own
        // time-out. No value means that no callback came; an empty list is an answer.
        if (!QTest::qWaitFor([&] { return result.has_value(); }, 10'000))
            return std::nullopt;
        return result;
    }
};

} // namespace

class TstGiphyService : public QObject {
    Q_OBJECT

private slots:
    void requestCarriesTheParametersInOrder_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("q");
        QTest::newRow("one word") << QStringLiteral("gatos") << QStringLiteral("gatos");
        // Blanks at the ends are sent too, each as %20 and not as a plus. The í takes two bytes in
        // UTF-8 and so two escapes.
        QTest::newRow("blanks kept as typed") << QStringLiteral(" buenos días ")
                                              << QStringLiteral("%20buenos%20d%C3%ADas%20");
        // Left unescaped, "&" or "#" would end the parameter early and a plus could be read back
        // as a blank.
        QTest::newRow("separators stay text") << QStringLiteral("a&b=c+d#e?f/g")
                                              << QStringLiteral("a%26b%3Dc%2Bd%23e%3Ff%2Fg");
        QTest::newRow("marks a URI component keeps") << QStringLiteral("¡sí! (*)~'")
                                                     << QStringLiteral("%C2%A1s%C3%AD!%20(*)~'");
    }
    void requestCarriesTheParametersInOrder()
    {
        QFETCH(QString, query);
        QFETCH(QString, q);
        Api api;
        QVERIFY(api.ready);
        QVERIFY(api.search(query).has_value());
        QCOMPARE(api.http.requests().size(), 1);
        const FakeHttpServer::Request r = api.http.requests().constFirst();
        QCOMPARE(r.method, QByteArray("GET"));
        QCOMPARE(r.path, QStringLiteral("/v1/gifs/search"));
        // Comparing the raw query fixes the order and the exact encoding. The next check decodes
        // it and must get back what was typed.
        QCOMPARE(r.rawQuery, QStringLiteral("api_key=") + kKey + QStringLiteral("&q=") + q + QStringLiteral("&limit=24&rating=pg-13"));
        QCOMPARE(r.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), query);
    }

    void hitsKeepTheAnswersOrder()
    {
        Api api;
        QVERIFY(api.ready);
        // The ids are deliberately out of alphabetical order, so sorting by id or address would
        // show. In each expected pair the fixed-height address comes first and the original
        // second.
        api.answer = FakeHttpServer::Response::json(answerOf({
            hit("\"b1\"", "https://media.example.test/b1/200.gif", "{\"url\":\"https://media.example.test/b1/o.gif\"}"),
            hit("\"a2\"", "https://media.example.test/a2/200.gif", "{\"url\":\"https://media.example.test/a2/o.gif\"}"),
            hit("\"c3\"", "https://media.example.test/c3/200.gif", "{\"url\":\"https://media.example.test/c3/o.gif\"}"),
        }));
        const auto results = api.search(QStringLiteral("hola"));
        QVERIFY(results.has_value());
        const QList<GiphyResult> expected {
            { QStringLiteral("https://media.example.test/b1/200.gif"), QStringLiteral("https://media.example.test/b1/o.gif") },
            { QStringLiteral("https://media.example.test/a2/200.gif"), QStringLiteral("https://media.example.test/a2/o.gif") },
            { QStringLiteral("https://media.example.test/c3/200.gif"), QStringLiteral("https://media.example.test/c3/o.gif") },
        };
        QVERIFY(*results == expected);
    }

    void problemsGiveTheEmptyList_data()
    {
        QTest::addColumn<FakeHttpServer::Response>("response");
        using R = FakeHttpServer::Response;
        // Many rows put this valid hit beside a bad one. The empty list then shows that a single
        // malformed entry voids the whole answer instead of being skipped.
        const QByteArray good = hit("\"g1\"", "https://m.example.test/g.gif", "{\"url\":\"https://m.example.test/o.gif\"}");
        // The body is a complete, valid answer here and in the next row, so only the status can
        // cause the empty list.
        QTest::newRow("429") << R::json(answerOf({ good }), 429);
        QTest::newRow("500") << R::json(answerOf({ good }), 500);
        QTest::newRow("not JSON") << R::bytes("<html>" + answerOf({ good }) + "</html>", "text/html");
        // Removes the final "1}}", which leaves the hit itself intact but the document unfinished.
        QTest::newRow("JSON cut short") << R::json(answerOf({ good }).chopped(3));
        QTest::newRow("a list, not an object") << R::json("[" + answerOf({ good }) + "]");
        QTest::newRow("data absent") << R::json("{\"meta\":{\"status\":200}}");
        QTest::newRow("data null") << R::json("{\"data\":null}");
        QTest::newRow("data an object") << R::json("{\"data\":" + good + "}");
        QTest::newRow("data empty") << R::json(answerOf({}));
        QTest::newRow("one hit without original")
            << R::json(answerOf({ good, "{\"id\":\"x\",\"images\":{\"fixed_height\":{\"url\":\"https://m.example.test/x.gif\"}}}" }));
        QTest::newRow("one original without url") << R::json(answerOf({ good, hit("\"x\"", "https://m.example.test/x.gif", "{}") }));
        // The bad entry comes first here, unlike in its neighbours, so its position does not
        // matter.
        QTest::newRow("one original url a number") << R::json(answerOf({ hit("\"x\"", "https://m.example.test/x.gif", "{\"url\":7}"), good }));
        QTest::newRow("one id a number")
            << R::json(answerOf({ good, hit("42", "https://m.example.test/x.gif", "{\"url\":\"https://m.example.test/o.gif\"}") }));
        QTest::newRow("one images a text") << R::json(answerOf({ good, "{\"id\":\"x\",\"images\":\"none\"}" }));
        QTest::newRow("one hit a text") << R::json(answerOf({ good, "\"x\"" }));
        // Valid JSON, one byte over the cap.
        QByteArray big = answerOf({ good });
        // Inserted just after the opening brace. The fixed part is 9 bytes, 7 for "pad" with its
        // quotes, colon and opening quote, and 2 for the closing quote and comma. Filling with the
        // cap + 1 - size - 9 therefore gives a body of exactly the cap + 1.
        big.insert(1, "\"pad\":\"" + QByteArray(GiphyService::kMaxBytes + 1 - big.size() - 9, 'x') + "\",");
        QTest::newRow("over 1 MiB") << R::json(big);
    }
    void problemsGiveTheEmptyList()
    {
        QFETCH(FakeHttpServer::Response, response);
        Api api;
        QVERIFY(api.ready);
        api.answer = response;
        const auto results = api.search(QStringLiteral("gatos"));
        QVERIFY(results.has_value());
        QVERIFY(results->isEmpty());
        // One request per search: a failed answer is not followed by a second try.
        QCOMPARE(api.http.requests().size(), 1);
    }

    // The same padding one byte under the cap is an answer.
    void anAnswerAtTheCapCounts()
    {
        Api api;
        QVERIFY(api.ready);
        QByteArray body = answerOf({ hit("\"g1\"", "https://m.example.test/g.gif", "{\"url\":\"https://m.example.test/o.gif\"}") });
        body.insert(1, "\"pad\":\"" + QByteArray(GiphyService::kMaxBytes - body.size() - 9, 'x') + "\",");
        // The cap is inclusive: a body of exactly this size is still read.
        QCOMPARE(qint64(body.size()), GiphyService::kMaxBytes);
        api.answer = FakeHttpServer::Response::json(body);
        const auto results = api.search(QStringLiteral("gatos"));
        QVERIFY(results.has_value());
        QCOMPARE(results->size(), 1);
    }

    void aSlowAnswerTimesOutAfterEightSeconds()
    {
        Api api;
        QVERIFY(api.ready);
        api.answer = FakeHttpServer::Response::json(
            answerOf({ hit("\"g1\"", "https://m.example.test/g.gif", "{\"url\":\"https://m.example.test/o.gif\"}") }));
        api.answer.delayMs = 20'000;
        std::optional<QList<GiphyResult>> result;
        GiphyService::search(QStringLiteral("lento"), &api.context, [&result](const QList<GiphyResult>& r) { result = r; });
        // The clock moves only once the server has the request. Advanced earlier, the time could
        // pass before there was a request to time out.
        QVERIFY(api.http.waitForRequests(1));
        api.clock.advance(GiphyService::kTimeoutMs - 1);
        // Lets the event loop run, so a callback that came a millisecond too soon would be seen
        // before the check.
        QTest::qWait(50);
        QVERIFY(!result.has_value());
        api.clock.advance(1);
        QTRY_VERIFY(result.has_value());
        QVERIFY(result->isEmpty());
    }

    void nothingIsAskedWithoutAKeyOrAQuery_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("query");
        QTest::newRow("no key") << QString() << QStringLiteral("gatos");
        QTest::newRow("empty query") << kKey << QString();
        QTest::newRow("blanks only") << kKey << QStringLiteral("  \t ");
    }
    void nothingIsAskedWithoutAKeyOrAQuery()
    {
        QFETCH(QString, key);
        QFETCH(QString, query);
        Api api(key);
        QVERIFY(api.ready);
        // Availability depends on the key alone, so it stays true in the rows where only the query
        // is empty.
        QCOMPARE(GiphyService::isAvailable(), !key.isEmpty());
        const auto results = api.search(query);
        // The caller is still called back, with an empty list, and need not treat this case apart.
        QVERIFY(results.has_value());
        QVERIFY(results->isEmpty());
        // Gives a request sent by mistake time to reach the server before the count.
        QTest::qWait(50);
        QCOMPARE(api.http.requests().size(), 0);
    }

    // With every debug line on, neither a failed search nor a slow one
    // writes the key (the request address carries it).
    void theKeyIsNeverLogged()
    {
        Api api;
        QVERIFY(api.ready);
        // The message handler is a plain function pointer, so its lambda can capture nothing and
        // needs a static list.
        static QStringList logged;
        logged.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("wyrmlight.*.debug=true"));
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& message) { logged << message; });
        api.answer = FakeHttpServer::Response::json("{}", 500);
        QVERIFY(api.search(QStringLiteral("gatos")).has_value());
        api.answer.delayMs = 20'000;
        std::optional<QList<GiphyResult>> result;
        GiphyService::search(QStringLiteral("lento"), &api.context, [&result](const QList<GiphyResult>& r) { result = r; });
        // The count runs from the start of the server: the first request is the failed search, the
        // second this one.
        QVERIFY(api.http.waitForRequests(2));
        api.clock.advance(GiphyService::kTimeoutMs);
        QTRY_VERIFY(result.has_value());
        // Handler and filter rules go back before the checks, so that their own messages are
        // printed as usual and not collected.
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        // Without this, a log that stayed empty would pass the loop below unnoticed.
        QVERIFY2(!logged.isEmpty(), "no debug line was written");
        for (const QString& line : std::as_const(logged))
            QVERIFY2(!line.contains(kKey), qPrintable(line));
    }

    // A caller gone before the answer is not called.
    void aGoneCallerIsNotCalled()
    {
        Api api;
        QVERIFY(api.ready);
        api.answer.delayMs = 200;
        bool called = false;
        {
            QObject caller;
            GiphyService::search(QStringLiteral("gatos"), &caller, [&called](const QList<GiphyResult>&) { called = true; });
            // The caller goes out of scope right after this, so it dies with the request under way
            // and the answer still to come.
            QVERIFY(api.http.waitForRequests(1));
        }
        // Twice the answer's delay, so a late callback would have shown by now.
        QTest::qWait(400);
        QVERIFY(!called);
    }
};

WL_TEST_GUILESS_MAIN(TstGiphyService)
#include "tst_giphy_service.moc"
