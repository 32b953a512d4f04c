// Link metadata: the key a link is remembered by, the host test, the tags a
// page is read for, and against a local HTTPS server (trusted through the
// extra CA bundle, listed as an allowed local host) what is asked, what is
// remembered, and the oEmbed path of the video site. Then the state a
// preview card binds to.

#include "fake_http_server.h"
#include "manual_time_source.h"
#include "test_ca.h"
#include "test_env.h"
#include "test_main.h"

#include "config/deployment_settings.h"
#include "controls/link_preview_state.h"
#include "services/open_graph_service.h"
#include "services/remote_content_fetcher.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

namespace {

// Marks a field that is not set. With it an absent field and one holding an empty text look
// different in a comparison.
const QString kAbsent = QStringLiteral("<ninguno>");

// Flattens a record into the order title, description, image, site name, the same order as the
// expected lists in the tables, so that one QCOMPARE covers all four fields.
QStringList fields(const OpenGraphData& d)
{
    return { d.title.value_or(kAbsent), d.description.value_or(kAbsent), d.imageUrl.value_or(kAbsent),
             d.siteName.value_or(kAbsent) };
}

// No name is known: tests use the server's address as the host.
class NoNames final : public HostResolver {
public:
    // Answers with an empty result through the event loop, as a real lookup would, and not inside
    // the call. The call is queued on `context`, so Qt drops it when that object is destroyed
    // first.
    void lookup(const QString&, QObject* context, Done done) override
    {
        QMetaObject::invokeMethod(
            context, [done = std::move(done)] { done({}); }, Qt::QueuedConnection);
    }
};

// All four tags, one per line because a tag is not matched across a line break. The image is
// relative, so each test that reads this page also checks that it is resolved against the page's
// address.
const QByteArray kFullPage = "<html><head>\n"
                             "<meta property=\"og:title\" content=\"Título\">\n"
                             "<meta property=\"og:description\" content=\"Descripción\">\n"
                             "<meta property=\"og:image\" content=\"/img/a.png\">\n"
                             "<meta property=\"og:site_name\" content=\"Ejemplo\">\n"
                             "</head></html>";

// The order of the members carries the lifetimes: the fetcher uses `names` and `clock`, and the
// service uses the fetcher. Destruction runs backwards, so each object goes before the ones it
// refers to, and the server goes last.
struct Web {
    FakeHttpServer http;
    NoNames names;
    ManualTimeSource clock;
    std::unique_ptr<RemoteContentFetcher> fetcher;
    std::unique_ptr<OpenGraphService> service;
    bool ready = false;

    Web()
    {
        // A failed step returns early and leaves `ready` false, which each test checks before
        // anything else. The server has to listen first, because the settings below are made from
        // its address and base URL.
        if (!TestCa::instance().isValid() || !http.listen(FakeHttpServer::Mode::Https))
            return;
        DeploymentSettings settings = loopbackDeploymentSettings(http.address(), TestCa::instance().caCertPath());
        // The fetcher would turn down a local address, so the server's own is listed as allowed.
        // The video site's oEmbed host is pointed at the same server, so links to that site are
        // answered here too.
        if (!settings.set(QStringLiteral("remote/allowed_local_hosts"), http.address().toString())
            || !settings.set(QStringLiteral("hosts/video_oembed"), http.baseUrl()))
            return;
        DeploymentSettings::setInstance(settings);
        // Built only after the settings are in place, and in this order, since the service takes a
        // reference to the fetcher.
        fetcher = std::make_unique<RemoteContentFetcher>(names, clock);
        service = std::make_unique<OpenGraphService>(*fetcher);
        ready = true;
    }
    // The settings are shared by the whole process, so the defaults are put back for the next
    // test.
    ~Web() { DeploymentSettings::setInstance(DeploymentSettings()); }

    // "{base}" stands for the server's "https://address:port".
    QString link(QString text) const
    {
        return text.replace(QStringLiteral("{base}"), http.baseUrl())
            .replace(QStringLiteral("{host}"), QStringLiteral("%1:%2").arg(http.address().toString()).arg(http.port()));
    }

    std::optional<OpenGraphData> fetch(const QString& text)
    {
        // The callback is bound to this object, which lives as long as the call. The result is
        // empty only if no answer came within ten seconds; a failed fetch gives an empty record
        // instead, and tests tell the two apart with QVERIFY.
        QObject context;
        std::optional<OpenGraphData> result;
        service->fetchMetadata(link(text), &context, [&result](const OpenGraphData& d) { result = d; });
        if (!QTest::qWaitFor([&] { return result.has_value(); }, 10'000))
            return std::nullopt;
        return result;
    }
};

} // namespace

class TstOpenGraphService : public QObject {
    Q_OBJECT

private slots:
    void normalizeUrl_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("key");
        QTest::newRow("no scheme") << "ejemplo.com/a"
                                   << "https://ejemplo.com/a";
        QTest::newRow("blanks trimmed") << "  https://ejemplo.com  "
                                        << "https://ejemplo.com";
        // The key keeps http, although the page itself is then requested over https, as a later
        // test shows.
        QTest::newRow("http kept") << "http://ejemplo.com"
                                   << "http://ejemplo.com";
        // The scheme is recognised in any case, but nothing is lower-cased: spellings that differ
        // in case stay different keys.
        QTest::newRow("capital scheme kept") << "HTTPS://EJEMPLO.COM"
                                             << "HTTPS://EJEMPLO.COM";
        QTest::newRow("mixed-case http") << "Http://ejemplo.com"
                                         << "Http://ejemplo.com";
        // The full stop and the bracket both go, although the bracket belongs to the address here:
        // "a_(b)." becomes "a_(b".
        QTest::newRow("bracket and full stop") << "https://ejemplo.com/a_(b)."
                                               << "https://ejemplo.com/a_(b";
        QTest::newRow("two exclamation marks") << "https://ejemplo.com!!"
                                               << "https://ejemplo.com";
        // The whole run of closing characters is removed, however mixed, until a character that is
        // not one of them.
        QTest::newRow("mixed run goes whole") << "ejemplo.com/x?!).,;:]}>\"'"
                                              << "https://ejemplo.com/x";
        // Only the end is cut; a dot or question mark with text after it stays.
        QTest::newRow("inner punctuation stays") << "https://ejemplo.com/a.b?c=1"
                                                 << "https://ejemplo.com/a.b?c=1";
        // Any other scheme is treated as if there were none. The odd key that results is turned
        // down later by the host test.
        QTest::newRow("other scheme gets https") << "ftp://ejemplo.com/a"
                                                 << "https://ftp://ejemplo.com/a";
    }
    void normalizeUrl()
    {
        QFETCH(QString, link);
        QFETCH(QString, key);
        QCOMPARE(OpenGraphService::_normalizeUrl(link), key);
    }

    void hostTest_data()
    {
        // Judged from the text alone, without asking a name server: the host must be a dotted name
        // of plausible labels or four numbers.
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("worthAsking");
        QTest::newRow("plain name") << "https://ejemplo.com/a" << true;
        QTest::newRow("subdomain") << "https://a.b.ejemplo.es" << true;
        QTest::newRow("capital scheme and host") << "HTTPS://EJEMPLO.COM" << true;
        QTest::newRow("http") << "http://ejemplo.com" << true;
        QTest::newRow("hyphen inside") << "https://mi-sitio.com" << true;
        // Four numbers pass by a rule of their own, since a last label of digits would fail the
        // rule for names.
        QTest::newRow("dotted quad") << "https://93.184.216.34/" << true;
        QTest::newRow("quad not range-checked") << "https://999.1.1.1/" << true;
        QTest::newRow("www and one label") << "https://www.ejemplo" << false;
        QTest::newRow("single label") << "https://localhost/" << false;
        // The last label needs at least two characters, and the next row shows that they have to
        // be letters.
        QTest::newRow("one-letter top label") << "https://ejemplo.c" << false;
        QTest::newRow("digit in top label") << "https://ejemplo.c0m" << false;
        QTest::newRow("underscore") << "https://mi_sitio.com" << false;
        QTest::newRow("label starts with hyphen") << "https://-sitio.com" << false;
        QTest::newRow("label ends with hyphen") << "https://sitio-.com" << false;
        QTest::newRow("empty label") << "https://sitio..com" << false;
        // This is the key that normalizing an ftp link yields. What stands where the host should
        // be is "ftp", a single label, so such links end here.
        QTest::newRow("other scheme behind https") << "https://ftp://ejemplo.com/a" << false;
        QTest::newRow("ftp scheme") << "ftp://ejemplo.com" << false;
        // A blank inside the host makes the address malformed, which counts as a plain no.
        QTest::newRow("malformed") << "https://ejem plo.com" << false;
    }
    void hostTest()
    {
        QFETCH(QString, key);
        QFETCH(bool, worthAsking);
        QCOMPARE(OpenGraphService::_hasResolvableHost(key), worthAsking);
    }

    void youTubeHosts_data()
    {
        // Decides which links take the oEmbed path instead of having their page read. The host is
        // compared as a whole and without regard to case.
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("isVideoSite");
        QTest::newRow("web") << "https://youtube.com/watch?v=a" << true;
        QTest::newRow("www") << "https://www.youtube.com/watch?v=a" << true;
        QTest::newRow("mobile") << "https://m.youtube.com/watch?v=a" << true;
        QTest::newRow("short") << "https://youtu.be/a" << true;
        QTest::newRow("capitals") << "HTTPS://WWW.YOUTUBE.COM/watch?v=a" << true;
        // Subdomains outside the known ones are read as ordinary pages.
        QTest::newRow("other subdomain") << "https://music.youtube.com/a" << false;
        // The known name is only the beginning of another host here; a comparison by prefix would
        // let it through.
        QTest::newRow("look-alike") << "https://youtube.com.ejemplo.com/a" << false;
    }
    void youTubeHosts()
    {
        QFETCH(QString, key);
        QFETCH(bool, isVideoSite);
        QCOMPARE(OpenGraphService::_isYouTubeUrl(key), isVideoSite);
    }

    void parseOpenGraph_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("expected"); // title, description, image, site name
        const QString n = kAbsent;
        QTest::newRow("all four") << QString::fromUtf8(kFullPage)
                                  << QStringList { "Título", "Descripción", "https://ejemplo.com/img/a.png", "Ejemplo" };
        // The tag is matched in one attribute order only, property before content, so the title
        // comes from the title element. That one is trimmed.
        QTest::newRow("content before property")
            << "<meta content=\"Mal\" property=\"og:title\">\n<title> Título de página </title>"
            << QStringList { "Título de página", n, n, n };
        // Tag and attribute names match in any case and single quotes are accepted. The title
        // element and the plain description fill in where the og tags are missing.
        QTest::newRow("fall-backs") << "<TITLE lang=\"es\">Hola</TITLE><META NAME='description' CONTENT='Desc'>"
                                    << QStringList { "Hola", "Desc", n, n };
        // The og tags win although the fall-backs come earlier in the page: the kind of tag
        // decides, not its position.
        QTest::newRow("og wins over fall-backs")
            << "<title>T</title><meta name=\"description\" content=\"d\"><meta property=\"og:title\" content=\"OG\">"
               "<meta property=\"og:description\" content=\"OGD\">"
            << QStringList { "OG", "OGD", n, n };
        // The opening and the closing quote need not be the same character. The price is that a
        // value ends at the first quote of either kind, so "Dice 'hola'" gives "Dice " with its
        // blank.
        QTest::newRow("mixed quotes, value ends at a quote")
            << "<meta property='og:title\" content=\"Dice 'hola'\">" << QStringList { "Dice ", n, n, n };
        QTest::newRow("first match counts")
            << "<meta property=\"og:title\" content=\"Uno\"><meta property=\"og:title\" content=\"Dos\">"
            << QStringList { "Uno", n, n, n };
        // A line break between two attributes prevents the match, and so does one inside the title
        // element, so all four fields stay unset.
        QTest::newRow("no match across lines")
            << "<meta property=\"og:title\"\ncontent=\"X\"><title>\nT</title>" << QStringList { n, n, n, n };
        // An og value is taken without trimming and without decoding entities: the blanks and
        // "&amp;" stay. The title element differs, as its text is trimmed.
        QTest::newRow("values as they stand")
            << "<meta property=\"og:title\" content=\" A &amp; B \">" << QStringList { " A &amp; B ", n, n, n };
        QTest::newRow("image from the root")
            << "<meta property=\"og:image\" content=\"/i.png\">" << QStringList { n, n, "https://ejemplo.com/i.png", n };
        QTest::newRow("image from the directory")
            << "<meta property=\"og:image\" content=\"i.png\">"
            << QStringList { n, n, "https://ejemplo.com/dir/i.png", n };
        QTest::newRow("absolute image kept")
            << "<meta property=\"og:image\" content=\"http://cdn.ejemplo.net/i.png\">"
            << QStringList { n, n, "http://cdn.ejemplo.net/i.png", n };
        QTest::newRow("nothing") << "<html><body>sin etiquetas</body></html>" << QStringList { n, n, n, n };
    }
    void parseOpenGraph()
    {
        QFETCH(QString, page);
        QFETCH(QStringList, expected);
        QCOMPARE(fields(OpenGraphService::_parseOpenGraph(page, QStringLiteral("https://ejemplo.com/dir/pagina"))),
                 expected);
    }

    // The picture a page names is shown only through the web fetcher: a
    // relative address is the page's, then anything but http(s) with a host
    // is dropped, so no card reads a file of this machine.
    void previewImage_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("pageUrl");
        QTest::addColumn<QString>("image"); // kAbsent: dropped
        // Two page addresses that differ in the scheme alone, to show what a relative picture
        // takes over from its page.
        const QString https = QStringLiteral("https://ejemplo.com/dir/pagina");
        const QString http = QStringLiteral("http://ejemplo.com/dir/pagina");
        QTest::newRow("https kept") << "https://cdn.ejemplo.net/i.png" << https << "https://cdn.ejemplo.net/i.png";
        QTest::newRow("capital scheme kept") << "HTTPS://cdn.ejemplo.net/i.png" << https
                                             << "HTTPS://cdn.ejemplo.net/i.png";
        // A plain http picture is kept even on an https page; this step only decides between
        // keeping and dropping and does not change the scheme.
        QTest::newRow("http kept") << "http://cdn.ejemplo.net/i.png" << https << "http://cdn.ejemplo.net/i.png";
        QTest::newRow("relative on an http page") << "/i.png" << http << "http://ejemplo.com/i.png";
        // Without a scheme of its own the picture takes the page's, here https.
        QTest::newRow("scheme-relative") << "//cdn.ejemplo.net/i.png" << https << "https://cdn.ejemplo.net/i.png";
        // A relative path that merely begins with "http". Looking only at the first letters would
        // take it for an absolute address; it has to be resolved first and judged by its scheme
        // afterwards.
        QTest::newRow("relative starting with http") << "httpdocs/i.png" << https
                                                     << "https://ejemplo.com/dir/httpdocs/i.png";
        QTest::newRow("file") << "file:///home/ana/foto.png" << https << kAbsent;
        QTest::newRow("file in capitals") << "FILE:///etc/passwd" << https << kAbsent;
        // Having a host is not enough; the scheme must be http or https as well.
        QTest::newRow("file with a host") << "file://servidor/compartido/i.png" << https << kAbsent;
        QTest::newRow("data") << "data:image/png;base64,iVBORw0KGgo=" << https << kAbsent;
        QTest::newRow("qrc") << "qrc:/qt/qml/Wyrmlight/icono.png" << https << kAbsent;
        QTest::newRow("ftp") << "ftp://ejemplo.com/i.png" << https << kAbsent;
        QTest::newRow("javascript") << "javascript:alert(1)" << https << kAbsent;
        // The right scheme is not enough either: without a host there is nothing to fetch from.
        QTest::newRow("no host") << "https:///i.png" << https << kAbsent;
        QTest::newRow("relative on a page that is no address") << "/i.png" << QString() << kAbsent;
    }
    void previewImage()
    {
        QFETCH(QString, value);
        QFETCH(QString, pageUrl);
        QFETCH(QString, image);
        // The title stands on a line of its own, so the check below can show that a dropped
        // picture does not cost the other fields.
        const QString page = QStringLiteral("<meta property=\"og:image\" content=\"%1\">\n<title>T</title>").arg(value);
        const OpenGraphData data = OpenGraphService::_parseOpenGraph(page, pageUrl);
        QCOMPARE(data.imageUrl.value_or(kAbsent), image);
        // The rest of the page is still read.
        QCOMPARE(data.title, std::optional<QString>(QStringLiteral("T")));
    }

    // A page is asked once with the service's User-Agent, read and
    // remembered under its key; every spelling of the link finds it.
    void pageIsReadOnceAndRemembered()
    {
        Web web;
        QVERIFY(web.ready);
        // The type carries a charset parameter, so this also checks that "text/html;
        // charset=utf-8" counts as HTML.
        web.http.route("GET", QStringLiteral("/pagina"),
                       FakeHttpServer::Response::bytes(kFullPage, "text/html; charset=utf-8"));
        // Three spellings with one key: the plain link, one with blanks around it and ")." at its
        // end, and one without a scheme. The second needs the blanks trimmed before the
        // punctuation, otherwise ")." would not be at the end.
        for (const QString& link : { QStringLiteral("{base}/pagina"), QStringLiteral("  {base}/pagina).  "),
                                     QStringLiteral("{host}/pagina") }) {
            const auto record = web.fetch(link);
            QVERIFY(record);
            QCOMPARE(fields(*record), QStringList({ "Título", "Descripción", web.link("{base}/img/a.png"), "Ejemplo" }));
        }
        // One request for three asks: the second and third were answered from what the first one
        // stored.
        QCOMPARE(web.http.requests().size(), 1);
        QCOMPARE(web.http.requests().first().header("User-Agent"), OpenGraphService::kUserAgent);
        // A single entry under the normalized link, not one per spelling.
        QCOMPARE(web.service->cacheKeys(), QStringList({ web.link("{base}/pagina") }));
    }

    // What is remembered, and how many requests two asks make.
    void whatIsRemembered_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("expected");
        // 1 means the first outcome was remembered, 2 that it was not and the second ask went to
        // the server again.
        QTest::addColumn<int>("requestsForTwoAsks");
        const QString n = kAbsent;
        const QStringList empty { n, n, n, n };
        const QByteArray json = "application/json";
        const QString video = QStringLiteral("https://www.youtube.com/watch?v=abc");
        // The body is a complete page, so the empty record shows that it is not read when the
        // status is an error. Such a failure may pass and is not stored.
        QTest::newRow("page 404 asked again") << "{base}/pagina" << 404 << QByteArray("text/html") << kFullPage << empty << 2;
        QTest::newRow("page 500 asked again") << "{base}/pagina" << 500 << QByteArray("text/html") << kFullPage << empty << 2;
        // The type alone decides: the bytes would parse, but a picture type is final, so the empty
        // result is kept.
        QTest::newRow("not html: not read, remembered")
            << "{base}/pagina" << 200 << QByteArray("image/png") << kFullPage << empty << 1;
        // The server speaks nothing but HTTPS, so an answer to this link is proof that the request
        // went out as https.
        QTest::newRow("http link asked as https")
            << "http://{host}/pagina" << 200 << QByteArray("text/html") << QByteArray("<title>T</title>")
            << QStringList { "T", n, n, n } << 1;
        QTest::newRow("capital scheme previews")
            << "HTTPS://{host}/pagina" << 200 << QByteArray("text/html") << QByteArray("<title>T</title>")
            << QStringList { "T", n, n, n } << 1;
        // The author is used as the description, the thumbnail as the image and the provider as
        // the site name.
        QTest::newRow("oembed")
            << video << 200 << json
            << QByteArray("{\"title\":\"Vídeo\",\"author_name\":\"Canal\",\"thumbnail_url\":\"https://i.ytimg.com/a.jpg\",\"provider_name\":\"YouTube\"}")
            << QStringList { "Vídeo", "Canal", "https://i.ytimg.com/a.jpg", "YouTube" } << 1;
        // The thumbnail goes through the same rule as a page's picture. Only that field is lost;
        // the title stays and the record is remembered. With no provider given, the site name is
        // "YouTube".
        QTest::newRow("oembed thumbnail on the own disk dropped")
            << video << 200 << json << QByteArray("{\"title\":\"V\",\"thumbnail_url\":\"file:///etc/passwd\"}")
            << QStringList { "V", n, n, "YouTube" } << 1;
        QTest::newRow("oembed without provider")
            << video << 200 << json << QByteArray("{\"title\":\"V\",\"provider_name\":null}")
            << QStringList { "V", n, n, "YouTube" } << 1;
        // The opposite of a page's 404: here the answer is stored, and the second ask makes no
        // request.
        QTest::newRow("oembed 404 remembered") << video << 404 << json << QByteArray() << empty << 1;
        // An answer that cannot be read as the expected object is not stored. The same goes for a
        // title of the wrong type and for an array in the two rows below.
        QTest::newRow("oembed malformed asked again") << video << 200 << json << QByteArray("{\"title\":") << empty << 2;
        QTest::newRow("oembed wrong type asked again")
            << video << 200 << json << QByteArray("{\"title\":7}") << empty << 2;
        QTest::newRow("oembed array asked again") << video << 200 << json << QByteArray("[]") << empty << 2;
    }
    void whatIsRemembered()
    {
        QFETCH(QString, link);
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, expected);
        QFETCH(int, requestsForTwoAsks);
        Web web;
        QVERIFY(web.ready);
        // The same answer waits at both paths, so the link alone decides which of them is asked.
        const auto answer = FakeHttpServer::Response::bytes(body, contentType, status);
        web.http.route("GET", QStringLiteral("/pagina"), answer);
        web.http.route("GET", QStringLiteral("/oembed"), answer);
        // The second ask starts after the first has been answered, so a count of 1 is the work of
        // the cache and not of two asks sharing one running request.
        for (int ask = 0; ask < 2; ++ask) {
            const auto record = web.fetch(link);
            QVERIFY(record);
            QCOMPARE(fields(*record), expected);
        }
        QCOMPARE(web.http.requests().size(), requestsForTwoAsks);
        if (link.contains(QLatin1String("youtube"))) {
            const FakeHttpServer::Request oembed = web.http.requests().first();
            QCOMPARE(oembed.path, QStringLiteral("/oembed"));
            // The whole link travels as one parameter and has its own "?" and "=" encoded. Full
            // decoding gives back the original text for the comparison.
            QCOMPARE(oembed.query.queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded), link);
            QCOMPARE(oembed.query.queryItemValue(QStringLiteral("format")), QStringLiteral("json"));
            QCOMPARE(oembed.header("Accept"), QByteArray("application/json"));
        }
    }

    // Implausible hosts are remembered as empty without any request.
    void implausibleHostsAreNotAsked_data()
    {
        QTest::addColumn<QString>("link");
        QTest::newRow("other scheme") << "ftp://ejemplo.com/a";
        QTest::newRow("www and one label") << "www.ejemplo";
        QTest::newRow("digit in top label") << "https://ejemplo.c0m";
    }
    void implausibleHostsAreNotAsked()
    {
        QFETCH(QString, link);
        Web web;
        QVERIFY(web.ready);
        // Set by the callback, and only for an empty record. It is checked without running the
        // event loop, so the answer has to come within the call itself.
        bool answered = false;
        QObject context;
        web.service->fetchMetadata(link, &context, [&answered](const OpenGraphData& d) { answered = d.isEmpty(); });
        QVERIFY(answered);
        // A stored empty record and no record are different things: the optional is set and holds
        // an empty value, so the next ask ends here as well.
        QCOMPARE(web.service->cached(OpenGraphService::_normalizeUrl(link)), std::optional<OpenGraphData>(OpenGraphData {}));
        // Confirms that nothing was handed to the fetcher at all, not even a request that would
        // fail later.
        QCOMPARE(web.fetcher->inFlightCount(), 0);
    }

    // The 301st link evicts the first; an old entry still answers alone.
    void cacheKeepsThreeHundredLinks()
    {
        Web web;
        QVERIFY(web.ready);
        // The loops run up to and including the limit, which makes one page more than fit: with a
        // limit of 300, p0 to p300.
        for (int i = 0; i <= OpenGraphService::kMaxCacheEntries; ++i)
            web.http.route("GET", QStringLiteral("/p%1").arg(i),
                           FakeHttpServer::Response::bytes("<title>" + QByteArray::number(i) + "</title>", "text/html"));
        // Each page is awaited before the next is asked, so the entries are stored in the order of
        // their numbers and p0 is the oldest when the last one comes in.
        for (int i = 0; i <= OpenGraphService::kMaxCacheEntries; ++i)
            QVERIFY(web.fetch(QStringLiteral("{base}/p%1").arg(i)));
        QCOMPARE(web.service->cacheSize(), OpenGraphService::kMaxCacheEntries);
        QVERIFY(!web.service->cached(web.link(QStringLiteral("{base}/p0"))));
        // Taken here as the base for the steps below: p1 is still stored and leaves the number as
        // it is, the evicted p0 adds exactly one.
        const int asked = int(web.http.requests().size());
        QCOMPARE(asked, OpenGraphService::kMaxCacheEntries + 1);

        QCOMPARE(web.fetch(QStringLiteral("{base}/p1"))->title, QStringLiteral("1"));
        QCOMPARE(web.http.requests().size(), asked);
        QCOMPARE(web.fetch(QStringLiteral("{base}/p0"))->title, QStringLiteral("0"));
        QCOMPARE(web.http.requests().size(), asked + 1);
    }

    void slowPageYieldsEmptyAndIsAskedAgain()
    {
        Web web;
        QVERIFY(web.ready);
        FakeHttpServer::Response slow = FakeHttpServer::Response::bytes(kFullPage, "text/html");
        // A minute of real time, far longer than the test runs. What ends the request is the
        // time-out on the manual clock.
        slow.delayMs = 60'000;
        web.http.route("GET", QStringLiteral("/lenta"), slow);
        QObject context;
        std::optional<OpenGraphData> result;
        // Calls the service directly, because web.fetch() would wait for the answer and the clock
        // could not be moved meanwhile.
        web.service->fetchMetadata(web.link(QStringLiteral("{base}/lenta")), &context,
                                   [&result](const OpenGraphData& d) { result = d; });
        // The request has to be under way before the clock jumps, so that it is the running page
        // load that times out.
        QVERIFY(web.http.waitForRequests(1));
        web.clock.advance(RemoteContentFetcher::kPageTimeoutMs);
        QTRY_VERIFY(result.has_value());
        QVERIFY(result->isEmpty());
        // A time-out leaves no entry behind, not even an empty one, so the next ask goes to the
        // server again.
        QCOMPARE(web.service->cacheSize(), 0);
    }

    void concurrentAsksShareOneRequest()
    {
        Web web;
        QVERIFY(web.ready);
        FakeHttpServer::Response page = FakeHttpServer::Response::bytes(kFullPage, "text/html");
        // Keeps the first request running while the second ask is made.
        page.delayMs = 100;
        web.http.route("GET", QStringLiteral("/pagina"), page);
        // Two separate owners, as two cards would be: each callback is bound to its own object,
        // and both have to be called.
        QObject first;
        QObject second;
        QStringList titles;
        auto record = [&titles](const OpenGraphData& d) { titles << d.title.value_or(kAbsent); };
        web.service->fetchMetadata(web.link(QStringLiteral("{base}/pagina")), &first, record);
        // Another spelling of the same page, without a scheme and with a "!" at the end. The asks
        // are joined by the key and not by the text of the link.
        web.service->fetchMetadata(web.link(QStringLiteral("{host}/pagina!")), &second, record);
        QTRY_COMPARE(titles.size(), 2);
        QCOMPARE(titles, QStringList({ "Título", "Título" }));
        QCOMPARE(web.http.requests().size(), 1);
        QCOMPARE(web.service->cacheSize(), 1);
    }

    // The card's state: loading, then the facts or an error shown as nothing.
    void previewState_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<bool>("hasError");
        QTest::addColumn<QString>("title");
        QTest::newRow("full card") << 200 << kFullPage << false << "Título";
        // A title, a description or an image makes a card; the site name alone does not and is
        // shown as an error.
        QTest::newRow("site name alone: no card")
            << 200 << QByteArray("<meta property=\"og:site_name\" content=\"S\">") << true << "";
        // No error although the title is empty, so a card must not take an empty title for a
        // failure.
        QTest::newRow("description alone")
            << 200 << QByteArray("<meta name=\"description\" content=\"D\">") << false << "";
        QTest::newRow("image alone") << 200 << QByteArray("<meta property=\"og:image\" content=\"/i.png\">") << false << "";
        QTest::newRow("failed fetch") << 404 << kFullPage << true << "";
    }
    void previewState()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, page);
        QFETCH(bool, hasError);
        QFETCH(QString, title);
        Web web;
        QVERIFY(web.ready);
        web.http.route("GET", QStringLiteral("/pagina"), FakeHttpServer::Response::bytes(page, "text/html", status));
        // Counts as loading from the start, before an address is set, so a card shows the same
        // thing in both phases.
        LinkPreviewState state(*web.service);
        QVERIFY(state.isLoading());
        QSignalSpy changed(&state, &LinkPreviewState::stateChanged);
        state.setUrl(web.link(QStringLiteral("{base}/pagina")));
        QVERIFY(state.isLoading());
        // Loading and the result change together: exactly one signal announces both, and the
        // properties can be read once it has come.
        QVERIFY(changed.wait(10'000));
        QCOMPARE(changed.size(), 1);
        QVERIFY(!state.isLoading());
        QCOMPARE(state.hasError(), hasError);
        QCOMPARE(state.title(), title);

        // Another address later fetches nothing.
        state.setUrl(web.link(QStringLiteral("{base}/otra")));
        QTest::qWait(100);
        QCOMPARE(web.http.requests().size(), 1);
        QCOMPARE(changed.size(), 1);
    }

    // A card that leaves before its answer drops it; nothing is remembered
    // for a fetch nobody waits for any more.
    void lateAnswerIsDropped()
    {
        Web web;
        QVERIFY(web.ready);
        FakeHttpServer::Response slow = FakeHttpServer::Response::bytes(kFullPage, "text/html");
        slow.delayMs = 200;
        web.http.route("GET", QStringLiteral("/pagina"), slow);
        // Held by pointer so that it can be destroyed in the middle of the fetch.
        auto state = std::make_unique<LinkPreviewState>(*web.service);
        state->setUrl(web.link(QStringLiteral("{base}/pagina")));
        // Without this wait the state could be gone before the server saw the request, and the
        // test would not cover an answer that comes too late.
        QVERIFY(web.http.waitForRequests(1));
        state.reset();
        // Checked at once: destroying the only owner ends the fetch within the same call.
        QCOMPARE(web.fetcher->inFlightCount(), 0);
        // Longer than the 200 ms the server holds the answer back, so a late answer would have
        // arrived and left an entry by now.
        QTest::qWait(400);
        QCOMPARE(web.service->cacheSize(), 0);
    }
};

WL_TEST_MAIN(TstOpenGraphService)
#include "tst_open_graph_service.moc"
