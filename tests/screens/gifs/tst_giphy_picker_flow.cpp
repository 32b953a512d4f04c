// A GIF chosen as a person chooses it, in the real window against InspIRCd
// with a second person on a plain client and a local HTTPS stand-in for the
// GIF search API: the composer's GIF button opens the picker, a typed word
// is searched once typing rests, a tap on a hit sends its full-size address
// (never the thumbnail's) to the channel, and the picker closes.

#include "../../harness/raw_line_client.h"
#include "config/deployment_settings.h"
#include "fake_http_server.h"
#include "services/giphy_service.h"
#include "services/irc/irc_service.h"
#include "test_ca.h"
#include "test_env.h"
#include "test_main.h"
#include "window_fixture.h"

#include <QQuickItem>
#include <QtTest/QtTest>

#include <memory>

namespace {

const QString kNick = QStringLiteral("Gifero");
const QString kPeerNick = QStringLiteral("Miranda");
const QString kChannel = QStringLiteral("#orbelnet");
const QString kKey = QStringLiteral("Ab12Cd34Ef56Gh78Ij90Kl12Mn34Op56");

QByteArray hitsAnswer(const QString& base)
{
    QByteArray data;
    for (int i = 0; i < 6; ++i) {
        const QByteArray at = base.toUtf8() + "/media/" + QByteArray::number(i);
        data += (i ? "," : "") + QByteArray("{\"id\":\"p") + QByteArray::number(i)
            + "\",\"images\":{\"fixed_height\":{\"url\":\"" + at + "/200.gif\",\"width\":\"200\",\"height\":\"200\"},"
            + "\"original\":{\"url\":\"" + at + "/giphy.gif\"}}}";
    }
    return "{\"data\":[" + data + "]}";
}

} // namespace

class TstGiphyPickerFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> _w;
    std::unique_ptr<RawLineClient> _peer;
    std::unique_ptr<FakeHttpServer> _api;

    static QString peerLines(const RawLineClient& peer)
    {
        return peer.lines.mid(std::max<qsizetype>(0, peer.lines.size() - 8)).join(QLatin1Char('\n'));
    }

private slots:
    void initTestCase()
    {
        _w = std::make_unique<WindowFixture>();
        WL_REQUIRE_SERVICE(_w->startServer(), qPrintable(_w->errorString()));
        _api = std::make_unique<FakeHttpServer>();
        QVERIFY(TestCa::instance().isValid());
        QVERIFY(_api->listen(FakeHttpServer::Mode::Https));
        _api->route("GET", GiphyService::kPath, FakeHttpServer::Response::json(hitsAnswer(_api->baseUrl())));
        // The search API is the stand-in, trusted through the test CA as
        // the IRC server is.
        DeploymentSettings settings = DeploymentSettings::instance();
        QVERIFY(settings.set(QStringLiteral("tls/extra_ca_bundle"), TestCa::instance().caCertPath()));
        QVERIFY(settings.set(QStringLiteral("hosts/gif_search"), _api->baseUrl()));
        QVERIFY(settings.set(QStringLiteral("gif/api_key"), kKey));
        DeploymentSettings::setInstance(settings);
        _peer = WindowFixture::connectPeer(_w->ircd(), kPeerNick);
        QVERIFY2(_w->open(), qPrintable(_w->errorString()));
    }

    void cleanupTestCase()
    {
        _peer.reset();
        _w.reset();
        _api.reset();
    }

    void aTappedGifReachesTheChannel()
    {
        QVERIFY2(_w->logInAsGuest(kNick, kChannel, _w->ircd().host()), qPrintable(_w->errorString()));
        QVERIFY2(_peer->waitFor(QStringLiteral(" 001 "), WindowFixture::kLoginWaitMs), qPrintable(peerLines(*_peer)));
        const int joined = _peer->mark();
        _peer->join(kChannel);
        QVERIFY2(_peer->waitForLine([](const QString& line) { return RawLineClient::command(line) == QLatin1String("366"); },
                                    WindowFixture::kDefaultWaitMs, joined)
                     >= 0,
                 qPrintable(peerLines(*_peer)));

        QVERIFY(_w->click(QStringLiteral("composerGifButton")));
        QVERIFY2(_w->waitShown(QStringLiteral("gifPicker")), "the GIF button opened no picker");
        QVERIFY(_w->isShown(QStringLiteral("gifIdleText")));
        QVERIFY(_w->typeText(QStringLiteral("gifSearchField"), QStringLiteral("gatos ")));
        QVERIFY2(_w->waitShown(QStringLiteral("gifResult_1")), "no hits showed");
        // One search, once typing rested, with the text as typed.
        QCOMPARE(_api->requests().size(), 1);
        QCOMPARE(_api->requests().constFirst().query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded),
                 QStringLiteral("gatos "));

        const int from = _peer->mark();
        QVERIFY(_w->click(QStringLiteral("gifResult_1")));
        const QString sent = _api->baseUrl() + QStringLiteral("/media/1/giphy.gif");
        QVERIFY2(_peer->waitForPrivmsg(kNick, kChannel, sent, WindowFixture::kDefaultWaitMs, from), qPrintable(peerLines(*_peer)));
        QVERIFY2(_w->waitFor([&] { return !_w->isShown(QStringLiteral("gifPicker")); }), "the picker stayed open");
    }
};

WL_TEST_MAIN(TstGiphyPickerFlow)
#include "tst_giphy_picker_flow.moc"
