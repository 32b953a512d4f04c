#pragma once

// The real application window for user-flow tests: Main.qml in a QQuickView
// as the host program shows it (Basic style, the module's import path), on a
// fresh profile, with every server and web host of the deployment settings
// pointing at a private InspIRCd on loopback (nothing leaves the machine).
//
//     class TstFoo : public QObject {
//         std::unique_ptr<WindowFixture> _w;
//     private slots:
//         void initTestCase() {
//             _w = std::make_unique<WindowFixture>();   // before anything reads a path
//             WL_REQUIRE_SERVICE(_w->startServer(), qPrintable(_w->errorString()));
//             QVERIFY2(_w->open(), qPrintable(_w->errorString()));
//         }
//         void cleanupTestCase() { _w.reset(); }
//     };
//
// Register the test with wl_add_window_test() (tests/support/CMakeLists.txt):
// it runs under `xvfb-run -a` in a real X window and fails under CI=true when
// Xvfb is missing.
//
// The profile: a temporary HOME with its own XDG config, data, cache and
// state folders, QStandardPaths test mode, and no session bus (or the
// test's own, see private_session_bus.h), so neither the
// user's settings, history nor keyring is ever read or written. The process
// root builds its own stores (the app has no way to hand it an in-memory
// keyring); without a bus the keyring simply fails, as on a desktop without
// one.

#include "../harness/raw_line_client.h"
#include "inspircd_fixture.h"
#include "manual_time_source.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QtTest/QTest>

#include <functional>
#include <memory>

class IRCService;
class ProviderScope;
class QObject;
class QQuickItem;
class QQuickView;
class QTemporaryDir;
class TimeSource;

class WindowFixture {
public:
    // How long the screens' transitions (theme cross-fade, connecting view)
    // take at most; a screenshot waits this long after a change.
    static constexpr int kTransitionSettleMs = 350;
    static constexpr int kDefaultWaitMs = 10'000;
    // A login or a reconnect: InspIRCd welcomes about a second after the
    // connect; the engine's first reconnect attempt waits 2 s.
    static constexpr int kLoginWaitMs = 30'000;

    // Prepares the fresh profile. Create it before anything in the process
    // asks for a standard path or opens settings.
    WindowFixture();
    // Closes the window, then stops the servers.
    ~WindowFixture();

    // Starts the InspIRCd and points the deployment settings at it: every IRC
    // host, the test CA as extra bundle, and every web host at
    // https://<its address> (nothing listens there: a request is refused at
    // once). False with errorString() when the server cannot start. With
    // `services` the network also has them (see InspircdFixture); choose
    // before the first start.
    bool startServer(InspircdFixture::Services services = InspircdFixture::Services::None);
    // A second InspIRCd for the server switch: the Birch host points at it,
    // every other host stays at the first server (Alder). Call it after
    // startServer() and before open(), so the profiles are built with it.
    // False with errorString() when it cannot start.
    bool startBirchServer();
    // Opens the window on Main.qml and waits for its first frame. False with
    // errorString() on a QML error or a window that never shows.
    bool open();

    QString errorString() const { return _error; }
    InspircdFixture& ircd() { return *_ircd; }
    // The Birch server of startBirchServer().
    InspircdFixture& birch() { return *_birch; }
    QQuickView* view() const { return _view.get(); }
    // The profile folder (the temporary HOME).
    QString profileDir() const;
    // Where the chat history files of this profile live.
    QString historyDir() const;

    // The application's root state scope and its IRC engine.
    static ProviderScope& scope();
    static IRCService& engine();

    // Scheduled messages run on `clock` (a ManualTimeSource the test
    // advances) instead of the system clock: the scheduling dialog's "now"
    // and the timers that send them. Call it after open() and before the
    // chat screen is built (logInAsGuest()); `clock` must outlive the
    // window. The fixture hands the system clock back when it ends.
    void setSchedulingClock(TimeSource& clock);

    // The scares that come by themselves run on this clock, which only the
    // test moves: a chat screen driven like a person is not interrupted at
    // a random moment. Given to the process's scope by open(), handed back
    // when the fixture ends.
    ManualTimeSource& scareClock() { return *_scareClock; }

    // The object named `objectName` anywhere in the window (items, popups and
    // their contents); a visible one is preferred when several share the
    // name. Null when there is none.
    QObject* find(const QString& objectName) const;
    // Every object of that name, in tree order (popups last).
    QList<QObject*> findAll(const QString& objectName) const;
    // The object shows (see isShown()).
    static bool shows(const QObject* object);
    QQuickItem* item(const QString& objectName) const;
    // The row of the message list drawn for the message whose text is
    // `text` (or, with `contains`, holds it); null while none is drawn.
    QQuickItem* messageRow(const QString& text, bool contains = false) const;
    // The item named `objectName` under `root` (made by loaders and
    // repeaters, so searched through the items, not the QObject children);
    // null when `root` is null or holds none.
    static QQuickItem* descendant(QQuickItem* root, const QString& objectName);
    // The object exists and shows: an item visible with some size, or a
    // popup that is open.
    bool isShown(const QString& objectName) const;
    // Some visible item under `objectName` (itself included) has a `text`
    // containing `needle` (case-sensitive).
    bool showsText(const QString& objectName, const QString& needle) const;

    // Gives the item keyboard focus and types `text` as key presses on the
    // window. With `replace` the field's text is selected first, so the typed
    // text replaces it.
    bool typeText(const QString& objectName, const QString& text, bool replace = true);
    // Presses a key on the window (to the item with active focus).
    void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // A left click at the item's centre, scrolled into view first. False
    // when it is missing, hidden or disabled.
    bool click(const QString& objectName);
    bool click(QQuickItem* target);
    // A left click on the visible, enabled item whose `text` is exactly
    // `text` (a list entry, a menu row); the topmost when several are (an
    // open popup's over the page's). False when there is none.
    bool clickText(const QString& text);

    // Spins the event loop until `condition` holds; false on timeout.
    static bool waitFor(const std::function<bool()>& condition, int timeoutMs = kDefaultWaitMs);
    bool waitShown(const QString& objectName, int timeoutMs = kDefaultWaitMs) const;

    // A second person on a plain client of `server` who registers as `nick`
    // now (InspIRCd welcomes about a second later, so the rest of the set-up
    // goes on meanwhile), asking first for the capabilities `caps`.
    static std::unique_ptr<RawLineClient> connectPeer(InspircdFixture& server, const QString& nick,
                                                      const QStringList& caps = {});

    // Logs in through the login screen as a person does: types `nick`; with
    // `host`, opens "Más opciones" (unless open) and types that server;
    // types `channel` only when the form offers another; "Entrar", then
    // acceptEntryConfirmation() and waitForChat(channel). False with
    // errorString() at the first step that fails.
    bool logInAsGuest(const QString& nick, const QString& channel, const QString& host = QString());
    // "Antes de entrar": waits for it, ticks both boxes and, once its button
    // takes them, accepts.
    bool acceptEntryConfirmation();
    // The chat screen is ready for typing with `channel` in its header.
    bool waitForChat(const QString& channel, int timeoutMs = kLoginWaitMs);

    // Makes the theme of that name current ("Gloamtide", "Claro", ...) and
    // waits for the transition. False when no theme has that name.
    bool setTheme(const QString& name);
    QString themeName() const;

    // Saves the window to <build>/artifacts/<screen>-<state>-<theme>.png
    // (theme: the current one, lower case). Returns the path, empty on
    // failure.
    QString screenshot(const QString& screen, const QString& state);
    // The artifacts folder (WYRMLIGHT_ARTIFACTS_DIR, set by the build).
    static QString artifactsDir();

    // What QCoreApplication does when the application is about to quit,
    // without ending the test process.
    static void emitAboutToQuit();

    WindowFixture(const WindowFixture&) = delete;
    WindowFixture& operator=(const WindowFixture&) = delete;

private:
    QList<QObject*> all() const;

    std::unique_ptr<QTemporaryDir> _profile;
    std::unique_ptr<InspircdFixture> _ircd;
    std::unique_ptr<InspircdFixture> _birch;
    std::unique_ptr<QQuickView> _view;
    QString _error;
    bool _schedulingClockSet = false;
    std::unique_ptr<ManualTimeSource> _scareClock;
};

// Counts the distinct objects of one objectName that showed in a frame the
// window drew since this was made: what a person saw. One that comes and
// goes between two frames was never seen and is not counted.
//
//     ShownInstances logins(*_w, QStringLiteral("loginScreen"));
//     ... the step ...
//     QCOMPARE(logins.count(), 1);
class ShownInstances {
public:
    ShownInstances(WindowFixture& window, QString objectName);
    ~ShownInstances();
    int count() const { return _count; }

    ShownInstances(const ShownInstances&) = delete;
    ShownInstances& operator=(const ShownInstances&) = delete;

private:
    void scan();

    WindowFixture& _window;
    QString _name;
    QList<QPointer<QObject>> _seen;
    int _count = 0;
    std::unique_ptr<QObject> _context;
};
