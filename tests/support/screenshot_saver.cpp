#include "screenshot_saver.h"
#include "qml_test_engine.h"

#include "models/app_theme.h"
#include "providers/provider_scope.h"
#include "providers/theme_provider.h"
#include "services/remote_content_access.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QQmlEngine>
#include <QQmlNetworkAccessManagerFactory>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QTest>

#ifndef WL_BUILD_DIR
#error "WL_BUILD_DIR names the build tree"
#endif

namespace {

// Frames the first load waits for: the first one applies the edition theme,
// the next one draws it.
constexpr int kFramesAfterLoad = 2;
constexpr int kFrameWaitMs = 5000;

bool waitForFrames(QQuickWindow& window, int frames)
{
    QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
    window.update();
    while (swapped.count() < frames) {
        if (!swapped.wait(kFrameWaitMs))
            return false;
        window.update();
    }
    // What the frame's queued continuations do (the edition theme) runs now.
    QCoreApplication::processEvents();
    return true;
}

} // namespace

ScreenshotSaver::ScreenshotSaver() = default;
ScreenshotSaver::~ScreenshotSaver() = default;

void ScreenshotSaver::prepareApplication()
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

QString ScreenshotSaver::artifactsDir()
{
    const QString dir = QStringLiteral(WL_BUILD_DIR) + QStringLiteral("/artifacts");
    QDir().mkpath(dir);
    return dir;
}

QString ScreenshotSaver::artifactPath(const QString& screen, const QString& state, const QString& theme)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString themePart = theme.trimmed().toLower();
    themePart.replace(blanks, QStringLiteral("-"));
    return artifactsDir() + u'/' + screen + u'-' + state + u'-' + themePart + QStringLiteral(".png");
}

bool ScreenshotSaver::setTheme(ProviderScope& scope, const QString& name)
{
    const std::optional<qsizetype> row = AppTheme::indexOf(name);
    if (!row)
        return false;
    scope.read(themeProvider).set(AppTheme::themes().at(*row));
    return true;
}

QUrl ScreenshotSaver::mainUrl()
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Wyrmlight/qml/Main.qml"));
}

namespace {

// Network images load as in the application: through the remote-content
// rules (so a test server is reached only when the settings allow it).
class RemoteImagesFactory final : public QQmlNetworkAccessManagerFactory {
public:
    QNetworkAccessManager* create(QObject* parent) override { return new RemoteContentAccessManager(nullptr, parent); }
};

} // namespace

QQuickView* ScreenshotSaver::load(QSize size, const QUrl& source)
{
    static RemoteImagesFactory remoteImages;
    _view.reset();
    auto view = std::make_unique<QQuickView>();
    prepareQmlEngine(*view->engine());
    view->engine()->setNetworkAccessManagerFactory(&remoteImages);
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->resize(size);
    view->setSource(source);
    if (view->status() != QQuickView::Ready) {
        for (const QQmlError& e : view->errors())
            qWarning().noquote() << e.toString();
        return nullptr;
    }
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()) || !waitForFrames(*view, kFramesAfterLoad))
        return nullptr;
    _view = std::move(view);
    return _view.get();
}

QObject* ScreenshotSaver::find(const QString& objectName) const
{
    if (!_view || !_view->contentItem())
        return nullptr;
    // Popups live in the overlay, but stay QObject children of the item
    // that declared them, so one search from the window's content finds all.
    if (QObject* found = _view->contentItem()->findChild<QObject*>(objectName))
        return found;
    // A Repeater's items are only visual children of the Repeater's parent;
    // the popups such an item declared (a layer the chat screen loads) are
    // QObject children of that item.
    QList<QQuickItem*> items { _view->contentItem() };
    while (!items.isEmpty()) {
        QQuickItem* item = items.takeFirst();
        if (item->objectName() == objectName)
            return item;
        if (QObject* found = item->findChild<QObject*>(objectName))
            return found;
        items += item->childItems();
    }
    return nullptr;
}

bool ScreenshotSaver::resize(QSize size)
{
    if (!_view)
        return false;
    _view->resize(size);
    return settle();
}

bool ScreenshotSaver::settle()
{
    return _view && waitForFrames(*_view, 1);
}

QString ScreenshotSaver::save(const QString& screen, const QString& state, const QString& theme)
{
    if (!_view || !settle())
        return QString();
    const QImage image = _view->grabWindow();
    const QString path = artifactPath(screen, state, theme);
    if (image.isNull() || !image.save(path))
        return QString();
    return path;
}
