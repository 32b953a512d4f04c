/*
 * Sets up and tears down the surroundings of each picture, and drives the window under test with
 * real mouse and wheel events. QtTest runs init() before a test function's row and cleanup() after
 * it, so the silent server, the scope and the window saver live for one row. The helpers in
 * between look items up by objectName in the loaded window, act on their centres in scene
 * coordinates and report through a bool. Saving goes through the closures of saverFor(), which use
 * the saver current at the time of the call.
 */
#include "shot_case.h"

#include <QQuickView>

#include "qml_test_engine.h"
#include <QQuickItem>
#include <QWheelEvent>

#include <cstdlib>

void ShotCase::init()
{
    // A server that accepts and never answers: a connect stays at its
    // first step while the picture is taken.
    _silent = std::make_unique<QTcpServer>();
    const QHostAddress address = bindOnUniqueLoopback([&](const QHostAddress& a) { return _silent->listen(a, 6697); });
    QVERIFY(!address.isNull());
    // Taking the sockets off the pending queue keeps the server accepting past its queue limit.
    // They stay open and unread until the server that owns them is destroyed.
    connect(_silent.get(), &QTcpServer::newConnection, _silent.get(), [this] {
        while (QTcpSocket* s = _silent->nextPendingConnection())
            s->setParent(_silent.get());
    });
    DeploymentSettings settings = loopbackDeploymentSettings(address);
    settings.set(QStringLiteral("hosts/channel_directory"),
                 QStringLiteral("https://") + uniqueLoopbackAddress().toString() + QStringLiteral(":9"));
    DeploymentSettings::setInstance(settings);

    _fx = std::make_unique<ScopeFixture>();
    ProviderScope::setRoot(_fx->scope.get());
    // Pictures of settled states: no transition is half-way.
    _fx->scope->read(reduceMotionProvider).setReduceMotion(true);
    _saver = std::make_unique<ScreenshotSaver>();
}

// Runs in reverse of init(): the window goes while the scope its QML uses still exists, and the
// root pointer is cleared before that scope is destroyed.
void ShotCase::cleanup()
{
    _saver.reset();
    ProviderScope::setRoot(nullptr);
    _fx.reset();
    _silent.reset();
    // The safe point to fail for this picture's QML warnings, the window's
    // teardown included.
    qml_warnings::checkpoint();
}

void ShotCase::themeRows(std::initializer_list<const char*> themes)
{
    QTest::addColumn<QString>("theme");
    for (const char* theme : themes)
        QTest::newRow(theme) << QString::fromUtf8(theme);
}

std::function<void(const QString&, const QString&)> ShotCase::saverFor(const QString& theme)
{
    // QVERIFY2 returns from this lambda only, which is why the calling test carries on after a
    // failed save.
    return [this, theme](const QString& screen, const QString& state) {
        const QString path = _saver->save(screen, state, theme);
        QVERIFY2(!path.isEmpty() && QFileInfo::exists(path), qPrintable(screen + u'-' + state));
    };
}

std::function<void(const QString&)> ShotCase::saverFor(const QString& screen, const QString& theme)
{
    return [saved = saverFor(theme), screen](const QString& state) { saved(screen, state); };
}

QUrl ShotCase::stageUrl(const QString& file)
{
    QString dir = qEnvironmentVariable("WYRMLIGHT_SOURCE_DIR");
    dir = dir.isEmpty() ? QFileInfo(QStringLiteral(__FILE__)).absolutePath() : dir + QStringLiteral("/tests/qml");
    return QUrl::fromLocalFile(QDir(dir).filePath(file));
}

bool ShotCase::opened(const ScreenshotSaver& s, const QString& objectName)
{
    const QObject* dialog = s.find(objectName);
    return dialog && dialog->property("opened").toBool();
}

namespace {

// Depth first over the visual tree, the parent before its children; with duplicate names the first
// one met wins.
QQuickItem* findItem(QQuickItem* under, const QString& objectName)
{
    if (!under)
        return nullptr;
    if (under->objectName() == objectName)
        return under;
    for (QQuickItem* child : under->childItems())
        if (QQuickItem* found = findItem(child, objectName))
            return found;
    return nullptr;
}

} // namespace

QQuickItem* ShotCase::item(const QString& objectName) const
{
    return _saver && _saver->view() ? findItem(_saver->view()->contentItem(), objectName) : nullptr;
}

bool ShotCase::shown(const QString& objectName) const
{
    const QQuickItem* found = item(objectName);
    return found && found->isVisible();
}

// True means the click was sent, not that the item took it: an item lying on top would receive it
// instead. An 80x30 item at scene position (100, 200) is clicked at (140, 215).
bool ShotCase::click(const QString& objectName)
{
    QQuickItem* found = item(objectName);
    if (!found || !found->isVisible() || !found->isEnabled())
        return false;
    const QPoint centre = found->mapToScene(QPointF(found->width() / 2, found->height() / 2)).toPoint();
    QTest::mouseMove(_saver->view(), centre);
    QTest::mouseClick(_saver->view(), Qt::LeftButton, Qt::NoModifier, centre);
    return true;
}

bool ShotCase::wheel(QQuickItem* over, int notches)
{
    if (!over || !over->isVisible())
        return false;
    QQuickView* view = _saver->view();
    const QPointF centre = over->mapToScene(QPointF(over->width() / 2, over->height() / 2));
    QTest::mouseMove(view, centre.toPoint());
    // A wheel reads its speed from the time between the notches: they come
    // 50 ms apart, as a finger turns it.
    static ulong timestamp = 0;
    // One notch is an angle delta of 120, so -3 notches send three events of -120 each.
    const int step = notches < 0 ? -QWheelEvent::DefaultDeltasPerStep : QWheelEvent::DefaultDeltasPerStep;
    for (int i = 0; i < std::abs(notches); ++i) {
        QWheelEvent event(centre, view->mapToGlobal(centre), QPoint(), QPoint(0, step), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        timestamp += 50;
        event.setTimestamp(timestamp);
        QCoreApplication::sendEvent(view, &event);
    }
    // The turn flicks the area under the pointer; done once it stands still.
    QQuickItem* flickable = over;
    // Matches by class name, so derived views such as ListView count too. Only the nearest one is
    // waited for, and the result is also false if it is still moving when the wait times out.
    while (flickable && !flickable->inherits("QQuickFlickable"))
        flickable = flickable->parentItem();
    return !flickable || QTest::qWaitFor([flickable] { return !flickable->property("moving").toBool(); });
}

bool ShotCase::onScreen(const QQuickItem* item) const
{
    if (!item || !item->isVisible() || item->width() <= 0 || item->height() <= 0)
        return false;
    const QRectF own(0, 0, item->width(), item->height());
    // Half a pixel of slack for fractional layouts.
    const auto inside = [](const QRectF& inner, const QRectF& outer) {
        // In a window 420 wide, a right edge at 420.4 passes and one at 420.6 does not.
        return outer.adjusted(-0.5, -0.5, 0.5, 0.5).contains(inner);
    };
    for (const QQuickItem* at = item->parentItem(); at; at = at->parentItem()) {
        // A Flickable bounds what can be seen here even when its clip is off.
        if (!at->clip() && !at->inherits("QQuickFlickable"))
            continue;
        if (!inside(item->mapRectToItem(at, own), QRectF(0, 0, at->width(), at->height())))
            return false;
    }
    const QQuickView* view = _saver->view();
    return inside(item->mapRectToScene(own), QRectF(0, 0, view->width(), view->height()));
}

// Call it before any QML that imports Qt Quick Controls is loaded, since the style cannot change
// after that.
void prepareShots()
{
    ScreenshotSaver::prepareApplication();
    QQuickStyle::setStyle(QStringLiteral("Basic"));
}
