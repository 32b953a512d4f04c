// The link preview card and the image boxes of message rows against a local
// HTTPS server (trusted through the extra CA bundle, listed as an allowed
// local host): the loading row, the card's parts for the pages a link can
// lead to, nothing on failure, the tap; pictures decoded at their width,
// the spinner while they load and the broken-image placeholder.

#include "config/deployment_settings.h"
#include "config/tls_trust.h"
#include "fake_http_server.h"
#include "qml_test_engine.h"
#include "quick_test_main.h"
#include "services/remote_content_access.h"
#include "test_ca.h"
#include "test_env.h"
#include "test_main.h"

#include <QBuffer>
#include <QImage>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlNetworkAccessManagerFactory>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtQuickTest>

namespace {

// Long enough for a test to see the loading state.
constexpr int kSlowAnswerMs = 1500;

QByteArray png(int width, int height, const QColor& colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

FakeHttpServer::Response page(const QByteArray& metas, int delayMs = 0)
{
    FakeHttpServer::Response r = FakeHttpServer::Response::bytes("<html><head>\n" + metas + "</head><body></body></html>",
                                                                 "text/html; charset=utf-8");
    r.delayMs = delayMs;
    return r;
}

QByteArray meta(const char* property, const char* content)
{
    return QByteArray("<meta property=\"") + property + "\" content=\"" + content + "\">\n";
}

// The engine's network images go through the remote-content rules, as in
// the application (without its disk cache).
class RemoteImages final : public QQmlNetworkAccessManagerFactory {
public:
    QNetworkAccessManager* create(QObject* parent) override { return new RemoteContentAccessManager(nullptr, parent); }
};

} // namespace

class Web : public QObject {
    Q_OBJECT

public:
    bool start()
    {
        if (!TestCa::instance().isValid() || !_http.listen(FakeHttpServer::Mode::Https))
            return false;
        DeploymentSettings settings = loopbackDeploymentSettings(_http.address(), TestCa::instance().caCertPath());
        if (!settings.set(QStringLiteral("remote/allowed_local_hosts"), _http.address().toString()))
            return false;
        DeploymentSettings::setInstance(settings);
        // Read on this thread before the image thread reads it.
        trustedTlsConfiguration();

        const QByteArray full = meta("og:title", "Un título de página") + meta("og:description", "Lo que la página cuenta de sí misma")
            + meta("og:image", "/img/portada.png") + meta("og:site_name", "Ejemplo");
        _http.route("GET", QStringLiteral("/completa"), page(full));
        _http.route("GET", QStringLiteral("/lenta"), page(full, kSlowAnswerMs));
        _http.route("GET", QStringLiteral("/lenta-toque"), page(full, kSlowAnswerMs));
        _http.route("GET", QStringLiteral("/solo-sitio"), page(meta("og:site_name", "Ejemplo")));
        _http.route("GET", QStringLiteral("/solo-descripcion"), page(meta("og:description", "Sólo una descripción")));
        _http.route("GET", QStringLiteral("/solo-titulo"), page(meta("og:title", "Sólo un título")));
        _http.route("GET", QStringLiteral("/imagen-rota"),
                    page(meta("og:title", "Sin imagen") + meta("og:image", "/img/no-existe.png")));
        _http.route("GET", QStringLiteral("/binaria"), FakeHttpServer::Response::bytes(png(4, 4, Qt::red), "image/png"));
        _http.route("GET", QStringLiteral("/img/portada.png"), FakeHttpServer::Response::bytes(png(400, 300, Qt::darkCyan), "image/png"));
        _http.route("GET", QStringLiteral("/img/grande.png"), FakeHttpServer::Response::bytes(png(2400, 1600, Qt::darkGreen), "image/png"));
        _http.route("GET", QStringLiteral("/img/pequena.png"), FakeHttpServer::Response::bytes(png(160, 90, Qt::darkBlue), "image/png"));
        FakeHttpServer::Response slow = FakeHttpServer::Response::bytes(png(320, 240, Qt::darkMagenta), "image/png");
        slow.delayMs = kSlowAnswerMs;
        _http.route("GET", QStringLiteral("/img/lenta.png"), slow);
        _http.route("GET", QStringLiteral("/img/basura.png"), FakeHttpServer::Response::bytes("no es una imagen", "image/png"));
        return true;
    }

    // The server's address with `path`.
    Q_INVOKABLE QString link(const QString& path) const { return _http.baseUrl() + path; }
    // Requests for `path` so far.
    Q_INVOKABLE int requestsFor(const QString& path) const
    {
        int n = 0;
        for (const FakeHttpServer::Request& r : _http.requests())
            n += r.path == path ? 1 : 0;
        return n;
    }

private:
    FakeHttpServer _http;
};

class LinkPreviewQuickSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        if (!_web.start())
            qFatal("the HTTPS test server did not start");
    }

    void qmlEngineAvailable(QQmlEngine* engine)
    {
        prepareQmlEngine(*engine);
        engine->setNetworkAccessManagerFactory(&_images);
        engine->rootContext()->setContextProperty(QStringLiteral("web"), &_web);
    }

    void cleanupTestCase() { DeploymentSettings::setInstance(DeploymentSettings()); }

private:
    Web _web;
    RemoteImages _images;
};

WL_TEST_ENTRY(argc, argv)
{
    return runQuickTest<LinkPreviewQuickSetup>(argc, argv, "tst_link_preview_quick");
}

#include "tst_link_preview_quick.moc"
