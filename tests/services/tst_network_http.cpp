// The HTTPS client of the network's own services against a local HTTPS
// server trusted through the deployment's extra CA bundle: what each kind
// of failure becomes, the time-out on a manual clock, the multipart form as
// sent, HEAD answers, and callers that go away.

#include "fake_http_server.h"
#include "manual_time_source.h"
#include "test_ca.h"
#include "test_main.h"

#include "config/deployment_settings.h"
#include "services/network_http.h"

#include <QTest>

#include <memory>
#include <optional>

using Outcome = NetworkHttp::Outcome;
Q_DECLARE_METATYPE(NetworkHttp::Outcome)

namespace {

// A local HTTPS server, the deployment trusting its CA (or not), and a
// client of its own.
struct Server {
    FakeHttpServer http;
    NetworkHttp client;
    bool ready = false;

    explicit Server(bool trusted = true)
    {
        if (!TestCa::instance().isValid() || !http.listen(FakeHttpServer::Mode::Https))
            return;
        DeploymentSettings settings;
        settings.set(QStringLiteral("tls/extra_ca_bundle"), trusted ? TestCa::instance().caCertPath() : QString());
        DeploymentSettings::setInstance(settings);
        ready = true;
    }
    ~Server() { DeploymentSettings::setInstance(DeploymentSettings()); }

    // Sends and waits for the answer (none when none came in `waitMs`).
    std::optional<NetworkHttp::Response> send(const NetworkHttp::Request& request, int waitMs = 10000)
    {
        std::optional<NetworkHttp::Response> answer;
        QObject context;
        client.send(request, &context, [&](const NetworkHttp::Response& r) { answer = r; });
        (void)QTest::qWaitFor([&] { return answer.has_value(); }, waitMs);
        return answer;
    }
};

NetworkHttp::Request get(const QUrl& url, qint64 maxBytes = NetworkHttp::kDefaultMaxBytes)
{
    NetworkHttp::Request r;
    r.url = url;
    r.maxBytes = maxBytes;
    return r;
}

} // namespace

class TstNetworkHttp : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(TestCa::instance().isValid(), qPrintable(TestCa::instance().errorString())); }

    // Every outcome arrives as a Response; only an answer carries a body.
    void outcomes_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("declaredLength"); // -1: the real one; 0: none
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QByteArray>("answered");
        const QByteArray small = "{\"ok\":true}";
        const QByteArray big(int(NetworkHttp::kMiB) + 1, 'x');
        const QByteArray justFits(int(NetworkHttp::kMiB), 'x');
        QTest::newRow("answer") << true << "https" << 200 << small << -1 << Outcome::Answered << small;
        QTest::newRow("error status is an answer") << true << "https" << 500 << QByteArray("roto") << -1
                                                   << Outcome::Answered << QByteArray("roto");
        QTest::newRow("exactly the cap") << true << "https" << 200 << justFits << -1 << Outcome::Answered << justFits;
        QTest::newRow("over the cap, declared") << true << "https" << 200 << big << -1 << Outcome::TooLarge << QByteArray();
        QTest::newRow("over the cap, undeclared") << true << "https" << 200 << big << 0 << Outcome::TooLarge << QByteArray();
        QTest::newRow("body cut mid-way") << true << "https" << 200 << QByteArray(100, 'x') << 5000 << Outcome::Failed
                                          << QByteArray();
        QTest::newRow("untrusted certificate") << false << "https" << 200 << small << -1 << Outcome::Failed << QByteArray();
        QTest::newRow("plain http refused") << true << "http" << 200 << small << -1 << Outcome::Refused << QByteArray();
    }
    void outcomes()
    {
        QFETCH(bool, trusted);
        QFETCH(QString, scheme);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, declaredLength);
        QFETCH(Outcome, outcome);
        QFETCH(QByteArray, answered);
        Server s(trusted);
        QVERIFY(s.ready);
        FakeHttpServer::Response response = FakeHttpServer::Response::bytes(body, "application/octet-stream", status);
        if (declaredLength >= 0) {
            // Sent as is, ended by closing the connection.
            response.withoutLength = true;
            if (declaredLength > 0)
                response.headers.append(qMakePair(QByteArray("Content-Length"), QByteArray::number(declaredLength)));
        }
        s.http.route("GET", "/x", response);

        QUrl url = s.http.url("/x?key=secreto");
        url.setScheme(scheme);
        const auto r = s.send(get(url));
        QVERIFY(r);
        QCOMPARE(r->outcome, outcome);
        QCOMPARE(r->body, answered);
        QCOMPARE(r->isAnswered(), outcome == Outcome::Answered);
        if (r->isAnswered())
            QCOMPARE(r->status, status);
        // A refused address is never sent; nothing is left in flight.
        QCOMPARE(s.http.requests().isEmpty(), outcome == Outcome::Refused || (outcome == Outcome::Failed && !trusted));
        QCOMPARE(s.client.inFlightCount(), 0);
    }

    // The time-out runs on the client's clock: a slow answer is abandoned
    // when that clock says so, not before.
    void timeOutRunsOnTheGivenClock()
    {
        Server s;
        QVERIFY(s.ready);
        ManualTimeSource clock;
        s.client.setTimeSource(&clock);
        FakeHttpServer::Response slow = FakeHttpServer::Response::text("tarde");
        slow.delayMs = 3000;
        s.http.route("GET", "/slow", slow);

        NetworkHttp::Request r = get(s.http.url("/slow"));
        r.timeoutMs = 12'000;
        std::optional<NetworkHttp::Response> answer;
        QObject context;
        s.client.send(r, &context, [&](const NetworkHttp::Response& response) { answer = response; });
        QVERIFY(s.http.waitForRequests(1));
        clock.advance(11'999);
        QTest::qWait(50);
        QVERIFY(!answer);
        clock.advance(1);
        QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 2000);
        QCOMPARE(answer->outcome, Outcome::TimedOut);
        QVERIFY(answer->body.isEmpty());
        QCOMPARE(s.client.inFlightCount(), 0);
    }

    // The form's text fields in the given order, then the file with its
    // name and type; texts in UTF-8.
    void multipartFormAsSent()
    {
        Server s;
        QVERIFY(s.ready);
        s.http.route("POST", "/subir", FakeHttpServer::Response::text("ok"));
        NetworkHttp::Request r;
        r.method = "POST";
        r.url = s.http.url("/subir");
        r.formFields = { { "hash", QStringLiteral("abc123") }, { "username", QStringLiteral("Añá \"x\"") } };
        const QByteArray png("\x89PNG\r\n\x1a\n\x00\x01", 10);
        r.file = NetworkHttp::FilePart { "avatar", QStringLiteral("abc123.png"), "image/png", png };
        const auto answer = s.send(r);
        QVERIFY(answer && answer->isOk());

        const QList<FakeHttpServer::Request> sent = s.http.requests();
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent[0].header("Content-Type").startsWith("multipart/form-data"));
        const QList<FakeHttpServer::MultipartPart> parts = sent[0].multipart();
        QCOMPARE(parts.size(), 3);
        QCOMPARE(parts[0].name, QStringLiteral("hash"));
        QCOMPARE(parts[0].data, QByteArray("abc123"));
        QVERIFY(parts[0].fileName.isEmpty());
        QCOMPARE(parts[1].name, QStringLiteral("username"));
        QCOMPARE(parts[1].data, QStringLiteral("Añá \"x\"").toUtf8());
        QCOMPARE(parts[2].name, QStringLiteral("avatar"));
        QCOMPARE(parts[2].fileName, QStringLiteral("abc123.png"));
        QCOMPARE(parts[2].contentType, QByteArray("image/png"));
        QCOMPARE(parts[2].data, png);
    }

    // A HEAD answer: status and headers (names in any case), no body.
    void headAnswer()
    {
        Server s;
        QVERIFY(s.ready);
        FakeHttpServer::Response found = FakeHttpServer::Response::bytes("GIF89a......", "image/gif");
        found.headers.append(qMakePair(QByteArray("X-Avatar-Exists"), QByteArray("true")));
        s.http.route("HEAD", "/a", found);
        NetworkHttp::Request r = get(s.http.url("/a"));
        r.method = "HEAD";
        const auto answer = s.send(r);
        QVERIFY(answer);
        QVERIFY(answer->isOk());
        QCOMPARE(answer->header("x-avatar-exists"), QByteArray("true"));
        QCOMPARE(answer->header("content-type"), QByteArray("image/gif"));
        QVERIFY(answer->header("x-absent").isEmpty());
        QVERIFY(answer->body.isEmpty());
        QCOMPARE(s.http.requests().first().method, QByteArray("HEAD"));
    }

    // A caller gone before the answer gets nothing, and the request ends.
    void goneCallerGetsNothing()
    {
        Server s;
        QVERIFY(s.ready);
        FakeHttpServer::Response slow = FakeHttpServer::Response::text("tarde");
        slow.delayMs = 300;
        s.http.route("GET", "/slow", slow);
        bool called = false;
        auto context = std::make_unique<QObject>();
        s.client.send(get(s.http.url("/slow")), context.get(), [&](const NetworkHttp::Response&) { called = true; });
        QVERIFY(s.http.waitForRequests(1));
        context.reset();
        QTRY_COMPARE(s.client.inFlightCount(), 0);
        QTest::qWait(500);
        QVERIFY(!called);
    }

    // The log's form of an address keeps no query (it may carry a key).
    void loggableDropsTheQuery()
    {
        const QString shown = NetworkHttp::loggable(QUrl("https://user:pw@web.test/api/x.php?hash=abc&key=secreto#f"));
        QCOMPARE(shown, QStringLiteral("https://web.test/api/x.php"));
    }
};

WL_TEST_MAIN(TstNetworkHttp)
#include "tst_network_http.moc"
