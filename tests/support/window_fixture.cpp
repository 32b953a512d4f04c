/*
 * Drives the application's real QML window from a test. The constructor redirects the process
 * environment to a temporary profile, the server steps rewrite the shared deployment settings, and
 * open() then loads Main.qml into a QQuickView, so they have to run in that order. Lookups walk
 * the object and item trees afresh on every call, and the input helpers turn what they find into
 * mouse and key events on that view. Server start, open and login leave their reason in _error
 * when they return false. ShownInstances rescans the same tree after drawn frames and counts what
 * it had not met before.
 */
#include "window_fixture.h"

#include "private_session_bus.h"
#include "qml_test_engine.h"
#include "webengine_test_setup.h"

#include "config/deployment_settings.h"
#include "models/app_theme.h"
#include "providers/irc_provider.h"
#include "providers/provider_scope.h"
#include "providers/theme_provider.h"
#include "qml/app_root.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMetaMethod>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtQuickTest/quicktest.h>
#include <functional>

#include <algorithm>

// Names the module's folder under qrc:/qt/qml/, from which open() loads Main.qml.
extern "C" const char wyrmlightAppModuleUri[];

namespace {

// The application window may open a call, whose page runs in the web engine:
// prepared before QTEST_MAIN makes the application.
[[maybe_unused]] const bool g_webEnginePrepared = [] {
    prepareWebEngineForTests();
    return true;
}();

// Every object reachable from `root` through object children and, for items,
// their visual children (popups put their contents under the overlay).
void collect(QObject* root, QSet<QObject*>& seen, QList<QObject*>& out)
{
    // An item can be reached both as a QObject child and as a visual child; `seen` lists it once
    // and keeps the recursion from looping.
    if (!root || seen.contains(root))
        return;
    seen.insert(root);
    // Parents go in ahead of their children, the order find() and clickText() depend on when
    // several objects match.
    out.append(root);
    for (QObject* child : root->children())
        collect(child, seen, out);
    if (auto* item = qobject_cast<QQuickItem*>(root))
        for (QQuickItem* child : item->childItems())
            collect(child, seen, out);
}

bool objectShows(const QObject* object)
{
    if (!object)
        return false;
    // isVisible() is the effective state, so an item under a hidden parent counts as hidden too.
    // The size test rules out items that are visible but collapsed to nothing.
    if (auto* item = qobject_cast<const QQuickItem*>(object))
        return item->isVisible() && item->width() > 0 && item->height() > 0;
    // A popup (Popup, Dialog, Drawer): not an item; `opened` once it shows.
    const QVariant opened = object->property("opened");
    if (opened.isValid())
        return opened.toBool();
    // What is neither an item nor has `opened` is judged by `visible`; if that is missing as well,
    // the invalid QVariant reads as false.
    return object->property("visible").toBool();
}

// A popup's visible part is its contentItem's parent (the popup item).
QQuickItem* visualItemOf(QObject* object)
{
    if (auto* item = qobject_cast<QQuickItem*>(object))
        return item;
    // A null object ends in nullptr here. A content item that has no parent item yet stands in for
    // the popup itself.
    if (auto* content = object ? object->property("contentItem").value<QQuickItem*>() : nullptr)
        return content->parentItem() ? content->parentItem() : content;
    return nullptr;
}

// Scrolls every Flickable around `target` (a ScrollView's, a ListView) so
// that the item lies inside its visible area, as a person scrolls to a
// control before clicking it.
void scrollIntoView(QQuickItem* target)
{
    // Goes from the innermost Flickable outwards. The rectangle is mapped again at each level, so
    // an outer one sees where the inner scroll has left the target.
    for (QQuickItem* p = target->parentItem(); p; p = p->parentItem()) {
        if (!p->inherits("QQuickFlickable") || p->height() <= 0)
            continue;
        // In the coordinates of the viewport, not of its content: 0 is the visible top edge and
        // p->height() the bottom one.
        const QRectF r = target->mapRectToItem(p, QRectF(0, 0, target->width(), target->height()));
        qreal shift = 0;
        // In a viewport 300 high, a target from 380 to 420 gives a shift of 120 and ends at 260 to
        // 300.
        if (r.bottom() > p->height())
            shift = r.bottom() - p->height();
        // The top edge wins when the target is taller than the viewport: from 50 to 450 in 300,
        // the first shift of 150 would put the top at -100, so 50 is used. A target above the
        // view, with its top at -40, gets -40.
        if (r.top() - shift < 0)
            shift = r.top();
        if (shift == 0)
            continue;
        const qreal originY = p->property("originY").toReal();
        // A ListView's originY need not be 0, so both limits start from it. The max with 0 covers
        // content shorter than the viewport and keeps the upper limit from falling below the lower
        // one, which std::clamp requires.
        const qreal maxY = originY + std::max<qreal>(0, p->property("contentHeight").toReal() - p->height());
        const qreal y = std::clamp(p->property("contentY").toReal() + shift, originY, maxY);
        p->setProperty("contentY", y);
    }
}

bool itemShowsText(QQuickItem* item, const QString& needle, QSet<QQuickItem*>& seen)
{
    // A hidden item ends the search of its whole subtree, as nothing below it can show.
    if (!item || seen.contains(item) || !item->isVisible())
        return false;
    seen.insert(item);
    const QVariant text = item->property("text");
    if (text.isValid() && text.toString().contains(needle))
        return true;
    for (QQuickItem* child : item->childItems())
        if (itemShowsText(child, needle, seen))
            return true;
    return false;
}

} // namespace

WindowFixture::WindowFixture()
    : _profile(std::make_unique<QTemporaryDir>())
    , _scareClock(std::make_unique<ManualTimeSource>())
{
    const QString home = _profile->path();
    for (const char* sub : { "config", "data", "cache", "state", "runtime" })
        QDir(home).mkpath(QString::fromLatin1(sub));
    // The XDG base directory specification wants the runtime folder open to its owner alone
    // (0700).
    QFile::setPermissions(home + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The environment belongs to the process, so these values stay in force after the fixture is
    // gone.
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/cache")).toLocal8Bit());
    qputenv("XDG_STATE_HOME", (home + QStringLiteral("/state")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (home + QStringLiteral("/runtime")).toLocal8Bit());
    // No session bus: the desktop keyring and portals stay out of reach.
    // A test that started a private bus (PrivateSessionBus) keeps it: no
    // keyring or portal lives there either.
    if (!PrivateSessionBus::isRunning())
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (home + QStringLiteral("/runtime/no-bus")).toLocal8Bit());
    // On Linux, test mode makes QStandardPaths use folders under $HOME/.qttest instead of the XDG
    // data, config and cache variables. The temporary HOME is what keeps those inside the profile;
    // the XDG values serve code that reads them directly.
    QStandardPaths::setTestModeEnabled(true);
    // The names the host program gives, so paths are laid out as for a user.
    QCoreApplication::setApplicationName(QStringLiteral("Wyrmlight"));
    QCoreApplication::setOrganizationName(QStringLiteral("Orbelnet"));
    // Made but not started, so startServer() can still replace it with one that has services.
    _ircd = std::make_unique<InspircdFixture>();
}

WindowFixture::~WindowFixture()
{
    // The fixture goes in cleanupTestCase(): a safe point to fail for the
    // QML warnings of the whole run (each is listed with its function again
    // at the program's end).
    qml_warnings::checkpoint();
    if (_view) {
        _view->close();
        _view.reset();
        // Deferred deletions of the closed window's items.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The process's scope outlives the fixture and the test's clock.
    if (_schedulingClockSet)
        scope().setSchedulingTime(nullptr);
    // root() may be null when no scope was made. Comparing addresses hands back this fixture's own
    // clock and leaves a clock set by someone else alone; it has to happen while _scareClock still
    // exists.
    if (ProviderScope* root = ProviderScope::root(); root && &root->scareTime() == _scareClock.get())
        root->setScareTime(nullptr);
    _birch.reset();
    _ircd.reset();
}

bool WindowFixture::startServer(InspircdFixture::Services services)
{
    // Services are fixed when the server object is made, so another choice needs a new object,
    // which takes over the flood and prefix settings. With a server already running, the argument
    // changes nothing here.
    if (services != _ircd->services() && !_ircd->isRunning())
        _ircd = std::make_unique<InspircdFixture>(_ircd->flood(), _ircd->prefixes(), services);
    if (!_ircd->start()) {
        _error = _ircd->errorString();
        return false;
    }
    DeploymentSettings settings = _ircd->deploymentSettings();
    const QString web = QStringLiteral("https://") + _ircd->host();
    for (const DeploymentSettings::Entry& e : DeploymentSettings::entries())
        if (e.kind == DeploymentSettings::Kind::Url)
            settings.set(QString::fromLatin1(e.key), web);
    // Stored as a whole once the web entries are replaced; startBirchServer() later builds on this
    // instance.
    DeploymentSettings::setInstance(settings);
    return true;
}

bool WindowFixture::startBirchServer()
{
    // Made once with the first server's flood setting; another call after a failed start tries the
    // same object again.
    if (!_birch)
        _birch = std::make_unique<InspircdFixture>(_ircd->flood());
    if (!_birch->start()) {
        _error = QStringLiteral("Birch: ") + _birch->errorString();
        return false;
    }
    // Both servers' certificates come from the one test CA, so the bundle
    // set for the first covers the second.
    DeploymentSettings settings = DeploymentSettings::instance();
    // The copy holds what startServer() stored, and this is the one key that changes. A refused
    // host returns before setInstance(), leaving the shared settings as they were.
    if (!settings.set(QStringLiteral("irc/birch_host"), _birch->host())) {
        _error = QStringLiteral("Birch: the deployment settings refused the host ") + _birch->host();
        return false;
    }
    DeploymentSettings::setInstance(settings);
    return true;
}

bool WindowFixture::open()
{
    // Qt Quick Controls takes its style when its QML is first loaded, so this has to come before
    // setSource().
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    _view = std::make_unique<QQuickView>();
    _view->setTitle(QStringLiteral("Wyrmlight"));
    _view->setResizeMode(QQuickView::SizeRootObjectToView);
    _view->resize(1100, 720);
    // The engine has to be ready before setSource(), which resolves the imports of Main.qml while
    // loading it.
    prepareQmlEngine(*_view->engine());
    _view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/%1/qml/Main.qml").arg(QLatin1String(wyrmlightAppModuleUri))));
    // A qrc source loads synchronously, so the status is already final here.
    if (_view->status() != QQuickView::Ready) {
        QStringList errors;
        for (const QQmlError& e : _view->errors())
            errors << e.toString();
        _error = QStringLiteral("Main.qml did not load: ") + errors.join(QLatin1Char('\n'));
        return false;
    }
    // Before any chat screen starts its scares.
    scope().setScareTime(_scareClock.get());
    bool drawn = false;
    // Connected before show() so the first frame is not missed; an exposed window has not
    // necessarily drawn anything yet.
    QObject::connect(_view.get(), &QQuickWindow::frameSwapped, _view.get(), [&drawn] { drawn = true; });
    _view->show();
    if (!QTest::qWaitForWindowExposed(_view.get()) || !waitFor([&] { return drawn; })) {
        _error = QStringLiteral("the window never drew a frame");
        return false;
    }
    QObject::disconnect(_view.get(), &QQuickWindow::frameSwapped, _view.get(), nullptr);
    _view->requestActivate();
    // Without a window manager activation may not be reported; key events are
    // delivered to the window either way.
    (void)QTest::qWaitForWindowActive(_view.get(), 2000);
    return true;
}

QString WindowFixture::profileDir() const
{
    return _profile->path();
}

QString WindowFixture::historyDir() const
{
    // AppDataLocation contains the organization and application names set in the constructor, so
    // the folder moves if either changes. Nothing is created here.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/chat_history");
}

ProviderScope& WindowFixture::scope()
{
    return AppRoot::startProcess();
}

IRCService& WindowFixture::engine()
{
    return scope().read(ircServiceProvider);
}

void WindowFixture::setSchedulingClock(TimeSource& clock)
{
    scope().setSchedulingTime(&clock);
    // Tells the destructor to reset the scheduling time only when this fixture replaced it.
    _schedulingClockSet = true;
}

QList<QObject*> WindowFixture::all() const
{
    // Both walks share `seen`, so the second, from the window's content item, adds only what the
    // page's tree did not reach. Without a view the list is empty.
    QSet<QObject*> seen;
    QList<QObject*> objects;
    if (_view) {
        collect(_view->rootObject(), seen, objects);
        collect(_view->contentItem(), seen, objects);
    }
    return objects;
}

QList<QObject*> WindowFixture::findAll(const QString& objectName) const
{
    QList<QObject*> found;
    for (QObject* o : all())
        if (o->objectName() == objectName)
            found.append(o);
    return found;
}

bool WindowFixture::shows(const QObject* object)
{
    return objectShows(object);
}

QObject* WindowFixture::find(const QString& objectName) const
{
    if (!_view)
        return nullptr;
    const QList<QObject*> objects = all();
    QObject* first = nullptr;
    for (QObject* o : objects) {
        if (o->objectName() != objectName)
            continue;
        // The first visible match wins. Failing that, the first hidden one is returned, so a
        // non-null result does not mean that it shows; callers test that themselves.
        if (objectShows(o))
            return o;
        if (!first)
            first = o;
    }
    return first;
}

QQuickItem* WindowFixture::item(const QString& objectName) const
{
    return visualItemOf(find(objectName));
}

QQuickItem* WindowFixture::messageRow(const QString& text, bool contains) const
{
    QQuickItem* found = nullptr;
    // A std::function, because the lambda has to call itself. Once `found` is set, the calls still
    // pending return at once.
    const std::function<void(QQuickItem*)> visit = [&](QQuickItem* item) {
        if (found || !item)
            return;
        if (item->objectName() == QLatin1String("messageRow") && item->isVisible()) {
            const QObject* model = item->property("model").value<QObject*>();
            const QString message = model ? model->property("message").toString() : QString();
            // The model test matters for an empty `text`: a row without a model has an empty
            // message and would otherwise match.
            if (model && (contains ? message.contains(text) : message == text)) {
                found = item;
                return;
            }
        }
        for (QQuickItem* c : item->childItems())
            visit(c);
    };
    visit(item(QStringLiteral("chatMessageList")));
    return found;
}

QQuickItem* WindowFixture::descendant(QQuickItem* root, const QString& objectName)
{
    if (!root)
        return nullptr;
    // Depth first, and `root` itself is not compared. Hidden items count as well, unlike in
    // find(), which prefers visible ones.
    for (QQuickItem* c : root->childItems()) {
        if (c->objectName() == objectName)
            return c;
        if (QQuickItem* found = descendant(c, objectName))
            return found;
    }
    return nullptr;
}

bool WindowFixture::isShown(const QString& objectName) const
{
    return objectShows(find(objectName));
}

bool WindowFixture::showsText(const QString& objectName, const QString& needle) const
{
    QQuickItem* root = item(objectName);
    QSet<QQuickItem*> seen;
    return root && itemShowsText(root, needle, seen);
}

bool WindowFixture::typeText(const QString& objectName, const QString& text, bool replace)
{
    QQuickItem* target = item(objectName);
    if (!target || !objectShows(target) || !target->isEnabled())
        return false;
    target->forceActiveFocus(Qt::MouseFocusReason);
    // Key events go to the window, which passes them to the item with active focus. Typing before
    // the focus arrives would put the text elsewhere.
    if (!waitFor([target] { return target->hasActiveFocus(); }, 2000))
        return false;
    // Only selects: the first character typed replaces the selection, so an empty `text` leaves
    // the old content in place.
    if (replace)
        QTest::keyClick(_view.get(), Qt::Key_A, Qt::ControlModifier);
    // Qt 6 has no keyClicks for a QWindow: one press and release per
    // character, carrying the character as the event's text.
    for (const QChar ch : text) {
        // Qt's key codes for ASCII letters are those of the capitals: 'a' becomes 0x41, Qt::Key_A.
        // 'ñ' becomes 0xD1, beyond ASCII, and is sent as Key_unknown; the text field of the event
        // carries the character and its case.
        const char16_t u = ch.toUpper().unicode();
        const Qt::Key key = u < 0x80 ? Qt::Key(u) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, _view.get(), key, QString(ch), Qt::NoModifier);
    }
    return true;
}

void WindowFixture::pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(_view.get(), key, modifiers);
}

bool WindowFixture::click(const QString& objectName)
{
    return click(item(objectName));
}

bool WindowFixture::clickText(const QString& text)
{
    QQuickItem* topmost = nullptr;
    for (QObject* o : all()) {
        auto* candidate = qobject_cast<QQuickItem*>(o);
        if (!candidate || !objectShows(candidate) || !candidate->isEnabled())
            continue;
        const QVariant t = candidate->property("text");
        // Tree order puts an open popup's rows after the page's items.
        if (t.isValid() && t.toString() == text)
            topmost = candidate;
    }
    // Still null when nothing matched, which click() answers with false.
    return click(topmost);
}

bool WindowFixture::click(QQuickItem* target)
{
    if (!target || !objectShows(target) || !target->isEnabled())
        return false;
    // Where the control is once pending layouts are done (a section that
    // just opened has not placed its rows yet).
    (void)QQuickTest::qWaitForPolish(_view.get(), kTransitionSettleMs);
    // Scrolling can make a list create or move rows, hence a second wait for polish before the
    // position is read.
    scrollIntoView(target);
    (void)QQuickTest::qWaitForPolish(_view.get(), kTransitionSettleMs);
    const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    // As a person does: the pointer comes to the control first, and the
    // click waits for a page change under way to end (a busy StackView
    // takes no input).
    QTest::mouseMove(_view.get(), centre);
    // The result is ignored: after 2 s the click is sent anyway. The type check keeps other items
    // that have a `busy` property from holding it up.
    waitFor([target] {
        for (QQuickItem* p = target->parentItem(); p; p = p->parentItem())
            if (p->property("busy").toBool() && p->inherits("QQuickStackView"))
                return false;
        return true;
    },
            2000);
    QTest::mouseClick(_view.get(), Qt::LeftButton, Qt::NoModifier, centre);
    // Says that the click was sent, not that the control reacted; callers wait for the effect they
    // expect.
    return true;
}

bool WindowFixture::waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

bool WindowFixture::waitShown(const QString& objectName, int timeoutMs) const
{
    return waitFor([&] { return isShown(objectName); }, timeoutMs);
}

std::unique_ptr<RawLineClient> WindowFixture::connectPeer(InspircdFixture& server, const QString& nick, const QStringList& caps)
{
    auto peer = std::make_unique<RawLineClient>();
    peer->connectPlain(server.host(), InspircdFixture::kPlainPort);
    // A CAP REQ sent before registration makes the server hold the registration open until CAP
    // END, so the order is request, registration, end. Capabilities "a" and "b" go out as "CAP REQ
    // :a b".
    if (!caps.isEmpty())
        peer->send(QStringLiteral("CAP REQ :") + caps.join(QLatin1Char(' ')));
    peer->registerAs(nick);
    if (!caps.isEmpty())
        peer->send(QStringLiteral("CAP END"));
    return peer;
}

bool WindowFixture::logInAsGuest(const QString& nick, const QString& channel, const QString& host)
{
    const auto failed = [this](const QString& why) {
        _error = QStringLiteral("login: ") + why;
        return false;
    };
    if (!waitShown(QStringLiteral("loginEnterButton")))
        return failed(QStringLiteral("the login screen never showed \"Entrar\""));
    if (!typeText(QStringLiteral("loginNickField"), nick))
        return failed(QStringLiteral("the nick field took no typing"));
    if (!host.isEmpty()) {
        // The options are clicked only while the host field is hidden, so a section that is
        // already open is left as it is.
        if (!isShown(QStringLiteral("loginHostField")) && !click(QStringLiteral("loginMoreOptions")))
            return failed(QStringLiteral("\"Más opciones\" did not open"));
        if (!waitShown(QStringLiteral("loginHostField")) || !typeText(QStringLiteral("loginHostField"), host))
            return failed(QStringLiteral("the server field took no typing"));
    }
    // A missing field also leads to typeText(), which then fails and gives the step its error.
    const QObject* channelField = find(QStringLiteral("loginChannelField"));
    if ((!channelField || channelField->property("text").toString() != channel)
        && !typeText(QStringLiteral("loginChannelField"), channel))
        return failed(QStringLiteral("the channel field took no typing"));
    if (!click(QStringLiteral("loginEnterButton")))
        return failed(QStringLiteral("\"Entrar\" took no click"));
    // Both set _error themselves, and the chat is not waited for when the confirmation failed.
    return acceptEntryConfirmation() && waitForChat(channel);
}

bool WindowFixture::acceptEntryConfirmation()
{
    const QString accept = QStringLiteral("confirmAcceptButton");
    if (!waitShown(accept)) {
        _error = QStringLiteral("\"Antes de entrar\" never showed");
        return false;
    }
    if (!click(QStringLiteral("confirmAgeCheck")) || !click(QStringLiteral("confirmRulesCheck"))) {
        _error = QStringLiteral("the boxes of \"Antes de entrar\" took no click");
        return false;
    }
    // Looks the button up again on each poll instead of keeping a pointer while the event loop
    // runs.
    if (!waitFor([&] {
            const QQuickItem* button = item(accept);
            return button && button->isEnabled();
        })) {
        _error = QStringLiteral("the button of \"Antes de entrar\" stayed disabled with both boxes ticked");
        return false;
    }
    if (!click(accept)) {
        _error = QStringLiteral("the button of \"Antes de entrar\" took no click");
        return false;
    }
    return true;
}

bool WindowFixture::waitForChat(const QString& channel, int timeoutMs)
{
    // The header test looks for a substring: "#foo" is also satisfied by a header with "#foobar".
    if (waitFor([&] { return isShown(QStringLiteral("chatComposerInput")) && showsText(QStringLiteral("chatHeaderTitle"), channel); },
                timeoutMs))
        return true;
    _error = QStringLiteral("the chat screen with %1 in its header never showed").arg(channel);
    return false;
}

bool WindowFixture::setTheme(const QString& name)
{
    const std::optional<qsizetype> row = AppTheme::indexOf(name);
    // An unknown name has no row and returns false without touching _error.
    if (!row)
        return false;
    scope().read(themeProvider).set(AppTheme::themes().at(*row));
    QTest::qWait(kTransitionSettleMs);
    return true;
}

QString WindowFixture::themeName() const
{
    return scope().read(themeProvider).state().name();
}

QString WindowFixture::artifactsDir()
{
    QString dir = qEnvironmentVariable("WYRMLIGHT_ARTIFACTS_DIR");
    if (dir.isEmpty())
        dir = QDir::currentPath() + QStringLiteral("/artifacts");
    return dir;
}

QString WindowFixture::screenshot(const QString& screen, const QString& state)
{
    if (!_view)
        return {};
    QTest::qWait(kTransitionSettleMs);
    const QString dir = artifactsDir();
    QDir().mkpath(dir);
    // "login", "empty" and the theme "Claro" give login-empty-claro.png. The same three names
    // overwrite the earlier picture. All four places are filled in one arg() call, so a "%2"
    // within the folder's name is not substituted.
    const QString path = QStringLiteral("%1/%2-%3-%4.png").arg(dir, screen, state, themeName().toLower());
    const QImage image = _view->grabWindow();
    // Also catches a folder that mkpath() could not create, since saving into it fails.
    if (image.isNull() || !image.save(path))
        return {};
    return path;
}

void WindowFixture::emitAboutToQuit()
{
    QCoreApplication* app = QCoreApplication::instance();
    // aboutToQuit is a private signal, which outside code cannot emit directly; its meta-method
    // can be invoked all the same.
    const QMetaMethod signal = QMetaMethod::fromSignal(&QCoreApplication::aboutToQuit);
    signal.invoke(app, Qt::DirectConnection);
}

// Needs an open window, as it connects to view(). _context is the receiver of the connection, so
// its lifetime decides how long scans can arrive.
ShownInstances::ShownInstances(WindowFixture& window, QString objectName)
    : _window(window)
    , _name(std::move(objectName))
    , _context(std::make_unique<QObject>())
{
    // The frame may be drawn on the render thread: the scan runs on this
    // one, just after.
    QObject::connect(
        window.view(), &QQuickWindow::frameSwapped, _context.get(), [this] { scan(); }, Qt::QueuedConnection);
    // Counts what shows already, since an unchanging window may draw no further frame.
    scan();
}

// _context is declared last and so destroyed first: that ends the connection and drops queued
// scans while _seen still exists.
ShownInstances::~ShownInstances() = default;

void ShownInstances::scan()
{
    // Destroyed objects leave the list but stay in _count. As their pointers turn null, a new
    // object at a reused address is still counted as new.
    _seen.removeIf([](const QPointer<QObject>& p) { return p.isNull(); });
    for (QObject* o : _window.findAll(_name)) {
        if (!WindowFixture::shows(o))
            continue;
        // An object that hides and shows again is counted once; a screen destroyed and built anew
        // counts twice.
        if (std::any_of(_seen.cbegin(), _seen.cend(), [o](const QPointer<QObject>& p) { return p == o; }))
            continue;
        _seen.append(o);
        ++_count;
    }
}
