// The fetcher of content named in messages, against local HTTPS servers
// trusted through the extra CA bundle and a resolver the test controls:
// which addresses are asked and which are refused before any connection,
// redirects, limits, the time-out, certificate checks and shared requests.

#include "fake_http_server.h"
#include "manual_time_source.h"
#include "test_ca.h"
#include "test_env.h"
#include "test_main.h"

#include "config/deployment_settings.h"
#include "services/remote_content_access.h"
#include "services/remote_content_fetcher.h"

#include <QHash>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

using Fetcher = RemoteContentFetcher;
Q_DECLARE_METATYPE(RemoteContentFetcher::Outcome)
Q_DECLARE_METATYPE(RemoteContentFetcher::Kind)

namespace {

// Names the test gives addresses to; any other name has none.
class MapResolver final : public HostResolver {
public:
    QHash<QString, QList<QHostAddress>> names;
    QStringList asked;
    void lookup(const QString& host, QObject* context, Done done) override
    {
        asked << host;
        const QList<QHostAddress> addresses = names.value(host);
        QMetaObject::invokeMethod(
            context, [addresses, done = std::move(done)] { done(addresses); }, Qt::QueuedConnection);
    }
};

struct Web {
    FakeHttpServer a; // listed as allowed
    FakeHttpServer b; // not listed: local, so refused
    MapResolver resolver;
    ManualTimeSource clock;
    std::unique_ptr<Fetcher> fetcher;
    bool ready = false;

    explicit Web(bool trustTestCa = true, QStringList allowed = { QStringLiteral("localhost") })
    {
        if (!TestCa::instance().isValid() || !a.listen(FakeHttpServer::Mode::Https)
            || !b.listen(FakeHttpServer::Mode::Https))
            return;
        DeploymentSettings settings
            = loopbackDeploymentSettings(a.address(), trustTestCa ? TestCa::instance().caCertPath() : QString());
        allowed << a.address().toString();
        if (!settings.set(QStringLiteral("remote/allowed_local_hosts"), allowed.join(QLatin1Char(','))))
            return;
        DeploymentSettings::setInstance(settings);
        resolver.names.insert(QStringLiteral("localhost"), { a.address() });
        fetcher = std::make_unique<Fetcher>(resolver, clock);
        ready = true;
    }
    ~Web() { DeploymentSettings::setInstance(DeploymentSettings()); }

    QString expand(QString text) const
    {
        return text.replace(QStringLiteral("{a}"), a.baseUrl())
            .replace(QStringLiteral("{b}"), b.baseUrl())
            .replace(QStringLiteral("{aport}"), QString::number(a.port()))
            .replace(QStringLiteral("{baddr}"), b.address().toString());
    }

    std::optional<Fetcher::Response> get(const QString& url, Fetcher::Kind kind = Fetcher::Kind::Page,
                                         QList<QPair<QByteArray, QByteArray>> headers = {})
    {
        QObject context;
        std::optional<Fetcher::Response> result;
        fetcher->fetch({ QUrl(expand(url)), kind, headers }, &context,
                       [&result](const Fetcher::Response& r) { result = r; });
        if (!QTest::qWaitFor([&] { return result.has_value(); }, 10'000))
            return std::nullopt;
        return result;
    }
};

// Sends one redirect after another: /salto/N answers 302 to /salto/N-1,
// and /salto/0 answers the page.
void routeHops(FakeHttpServer& server)
{
    server.route("GET", QStringLiteral("/salto/0"), FakeHttpServer::Response::bytes("fin", "text/html"));
    for (int n = 1; n <= 8; ++n) {
        FakeHttpServer::Response hop = FakeHttpServer::Response::empty(302);
        hop.headers << qMakePair(QByteArray("Location"), "/salto/" + QByteArray::number(n - 1));
        server.route("GET", QStringLiteral("/salto/%1").arg(n), hop);
    }
}

} // namespace

class TstRemoteContentFetcher : public QObject {
    Q_OBJECT

private slots:
    void publicAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("isPublic");
        QTest::newRow("public v4") << "93.184.216.34" << true;
        QTest::newRow("unspecified") << "0.0.0.0" << false;
        QTest::newRow("this network") << "0.1.2.3" << false;
        QTest::newRow("private 10") << "10.0.0.1" << false;
        QTest::newRow("private 172.16") << "172.16.0.1" << false;
        QTest::newRow("private 172.31") << "172.31.255.255" << false;
        QTest::newRow("past 172.16/12") << "172.32.0.1" << true;
        QTest::newRow("private 192.168") << "192.168.1.1" << false;
        QTest::newRow("shared 100.64") << "100.64.0.1" << false;
        QTest::newRow("shared 100.127") << "100.127.255.254" << false;
        QTest::newRow("past 100.64/10") << "100.128.0.1" << true;
        QTest::newRow("loopback") << "127.0.0.1" << false;
        QTest::newRow("loopback other") << "127.45.6.7" << false;
        QTest::newRow("link-local v4") << "169.254.169.254" << false;
        QTest::newRow("multicast v4") << "224.0.0.251" << false;
        QTest::newRow("multicast v4 top") << "239.255.255.250" << false;
        QTest::newRow("reserved 240/4") << "240.0.0.1" << false;
        QTest::newRow("broadcast") << "255.255.255.255" << false;
        QTest::newRow("below 224/4") << "223.255.255.254" << true;
        QTest::newRow("public v6") << "2001:4860:4860::8888" << true;
        QTest::newRow("unspecified v6") << "::" << false;
        QTest::newRow("loopback v6") << "::1" << false;
        QTest::newRow("unique-local v6") << "fd12:3456::1" << false;
        QTest::newRow("unique-local fc") << "fc00::1" << false;
        QTest::newRow("link-local v6") << "fe80::1" << false;
        QTest::newRow("site-local v6") << "fec0::1" << false;
        QTest::newRow("multicast v6") << "ff02::1" << false;
        QTest::newRow("mapped loopback") << "::ffff:127.0.0.1" << false;
        QTest::newRow("mapped private") << "::ffff:10.0.0.1" << false;
        QTest::newRow("mapped public") << "::ffff:93.184.216.34" << true;
        // A gateway turns these into IPv4 addresses of any range.
        QTest::newRow("NAT64 loopback") << "64:ff9b::7f00:1" << false;
        QTest::newRow("NAT64 public") << "64:ff9b::5db8:d822" << false;
        QTest::newRow("past NAT64 /96") << "64:ff9b:0:0:1::1" << true;
        QTest::newRow("6to4 private") << "2002:c0a8:101::1" << false;
        QTest::newRow("6to4 public") << "2002:5db8:d822::1" << false;
        QTest::newRow("past 6to4") << "2003::1" << true;
    }
    void publicAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, isPublic);
        const QHostAddress parsed(address);
        QVERIFY(!parsed.isNull());
        QCOMPARE(Fetcher::isPublicAddress(parsed), isPublic);
    }

    void fetchableUrls_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("asked"); // empty: refused
        QTest::newRow("https as it is") << "https://ejemplo.com/a?b=1"
                                        << "https://ejemplo.com/a?b=1";
        QTest::newRow("http asked as https") << "http://ejemplo.com/a"
                                             << "https://ejemplo.com/a";
        QTest::newRow("http port 80 dropped") << "http://ejemplo.com:80/a"
                                              << "https://ejemplo.com/a";
        QTest::newRow("other port kept") << "http://ejemplo.com:8443/a"
                                         << "https://ejemplo.com:8443/a";
        QTest::newRow("capital scheme") << "HTTPS://EJEMPLO.COM"
                                        << "https://ejemplo.com/";
        QTest::newRow("user info dropped") << "https://ana:clave@ejemplo.com/"
                                           << "https://ejemplo.com/";
        QTest::newRow("fragment dropped") << "https://ejemplo.com/a#b"
                                          << "https://ejemplo.com/a";
        QTest::newRow("ftp refused") << "ftp://ejemplo.com/a"
                                     << "";
        QTest::newRow("file refused") << "file:///etc/passwd"
                                      << "";
        QTest::newRow("no host") << "https:///a"
                                 << "";
    }
    void fetchableUrls()
    {
        QFETCH(QString, given);
        QFETCH(QString, asked);
        const std::optional<QUrl> url = Fetcher::fetchableUrl(QUrl(given));
        QCOMPARE(url ? url->toString() : QString(), asked);
    }

    // The allowed server answers through the address the resolver gave,
    // with the name kept; nothing identifying is sent along.
    void answersThroughTheCheckedAddress()
    {
        Web web;
        QVERIFY(web.ready);
        FakeHttpServer::Response page = FakeHttpServer::Response::bytes("<html>hola</html>", "text/html; charset=utf-8");
        page.headers << qMakePair(QByteArray("Set-Cookie"), QByteArray("sesion=1; Path=/"));
        web.a.route("GET", QStringLiteral("/pagina"), page);

        for (int round = 0; round < 2; ++round) {
            const auto r = web.get(QStringLiteral("http://ana:clave@localhost:{aport}/pagina#arriba"), Fetcher::Kind::Page,
                                   { { "User-Agent", "Prueba/1.0" } });
            QVERIFY(r);
            QCOMPARE(int(r->outcome), int(Fetcher::Outcome::Answered));
            QCOMPARE(r->status, 200);
            QCOMPARE(r->body, QByteArray("<html>hola</html>"));
            QCOMPARE(r->contentType, QByteArray("text/html; charset=utf-8"));
            QCOMPARE(r->url.host(), QStringLiteral("localhost"));
        }
        QCOMPARE(web.resolver.asked, QStringList({ "localhost", "localhost" }));
        const QList<FakeHttpServer::Request> seen = web.a.requests();
        QCOMPARE(seen.size(), 2);
        for (const FakeHttpServer::Request& r : seen) {
            QCOMPARE(r.header("Host"), "localhost:" + QByteArray::number(web.a.port()));
            QCOMPARE(r.header("User-Agent"), QByteArray("Prueba/1.0"));
            QVERIFY(r.header("Cookie").isEmpty());
            QVERIFY(r.header("Referer").isEmpty());
            QVERIFY(r.header("Authorization").isEmpty());
        }
    }

    // Addresses the rules refuse get no connection at all.
    void refusedAddressesReachNoServer_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("requestsToA");
        const int refused = int(Fetcher::Outcome::Refused);
        QTest::newRow("loopback literal") << "{b}/pagina" << refused << 0;
        QTest::newRow("mapped loopback literal") << "https://[::ffff:{baddr}]:{aport}/pagina" << refused << 0;
        QTest::newRow("private literal") << "https://10.0.0.1/pagina" << refused << 0;
        QTest::newRow("v6 loopback literal") << "https://[::1]/pagina" << refused << 0;
        QTest::newRow("name on a private address") << "https://intranet.ejemplo.com/pagina" << refused << 0;
        QTest::newRow("name with a private among public")
            << "https://mixto.ejemplo.com/pagina" << refused << 0;
        QTest::newRow("redirect into a local range") << "{a}/a-privada" << refused << 1;
        QTest::newRow("redirect to another scheme") << "{a}/a-ftp" << refused << 1;
        QTest::newRow("sixth redirect") << "{a}/salto/6" << refused << 6;
        QTest::newRow("unknown name") << "https://nadie.ejemplo.com/" << int(Fetcher::Outcome::Failed) << 0;
    }
    void refusedAddressesReachNoServer()
    {
        QFETCH(QString, url);
        QFETCH(int, outcome);
        QFETCH(int, requestsToA);
        Web web;
        QVERIFY(web.ready);
        web.resolver.names.insert(QStringLiteral("intranet.ejemplo.com"), { QHostAddress(QStringLiteral("10.0.0.1")) });
        web.resolver.names.insert(QStringLiteral("mixto.ejemplo.com"),
                                  { QHostAddress(QStringLiteral("93.184.216.34")), web.b.address() });
        FakeHttpServer::Response toB = FakeHttpServer::Response::empty(302);
        toB.headers << qMakePair(QByteArray("Location"), (web.b.baseUrl() + QStringLiteral("/pagina")).toUtf8());
        web.a.route("GET", QStringLiteral("/a-privada"), toB);
        FakeHttpServer::Response toFtp = FakeHttpServer::Response::empty(301);
        toFtp.headers << qMakePair(QByteArray("Location"), QByteArray("ftp://ejemplo.com/x"));
        web.a.route("GET", QStringLiteral("/a-ftp"), toFtp);
        routeHops(web.a);
        web.b.route("GET", QStringLiteral("/pagina"), FakeHttpServer::Response::bytes("b", "text/html"));

        const auto r = web.get(url);
        QVERIFY(r);
        QCOMPARE(int(r->outcome), outcome);
        QVERIFY(r->body.isEmpty());
        QCOMPARE(web.a.requests().size(), requestsToA);
        QCOMPARE(web.b.requests().size(), 0);
        QCOMPARE(web.b.connectionCount(), 0);
    }

    void redirectsWithinTheLimitAreFollowed()
    {
        Web web;
        QVERIFY(web.ready);
        routeHops(web.a);
        const auto r = web.get(QStringLiteral("{a}/salto/5"));
        QVERIFY(r);
        QVERIFY(r->isOk());
        QCOMPARE(r->body, QByteArray("fin"));
        QCOMPARE(r->url.path(), QStringLiteral("/salto/0"));
        QCOMPARE(web.a.requests().size(), 6);
    }

    void sizeLimitsByKind_data()
    {
        QTest::addColumn<Fetcher::Kind>("kind");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("unannounced"); // no Content-Length: counted as it arrives
        QTest::addColumn<Fetcher::Outcome>("outcome");
        using K = Fetcher::Kind;
        using O = Fetcher::Outcome;
        const qint64 mib = Fetcher::kMiB;
        QTest::newRow("page at the limit") << K::Page << mib << false << O::Answered;
        QTest::newRow("page over the limit") << K::Page << mib + 1 << false << O::TooLarge;
        QTest::newRow("page over, no length") << K::Page << mib + 1 << true << O::TooLarge;
        QTest::newRow("image of 2 MiB") << K::Image << 2 * mib << false << O::Answered;
        QTest::newRow("image over the limit") << K::Image << 10 * mib + 1 << false << O::TooLarge;
        QTest::newRow("media of 11 MiB") << K::Media << 11 * mib << false << O::Answered;
    }
    void sizeLimitsByKind()
    {
        QFETCH(Fetcher::Kind, kind);
        QFETCH(qint64, size);
        QFETCH(bool, unannounced);
        QFETCH(Fetcher::Outcome, outcome);
        Web web;
        QVERIFY(web.ready);
        FakeHttpServer::Response big = FakeHttpServer::Response::bytes(QByteArray(size, 'x'), "application/octet-stream");
        big.withoutLength = unannounced;
        web.a.route("GET", QStringLiteral("/grande"), big);
        const auto r = web.get(QStringLiteral("{a}/grande"), kind);
        QVERIFY(r);
        QCOMPARE(r->outcome, outcome);
        QCOMPARE(r->body.size(), outcome == Fetcher::Outcome::Answered ? size : 0);
    }

    void slowAnswerTimesOut()
    {
        Web web;
        QVERIFY(web.ready);
        FakeHttpServer::Response slow = FakeHttpServer::Response::bytes("tarde", "text/html");
        slow.delayMs = 60'000;
        web.a.route("GET", QStringLiteral("/lenta"), slow);
        QObject context;
        std::optional<Fetcher::Response> result;
        web.fetcher->fetch({ QUrl(web.expand(QStringLiteral("{a}/lenta"))), Fetcher::Kind::Page, {} }, &context,
                           [&result](const Fetcher::Response& r) { result = r; });
        QVERIFY(web.a.waitForRequests(1));
        web.clock.advance(Fetcher::kPageTimeoutMs - 1);
        QTest::qWait(50);
        QVERIFY(!result);
        web.clock.advance(1);
        QTRY_VERIFY(result.has_value());
        QCOMPARE(int(result->outcome), int(Fetcher::Outcome::TimedOut));
        QCOMPARE(web.fetcher->inFlightCount(), 0);
    }

    // A certificate from an authority we do not trust, or one that does not
    // name the host asked for, ends the fetch before any request is sent.
    void certificateMustBeTrustedForTheName_data()
    {
        QTest::addColumn<bool>("trustTestCa");
        QTest::addColumn<QString>("url");
        QTest::newRow("untrusted authority") << false << "{a}/pagina";
        QTest::newRow("name not on the certificate") << true << "https://otro.ejemplo.com:{aport}/pagina";
    }
    void certificateMustBeTrustedForTheName()
    {
        QFETCH(bool, trustTestCa);
        QFETCH(QString, url);
        Web web(trustTestCa, { QStringLiteral("otro.ejemplo.com") });
        QVERIFY(web.ready);
        // The address is on the certificate; the name is not.
        web.resolver.names.insert(QStringLiteral("otro.ejemplo.com"), { web.a.address() });
        web.a.route("GET", QStringLiteral("/pagina"), FakeHttpServer::Response::bytes("hola", "text/html"));
        const auto r = web.get(url);
        QVERIFY(r);
        QCOMPARE(int(r->outcome), int(Fetcher::Outcome::Failed));
        QCOMPARE(web.a.requests().size(), 0);
    }

    // Concurrent asks for one address share one request; an asker that goes
    // away is not called, and the request is dropped when nobody waits.
    void concurrentAsksShareOneRequest()
    {
        Web web;
        QVERIFY(web.ready);
        FakeHttpServer::Response page = FakeHttpServer::Response::bytes("compartida", "text/html");
        page.delayMs = 200;
        web.a.route("GET", QStringLiteral("/pagina"), page);
        const QUrl url(web.expand(QStringLiteral("{a}/pagina")));
        const QUrl asHttp(QStringLiteral("http://%1:%2/pagina").arg(web.a.address().toString()).arg(web.a.port()));

        QObject first;
        QObject second;
        auto third = std::make_unique<QObject>();
        QStringList answers;
        web.fetcher->fetch({ url, Fetcher::Kind::Page, {} }, &first, [&](const Fetcher::Response& r) { answers << "1:" + r.body; });
        web.fetcher->fetch({ asHttp, Fetcher::Kind::Page, {} }, &second, [&](const Fetcher::Response& r) { answers << "2:" + r.body; });
        web.fetcher->fetch({ url, Fetcher::Kind::Page, {} }, third.get(), [&](const Fetcher::Response& r) { answers << "3:" + r.body; });
        QCOMPARE(web.fetcher->inFlightCount(), 1);
        third.reset();
        QTRY_COMPARE(answers.size(), 2);
        QCOMPARE(answers, QStringList({ "1:compartida", "2:compartida" }));
        QCOMPARE(web.a.requests().size(), 1);
        QCOMPARE(web.fetcher->inFlightCount(), 0);

        // Every asker gone: the request is abandoned and nobody is called.
        auto only = std::make_unique<QObject>();
        bool called = false;
        web.fetcher->fetch({ QUrl(web.expand(QStringLiteral("{a}/otra"))), Fetcher::Kind::Page, {} }, only.get(),
                           [&](const Fetcher::Response&) { called = true; });
        only.reset();
        QCOMPARE(web.fetcher->inFlightCount(), 0);
        QTest::qWait(300);
        QVERIFY(!called);
    }

    // The QML engine's network access: web images follow the same rules,
    // kept ones come from the disk cache, other schemes load as usual.
    void engineImagesFollowTheRules()
    {
        Web web;
        QVERIFY(web.ready);
        web.a.route("GET", QStringLiteral("/img.png"), FakeHttpServer::Response::bytes("PNG!", "image/png"));
        web.b.route("GET", QStringLiteral("/img.png"), FakeHttpServer::Response::bytes("PNG!", "image/png"));
        web.resolver.names.insert(QStringLiteral("intranet.ejemplo.com"), { QHostAddress(QStringLiteral("10.0.0.1")) });
        QTemporaryDir dir;
        RemoteContentAccessManager manager(web.fetcher.get());
        auto* cache = new QNetworkDiskCache(&manager);
        cache->setCacheDirectory(dir.path());
        manager.setCache(cache);
        auto load = [&](const QString& url) {
            std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(QUrl(web.expand(url)))));
            if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 10'000))
                return QByteArray("<sin respuesta>");
            return reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray("<error>");
        };
        QCOMPARE(load(QStringLiteral("http://localhost:{aport}/img.png")), QByteArray("PNG!"));
        QCOMPARE(load(QStringLiteral("https://localhost:{aport}/img.png")), QByteArray("PNG!"));
        QCOMPARE(web.a.requests().size(), 1);
        QCOMPARE(load(QStringLiteral("{b}/img.png")), QByteArray("<error>"));
        QCOMPARE(load(QStringLiteral("https://intranet.ejemplo.com/img.png")), QByteArray("<error>"));
        QCOMPARE(web.b.requests().size(), 0);

        QFile asset(dir.filePath(QStringLiteral("local.txt")));
        QVERIFY(asset.open(QIODevice::WriteOnly));
        asset.write("local");
        asset.close();
        QCOMPARE(load(QUrl::fromLocalFile(asset.fileName()).toString()), QByteArray("local"));
    }
};

WL_TEST_MAIN(TstRemoteContentFetcher)
#include "tst_remote_content_fetcher.moc"
