// The media preview's boxes and full-screen pages against a local HTTPS
// server (trusted through the extra CA bundle, listed as an allowed local
// host): a tap opens the image or video page, the back arrow closes it, the
// video page keeps its picture when the row goes away under it, and broken
// pictures show the error icon.

#include "config/deployment_settings.h"
#include "config/tls_trust.h"
#include "fake_http_server.h"
#include "qml_test_engine.h"
#include "quick_test_main.h"
#include "services/remote_content_access.h"
#include "test_ca.h"
#include "test_env.h"
#include "test_gif.h"
#include "test_main.h"
#include "test_media.h"

#include <QBuffer>
#include <QImage>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlNetworkAccessManagerFactory>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtQuickTest>

namespace {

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

// The engine's network images go through the remote-content rules, as in
// the application (without its disk cache).
class RemoteImages final : public QQmlNetworkAccessManagerFactory {
public:
    QNetworkAccessManager* create(QObject* parent) override { return new RemoteContentAccessManager(nullptr, parent); }
};

} // namespace

class Media : public QObject {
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
        // Read the trust once here, so the image thread finds it ready.
        trustedTlsConfiguration();
        _http.route("GET", QStringLiteral("/fotos/sol.png"),
                    FakeHttpServer::Response::bytes(png(800, 400, Qt::darkCyan), "image/png"));
        _http.route("GET", QStringLiteral("/fotos/baile.gif"),
                    FakeHttpServer::Response::bytes(
                        test_gif::make({ { Qt::red, 100 }, { Qt::green, 100 } }, 900, 300), "image/gif"));
        _http.route("GET", QStringLiteral("/video/playa.avi"),
                    FakeHttpServer::Response::bytes(test_media::mjpegAvi({ Qt::red, Qt::blue }, 320, 160),
                                                    "video/x-msvideo"));
        // Garbage where media should be.
        _http.route("GET", QStringLiteral("/fotos/basura.png"),
                    FakeHttpServer::Response::bytes("no es una imagen", "image/png"));
        _http.route("GET", QStringLiteral("/fotos/basura.gif"),
                    FakeHttpServer::Response::bytes("GIF89a no es una imagen", "image/gif"));
        _http.route("GET", QStringLiteral("/video/basura.mp4"),
                    FakeHttpServer::Response::bytes("no es un vídeo", "video/mp4"));
        return true;
    }

    Q_INVOKABLE QString link(const QString& path) const { return _http.baseUrl() + path; }

private:
    FakeHttpServer _http;
};

class MediaPreviewQuickSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        if (!_media.start())
            qFatal("the HTTPS test server did not start");
    }

    void qmlEngineAvailable(QQmlEngine* engine)
    {
        prepareQmlEngine(*engine);
        engine->setNetworkAccessManagerFactory(&_images);
        engine->rootContext()->setContextProperty(QStringLiteral("media"), &_media);
    }

    void cleanupTestCase() { DeploymentSettings::setInstance(DeploymentSettings()); }

private:
    Media _media;
    RemoteImages _images;
};

WL_TEST_ENTRY(argc, argv)
{
    return runQuickTest<MediaPreviewQuickSetup>(argc, argv, "tst_media_preview_quick");
}

#include "tst_media_preview_quick.moc"
