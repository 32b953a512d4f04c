// The own-nick style sheet in the real window against a private InspIRCd:
// a person logs in, opens "Formato IRC" from the composer's toolbar, picks a
// colour and an aura, and each choice reaches the nick-style web service (a
// local HTTPS server standing in for it).

#include "config/deployment_settings.h"
#include "fake_http_server.h"
#include "providers/runtime_providers.h"
#include "services/nick_style_service.h"
#include "test_env.h"
#include "test_main.h"
#include "window_fixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest/QtTest>

#include <memory>

namespace {

const QString kNick = QStringLiteral("Pinta");
const QString kChannel = QStringLiteral("#orbelnet");
const QString kSheet = QStringLiteral("nickStyleSheet");

} // namespace

class TstNickStyleFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> _w;
    std::unique_ptr<FakeHttpServer> _web;

    QString ownNick() const { return WindowFixture::scope().read(currentNicknameProvider).state().value_or(QString()); }

    // A publication of the own nick with this aura and colour reached the
    // web service.
    bool published(const QString& aura, qint64 color)
    {
        return WindowFixture::waitFor([&] {
            for (const FakeHttpServer::Request& r : _web->requests()) {
                const QJsonObject body = QJsonDocument::fromJson(r.body).object();
                if (r.method == "POST" && body.value(QStringLiteral("nick")).toString() == ownNick()
                    && body.value(QStringLiteral("aura")).toString() == aura
                    && body.value(QStringLiteral("color")).toInteger(-1) == color)
                    return true;
            }
            return false;
        });
    }

    // What the web service received, for a failure message.
    QString received() const
    {
        QStringList bodies;
        for (const FakeHttpServer::Request& r : _web->requests())
            bodies << QString::fromLatin1(r.method) + u' ' + r.path + u' ' + QString::fromUtf8(r.body);
        return bodies.join(u'\n');
    }

private slots:
    void initTestCase()
    {
        _w = std::make_unique<WindowFixture>();
        WL_REQUIRE_SERVICE(_w->startServer(), qPrintable(_w->errorString()));
        // Every other web host stays unreachable; the nick styles go to
        // this server.
        _web = std::make_unique<FakeHttpServer>();
        QVERIFY2(_web->listen(FakeHttpServer::Mode::Https), qPrintable(_web->errorString()));
        _web->route("GET", NickStyleService::kPath, FakeHttpServer::Response::json("{}"));
        _web->route("POST", NickStyleService::kPath, FakeHttpServer::Response::text("ok"));
        DeploymentSettings settings = DeploymentSettings::instance();
        QVERIFY(settings.set(QStringLiteral("hosts/nick_style_api"), _web->baseUrl()));
        DeploymentSettings::setInstance(settings);

        QVERIFY2(_w->open(), qPrintable(_w->errorString()));
        QVERIFY2(_w->logInAsGuest(kNick, kChannel), qPrintable(_w->errorString()));
        QVERIFY(!ownNick().isEmpty());
    }

    void cleanupTestCase()
    {
        _w.reset();
        _web.reset();
    }

    void toolbarButtonOpensTheSheet()
    {
        QVERIFY(!_w->isShown(kSheet));
        QVERIFY(_w->click(QStringLiteral("composerNickStyleButton")));
        QVERIFY(_w->waitShown(kSheet));
        QVERIFY(_w->showsText(QStringLiteral("nickStylePreviewNick"), ownNick()));
    }

    void swatchIsPublished()
    {
        QVERIFY(_w->click(QStringLiteral("nickStyleSwatch_3")));
        QVERIFY2(published(QStringLiteral("none"), 3), qPrintable(received()));
    }

    void auraTileIsPublished()
    {
        QVERIFY(_w->click(QStringLiteral("nickStyleAura_fire")));
        QVERIFY2(published(QStringLiteral("fire"), 3), qPrintable(received()));
        QVERIFY(_w->showsText(QStringLiteral("nickStylePreviewAura"), QStringLiteral("🔥")));
    }

    void closeButtonClosesIt()
    {
        QVERIFY(_w->click(QStringLiteral("nickStyleCloseButton")));
        QVERIFY(WindowFixture::waitFor([&] { return !_w->isShown(kSheet); }));
    }
};

WL_TEST_MAIN(TstNickStyleFlow)
#include "tst_nick_style_flow.moc"
