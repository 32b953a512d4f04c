// Screenshots of the login screen, its confirmation, the rules page, the
// chat screen and its views (loading screen, header bar and menu, toast,
// dialogs), in "Gloamtide" and "Claro", rendered from the real QML into the
// build tree's artifacts folder for a person to look at.

#include "../providers/scope_fixture.h"
#include "../services/irc/unreachable_state.h"
#include "chat_shots.h"
#include "config/deployment_settings.h"
#include "fake_http_server.h"
#include "providers/composer_preference_providers.h"
#include "providers/connection_state_providers.h"
#include "providers/conversation_list_providers.h"
#include "providers/messages_provider.h"
#include "providers/nick_display.h"
#include "providers/notification_settings_provider.h"
#include "providers/runtime_providers.h"
#include "providers/server_profile_providers.h"
#include "screens/chat/chat_screen_controller.h"
#include "screens/chat/common/chat_event_decisions.h"
#include "screens/chat/composer/chat_composer.h"
#include "screens/chat/search_export/message_search_state.h"
#include "screens/login/channel_directory_model.h"
#include "screens/login/login_screen_controller.h"
#include "screens/login/nick_registration.h"
#include "screenshot_saver.h"
#include "scripted_irc_server.h"
#include "services/irc/irc_service.h"
#include "services/scheduled_messages_service.h"
#include "services/shared_ticker.h"
#include "test_ca.h"
#include "test_env.h"
#include "views/paced_gif_image.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "config/tls_trust.h"
#include "providers/custom_robots_provider.h"
#include "providers/message_format_preferences_provider.h"
#include "screens/chat/composer/chat_media_upload.h"
#include "services/media_upload_client.h"
#include "services/remote_content_access.h"
#include "test_gif.h"
#include "test_media.h"
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlNetworkAccessManagerFactory>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Drives the login and chat screens through their states and saves a picture of each for a person
// to judge. Before each data row init builds a silent server, deployment settings, a new scope and
// a saver, and cleanup takes them down in reverse. A test loads QML, finds objects by name,
// changes them through their state objects, signals or engine lines, waits for the result and then
// saves. Two kinds of time run side by side: application timers follow the fixture's manual clock,
// while Qt's event loop and the local servers run on real time.
const QSize kWide(1100, 720);
const QSize kNarrow(420, 820);
// The narrowest window the chat screen is made for.
const QSize kChatNarrow(400, 720);

// A stage of this folder: a QML file that shows one view on its own.
QUrl stageUrl(const QString& file)
{
    // The environment variable replaces the path compiled into the binary, for runs where the
    // sources lie elsewhere. With the variable set to /src the stage is looked for in
    // /src/tests/qml; when it is unset or empty, the folder of this source file is used.
    QString dir = qEnvironmentVariable("WYRMLIGHT_SOURCE_DIR");
    dir = dir.isEmpty() ? QFileInfo(QStringLiteral(__FILE__)).absolutePath() : dir + QStringLiteral("/tests/qml");
    return QUrl::fromLocalFile(QDir(dir).filePath(file));
}

QUrl chatViewsStageUrl()
{
    return stageUrl(QStringLiteral("ChatViewsStage.qml"));
}

// A dialog made when it first opens: there and open.
bool opened(const ScreenshotSaver& s, const QString& objectName)
{
    // A missing dialog gives false instead of a failure, so callers can poll while it is still
    // being created. A Qt Quick popup reports "opened" once its enter transition has ended, which
    // is why pictures wait for it; closing is checked through "visible", which stays true until
    // the exit transition is over.
    const QObject* dialog = s.find(objectName);
    return dialog && dialog->property("opened").toBool();
}

} // namespace

// The test functions do not build on each other: QTest calls init and cleanup around every data
// row, so scope, settings, server and window are new each time. A test may therefore replace the
// process-wide deployment settings without putting them back, since the next init installs its
// own.
class TstScreenshots : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // A server that accepts and never answers: a connect stays at its
        // first step while the picture is taken.
        _silent = std::make_unique<QTcpServer>();
        // The helper chooses the loopback address and the lambda tries to listen there on port
        // 6697. A null result means that nothing could be bound, and the test row stops at the
        // next line.
        const QHostAddress address = bindOnUniqueLoopback([&](const QHostAddress& a) { return _silent->listen(a, 6697); });
        QVERIFY(!address.isNull());
        // Takes waiting sockets off the queue and leaves them open and unread, owned by the server
        // object. They close when cleanup destroys the server; until then a client sees an
        // accepted connection with no data.
        connect(_silent.get(), &QTcpServer::newConnection, _silent.get(), [this] {
            while (QTcpSocket* s = _silent->nextPendingConnection())
                s->setParent(_silent.get());
        });
        // Starts from settings that point at the silent server and then moves the channel
        // directory to a loopback address as well, so a login screen that asks for the directory
        // does not leave this machine.
        DeploymentSettings settings = loopbackDeploymentSettings(address);
        settings.set(QStringLiteral("hosts/channel_directory"),
                     QStringLiteral("https://") + uniqueLoopbackAddress().toString() + QStringLiteral(":9"));
        DeploymentSettings::setInstance(settings);

        _fx = std::make_unique<ScopeFixture>();
        // The root is a bare pointer to the scope that the fixture owns. It has to be set before
        // the saver loads any screen, and cleanup has to clear it before the fixture is destroyed.
        ProviderScope::setRoot(_fx->scope.get());
        // Pictures of settled states: no transition is half-way.
        _fx->scope->read(reduceMotionProvider).setReduceMotion(true);
        _saver = std::make_unique<ScreenshotSaver>();
    }

    void cleanup()
    {
        // The window goes while the scope its items use is still alive. Then the root pointer is
        // cleared, the fixture with its engine goes, and the server is last so connections do not
        // lose their peer early. QTest runs this after a failed check too.
        _saver.reset();
        ProviderScope::setRoot(nullptr);
        _fx.reset();
        _silent.reset();
    }

    void screens_data()
    {
        // One column with the theme's name, which is also the row's tag. Other data functions call
        // this one directly, so a theme added here multiplies the pictures of those tests as well.
        QTest::addColumn<QString>("theme");
        QTest::newRow("Gloamtide") << QStringLiteral("Gloamtide");
        QTest::newRow("Claro") << QStringLiteral("Claro");
    }

    void screens()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);

        // Loads the saver's default page, which comes up with the login screen. The theme is set
        // after it, and settle is called before the first picture so that the change has been
        // drawn.
        QVERIFY(s.load(kWide));
        QVERIFY(ScreenshotSaver::setTheme(*_fx->scope, theme));
        // The state object is taken from the page's own property, so what the test changes is what
        // the QML shows. The cast gives null when the property holds another type, and the next
        // check stops the test in that case.
        auto* login = qobject_cast<LoginScreenState*>(s.find(QStringLiteral("loginScreen"))->property("controller").value<QObject*>());
        QVERIFY(login);
        QVERIFY(s.settle());
        saved(QStringLiteral("login"), QStringLiteral("wide"));

        QVERIFY(s.resize(kNarrow));
        saved(QStringLiteral("login"), QStringLiteral("narrow"));

        // The registered tab with "Más opciones" open, narrow.
        login->selectTab(1);
        // Emitting the button's signal runs its handler without a mouse event, so it works even if
        // the button is scrolled out of a narrow window. The handler toggles, and the second call
        // below folds the options again.
        QMetaObject::invokeMethod(s.find(QStringLiteral("loginMoreOptions")), "clicked");
        login->setGender(QStringLiteral("F"));
        saved(QStringLiteral("login"), QStringLiteral("narrow-options"));
        QMetaObject::invokeMethod(s.find(QStringLiteral("loginMoreOptions")), "clicked");
        login->selectTab(0);

        QVERIFY(s.resize(kWide));
        // Opens the confirmation as a connect attempt would, without filling in the form. The
        // dialog is created on first use, so the next line polls for it by name.
        login->_confirmBeforeConnect();
        QTRY_VERIFY(opened(s, QStringLiteral("confirmDialog")));
        login->setConfirmAgeChecked(true);
        saved(QStringLiteral("login"), QStringLiteral("confirm"));

        auto* link = qobject_cast<QQuickItem*>(s.find(QStringLiteral("confirmRulesLink")));
        QVERIFY(link);
        // A real mouse click, because the link is text rather than a button with a signal to emit.
        // The item's centre is mapped to window coordinates: a link 80 by 20 placed at (100, 50)
        // is clicked at (140, 60).
        QTest::mouseClick(s.view(), Qt::LeftButton, {}, link->mapToScene(QPointF(link->width() / 2, link->height() / 2)).toPoint());
        QTRY_VERIFY(s.find(QStringLiteral("rulesScreen")));
        saved(QStringLiteral("rules"), QStringLiteral("wide"));
        QVERIFY(s.resize(QSize(420, 640)));
        saved(QStringLiteral("rules"), QStringLiteral("narrow"));
        QVERIFY(s.resize(kWide));
        QMetaObject::invokeMethod(s.find(QStringLiteral("rulesBackButton")), "clicked");
        // Leaving the rules page must bring back the confirmation that was open before. The steps
        // below rely on this and on the age box, which was ticked earlier and has to be ticked
        // still.
        QTRY_VERIFY(opened(s, QStringLiteral("confirmDialog")));

        // Confirmed with an empty nick: the form shows why it cannot go on.
        login->setConfirmRulesChecked(true);
        // Both boxes are ticked by now, so the empty nick is what is left to refuse. The check
        // below asks only for some error text, not for its wording.
        login->setNick(QString());
        login->finishConfirmation(true);
        QTRY_VERIFY(!login->errorMessage().isEmpty());
        saved(QStringLiteral("login"), QStringLiteral("error"));

        // A login screen that connects by itself shows the connecting view.
        ProviderScope& scope = *_fx->scope;
        // The stored preference, profile, nick and channel are all in place before the page is
        // loaded again, because the new login state decides from them whether to connect by
        // itself.
        scope.preferences().setBool(LoginScreenState::kAutoReconnectEnabledKey, true);
        scope.read(currentServerProfileProvider).setServerProfile(ServerProfile::activeProfiles().constFirst());
        scope.read(currentNicknameProvider).set(QStringLiteral("Nube"));
        scope.read(currentChannelProvider).set(QStringLiteral("#orbelnet"));
        QVERIFY(s.load(kWide));
        QVERIFY(ScreenshotSaver::setTheme(scope, theme));
        // The second load made a new login screen with a new state object. The pointer from the
        // first page must not be used any longer, so it is looked up again.
        login = qobject_cast<LoginScreenState*>(s.find(QStringLiteral("loginScreen"))->property("controller").value<QObject*>());
        // The automatic connect waits on the scope's (manual) clock.
        for (int i = 0; i < 100 && !login->showConnectingView(); ++i) {
            // Moves scope time in small steps and lets the event loop run between them, so timers
            // and queued work can take turns. A hundred steps of 20 ms cover two seconds of scope
            // time in about one real second.
            _fx->clock.advance(20);
            QTest::qWait(10);
        }
        // The connecting view can fail to appear for several reasons, so the message prints the
        // state's flags, error, nick and host. Without them a timeout would say nothing about the
        // cause.
        QVERIFY2(login->showConnectingView(), qPrintable(QStringLiteral("connecting=%1 auto=%2 error=%3 nick=%4 host=%5").arg(login->isConnecting()).arg(login->isAutoConnecting()).arg(login->errorMessage(), login->nick(), login->host())));
        saved(QStringLiteral("login"), QStringLiteral("connecting"));

        // The chat screen with a few lines of the conversation.
        MessagesNotifier& messages = scope.read(messagesProvider);
        // Timestamps one second apart keep the three lines in a fixed order, whatever the time of
        // the run.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        messages._onMessage(IRCMessage(QStringLiteral("Bea"), QStringLiteral("#orbelnet"), QStringLiteral("¡Hola a todos! ¿Qué tal el día?"), now));
        messages._onMessage(IRCMessage(QStringLiteral("Nube"), QStringLiteral("#orbelnet"), QStringLiteral("Muy bien, gracias. Probando el nuevo cliente."), now + 1000));
        messages._onMessage(IRCMessage(QStringLiteral("Ana"), QStringLiteral("#otra"), QStringLiteral("Esto es de otro canal"), now + 2000));
        // Connected, so the chat itself shows rather than its loading screen.
        scope.read(connectionStatusProvider).set(true);
        // An untyped parameter of a QML function is a QVariant to the meta-object system, so the
        // empty string is wrapped twice: once as the value and once for the argument's type.
        // Passing a plain QString would not match the function.
        QMetaObject::invokeMethod(s.view()->rootObject(), "showChat", Q_ARG(QVariant, QVariant(QString())));
        QTRY_VERIFY(s.find(QStringLiteral("chatScreen")));
        // Exactly two rows: the third line belongs to #otra and must be left out of #orbelnet. The
        // exact count checks that filter as well as the arrival of the lines.
        QTRY_COMPARE(s.find(QStringLiteral("chatMessageList"))->property("count").toInt(), 2);
        QTRY_VERIFY(s.find(QStringLiteral("chatFrame"))->property("visible").toBool());
        saved(QStringLiteral("chat"), QStringLiteral("frame"));
        scope.read(connectionStatusProvider).set(false);
    }

    void loginChoices_data() { screens_data(); }

    // The theme palette and selector, and the channel dialog's three states.
    void loginChoices()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);

        // Taller than the usual wide window, to give the theme palette on the login page more
        // room.
        QVERIFY(s.load(QSize(1100, 820)));
        QVERIFY(ScreenshotSaver::setTheme(*_fx->scope, theme));
        auto* login = qobject_cast<LoginScreenState*>(s.find(QStringLiteral("loginScreen"))->property("controller").value<QObject*>());
        QVERIFY(login);
        QVERIFY(s.settle());
        saved(QStringLiteral("login"), QStringLiteral("palette"));

        login->_showThemeSelector();
        QTRY_VERIFY(opened(s, QStringLiteral("themeSelectorDialog")));
        QObject* selector = s.find(QStringLiteral("themeSelectorDialog"));
        QVERIFY(s.settle());
        saved(QStringLiteral("theme-selector"), QStringLiteral("open"));
        QMetaObject::invokeMethod(selector, "close");
        // Waits for the popup to be gone, not merely closing, so that it is not still painted over
        // the next picture.
        QTRY_VERIFY(!selector->property("visible").toBool());

        QObject* channelSelector = s.find(QStringLiteral("loginChannelSelector"));
        // Fills the model directly instead of downloading a directory. The entries differ on
        // purpose: one has no topic, one has a very long one, and the user counts have two or
        // three digits or just one, so the row layout is seen in its extremes.
        login->channels()->setChannels({
            ChannelInfo(QStringLiteral("#orbelnet"), 128, QStringLiteral("Canal principal de Orbelnet: bienvenidos, normas en la web")),
            ChannelInfo(QStringLiteral("#ayuda"), 14, QStringLiteral("Ayuda y soporte")),
            ChannelInfo(QStringLiteral("#musica"), 37, QStringLiteral("Rock, pop, jazz y todo lo que suene bien; pide tu canción favorita al DJ de turno cada noche")),
            ChannelInfo(QStringLiteral("#charla"), 52, QString()),
            ChannelInfo(QStringLiteral("#programacion"), 9, QStringLiteral("C++, Qt y lo que haga falta")),
            ChannelInfo(QStringLiteral("#cine"), 21, QStringLiteral("Estrenos y clásicos")),
            ChannelInfo(QStringLiteral("#deportes"), 33, QStringLiteral("Fútbol, baloncesto y más")),
        });
        QMetaObject::invokeMethod(channelSelector, "openDialog");
        QTRY_VERIFY(opened(s, QStringLiteral("channelDialog")));
        QObject* dialog = s.find(QStringLiteral("channelDialog"));
        QObject* search = s.find(QStringLiteral("channelDialogSearch"));
        QVERIFY(search);
        QVERIFY(s.settle());
        saved(QStringLiteral("channel-dialog"), QStringLiteral("list"));

        // No channel above contains this text in its name or topic, so the dialog has to show its
        // message for an empty result while the list behind it is still full.
        search->setProperty("text", QStringLiteral("zzz"));
        QVERIFY(s.settle());
        saved(QStringLiteral("channel-dialog"), QStringLiteral("no-match"));
        QMetaObject::invokeMethod(dialog, "close");
        QTRY_VERIFY(!dialog->property("visible").toBool());

        // An empty directory: opened directly, so no reload refills it.
        login->channels()->setChannels({});
        QMetaObject::invokeMethod(dialog, "open");
        // The dialog object is the one made by the first opening, so its property is read directly
        // instead of searching by name again.
        QTRY_VERIFY(dialog->property("opened").toBool());
        QVERIFY(s.settle());
        saved(QStringLiteral("channel-dialog"), QStringLiteral("empty"));
    }

    void loginDialogs_data() { screens_data(); }

    // "Registrar Nick" empty, busy, with the server's error and with the
    // success text; "Créditos y Apoyos" with a full list.
    void loginDialogs()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);

        FakeHttpServer http;
        // The server has to listen before its base URL can be read for the settings below. It
        // lives on the stack of this test, which keeps it available until the last picture.
        QVERIFY(http.listen(FakeHttpServer::Mode::Https));
        // Starts from a new loopback configuration, this time with the test authority's
        // certificate, since the registration server speaks HTTPS with a certificate that a normal
        // trust store would refuse.
        DeploymentSettings settings = loopbackDeploymentSettings(uniqueLoopbackAddress(), TestCa::instance().caCertPath());
        settings.set(QStringLiteral("hosts/channel_directory"),
                     QStringLiteral("https://") + uniqueLoopbackAddress().toString() + QStringLiteral(":9"));
        QVERIFY(settings.set(QStringLiteral("hosts/nick_registration"), http.baseUrl()));
        QVERIFY(settings.set(QStringLiteral("credits/lead"), QStringLiteral("Nube_Mayor")));
        // The contributors are one comma-separated value. Seven names are listed, the last much
        // longer than the others, to show how the credits lay out names of unequal width.
        QVERIFY(settings.set(QStringLiteral("credits/contributors"),
                             QStringLiteral("Bea,Carlos_R,Dani,Elena,Fer_77,Gema,Hugo_ElMagnifico_DelNorte")));
        // Replaces the settings from init before any page is loaded, so both the registration
        // address and the credits are in place when the login screen is created.
        DeploymentSettings::setInstance(settings);

        QVERIFY(s.load(kWide));
        QVERIFY(ScreenshotSaver::setTheme(*_fx->scope, theme));
        auto* login = qobject_cast<LoginScreenState*>(s.find(QStringLiteral("loginScreen"))->property("controller").value<QObject*>());
        QVERIFY(login);
        QVERIFY(s.settle());

        // Choosing the third tab opens the registration dialog rather than only switching a page,
        // which is why the next line waits for a dialog.
        login->selectTab(2);
        QTRY_VERIFY(opened(s, QStringLiteral("registrationDialog")));
        QObject* dialog = s.find(QStringLiteral("registrationDialog"));
        saved(QStringLiteral("registration"), QStringLiteral("empty"));

        const QString nick = QStringLiteral("Ana_1");
        const QString password = QStringLiteral("secreto");
        const QString email = QStringLiteral("ana@ejemplo.es");
        // Text is set on the QML fields rather than on the state object, so the pictures show
        // filled fields and the submit button works with what the fields hold.
        s.find(QStringLiteral("registrationNickField"))->setProperty("text", nick);
        s.find(QStringLiteral("registrationPasswordField"))->setProperty("text", password);
        s.find(QStringLiteral("registrationEmailField"))->setProperty("text", email);

        FakeHttpServer::Response stalled = FakeHttpServer::Response::text("registered");
        // A minute's delay keeps the reply away for as long as the busy picture needs. The request
        // is not waited out in real time: the manual clock ends it below.
        stalled.delayMs = 60'000;
        http.route("POST", NickRegistration::kPath, stalled);
        QMetaObject::invokeMethod(s.find(QStringLiteral("registrationSubmitButton")), "clicked");
        // The request must have reached the server before the state is checked and before the
        // route is replaced further down; otherwise a later answer could be served to this first
        // request.
        QVERIFY(http.waitForRequests(1));
        QVERIFY(login->registrationBusy());
        saved(QStringLiteral("registration"), QStringLiteral("busy"));
        // Moves scope time by exactly the request's time limit, so the attempt ends at once. The
        // form then leaves its busy state and can be submitted again.
        _fx->clock.advance(NickRegistration::kRequestTimeoutMs);
        QTRY_VERIFY(!login->registrationBusy());

        // The server's own words, markup and all, stay text.
        http.route("POST", NickRegistration::kPath,
                   FakeHttpServer::Response::text("<b>Error</b>: el nick <i>Ana_1</i> already exists"));
        QMetaObject::invokeMethod(s.find(QStringLiteral("registrationSubmitButton")), "clicked");
        // The complete string, tags included, must come back unchanged. Comparing it exactly shows
        // that no step strips or interprets the markup before it is displayed.
        QTRY_COMPARE(login->registrationError(), QStringLiteral("<b>Error</b>: el nick <i>Ana_1</i> already exists"));
        saved(QStringLiteral("registration"), QStringLiteral("error"));

        http.route("POST", NickRegistration::kPath, FakeHttpServer::Response::text("registered"));
        QMetaObject::invokeMethod(s.find(QStringLiteral("registrationSubmitButton")), "clicked");
        QTRY_VERIFY(!login->registrationSuccess().isEmpty());
        saved(QStringLiteral("registration"), QStringLiteral("success"));
        // After a success the dialog closes on a timer of the scope's clock. Advancing by its full
        // delay triggers that without a real wait, and the check after it proves that the
        // registered nick was carried into the login form.
        _fx->clock.advance(NickRegistration::kCloseAfterSuccessMs);
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QCOMPARE(login->nick(), nick);

        QMetaObject::invokeMethod(s.find(QStringLiteral("loginCreditsLink")), "clicked");
        QTRY_VERIFY(opened(s, QStringLiteral("creditsDialog")));
        QObject* credits = s.find(QStringLiteral("creditsDialog"));
        saved(QStringLiteral("credits"), QStringLiteral("wide"));
        // Resized while the dialog is open, so the same credits are laid out again in the narrow
        // window. The size is kept for the last picture, which shows the login page's links there.
        QVERIFY(s.resize(kNarrow));
        saved(QStringLiteral("credits"), QStringLiteral("narrow"));
        QMetaObject::invokeMethod(s.find(QStringLiteral("creditsCloseButton")), "clicked");
        QTRY_VERIFY(!credits->property("visible").toBool());
        saved(QStringLiteral("login"), QStringLiteral("narrow-links"));
    }

    void chatViews_data() { screens_data(); }

    // The chat screen's loading screen before and after its delay; the
    // header bar with its menu open, wide and narrow; a toast; the exit and
    // server switch dialogs.
    void chatViews()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);
        // Looks a button up by name and emits its click. A failed check inside a lambda leaves
        // only the lambda: the failure is recorded, and the test itself goes on to its next line.
        const auto clicked = [&](const QString& name) {
            QObject* button = s.find(name);
            QVERIFY2(button, qPrintable(name));
            QMetaObject::invokeMethod(button, "clicked");
        };

        // Loads a single screen as the window's root, without the rest of the application. Its
        // inputs are plain properties, so the test sets on the root object what the chat screen
        // would otherwise provide.
        QVERIFY(s.load(kWide, QUrl(QStringLiteral("qrc:/qt/qml/Wyrmlight/screens/chat/ChannelLoadingScreen.qml"))));
        QVERIFY(ScreenshotSaver::setTheme(*_fx->scope, theme));
        QObject* loading = s.view()->rootObject();
        loading->setProperty("channelName", QStringLiteral("#orbelnet"));
        saved(QStringLiteral("chat-loading"), QStringLiteral("connecting"));
        // Set by hand instead of waiting for the delay that would normally set it. The retry
        // button's visibility shows that the page has reacted before the picture is taken.
        loading->setProperty("takingLong", true);
        QTRY_VERIFY(s.find(QStringLiteral("loadingRetryButton"))->property("visible").toBool());
        saved(QStringLiteral("chat-loading"), QStringLiteral("taking-long"));
        QVERIFY(s.resize(kChatNarrow));
        loading->setProperty("channelName", QStringLiteral("Conectando..."));
        saved(QStringLiteral("chat-loading"), QStringLiteral("narrow-taking-long"));

        // Loading replaces the root object, so the theme is applied again and the pointers below
        // are looked up in the new page. The old loading pointer is not used after this.
        QVERIFY(s.load(kWide, chatViewsStageUrl()));
        QVERIFY(ScreenshotSaver::setTheme(*_fx->scope, theme));
        QObject* header = s.find(QStringLiteral("stageHeader"));
        QVERIFY(header);
        // The menu entries come from the same static function as the chat screen's, so the stage
        // shows the real menu without a chat state behind it.
        header->setProperty("menuItems", ChatScreenState::menuItemsFor(true, false));
        header->setProperty("avatarColor", displayColorForNick(QStringLiteral("Nube"), *_fx->scope));
        // QML cannot read the C++ profile type through this property, so every active profile is
        // copied into a map with the three values the dialog shows: id, label and whether it uses
        // TLS.
        QVariantList profiles;
        for (const ServerProfile& profile : ServerProfile::activeProfiles())
            profiles << QVariantMap { { QStringLiteral("id"), profile.id() },
                                      { QStringLiteral("label"), profile.label() },
                                      { QStringLiteral("useTls"), profile.useTls() } };
        QObject* switchDialog = s.find(QStringLiteral("serverSwitchDialog"));
        QVERIFY(switchDialog);
        switchDialog->setProperty("profiles", profiles);

        clicked(QStringLiteral("chatMenuButton"));
        QObject* menu = s.find(QStringLiteral("chatMainMenu"));
        QTRY_VERIFY(menu->property("opened").toBool());
        saved(QStringLiteral("chat-header"), QStringLiteral("menu"));
        QMetaObject::invokeMethod(menu, "close");
        QTRY_VERIFY(!menu->property("visible").toBool());

        QObject* toasts = s.find(QStringLiteral("stageToasts"));
        QMetaObject::invokeMethod(toasts, "show", Q_ARG(QVariant, QStringLiteral("Tema cambiado a ") + theme),
                                  Q_ARG(QVariant, 1500));
        // Full opacity means the toast has finished fading in. Checking only that it exists could
        // catch it half transparent.
        QTRY_COMPARE(s.find(QStringLiteral("toast_1"))->property("opacity").toDouble(), 1.0);
        saved(QStringLiteral("chat-toast"), QStringLiteral("shown"));
        // The toast is removed by itself after its 1500 ms. Waiting for the object to vanish keeps
        // it out of the dialog pictures, and the default limit of five seconds leaves enough time
        // for that.
        QTRY_VERIFY(!s.find(QStringLiteral("toast_1")));

        QObject* exitDialog = s.find(QStringLiteral("exitDialog"));
        QMetaObject::invokeMethod(exitDialog, "open");
        QTRY_VERIFY(exitDialog->property("opened").toBool());
        saved(QStringLiteral("chat-exit-dialog"), QStringLiteral("open"));
        QMetaObject::invokeMethod(exitDialog, "close");
        QTRY_VERIFY(!exitDialog->property("visible").toBool());

        QMetaObject::invokeMethod(switchDialog, "open");
        QTRY_VERIFY(switchDialog->property("opened").toBool());
        saved(QStringLiteral("chat-switch-dialog"), QStringLiteral("no-selection"));
        QObject* combo = s.find(QStringLiteral("serverSwitchCombo"));
        // The drop-down list is a popup of its own, held in a property of the combo box. It is
        // opened directly, because setting the box's index would choose an entry without ever
        // showing the list.
        auto* comboPopup = combo->property("popup").value<QObject*>();
        QMetaObject::invokeMethod(comboPopup, "open");
        QTRY_VERIFY(comboPopup->property("opened").toBool());
        saved(QStringLiteral("chat-switch-dialog"), QStringLiteral("list"));
        QMetaObject::invokeMethod(comboPopup, "close");
        QTRY_VERIFY(!comboPopup->property("visible").toBool());
        // The first picture of this dialog has no choice made. Index 1 is the second profile, and
        // the confirm button must become enabled through the bindings at once, since it is checked
        // without polling.
        combo->setProperty("currentIndex", 1);
        QVERIFY(s.find(QStringLiteral("serverSwitchConfirm"))->property("enabled").toBool());
        saved(QStringLiteral("chat-switch-dialog"), QStringLiteral("chosen"));
        QMetaObject::invokeMethod(switchDialog, "close");
        QTRY_VERIFY(!switchDialog->property("visible").toBool());

        // The narrowest window: the title keeps its room, the menu fits.
        QVERIFY(s.resize(kChatNarrow));
        // The menu object from the wide window is used again, so this also shows that an existing
        // menu fits itself to a window that has become smaller.
        clicked(QStringLiteral("chatMenuButton"));
        QTRY_VERIFY(menu->property("opened").toBool());
        saved(QStringLiteral("chat-header"), QStringLiteral("narrow-menu"));
    }

    void chatComposer_data() { screens_data(); }

    // The composer under a channel and under a private conversation (with
    // its NOTICE toggle), its quick-reply menu open, and a toast of a
    // command.
    void chatComposer()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);

        ProviderScope& scope = *_fx->scope;
        // Nick and channel are set before the engine lines and before the chat opens, so the lines
        // are read as those of the user's own session.
        scope.read(currentNicknameProvider).set(QStringLiteral("Nube"));
        scope.read(currentChannelProvider).set(QStringLiteral("#orbelnet"));
        // In the channel, so the list shows its lines.
        _fx->engine()._parseIRCMessage(QStringLiteral(":irc.test 001 Nube :Bienvenido"));
        // After the welcome, the own JOIN puts the nick in the channel, the 353 line lists the
        // members with their ranks, and the private line opens a conversation with Bea. Later
        // steps switch to that conversation, so it has to exist first.
        _fx->engine()._parseIRCMessage(QStringLiteral(":Nube!n@h JOIN #orbelnet"));
        _fx->engine()._parseIRCMessage(QStringLiteral(":irc.test 353 Nube = #orbelnet :Nube Bea @Ana"));
        _fx->engine()._parseIRCMessage(QStringLiteral(":Bea!b@h PRIVMSG Nube :¿Te apuntas?"));
        // Two saved replies, added before the menu is opened, so the picture shows a list and not
        // the empty state.
        scope.read(quickRepliesProvider).addQuickReply(QStringLiteral("¡Buenos días a todos!"));
        scope.read(quickRepliesProvider).addQuickReply(QStringLiteral("Vuelvo en cinco minutos"));
        MessagesNotifier& messages = scope.read(messagesProvider);
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        messages._onMessage(IRCMessage(QStringLiteral("Bea"), QStringLiteral("#orbelnet"), QStringLiteral("¿Alguien para una partida?"), now));
        ChatScreenState* chat = openChat(theme);
        QVERIFY(chat);

        // The line break in the text makes the input grow to two lines, which shows how the
        // buttons around it are placed then.
        chat->composer()->setText(QStringLiteral("Yo me apunto, dadme un minuto\ny preparo la mesa"));
        saved(QStringLiteral("chat-composer"), QStringLiteral("channel"));

        // Per-letter nick colours paint the field's text in the own nick's
        // letter colours.
        NotificationSettingsNotifier& settings = scope.read(notificationSettingsProvider);
        // A publisher that drops everything. Changing the nick style normally announces it through
        // the publisher, and this picture needs the change only locally.
        struct : NickStylePublisher {
            void publish(const PublishedNickStyle&) override { }
        } quiet;
        settings.setStylePublisher(&quiet);
        settings.setNickLetterColors(true);
        // The palette is filled once the composer has taken up the setting. An empty one would
        // mean the text is still painted in a single colour.
        QTRY_VERIFY(!chat->composer()->letterPalette().isEmpty());
        saved(QStringLiteral("chat-composer"), QStringLiteral("letter-colours"));
        settings.setNickLetterColors(false);
        // The publisher is a local object and the notifier keeps its address, so it has to be
        // taken out before the function returns.
        settings.setStylePublisher(nullptr);

        // Naming a nick instead of a channel makes the conversation private. The toggle's
        // visibility shows that the composer has switched over.
        scope.read(currentChannelProvider).set(QStringLiteral("Bea"));
        QTRY_VERIFY(s.find(QStringLiteral("composerNoticeToggle"))->property("visible").toBool());
        saved(QStringLiteral("chat-composer"), QStringLiteral("private"));

        QObject* menu = s.find(QStringLiteral("composerQuickReplyMenu"));
        QVERIFY(menu);
        QMetaObject::invokeMethod(s.find(QStringLiteral("composerQuickRepliesButton")), "clicked");
        QTRY_VERIFY(menu->property("opened").toBool());
        saved(QStringLiteral("chat-composer"), QStringLiteral("quick-replies"));
        QMetaObject::invokeMethod(menu, "close");
        QTRY_VERIFY(!menu->property("visible").toBool());

        // The command does not exist, yet send returns true: the text counts as handled and the
        // answer is a toast, not a line sent to Bea as a message.
        QVERIFY(chat->composer()->send(QStringLiteral("/nosuchword")));
        QTRY_COMPARE(s.find(QStringLiteral("toast_1"))->property("opacity").toDouble(), 1.0);
        saved(QStringLiteral("chat-composer"), QStringLiteral("toast"));

        // The attachment menu with two scheduled messages for Bea, and the
        // call menu of a private conversation.
        ScheduledMessagesService* scheduled = chat->scheduledMessagesService();
        QVERIFY(scheduled);
        for (const QString& text : { QStringLiteral("¡Feliz cumpleaños!"), QStringLiteral("Recuerda la partida") })
            QVERIFY(scheduled->scheduleMessage(QStringLiteral("Bea"), text, now + 3'600'000).ok());
        // The two messages are due an hour ahead, 3,600,000 ms after now, so neither is sent while
        // the pictures are taken.
        QObject* attachments = s.find(QStringLiteral("composerAttachmentMenu"));
        QVERIFY(attachments);
        QMetaObject::invokeMethod(s.find(QStringLiteral("composerAttachButton")), "clicked");
        QTRY_VERIFY(attachments->property("opened").toBool());
        // The menu receives the count through a property. Both messages are for Bea, the
        // conversation on screen, so it must say 2.
        QCOMPARE(attachments->property("scheduled").toInt(), 2);
        saved(QStringLiteral("chat-composer"), QStringLiteral("attachment-menu"));
        QMetaObject::invokeMethod(attachments, "close");
        QTRY_VERIFY(!attachments->property("visible").toBool());
        // Removed again so that the remaining pictures do not show a conversation with messages
        // waiting.
        scheduled->clearAllScheduledMessages();

        QObject* calls = s.find(QStringLiteral("composerCallMenu"));
        QVERIFY(calls);
        QMetaObject::invokeMethod(s.find(QStringLiteral("composerCallButton")), "clicked");
        QTRY_VERIFY(calls->property("opened").toBool());
        saved(QStringLiteral("chat-composer"), QStringLiteral("call-menu"));
        QMetaObject::invokeMethod(calls, "close");
        QTRY_VERIFY(!calls->property("visible").toBool());

        // "/alias" alone lists the saved aliases.
        CommandAliasesNotifier& aliases = scope.read(commandAliasesProvider);
        // Three aliases: one with a placeholder for an argument, one short, and one too long for a
        // dialog row, which has to be cut off after its second line.
        aliases.setAlias(QStringLiteral("saludo"), QStringLiteral("/me saluda a $1 con una reverencia"));
        aliases.setAlias(QStringLiteral("ayuda"), QStringLiteral("/msg NickServ HELP"));
        aliases.setAlias(QStringLiteral("largo"),
                         QStringLiteral("/me cuenta una historia muy larga que no cabe en una sola línea del diálogo y sigue "
                                        "y sigue hasta que el diálogo la corta con puntos suspensivos en la segunda línea "
                                        "porque nadie quiere leer tanto de una vez"));
        QObject* aliasList = s.find(QStringLiteral("aliasListDialog"));
        QVERIFY(aliasList);
        // Without arguments the command opens a dialog instead of sending anything. The dialog
        // object exists already, so it was looked up before the command and is only polled now.
        chat->composer()->send(QStringLiteral("/alias"));
        QTRY_VERIFY(aliasList->property("opened").toBool());
        saved(QStringLiteral("chat-composer"), QStringLiteral("alias-list"));
        QMetaObject::invokeMethod(aliasList, "close");
        QTRY_VERIFY(!aliasList->property("visible").toBool());

        // The radio channel's song request, and simple mode there.
        scope.read(currentChannelProvider).set(QStringLiteral("#tessalyradio"));
        // Only the channel's name was changed, no join was made. The button depends on which
        // channel is on screen, so its visibility tells when the composer has followed.
        QTRY_VERIFY(s.find(QStringLiteral("composerSongRequestButton"))->property("visible").toBool());
        saved(QStringLiteral("chat-composer"), QStringLiteral("radio"));
        scope.read(simpleModeProvider).toggle();
        // Simple mode hides the emoji button, and its disappearance marks the point where the
        // picture can be taken. The second toggle below switches the mode back off.
        QTRY_VERIFY(!s.find(QStringLiteral("composerEmojiButton"))->property("visible").toBool());
        saved(QStringLiteral("chat-composer"), QStringLiteral("simple-mode"));
        scope.read(simpleModeProvider).toggle();
        scope.read(connectionStatusProvider).set(false);
    }

    void chatReactions_data() { screens_data(); }

    // What the chat screen opens on the engine's events: the refused JOIN
    // with and without the key field, the invitation to a multi-room, the
    // own nick change's snack bar and the call question.
    void chatReactions()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);
        // Closes a named dialog and waits until it is out of sight. The next event must not find
        // the previous dialog still open, above all where the same dialog is used twice, as for
        // the refused joins.
        const auto closed = [&](const QString& name) {
            QObject* dialog = s.find(name);
            QMetaObject::invokeMethod(dialog, "close");
            QTRY_VERIFY(!dialog->property("visible").toBool());
        };
        ProviderScope& scope = *_fx->scope;
        scope.read(currentNicknameProvider).set(QStringLiteral("Nube"));
        scope.read(currentChannelProvider).set(QStringLiteral("#orbelnet"));
        // The chat itself behind the dialogs, not the loading screen.
        scope.read(connectionStatusProvider).set(true);
        // Loaded after the status was set to connected, so the chat screen comes up with its
        // conversation rather than with the loading view.
        QVERIFY(s.load(kWide));
        QVERIFY(ScreenshotSaver::setTheme(scope, theme));
        QMetaObject::invokeMethod(s.view()->rootObject(), "showChat", Q_ARG(QVariant, QVariant(QString())));
        QTRY_VERIFY(s.find(QStringLiteral("chatScreen")));
        // The chat's state object is read from the page, as its signal is emitted directly further
        // down.
        auto* chat = qobject_cast<ChatScreenState*>(s.find(QStringLiteral("chatScreen"))->property("controller").value<QObject*>());
        QVERIFY(chat);
        // The engine comes from the scope that the loaded screen uses, so a line parsed here
        // reaches the screen by the same path as one from a server.
        IRCService& engine = scope.read(ircServiceProvider);

        engine._parseIRCMessage(QStringLiteral(":irc.test 475 Nube #privada :Cannot join channel (+k)"));
        QTRY_VERIFY(s.find(QStringLiteral("joinFailureDialog"))->property("opened").toBool());
        // Reply 475 means that the channel needs a key. The dialog offers a field for it, and
        // waiting for the focus puts the caret and focus frame into the picture.
        QTRY_VERIFY(s.find(QStringLiteral("joinFailureKeyField"))->property("activeFocus").toBool());
        saved(QStringLiteral("chat-join-failure"), QStringLiteral("475"));
        closed(QStringLiteral("joinFailureDialog"));

        // Reply 473 stands for an invite-only channel, where a key would not help. The dialog is
        // the same object with other content, so it must have been closed completely before.
        engine._parseIRCMessage(QStringLiteral(":irc.test 473 Nube #club :Cannot join channel (+i)"));
        QTRY_VERIFY(s.find(QStringLiteral("joinFailureDialog"))->property("opened").toBool());
        saved(QStringLiteral("chat-join-failure"), QStringLiteral("473"));
        closed(QStringLiteral("joinFailureDialog"));

        // The invitation names Nube, the nick set above as the user's own. A line that invited
        // another nick would not be meant for this screen.
        engine._parseIRCMessage(QStringLiteral(":Bea!b@h INVITE Nube :#tertulia"));
        QTRY_VERIFY(s.find(QStringLiteral("invitationDialog"))->property("opened").toBool());
        saved(QStringLiteral("chat-invitation"), QStringLiteral("open"));
        closed(QStringLiteral("invitationDialog"));

        // Emits the screen's own signal with the prefix, duration and colour of a real nick
        // change, so the snack bar is shown without changing the nick that the other steps depend
        // on.
        emit chat->coloredSnackBarRequested(chat_events::kNickChangedPrefix + QStringLiteral("Nube_"),
                                            chat_events::kNickChangedSnackMs, QColor::fromRgba(chat_events::kNickChangedColor));
        QTRY_VERIFY(s.find(QStringLiteral("chatSnack"))->property("opened").toBool());
        saved(QStringLiteral("chat-nick-snack"), QStringLiteral("shown"));
        QMetaObject::invokeMethod(s.find(QStringLiteral("chatSnack")), "close");

        // The link is built from the configured conference host, because a call is recognised by
        // that host. A fixed host in the text would stop matching when the settings change.
        engine._parseIRCMessage(QStringLiteral(":Bea!b@h PRIVMSG Nube :Te invita a una videollamada ")
                                + deployment().conferenceHost() + QStringLiteral("/tertulia"));
        // The question is not asked at once but after a delay on the scope's clock. Advancing by
        // that constant brings it up without a real wait.
        _fx->clock.advance(chat_events::kCallQuestionDelayMs);
        QTRY_VERIFY(s.find(QStringLiteral("callQuestionDialog"))->property("opened").toBool());
        saved(QStringLiteral("chat-call-question"), QStringLiteral("video"));
        // The dialog stays open during the resize, which shows that it adapts itself and does not
        // depend on the size it was opened with.
        QVERIFY(s.resize(kChatNarrow));
        saved(QStringLiteral("chat-call-question"), QStringLiteral("narrow"));
        closed(QStringLiteral("callQuestionDialog"));
    }

    void chatSidePanels_data() { screens_data(); }

    // The chat screen's side panels: every section of the channel list with
    // entries in each state, the user list under its headings and with a
    // search, the notification sheet of a channel and of a private
    // conversation, and the favourite messages empty and filled.
    void chatSidePanels()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        ProviderScope& scope = *_fx->scope;
        // The screen part of the file name is fixed for the whole test, so callers give only the
        // state. On failure the message names that state, and the test goes on.
        const auto saved = [&](const QString& state) {
            const QString path = s.save(QStringLiteral("chat-sidebars"), state, theme);
            QVERIFY2(!path.isEmpty() && QFileInfo::exists(path), qPrintable(state));
        };

        IRCService& engine = _fx->engine();
        // The result is dropped on purpose: reading the provider makes the notifier exist before
        // the lines below arrive, so their messages are there for the lists and favourites later.
        scope.read(messagesProvider);
        // Puts the clock one second forward before each line. Conversations sorted by their last
        // activity then have a definite order, which equal timestamps would leave open.
        const auto feed = [&](const QStringList& lines) {
            for (const QString& line : lines) {
                _fx->clock.setNowMs(_fx->clock.nowMs() + 1000);
                engine._parseIRCMessage(line);
            }
        };
        // The welcome goes in alone, ahead of the nick and the joins. The lines after it count as
        // the user's own because they carry the nick from this welcome.
        feed({ QStringLiteral(":irc.test 001 Nube :Bienvenido") });
        scope.read(currentNicknameProvider).set(QStringLiteral("Nube"));
        feed({
            QStringLiteral(":Nube!u@h JOIN #orbelnet"),
            QStringLiteral(":Nube!u@h JOIN #musica"),
            QStringLiteral(":Nube!u@h JOIN #ayuda"),
            QStringLiteral(":irc.test 353 Nube = #ayuda :@Nube ~Lola %Hopper +Voz Ana bea radiobot @tessalysong "
                           "[Zed]^`{}| Un_nick_muy_largo_que_no_cabe_en_la_lista"),
            QStringLiteral(":irc.test 366 Nube #ayuda :End"),
            QStringLiteral(":Carl!u@h PRIVMSG Nube :¿Vienes luego?"),
            QStringLiteral(":Bea!u@h PRIVMSG Nube :¡Hola!"),
            QStringLiteral(":Eva!u@h PRIVMSG Nube :Te paso el enlace"),
            QStringLiteral(":Dani!u@h PRIVMSG Nube :Gracias"),
            QStringLiteral(":Ana!u@h PRIVMSG #musica :Suena genial"),
        });
        // Conversations are addressed in lower case here: "bea" stands for the lines written by
        // Bea, the same form in which "carl" is looked up in the tree below.
        scope.read(favoritesProvider).toggleFavorite(QStringLiteral("#orbelnet"));
        scope.read(favoritesProvider).toggleFavorite(QStringLiteral("bea"));
        // Eva's conversation is archived and also gets an unread message below, so the archive
        // section is seen with a count on its entry.
        scope.read(archivedPrivatesProvider).toggle(QStringLiteral("eva"));
        // Neither name has been joined or has written, so both can appear only through the list of
        // recent conversations.
        scope.read(recentChannelsProvider).addRecent(QStringLiteral("zoe"));
        scope.read(recentChannelsProvider).addRecent(QStringLiteral("#viejo"));
        UnreadMessagesNotifier& unread = scope.read(unreadMessagesProvider);
        // Counts of different widths: 3 for the channel, 120 for a private conversation and 1 for
        // the archived one. The three-digit count shows how the badge deals with a large number.
        for (int i = 0; i < 3; ++i)
            unread.incrementUnread(QStringLiteral("#musica"));
        for (int i = 0; i < 120; ++i)
            unread.incrementUnread(QStringLiteral("carl"));
        unread.incrementUnread(QStringLiteral("eva"));
        // Set before the page is loaded, so the user list opens on the channel with the long
        // member list.
        scope.read(currentChannelProvider).set(QStringLiteral("#ayuda"));
        scope.read(connectionStatusProvider).set(true);

        // Loads the chat screen itself as the root, in a window wide enough for both side panels.
        // The state object is therefore read from the root item and not from a child found by
        // name.
        QVERIFY(s.load(QSize(1300, 860), QUrl(QStringLiteral("qrc:/qt/qml/Wyrmlight/screens/chat/ChatScreen.qml"))));
        QVERIFY(ScreenshotSaver::setTheme(scope, theme));
        auto* chat = qobject_cast<ChatScreenState*>(s.view()->rootObject()->property("controller").value<QObject*>());
        QVERIFY(chat);
        QTRY_VERIFY(chat->sidebars()->channelTree()->indexOfEntry(QStringLiteral("carl")) >= 0);
        // The 353 line lists ten names, with ranks, brackets and other special characters among
        // them. The exact count shows that every one was read as a nick and none was split or
        // dropped.
        QTRY_COMPARE(chat->sidebars()->userList()->userCount(), 10);
        QVERIFY(s.settle());
        saved(QStringLiteral("sections"));

        // The user list searched, and the private messages silenced.
        chat->sidebars()->userList()->setSearchQuery(QStringLiteral("a"));
        // A toggle, so the second call below restores the earlier state. The search is cleared
        // there too, and the pictures that follow start from the normal panels.
        chat->sidebars()->channelTree()->toggleIgnoreAllPrivates();
        QVERIFY(s.settle());
        saved(QStringLiteral("search-and-silence"));
        chat->sidebars()->userList()->clearSearch();
        chat->sidebars()->channelTree()->toggleIgnoreAllPrivates();

        // The notification sheets of a channel and of a private conversation.
        QObject* sheet = s.find(QStringLiteral("notificationSheet"));
        QVERIFY(sheet);
        // Opened through the tree's state, as its row would do. The same sheet object serves
        // channels and private conversations and changes its content, so it is fully closed
        // between the two pictures.
        chat->sidebars()->channelTree()->openNotificationSheet(QStringLiteral("#musica"));
        QTRY_VERIFY(sheet->property("opened").toBool());
        QVERIFY(s.settle());
        saved(QStringLiteral("sheet-channel"));
        QMetaObject::invokeMethod(sheet, "close");
        QTRY_VERIFY(!sheet->property("visible").toBool());
        chat->sidebars()->channelTree()->openNotificationSheet(QStringLiteral("eva"));
        QTRY_VERIFY(sheet->property("opened").toBool());
        QVERIFY(s.settle());
        saved(QStringLiteral("sheet-private"));
        QMetaObject::invokeMethod(sheet, "close");
        QTRY_VERIFY(!sheet->property("visible").toBool());

        // The favourite messages: none yet, then two.
        QObject* favorites = s.find(QStringLiteral("favoritesDialog"));
        QVERIFY(favorites);
        chat->openFavorites();
        QTRY_VERIFY(favorites->property("opened").toBool());
        QVERIFY(s.settle());
        saved(QStringLiteral("favorites-empty"));
        QMetaObject::invokeMethod(favorites, "close");
        QTRY_VERIFY(!favorites->property("visible").toBool());
        // A reference to the live list of messages. The loop changes only the favourites, which
        // are kept by another provider, so the list is not altered while it is being walked.
        // System lines are left out.
        const QList<IRCMessage>& stored = scope.read(messagesProvider).state();
        for (const IRCMessage& m : stored)
            if (!m.isSystem())
                scope.read(favoriteMessagesProvider).toggleFavorite(m);
        chat->openFavorites();
        QTRY_VERIFY(favorites->property("opened").toBool());
        QVERIFY(s.settle());
        saved(QStringLiteral("favorites-filled"));
        QMetaObject::invokeMethod(favorites, "close");
        QTRY_VERIFY(!favorites->property("visible").toBool());

        // A narrow window keeps the panels usable.
        QVERIFY(s.resize(QSize(700, 720)));
        saved(QStringLiteral("narrow"));
        scope.read(connectionStatusProvider).set(false);
    }

    void chatMessageArea_data() { screens_data(); }

    // The message area and the topic bar on a connected screen: no
    // conversation, a channel left, a busy channel (pinned strip, loading
    // and typing lines, the new-messages badge, a pending line) with the
    // moderation menu open and its key dialog, a channel without a topic,
    // a private conversation.
    void chatMessageArea()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        // Settles the window before saving, because these states change many items at once. The
        // file name and the failure text are both made from screen and state.
        const auto saved = [&](const QString& screen, const QString& state) {
            QVERIFY(s.settle());
            const QString path = s.save(screen, state, theme);
            QVERIFY2(!path.isEmpty() && QFileInfo::exists(path), qPrintable(screen + u'-' + state));
        };
        ProviderScope& scope = *_fx->scope;
        ScriptedIrcServer server;
        // A server that really accepts a connection, unlike the one from init. The deployment
        // settings are replaced right after it listens, since its address is known only then.
        QVERIFY(server.listen());
        DeploymentSettings::setInstance(loopbackDeploymentSettings(server.address()));
        IRCService& engine = scope.read(ircServiceProvider);
        MessagesNotifier& messages = scope.read(messagesProvider);
        // Two levels of optional keep two questions apart: the outer one says whether the callback
        // has run, the inner one whether it reported an error. An empty inner value is success, so
        // a single optional could not tell success from still waiting.
        std::optional<std::optional<AsyncError>> result;
        // The callback captures a local by reference, so the test must not leave before it has
        // run; the poll below waits for exactly that.
        engine.connect(server.host(), QStringLiteral("Nube"), server.port(), false, std::nullopt,
                       [&](std::optional<AsyncError> e) { result = e; });
        QTRY_VERIFY(result.has_value());
        QVERIFY(!result->has_value());
        // The client reporting success is not enough: the server has to have seen the connection
        // too, so both ends agree before lines are processed.
        QVERIFY(server.waitForConnection());
        const auto line = [&](const QString& text) { engine._parseIRCMessage(text); };
        line(QStringLiteral(":irc.test 001 Nube :Bienvenido"));
        // The welcome is handed to the parser directly instead of being sent by the server. The
        // engine must treat it as a completed login, because the joins below rely on it.
        QVERIFY(engine.isRegistered());
        scope.read(currentNicknameProvider).set(QStringLiteral("Nube"));

        // Loaded after registration, so the screen finds an engine that is connected and goes to
        // the chat view, which is checked below before any state is pictured.
        QVERIFY(s.load(kWide));
        QVERIFY(ScreenshotSaver::setTheme(scope, theme));
        QMetaObject::invokeMethod(s.view()->rootObject(), "showChat", Q_ARG(QVariant, QVariant(QString())));
        QTRY_VERIFY(s.find(QStringLiteral("chatScreen")));
        auto* chat = qobject_cast<ChatScreenState*>(s.find(QStringLiteral("chatScreen"))->property("controller").value<QObject*>());
        QVERIFY(chat);
        // The view's name says which of its pages the screen shows. Without this wait the loading
        // page could still be covering the empty state.
        QTRY_COMPARE(chat->view(), QStringLiteral("chat"));
        // No conversation (the first join, due later, put none on screen yet).
        scope.read(currentChannelProvider).set(std::nullopt);
        QTRY_VERIFY(s.find(QStringLiteral("chatEmptyState"))->property("visible").toBool());
        saved(QStringLiteral("chat-area"), QStringLiteral("empty"));

        // A channel the user was kicked from.
        scope.read(currentChannelProvider).set(QStringLiteral("#cine"));
        // Nube has not joined this channel in the test. A channel that is on screen without the
        // user in it is enough for this view, so no kick has to be played.
        QTRY_VERIFY(s.find(QStringLiteral("chatLeftState"))->property("visible").toBool());
        saved(QStringLiteral("chat-area"), QStringLiteral("left"));

        // A busy channel: topic, key, an operator's rank, translation on.
        line(QStringLiteral(":Nube!n@h.example JOIN #orbelnet"));
        // Topic, member list and key arrive as separate lines. The @ before Nube makes the user an
        // operator, which the moderation menu further down depends on.
        line(QStringLiteral(":irc.test 332 Nube #orbelnet :Bienvenidos a Orbelnet · normas en la web · sed amables"));
        line(QStringLiteral(":irc.test 353 Nube = #orbelnet :@Nube Bea Carlos Dani"));
        line(QStringLiteral(":Bea!b@h.example MODE #orbelnet +k secreto123"));
        // Switched on before the channel is shown, so the topic bar has its translation state from
        // the first frame.
        scope.read(translationEnabledChannelsProvider).setEnabled(QStringLiteral("#orbelnet"), true);
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const QStringList people { QStringLiteral("Bea"), QStringLiteral("Carlos"), QStringLiteral("Dani") };
        // Forty lines are more than the window can hold, so the list can be scrolled. The index
        // modulo 3 lets three nicks take turns, and adding it to the timestamp keeps the lines in
        // order.
        for (int i = 0; i < 40; ++i)
            messages._onMessage(IRCMessage(people.at(i % 3), QStringLiteral("#orbelnet"),
                                           QStringLiteral("Mensaje número %1 de la conversación").arg(i + 1), now + i));
        auto& pins = scope.read(pinnedMessagesProvider);
        // The pins are stamped earlier than the forty lines and are not among them, so the pinned
        // strip shows its own stored copies and does not depend on the list.
        pins.togglePinned(IRCMessage(QStringLiteral("Bea"), QStringLiteral("#orbelnet"),
                                     QStringLiteral("Recordad: el sábado hay quedada en el canal de voz a las 21:00"), now - 5000));
        pins.togglePinned(IRCMessage(QStringLiteral("Carlos"), QStringLiteral("#orbelnet"),
                                     QStringLiteral("Normas del canal: respeto ante todo"), now - 4000));
        scope.read(currentChannelProvider).set(QStringLiteral("#orbelnet"));
        QTRY_VERIFY(s.find(QStringLiteral("topicFormA"))->property("visible").toBool());
        QObject* list = s.find(QStringLiteral("chatMessageList"));
        // At least forty, since the join and topic may add rows of their own. The list has to be
        // filled before the scroll position below means anything.
        QTRY_VERIFY(list->property("count").toInt() >= 40);
        QVERIFY(s.settle());
        // Scrolled up, three more lines arrive; the older page is on its
        // way; Bea types; an own line waits for its delay.
        list->setProperty("contentY", list->property("newestY").toDouble() - 300);
        // The list was moved 300 pixels up from its newest end. The state must have noticed this
        // before the next lines arrive, because lines that come while the list is at the bottom
        // are not counted as unseen.
        QTRY_VERIFY(chat->scrolledAwayFromBottom());
        for (int i = 0; i < 3; ++i)
            messages._onMessage(IRCMessage(QStringLiteral("Dani"), QStringLiteral("#orbelnet"),
                                           QStringLiteral("Nuevo %1").arg(i + 1), now + 100 + i));
        // Exactly the three lines just added. Their timestamps start at now + 100, after the last
        // of the forty at now + 39, so they are the newest.
        QTRY_COMPARE(chat->unseenMessageCount(), 3);
        // Loading and typing are set straight on their providers, since no older page is requested
        // and nobody is typing. The badge's visibility then shows that the scrolled state still
        // holds.
        scope.read(historyLoadingProvider).mark(QStringLiteral("#orbelnet"));
        scope.read(typingIndicatorProvider).setTyping(QStringLiteral("#orbelnet"), QStringLiteral("Bea"));
        QTRY_VERIFY(s.find(QStringLiteral("newMessagesBadge"))->property("visible").toBool());
        saved(QStringLiteral("chat-area"), QStringLiteral("busy"));

        // Back at the newest message, with a pending own line.
        messages._onMessage(IRCMessage(QStringLiteral("Nube"), QStringLiteral("#orbelnet"), QStringLiteral("Esto sale en unos segundos"),
                                       _fx->clock.nowMs(), { .isPending = true, .pendingId = QStringLiteral("p1"), .delaySeconds = 5 }));
        // Goes back through the state's own jump, as the badge would, which also ends the count of
        // unseen lines.
        chat->messageArea()->jumpToBottom();
        QTRY_VERIFY(!s.find(QStringLiteral("newMessagesBadge"))->property("visible").toBool());
        // The badge can vanish before the list has finished moving, so the position is checked
        // too. Within 24 pixels of the newest end counts as being at the bottom.
        QTRY_VERIFY(qAbs(list->property("newestY").toDouble() - list->property("contentY").toDouble()) <= 24);
        saved(QStringLiteral("chat-area"), QStringLiteral("pending"));

        // The moderation menu, then the key dialog.
        QMetaObject::invokeMethod(s.find(QStringLiteral("moderationMenuButton")), "clicked");
        QTRY_VERIFY(s.find(QStringLiteral("moderationMenu"))->property("opened").toBool());
        saved(QStringLiteral("chat-topic"), QStringLiteral("a-menu"));
        QMetaObject::invokeMethod(s.find(QStringLiteral("moderationMenu")), "close");
        // Opened through the topic bar's state after the menu has been told to close. The key set
        // by the MODE line above is what the dialog has to show.
        chat->topicBar()->openKeyDialog();
        QTRY_VERIFY(s.find(QStringLiteral("channelKeyDialog"))->property("opened").toBool());
        saved(QStringLiteral("chat-key-dialog"), QStringLiteral("open"));
        QMetaObject::invokeMethod(s.find(QStringLiteral("channelKeyDialog")), "close");
        QTRY_VERIFY(!s.find(QStringLiteral("channelKeyDialog"))->property("visible").toBool());
        chat->topicBar()->requestClearHistory();
        QTRY_VERIFY(s.find(QStringLiteral("clearChannelHistoryDialog"))->property("opened").toBool());
        saved(QStringLiteral("chat-clear-history-dialog"), QStringLiteral("open"));
        // Confirms for real, unlike the other dialogs, which are dismissed. The history of the
        // channel is emptied and a snack bar reports it, so this has to come after the pictures
        // that need the messages.
        QMetaObject::invokeMethod(s.find(QStringLiteral("clearChannelHistoryConfirm")), "clicked");
        QTRY_VERIFY(!s.find(QStringLiteral("clearChannelHistoryDialog"))->property("visible").toBool());
        QTRY_VERIFY(s.find(QStringLiteral("chatSnack"))->property("opened").toBool());
        saved(QStringLiteral("chat-area"), QStringLiteral("cleared"));

        // A channel without a topic (translation on), and a private conversation.
        line(QStringLiteral(":Nube!n@h.example JOIN #charla"));
        // This channel was joined but got no topic line. Translation is switched on so that the
        // second form of the bar has something to show.
        scope.read(translationEnabledChannelsProvider).setEnabled(QStringLiteral("#charla"), true);
        scope.read(currentChannelProvider).set(QStringLiteral("#charla"));
        QTRY_VERIFY(s.find(QStringLiteral("topicFormB"))->property("visible").toBool());
        saved(QStringLiteral("chat-topic"), QStringLiteral("b"));
        // Bea's line creates the private conversation, which is then selected in lower case. The
        // third form of the topic bar belongs to such conversations, so its visibility confirms
        // the switch.
        line(QStringLiteral("@msgid=p1 :Bea!b@h.example PRIVMSG Nube :¿Tienes un momento?"));
        scope.read(currentChannelProvider).set(QStringLiteral("bea"));
        QTRY_VERIFY(s.find(QStringLiteral("topicFormC"))->property("visible").toBool());
        saved(QStringLiteral("chat-topic"), QStringLiteral("c"));
    }

    void chatFormatToggles_data() { screens_data(); }

    // The composer's format toolbar row with bold, underline and a colour on,
    // and the "Color mIRC" dialog.
    void chatFormatToggles()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);

        ProviderScope& scope = *_fx->scope;
        // Registers the user and joins the channel before the chat is opened; opened earlier, the
        // screen would have no joined conversation to attach the composer to.
        joinOrbelnetAsNube();
        ChatScreenState* chat = openChat(theme);
        QVERIFY(chat);

        // The formats belong to the composer of this chat. The reference is valid as long as the
        // page stays loaded, which it does for the whole test.
        ComposerFormats& formats = *chat->composer()->formats();
        formats.toggleFormatToolbar();
        formats.toggleActiveFormat(composer::kBoldCode);
        formats.toggleActiveFormat(composer::kUnderlineCode);
        formats.chooseColor(4);
        // The text is set after the formats are switched on, so the picture shows the toolbar's
        // active buttons together with a message they apply to.
        chat->composer()->setText(QStringLiteral("Hola a todos"));
        QTRY_VERIFY(s.find(QStringLiteral("composerFormatToolbar"))->property("visible").toBool());
        saved(QStringLiteral("chat-format-toolbar"), QStringLiteral("active"));

        QObject* dialog = s.find(QStringLiteral("mircColorDialog"));
        QVERIFY(dialog);
        // Opened through the formats' state, so the dialog is the one that the toolbar's colour
        // button leads to, with the active colour already chosen.
        formats.openFormatColorPicker();
        QTRY_VERIFY(dialog->property("opened").toBool());
        saved(QStringLiteral("chat-mirc-colors"), QStringLiteral("open"));
        QMetaObject::invokeMethod(dialog, "close");
        QTRY_VERIFY(!dialog->property("visible").toBool());
        scope.read(connectionStatusProvider).set(false);
    }

    void chatSuggestions_data() { screens_data(); }

    // The completion pop-ups over the composer: the commands of "/" with the
    // second row highlighted, and the nicks of the channel for "@a".
    void chatSuggestions()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);

        ProviderScope& scope = *_fx->scope;
        joinOrbelnetAsNube();
        // Several nicks start with "a" in either case, one with a bracket and some with other
        // letters, so the completion has names to match and names to leave out.
        _fx->engine()._parseIRCMessage(
            QStringLiteral(":irc.test 353 Nube = #orbelnet :Nube Bea @Ana Alba Albert +Amaranta Arcadio [Astro] Aurelio Brisa"));
        // Reply 366 ends the member list. Until it arrives a list may still be growing, so it goes
        // in before completion is used.
        _fx->engine()._parseIRCMessage(QStringLiteral(":irc.test 366 Nube #orbelnet :End of /NAMES list."));
        scope.read(commandAliasesProvider).setAlias(QStringLiteral("saludo"), QStringLiteral("/me saluda a $1 con una reverencia"));
        MessagesNotifier& messages = scope.read(messagesProvider);
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        messages._onMessage(IRCMessage(QStringLiteral("Bea"), QStringLiteral("#orbelnet"), QStringLiteral("¿Quién viene a la partida?"), now));
        ChatScreenState* chat = openChat(theme);
        QVERIFY(chat);
        ChatComposer& composer = *chat->composer();

        // A lone slash matches every command, the alias saved above included, which gives the
        // longest list the popup has to show.
        chat->composer()->setText(QStringLiteral("/"));
        QTRY_VERIFY(s.find(QStringLiteral("commandSuggestionPopup"))->property("visible").toBool());
        // Nothing is highlighted when the popup appears: the first Down goes to the first row and
        // the second Down to the second. The return value tells that the popup used the key and
        // the text field must not.
        QVERIFY(composer.handleKey(Qt::Key_Down, 0, false));
        QVERIFY(composer.handleKey(Qt::Key_Down, 0, false));
        saved(QStringLiteral("chat-suggestions"), QStringLiteral("commands"));

        // Typed into the field, which reports its caret.
        chat->composer()->setText(QString());
        // Setting the text through the state would leave the caret unreported. Inserting into the
        // field moves the caret to the end, behind "@a", and completion works on the word at the
        // caret.
        QVERIFY(QMetaObject::invokeMethod(s.find(QStringLiteral("chatComposerInput")), "insert", Q_ARG(int, 0),
                                          Q_ARG(QString, QStringLiteral("hola @a"))));
        QTRY_VERIFY(s.find(QStringLiteral("nickSuggestionPopup"))->property("visible").toBool());
        // Checked without waiting: once the nick popup shows, the command popup must be gone
        // already, so the two are not open together.
        QVERIFY(!s.find(QStringLiteral("commandSuggestionPopup"))->property("visible").toBool());
        QVERIFY(composer.handleKey(Qt::Key_Down, 0, false));
        saved(QStringLiteral("chat-suggestions"), QStringLiteral("nicks"));
        scope.read(connectionStatusProvider).set(false);
    }

    void chatNickStyleSheet_data() { screens_data(); }

    // The own-nick style sheet "Formato IRC" opened from the composer's
    // toolbar: its top (preview, swatches, sliders) with a palette colour
    // chosen, then scrolled to the aura tiles with one selected, and to its
    // end.
    void chatNickStyleSheet()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);

        ProviderScope& scope = *_fx->scope;
        joinOrbelnetAsNube();
        NotificationSettingsNotifier& settings = scope.read(notificationSettingsProvider);
        // Drops every publication. The colour, aura and bold settings below would otherwise each
        // be announced through the notifier's publisher.
        struct : NickStylePublisher {
            void publish(const PublishedNickStyle&) override { }
        } quiet;
        settings.setStylePublisher(&quiet);
        QVERIFY(openChat(theme));
        // The style is chosen before the sheet opens, so its first picture already shows the
        // selected swatch, the sliders at that colour and the preview.
        settings.setNickColor(3);
        settings.setNickAura(QStringLiteral("fire"));
        settings.setNickBold(true);

        QObject* sheet = s.find(QStringLiteral("nickStyleSheet"));
        QVERIFY(sheet);
        // The sheet is looked up before it is opened, because it exists from the start; clicking
        // the toolbar button only shows it.
        QMetaObject::invokeMethod(s.find(QStringLiteral("composerNickStyleButton")), "clicked");
        QTRY_VERIFY(sheet->property("opened").toBool());
        saved(QStringLiteral("chat-nick-style"), QStringLiteral("top"));

        auto* scroll = qobject_cast<QQuickItem*>(s.find(QStringLiteral("nickStyleScroll")));
        auto* auras = qobject_cast<QQuickItem*>(s.find(QStringLiteral("nickStyleAuras")));
        QVERIFY(scroll && auras);
        // The furthest the content can scroll: its full height less the part that is visible. With
        // content 1500 high in a view of 700, that is 800.
        const qreal maxY = scroll->property("contentHeight").toReal() - scroll->height();
        // Aims 40 pixels above the aura tiles so that their heading is seen, but not past the end.
        // With a limit of 800 and tiles at 900, the wish for 860 is cut to 800.
        scroll->setProperty("contentY", std::min(maxY, auras->y() - 40));
        QTRY_VERIFY(scroll->property("contentY").toReal() > 0);
        saved(QStringLiteral("chat-nick-style"), QStringLiteral("auras"));
        // The end: the last tiles and the two buttons below them.
        scroll->setProperty("contentY", maxY);
        // Waits until the position is exactly the limit, so a view that is still moving or
        // springing back is not pictured.
        QTRY_COMPARE(scroll->property("contentY").toReal(), maxY);
        saved(QStringLiteral("chat-nick-style"), QStringLiteral("bottom"));

        QMetaObject::invokeMethod(sheet, "close");
        QTRY_VERIFY(!sheet->property("visible").toBool());
        // The notifier holds the address of a local object, which ends with this function, so the
        // pointer is withdrawn first.
        settings.setStylePublisher(nullptr);
        scope.read(connectionStatusProvider).set(false);
    }

    void emojiPicker_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("Oscuro") << QStringLiteral("Oscuro");
        QTest::newRow("Gloamtide") << QStringLiteral("Gloamtide");
    }

    // The emoji picker: its first category, search results, every category
    // after a cleared search, and the aura tab with an aura chosen.
    void emojiPicker()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        // Settles before each picture, since a search replaces the whole grid of the picker at
        // once.
        const auto saved = [&](const QString& state) {
            QVERIFY(s.settle());
            const QString path = s.save(QStringLiteral("emoji-picker"), state, theme);
            QVERIFY2(!path.isEmpty() && QFileInfo::exists(path), qPrintable(state));
        };
        ProviderScope& scope = *_fx->scope;
        // Uses a small stage with only the picker on it, so no chat, server line or composer is
        // needed for these pictures.
        QVERIFY(s.load(QSize(420, 360), stageUrl(QStringLiteral("EmojiPickerStage.qml"))));
        QVERIFY(ScreenshotSaver::setTheme(scope, theme));
        // The stage item wraps the picker's state in a property. That object is used for the
        // checks, while text is typed into the field found by name.
        QObject* picker = s.find(QStringLiteral("emojiPicker"))->property("picker").value<QObject*>();
        QVERIFY(picker);
        QObject* field = s.find(QStringLiteral("emojiSearchField"));
        saved(QStringLiteral("first-category"));

        field->setProperty("text", QStringLiteral("cora"));
        // A part of a Spanish word is enough for a hit. Waiting for the result count separates a
        // finished search from the old grid, which would still be on screen.
        QTRY_VERIFY(picker->property("resultCount").toInt() > 0);
        saved(QStringLiteral("search"));
        field->setProperty("text", QStringLiteral("qqqzzz"));
        // A text that matches nothing must bring the count down to 0. The value was above 0 just
        // before, so the poll cannot pass on an old result.
        QTRY_COMPARE(picker->property("resultCount").toInt(), 0);
        saved(QStringLiteral("search-miss"));

        field->setProperty("text", QString());
        // Clearing the field does not go back to the first category alone: the body changes to the
        // list of every category, and its name is what the test waits for.
        QTRY_COMPARE(picker->property("body").toString(), QStringLiteral("categories"));
        saved(QStringLiteral("all-categories"));

        // Choosing an aura saves the nick style and publishes it. This empty publisher takes the
        // call, so the choice stays inside the test.
        class Quiet final : public NickStylePublisher {
            void publish(const PublishedNickStyle&) override { }
        } quiet;
        NotificationSettingsNotifier& settings = scope.read(notificationSettingsProvider);
        settings.setStylePublisher(&quiet);
        // Switches to the aura tab before choosing. The panel is created on demand, so it is
        // polled for by name before the picture.
        QMetaObject::invokeMethod(picker, "openAuras");
        QMetaObject::invokeMethod(picker, "chooseAura", Q_ARG(QString, QStringLiteral("stars")));
        QTRY_VERIFY(s.find(QStringLiteral("nickAuraPanel")));
        saved(QStringLiteral("auras"));
        settings.setStylePublisher(nullptr);
    }

    // The picker's "Zarpi" category, our own animated pictures, playing on
    // the shared picture tick: their first frames, then a few ticks later.
    void emojiPickerAnimated()
    {
        // One theme is enough here, so there is no data function; the pictures are images of their
        // own whose colours do not follow the theme.
        const QString theme = QStringLiteral("Oscuro");
        ScreenshotSaver& s = *_saver;
        const auto saved = [&](const QString& state) {
            QVERIFY(s.settle());
            const QString path = s.save(QStringLiteral("emoji-picker"), state, theme);
            QVERIFY2(!path.isEmpty() && QFileInfo::exists(path), qPrintable(state));
        };
        QVERIFY(s.load(QSize(420, 360), stageUrl(QStringLiteral("EmojiPickerStage.qml"))));
        QVERIFY(ScreenshotSaver::setTheme(*_fx->scope, theme));
        QObject* picker = s.find(QStringLiteral("emojiPicker"))->property("picker").value<QObject*>();
        QVERIFY(picker);
        // The category is chosen by its label through the picker's state. The property is read
        // back because the grid is built for the selected category only.
        QMetaObject::invokeMethod(picker, "selectCategory", Q_ARG(QString, QStringLiteral("Zarpi")));
        QTRY_COMPARE(picker->property("selectedCategory").toString(), QStringLiteral("Zarpi"));
        QVERIFY(s.settle());
        // The pictures are decoded on the scope's (manual) clock.
        const auto playing = [&] {
            // Collects the animated images by walking the item tree and asks whether all of them
            // have a frame. The test for an empty list is needed, as all_of is true for an empty
            // range and would report success before any picture exists.
            QList<PacedGifImage*> gifs;
            const std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
                if (auto* gif = qobject_cast<PacedGifImage*>(item))
                    gifs.append(gif);
                for (QQuickItem* child : item->childItems())
                    collect(child);
            };
            collect(s.view()->rootObject());
            return !gifs.isEmpty()
                && std::all_of(gifs.cbegin(), gifs.cend(), [](const PacedGifImage* g) { return !g->frame().isNull(); });
        };
        for (int i = 0; i < 50 && !playing(); ++i) {
            // Runs work that is already due without moving scope time, so decoding advances while
            // the animation stays at its first frames. The short real wait lets the event loop
            // deliver what was decoded.
            _fx->clock.fireDue();
            QTest::qWait(10);
        }
        QVERIFY(playing());
        // The shared tick runs only while pictures use it, so this shows that they are really
        // attached to it and that advancing the clock will move them.
        QVERIFY(SharedTicker::gifs().isRunning());
        saved(QStringLiteral("zarpi"));
        for (int i = 0; i < 4; ++i) {
            // Goes forward one period at a time. A single jump over four periods might be taken as
            // one tick, while the second picture should show later frames.
            _fx->clock.advance(SharedTicker::kGifsPeriodMs);
            QTest::qWait(10);
        }
        saved(QStringLiteral("zarpi-later"));
    }

    void chatScheduledMessages_data() { screens_data(); }

    // "Programar mensaje" filled from the composer, one-time and recurring
    // (6 horas, at most 2), with its date and time pickers open and a
    // refused past time; then "Mensajes programados" with cards and empty.
    void chatScheduledMessages()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);

        joinOrbelnetAsNube();
        ChatScreenState* chat = openChat(theme);
        QVERIFY(chat);
        ChatComposer* composer = chat->composer();
        // Form, list and composer are reached through the same chat state, so choices made here
        // are those the dialogs show.
        ScheduleMessageDialogState* form = composer->scheduleDialog();
        QObject* dialog = s.find(QStringLiteral("scheduleMessageDialog"));
        QVERIFY(dialog);

        chat->composer()->setText(QStringLiteral("¡Empieza el torneo de ajedrez en #orbelnet!"));
        // Choosing the entry opens the dialog with the composer's current text, so the text has to
        // be set first.
        composer->chooseAttachment(QStringLiteral("schedule"));
        QTRY_VERIFY(dialog->property("opened").toBool());
        saved(QStringLiteral("chat-schedule"), QStringLiteral("one-time"));

        QObject* datePicker = s.find(QStringLiteral("scheduleDatePicker"));
        QVERIFY(datePicker);
        // Clicks the dialog's own date button; the picker opens on the date the form currently
        // holds. It is dismissed afterwards, so the form's date does not change.
        QMetaObject::invokeMethod(s.find(QStringLiteral("scheduleDateButton")), "clicked");
        QTRY_VERIFY(datePicker->property("opened").toBool());
        saved(QStringLiteral("chat-schedule"), QStringLiteral("date-picker"));
        QMetaObject::invokeMethod(datePicker, "close");
        QTRY_VERIFY(!datePicker->property("visible").toBool());

        QObject* timePicker = s.find(QStringLiteral("scheduleTimePicker"));
        QVERIFY(timePicker);
        // The same steps for the time: the picker is shown and dismissed, and the form keeps the
        // time it was opened with.
        QMetaObject::invokeMethod(s.find(QStringLiteral("scheduleTimeButton")), "clicked");
        QTRY_VERIFY(timePicker->property("opened").toBool());
        saved(QStringLiteral("chat-schedule"), QStringLiteral("time-picker"));
        QMetaObject::invokeMethod(timePicker, "close");
        QTRY_VERIFY(!timePicker->property("visible").toBool());

        form->setRecurring(true);
        // The interval is given by its index in the list, and index 1 is the entry for six hours.
        // The recurring switch comes first, since the interval belongs to that part of the form.
        form->chooseInterval(1);
        QObject* maximum = s.find(QStringLiteral("scheduleMaximum"));
        QVERIFY(maximum);
        // The limit goes both into the visible field, for the picture, and into the form's state
        // on the next line, for the submission.
        maximum->setProperty("text", QStringLiteral("2"));
        form->setMaximumText(QStringLiteral("2"));
        saved(QStringLiteral("chat-schedule"), QStringLiteral("recurring"));

        // The proposed time is kept before it is spoiled, because the same form has to be accepted
        // afterwards.
        const qint64 scheduledAt = form->scheduledTime();
        form->pickTime(0, 0);
        // Midnight of the chosen day is no longer ahead, so the form must refuse. The dialog stays
        // open and shows its reason for the picture.
        QVERIFY(!form->submit());
        saved(QStringLiteral("chat-schedule"), QStringLiteral("refused"));
        // Turns the stored milliseconds back into local hour and minute, the units the form's time
        // picker takes. A time of 18:35 comes back as 18 and 35, and submission works again.
        const QTime back = QDateTime::fromMSecsSinceEpoch(scheduledAt).time();
        form->pickTime(back.hour(), back.minute());
        QVERIFY(form->submit());
        QTRY_VERIFY(!dialog->property("visible").toBool());

        // A second message, this time with the form's defaults, so the list further down has one
        // recurring and one single card. It also shows that the dialog starts afresh after an
        // accepted form.
        chat->composer()->setText(QStringLiteral("Recordad votar la nueva regla del canal"));
        composer->chooseAttachment(QStringLiteral("schedule"));
        QTRY_VERIFY(dialog->property("opened").toBool());
        QVERIFY(form->submit());
        QTRY_VERIFY(!dialog->property("visible").toBool());

        QObject* list = s.find(QStringLiteral("scheduledMessagesDialog"));
        QVERIFY(list);
        composer->chooseAttachment(QStringLiteral("view_scheduled"));
        QTRY_VERIFY(list->property("opened").toBool());
        // Both accepted submissions must be listed and the refused one must not, which makes
        // exactly two.
        QCOMPARE(composer->scheduledList()->count(), 2);
        saved(QStringLiteral("chat-scheduled-list"), QStringLiteral("cards"));
        // Cancelling everything also closes the list. It is opened again to show the empty state,
        // which therefore comes from a real emptying and not from a new scope.
        composer->scheduledList()->cancelAll();
        QTRY_VERIFY(!list->property("visible").toBool());
        composer->chooseAttachment(QStringLiteral("view_scheduled"));
        QTRY_VERIFY(list->property("opened").toBool());
        saved(QStringLiteral("chat-scheduled-list"), QStringLiteral("empty"));
        QMetaObject::invokeMethod(list, "close");
        QTRY_VERIFY(!list->property("visible").toBool());
        _fx->scope->read(connectionStatusProvider).set(false);
    }

    void chatShortcutActions_data() { screens_data(); }

    // "Unirse a canal" as the join key opens it, and a jumped-to message
    // highlighted in the list.
    void chatShortcutActions()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);

        ProviderScope& scope = *_fx->scope;
        // The join must come before the lines, so that the engine files them under a channel the
        // user is in.
        joinOrbelnetAsNube();
        ChatScreenState* chat = openChat(theme);
        QVERIFY(chat);
        for (const QString& text : { QStringLiteral("Buenas a todos"), QStringLiteral("¿Alguien sabe de la quedada?"),
                                     QStringLiteral("El sábado a las seis") })
            _fx->engine()._parseIRCMessage(QStringLiteral(":Lirio!l@h PRIVMSG #orbelnet :") + text);
        // Waits for the three messages before rows are addressed by number further down.
        QTRY_VERIFY(chat->messageArea()->rows()->rowCount() >= 3);

        QObject* dialog = s.find(QStringLiteral("joinChannelDialog"));
        QVERIFY(dialog);
        // Calls what the keyboard shortcut calls, so the picture does not depend on key handling
        // or on which item has the focus.
        chat->handleNewChannel();
        QTRY_VERIFY(dialog->property("opened").toBool());
        saved(QStringLiteral("chat-join-channel"), QStringLiteral("open"));
        QMetaObject::invokeMethod(dialog, "close");
        QTRY_VERIFY(!dialog->property("visible").toBool());

        // Rows count from the newest, so row 1 is the middle one of the three messages. The
        // message is copied, because the row may be rebuilt while the jump is under way.
        const IRCMessage target = *chat->messageArea()->rows()->messageAtRow(1);
        chat->jumpToMessage(target);
        // The jump is made by a timer on the scope's clock, not at once. Advancing by one
        // attempt's delay lets it find the row and set the highlight, which the next two lines
        // confirm.
        _fx->clock.advance(ChatScreenState::kDeepLinkAttemptMs);
        QVERIFY(chat->deepLinkHighlight());
        QVERIFY(chat->isDeepLinkRow(1));
        // Scrolling takes real time and is not moved by the manual clock. The 100 ms on top allow
        // the last frame to be drawn.
        QTest::qWait(ChatScreenState::kDeepLinkScrollMs + 100);
        saved(QStringLiteral("chat-jumped-to-message"), QStringLiteral("highlighted"));
        // Lets the highlight run out on the manual clock, so no timer of the jump is left pending
        // when the page is taken down.
        _fx->clock.advance(ChatScreenState::kDeepLinkHighlightMs);
        scope.read(connectionStatusProvider).set(false);
    }

    void chatMessageRows_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("Oscuro") << QStringLiteral("Oscuro");
        QTest::newRow("Claro") << QStringLiteral("Claro");
    }

    // The message rows as lines of every kind arrive: plain text, IRC
    // colours, a link, emoji codes (drawn from the colour font: the image
    // hosts are unreachable here), the own line in the own nick's letter
    // colours, an action, a mention, the jumped-to row; then a conference
    // link, an inline picture and a video link.
    void chatMessageRows()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);

        ProviderScope& scope = *_fx->scope;
        // Set before the own line arrives, so that line is drawn in letter colours from the start.
        scope.read(notificationSettingsProvider).setNickLetterColors(true);
        joinOrbelnetAsNube();
        ChatScreenState* chat = openChat(theme);
        QVERIFY(chat);
        // Wraps a text as a channel message from the given nick and hands it to the parser, so it
        // takes the same path as a line from the network. Both places are filled in one call, so a
        // percent sign in the text is not taken for a placeholder.
        const auto from = [this](const QString& nick, const QString& text) {
            _fx->engine()._parseIRCMessage(QStringLiteral(":%1!u@h PRIVMSG #orbelnet :%2").arg(nick, text));
        };
        from(QStringLiteral("Lirio"), QStringLiteral("Buenas tardes a todos"));
        from(QStringLiteral("Lirio"), QStringLiteral("¿Qué tal el fin de semana?"));
        // The literal is cut after each control character because a hexadecimal escape takes in
        // every hex digit that follows: "\x03" directly before "04" would be read as one larger
        // number, and the c of "cursiva" would join "\x1D". The last part uses two colour numbers,
        // text and background.
        from(QStringLiteral("Bruma"), QStringLiteral("\x03"
                                                     "04rojo\x03 \x03"
                                                     "12azul\x03 \x02negrita\x02 \x1D"
                                                     "cursiva\x1D \x03"
                                                     "09,01verde sobre negro\x03"));
        from(QStringLiteral("Bruma"), QStringLiteral("Mirad esto: https://www.orbelnet.net/noticias y opinad"));
        from(QStringLiteral("Lirio"), QStringLiteral("Me encanta :thumbsup: :heart: :rocket:"));
        // The own line as the engine holds it once the network took it.
        const IRCMessage own(QStringLiteral("Nube"), QStringLiteral("#orbelnet"), QStringLiteral("Aquí estoy, con mis colores"),
                             _fx->clock.nowMs());
        // The engine's stored conversation and the message provider are separate holders. The line
        // is put into both, otherwise one of them would not know a message that the other shows.
        unreachable_state::append(_fx->engine(), QStringLiteral("#orbelnet"), own);
        scope.read(messagesProvider)._onMessage(own);
        // An action is an ordinary message wrapped in character 1. The literal is split because
        // the A of ACTION is a hex digit and would become part of the escape.
        from(QStringLiteral("Bruma"), QStringLiteral("\x01"
                                                     "ACTION se pone a bailar\x01"));
        from(QStringLiteral("Lirio"), QStringLiteral("Nube, ¿vienes luego?"));
        from(QStringLiteral("Bruma"), QStringLiteral("Yo también me apunto"));
        // Nine messages have been sent by now, counting the own one, the action and the mention.
        // The bound is a minimum, since the join may have a row too.
        QTRY_VERIFY(chat->messageArea()->rows()->rowCount() >= 9);

        // The jumped-to row: "Yo también me apunto" (row 0 is the newest).
        const IRCMessage target = *chat->messageArea()->rows()->messageAtRow(0);
        chat->jumpToMessage(target);
        // Brings the jump's timer due, so the newest row is highlighted. The real wait after it
        // covers the scrolling, which does not follow the manual clock.
        _fx->clock.advance(ChatScreenState::kDeepLinkAttemptMs);
        QVERIFY(chat->deepLinkHighlight());
        QTest::qWait(ChatScreenState::kDeepLinkScrollMs + 100);
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-message-rows"), QStringLiteral("text"));
        // Ends the highlight before the next pictures, where the row would otherwise still be
        // marked.
        _fx->clock.advance(ChatScreenState::kDeepLinkHighlightMs);

        // A conference link with text on both sides.
        const DeploymentSettings& settings = DeploymentSettings::instance();
        // The host comes from the current settings, because a conference link is recognised by it.
        // Text before and after the address shows how the row is divided around the box.
        from(QStringLiteral("Lirio"), QStringLiteral("Nos vemos en %1/tertulia-del-martes a las nueve").arg(settings.conferenceHost()));
        QTRY_VERIFY(chat->messageArea()->rows()->rowCount() >= 10);
        QTest::qWait(300);
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-message-rows"), QStringLiteral("conference"));

        // A small picture sent inline.
        QImage picture(180, 120, QImage::Format_ARGB32);
        // A blue ground with a yellow disc: pixels closer than 40 to the centre (90, 60) are
        // coloured. The point (120, 60) is 30 away and yellow, while (140, 60) is 50 away and
        // stays blue.
        picture.fill(QColor(0x4A, 0x90, 0xE2));
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if ((x - 90) * (x - 90) + (y - 60) * (y - 60) < 40 * 40)
                    picture.setPixelColor(x, y, QColor(0xFF, 0xC1, 0x07));
        QByteArray png;
        // The buffer writes the encoded picture straight into the byte array, so no file is
        // needed. It must be open for writing before the image is saved to it.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        // The picture travels inside the message as base64 text. It goes to the parser without a
        // real connection, so the length that a server would allow for a line plays no part.
        from(QStringLiteral("Bruma"), QStringLiteral("[Imagen] data:image/png;base64,%1 el sol de hoy").arg(QString::fromLatin1(png.toBase64())));
        // A video on the media host, named by its address (a host that is no
        // web link of its own, so no link preview comes first).
        DeploymentSettings local = settings;
        // Changes a copy and installs it, as the reference taken above is to the settings in use.
        // The video link is recognised by this host, so the setting must be in place before the
        // message arrives.
        QVERIFY(local.set(QStringLiteral("upload/delivery_host"), QStringLiteral("https://192.168.1.20")));
        DeploymentSettings::setInstance(local);
        from(QStringLiteral("Lirio"), QStringLiteral("Mirad el vídeo https://192.168.1.20/video/abc123"));
        // Ten rows were there before, and the picture and the video add two.
        QTRY_VERIFY(chat->messageArea()->rows()->rowCount() >= 12);
        QTest::qWait(300);
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-message-rows"), QStringLiteral("boxes"));
        scope.read(connectionStatusProvider).set(false);
    }

    void chatExportDialogs_data() { screens_data(); }

    // "Exportar conversación" as the export key opens it, then "Clave de
    // encriptación" from its encrypted row, empty and with a refused short
    // key. Nothing is written: the dialogs are dismissed.
    void chatExportDialogs()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);

        // The export works on the conversation on screen, so the user has to be in a channel that
        // holds some lines.
        joinOrbelnetAsNube();
        ChatScreenState* chat = openChat(theme);
        QVERIFY(chat);
        for (const QString& text : { QStringLiteral("Buenas a todos"), QStringLiteral("El sábado a las seis") })
            _fx->engine()._parseIRCMessage(QStringLiteral(":Lirio!l@h PRIVMSG #orbelnet :") + text);
        QTRY_VERIFY(chat->messageArea()->rows()->rowCount() >= 2);

        QObject* formats = s.find(QStringLiteral("exportFormatDialog"));
        QObject* key = s.find(QStringLiteral("encryptionKeyDialog"));
        QVERIFY(formats && key);
        // Calls the handler of the shortcut directly. Both dialogs were looked up before, as they
        // exist from the start and are only shown.
        chat->handleExportLogs();
        QTRY_VERIFY(formats->property("opened").toBool());
        saved(QStringLiteral("chat-export-formats"), QStringLiteral("open"));

        QObject* encrypted = s.find(QStringLiteral("exportFormat_encrypted"));
        QVERIFY(encrypted);
        QMetaObject::invokeMethod(encrypted, "clicked");
        QTRY_VERIFY(key->property("opened").toBool());
        // The first dialog has to give way to the second. It is polled separately because its
        // closing may end later than the opening of the key dialog.
        QTRY_VERIFY(!formats->property("visible").toBool());
        saved(QStringLiteral("chat-export-key"), QStringLiteral("empty"));

        QObject* field = s.find(QStringLiteral("encryptionKeyField"));
        QVERIFY(field);
        // Five characters are too few for a key. The field is changed rather than the state, so
        // the button acts on what a person would have typed.
        field->setProperty("text", QStringLiteral("corta"));
        QMetaObject::invokeMethod(s.find(QStringLiteral("encryptionKeyExportButton")), "clicked");
        // Visibility is checked at once: a refused key must leave the dialog open, and a poll
        // would add nothing, since it was open before as well.
        QVERIFY(key->property("visible").toBool());
        saved(QStringLiteral("chat-export-key"), QStringLiteral("refused"));
        QMetaObject::invokeMethod(key, "close");
        QTRY_VERIFY(!key->property("visible").toBool());
        _fx->scope->read(connectionStatusProvider).set(false);
    }

    void chatMessageSearch_data() { screens_data(); }

    // The message search as it opens, with marked hits two of which come
    // from the stored history, without results, and with "Desde" set and
    // the picker of "Hasta" open.
    void chatMessageSearch()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);

        // Connected, so that the stored history has a server to be read for.
        ScriptedIrcServer server;
        // The stored history is kept per server, so the search needs an engine with a current
        // server. The silent server from init would not do here, because the connection has to be
        // reported as made.
        QVERIFY(server.listen());
        DeploymentSettings::setInstance(loopbackDeploymentSettings(server.address()));
        IRCService& engine = _fx->engine();
        std::optional<std::optional<AsyncError>> result;
        // The outer optional is filled when the callback runs, the inner one only when there was
        // an error. The checks below therefore ask first for an answer and then for the absence of
        // an error.
        engine.connect(server.host(), QStringLiteral("Nube"), server.port(), false, std::nullopt,
                       [&](std::optional<AsyncError> e) { result = e; });
        QTRY_VERIFY(result.has_value());
        QVERIFY(!result->has_value());
        QVERIFY(server.waitForConnection());
        joinOrbelnetAsNube();
        ChatScreenState* chat = openChat(theme);
        QVERIFY(chat);
        for (const QString& text : { QStringLiteral(":Lirio!l@h PRIVMSG #orbelnet :Buenas a todos"),
                                     QStringLiteral(":Bea!b@h PRIVMSG #orbelnet :¿Alguien se apunta a la Quedada del sábado?"),
                                     QStringLiteral(":Lirio!l@h PRIVMSG #orbelnet :Yo voy, la quedada siempre mola") })
            engine._parseIRCMessage(text);
        // One day in milliseconds: 24 × 60 × 60 × 1000. It is used to place the stored messages in
        // the past and to set the lower bound of the search.
        const qint64 day = 86'400'000;
        const qint64 now = _fx->clock.nowMs();
        // The engine's name for the current server is the key under which the history is saved.
        // Saving under any other key would leave the search without stored hits. It is
        // dereferenced safely only after the connection above.
        const QString key = *engine.currentServer();
        // These two messages go to the store and not to the engine, so they can be found only by
        // reading the history. One is from the channel 20 days ago, the other from a private
        // conversation 3 days ago.
        _fx->history.saveMessage(IRCMessage(QStringLiteral("Dani"), QStringLiteral("#orbelnet"),
                                            QStringLiteral("Fotos de la quedada del mes pasado en el tablón"), now - 20 * day),
                                 key);
        _fx->history.saveMessage(IRCMessage(QStringLiteral("Carlos"), QStringLiteral("Carlos"),
                                            QStringLiteral("¿Me guardas sitio en la quedada?"), now - 3 * day),
                                 key);

        QObject* dialog = s.find(QStringLiteral("messageSearchDialog"));
        QObject* field = s.find(QStringLiteral("searchQueryField"));
        QVERIFY(dialog && field);
        MessageSearchState* search = chat->search();
        chat->handleFind();
        QTRY_VERIFY(dialog->property("opened").toBool());
        // With no text to look for, the search lists the three lines of this session. The stored
        // messages are not among them.
        QCOMPARE(search->count(), 3);
        saved(QStringLiteral("chat-search"), QStringLiteral("open"));

        field->setProperty("text", QStringLiteral("quedada"));
        // A change of the text schedules the search on the scope's clock instead of running it at
        // once. Running what is due makes the result available without a real wait.
        _fx->clock.fireDue();
        // Two of the three session lines contain the word, one of them with a capital letter, so
        // the comparison ignores case. The two stored messages make it four, and the text names
        // how many were stored.
        QCOMPARE(search->countText(), QStringLiteral("4 resultados (2 guardados)"));
        search->selectNext();
        saved(QStringLiteral("chat-search"), QStringLiteral("hits"));

        field->setProperty("text", QStringLiteral("karaoke"));
        _fx->clock.fireDue();
        QCOMPARE(search->count(), 0);
        saved(QStringLiteral("chat-search"), QStringLiteral("no-results"));

        field->setProperty("text", QString());
        // The lower bound is set a week back with an empty query. Of the stored messages, the one
        // from 3 days ago lies inside that range and the one from 20 days ago outside.
        search->pickFromDay(QDateTime::fromMSecsSinceEpoch(now - 7 * day).date());
        QObject* picker = s.find(QStringLiteral("searchDatePicker"));
        QVERIFY(picker);
        QMetaObject::invokeMethod(s.find(QStringLiteral("searchToButton")), "clicked");
        QTRY_VERIFY(picker->property("opened").toBool());
        saved(QStringLiteral("chat-search"), QStringLiteral("date-picker"));
        // The picker lies above the search dialog, so it is closed first.
        QMetaObject::invokeMethod(picker, "close");
        QMetaObject::invokeMethod(dialog, "close");
        QTRY_VERIFY(!dialog->property("visible").toBool());
        _fx->scope->read(connectionStatusProvider).set(false);
    }

    void chatTraductorStatus_data() { screens_data(); }

    // "AutoTraductor" from "/tradstatus": with no channel enabled, then with
    // three, the one on screen marked " (actual)".
    void chatTraductorStatus()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);

        joinOrbelnetAsNube();
        ChatScreenState* chat = openChat(theme);
        QVERIFY(chat);
        QObject* dialog = s.find(QStringLiteral("traductorStatusDialog"));
        QVERIFY(dialog);
        // The command is handled inside the application and sends nothing. No channel has
        // translation on in the new scope, so the dialog shows its empty state.
        chat->composer()->send(QStringLiteral("/tradstatus"));
        QTRY_VERIFY(dialog->property("opened").toBool());
        saved(QStringLiteral("chat-traductor-status"), QStringLiteral("none"));
        QMetaObject::invokeMethod(dialog, "close");
        QTRY_VERIFY(!dialog->property("visible").toBool());

        // Three channels are switched on, though only #orbelnet was joined; the dialog lists
        // settings, not memberships. Just the one on screen gets the mark.
        TranslationEnabledChannelsNotifier& enabled = _fx->scope->read(translationEnabledChannelsProvider);
        for (const QString& channel : { QStringLiteral("#orbelnet"), QStringLiteral("#Ayuda"), QStringLiteral("#tessalyradio") })
            enabled.setEnabled(channel, true);
        // The dialog was closed fully before, so the second command opens it again with a list
        // read after the channels were added.
        chat->composer()->send(QStringLiteral("/tradstatus"));
        QTRY_VERIFY(dialog->property("opened").toBool());
        saved(QStringLiteral("chat-traductor-status"), QStringLiteral("channels"));
        QMetaObject::invokeMethod(dialog, "close");
        QTRY_VERIFY(!dialog->property("visible").toBool());
        _fx->scope->read(connectionStatusProvider).set(false);
    }

    void chatUploadSnackBars_data() { screens_data(); }

    // An image dropped on the chat: the progress snack bar while the media
    // host holds the upload; then, dropped again on a host that refuses
    // the upload preset, the error one.
    void chatUploadSnackBars()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);

        // A media host that takes the connection and never answers, and one
        // that refuses the preset.
        QTcpServer silent;
        // No port is given, so the system picks a free one; it is read back with serverPort when
        // the upload address is built below.
        const QHostAddress address = bindOnUniqueLoopback([&](const QHostAddress& a) { return silent.listen(a); });
        QVERIFY(!address.isNull());
        // Accepts the upload's connection and leaves it unread, so the transfer neither fails nor
        // ends. Both the connection's context and the sockets' parent are the local server, which
        // limits them to this test.
        connect(&silent, &QTcpServer::newConnection, &silent, [&silent] {
            while (QTcpSocket* socket = silent.nextPendingConnection())
                socket->setParent(&silent);
        });
        FakeHttpServer refusing;
        QVERIFY(TestCa::instance().isValid());
        QVERIFY2(refusing.listen(FakeHttpServer::Mode::Https), qPrintable(refusing.errorString()));
        // Answers an image upload for this account with status 401 and a JSON error. The path
        // contains the account name set below, so both have to be changed together.
        refusing.route("POST", QStringLiteral("/v1_1/orbelnet/image/upload"),
                       FakeHttpServer::Response::json(R"({"error":{"message":"Unknown API key"}})", 401));
        // Points uploads at the given host by changing a copy of the current settings and
        // installing it. The chain stops at the first value that is refused, and the result lets
        // the caller fail the test.
        const auto uploadTo = [](const QString& host) {
            DeploymentSettings settings = DeploymentSettings::instance();
            const bool set = settings.set(QStringLiteral("upload/api_host"), host)
                && settings.set(QStringLiteral("upload/account"), QStringLiteral("orbelnet"))
                && settings.set(QStringLiteral("tls/extra_ca_bundle"), TestCa::instance().caCertPath());
            DeploymentSettings::setInstance(settings);
            return set;
        };
        QTemporaryDir dir;
        QFile png(dir.filePath(QStringLiteral("atardecer.png")));
        // Eight bytes of PNG signature and the six letters of "imagen" make the 14 bytes. The
        // length is passed along with the data, and the number written is compared with it. The
        // content is no complete picture, as only the type has to be recognised.
        QVERIFY(png.open(QIODevice::WriteOnly) && png.write(QByteArray("\x89PNG\r\n\x1a\nimagen", 14)) == 14);
        // Closed before the drop, so the bytes are on disk when the upload opens the file by its
        // path.
        png.close();
        const QList<QUrl> dropped { QUrl::fromLocalFile(png.fileName()) };

        joinOrbelnetAsNube();
        ChatScreenState* chat = openChat(theme);
        QVERIFY(chat);
        ChatMediaUpload* upload = chat->composer()->mediaUpload();
        QObject* snack = s.find(QStringLiteral("chatSnack"));
        QVERIFY(snack);
        const media_upload::UploadKind& image = media_upload::imageKind();

        // Each upload takes its host from the settings, so the first drop goes to the silent
        // server and stays under way.
        QVERIFY(uploadTo(QStringLiteral("https://%1:%2").arg(address.toString()).arg(silent.serverPort())));
        upload->filesDropped(dropped);
        QTRY_VERIFY(snack->property("opened").toBool());
        // The first progress text and the busy mark must still be there, since the host does not
        // answer. The text comes from the definition of the image kind, so a change of wording
        // does not break the test.
        QCOMPARE(snack->property("text").toString(), image.firstProgressText);
        QVERIFY(snack->property("busy").toBool());
        saved(QStringLiteral("chat-upload"), QStringLiteral("progress"));

        // The settings are switched while the first upload is still held. The second drop of the
        // same file then goes to the refusing server.
        QVERIFY(uploadTo(refusing.baseUrl()));
        upload->filesDropped(dropped);
        // The same snack bar changes from progress to failure, so the start of its text is what
        // tells them apart. The status number in the text shows that the server's refusal is the
        // cause and not a lost connection.
        QTRY_VERIFY(snack->property("text").toString().startsWith(image.failurePrefix));
        QVERIFY2(snack->property("text").toString().contains(QStringLiteral("(401)")),
                 qPrintable(snack->property("text").toString()));
        // The busy mark has to be off in the same moment as the failure text appears, so it is
        // checked without polling.
        QVERIFY(!snack->property("busy").toBool());
        QTRY_VERIFY(snack->property("opened").toBool());
        saved(QStringLiteral("chat-upload"), QStringLiteral("error"));
        _fx->scope->read(connectionStatusProvider).set(false);
    }

    void newMessagesBadge_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("Oscuro") << QStringLiteral("Oscuro");
        QTest::newRow("Claro") << QStringLiteral("Claro");
    }

    // The jump-to-newest badge without a pill, with 7 and with "99+": still
    // (animations reduced), then mid-pulse, near the glow's peak.
    void newMessagesBadge()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);
        // Chosen before the stage is loaded, so the badges are created in the right colours.
        QVERIFY(ScreenshotSaver::setTheme(*_fx->scope, theme));
        QVERIFY(s.load(QSize(520, 200), stageUrl(QStringLiteral("NewMessagesBadgeStage.qml"))));
        QVERIFY(s.settle());
        saved(QStringLiteral("new-messages-badge"), QStringLiteral("still"));

        // Animations were off for the first picture. Switching them on starts the pulse on the
        // interface tick, which moves with the manual clock, so the second picture shows the same
        // phase in every run.
        _fx->scope->read(reduceMotionProvider).setReduceMotion(false);
        for (int i = 0; i < 7; ++i)
            _fx->clock.advance(SharedTicker::kUiPeriodMs);
        // Seven ticks have passed one by one, which brings the glow close to its peak. Drawing
        // follows the last tick, so the window settles before the picture.
        QVERIFY(s.settle());
        saved(QStringLiteral("new-messages-badge"), QStringLiteral("pulse"));
        _fx->scope->read(reduceMotionProvider).setReduceMotion(true);
    }

    void chatMarkdownMessages_data() { chatMessageRows_data(); }

    // Markdown with code: a heading, bold and italic, a link (drawn, inert),
    // inline code, a quote, a list with a task, a table and a python fence,
    // then a fence in an unknown language (root colours), each code box
    // once its highlight has arrived.
    void chatMarkdownMessages()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);

        joinOrbelnetAsNube();
        ChatScreenState* chat = openChat(theme);
        QVERIFY(chat);
        // Tall enough for the long message whole.
        QVERIFY(s.resize(QSize(kWide.width(), 900)));
        const auto from = [this](const QString& nick, const QString& text) {
            // Used for the single-line message. The parser reads one IRC line at a time, so text
            // with line breaks cannot go this way.
            _fx->engine()._parseIRCMessage(QStringLiteral(":%1!u@h PRIVMSG #orbelnet :%2").arg(nick, text));
        };
        // IRC lines hold no line breaks: the multi-line messages go in as
        // the network's history would deliver them.
        const auto multiLine = [this](const QString& nick, const QString& text) {
            // Builds the message directly with its line breaks and puts it into both the engine's
            // conversation and the provider, as both are expected to know a message that is on
            // screen.
            const IRCMessage message(nick, QStringLiteral("#orbelnet"), text, _fx->clock.nowMs());
            unreachable_state::append(_fx->engine(), QStringLiteral("#orbelnet"), message);
            _fx->scope->read(messagesProvider)._onMessage(message);
        };
        multiLine(QStringLiteral("Lirio"),
                  QStringLiteral("## Notas de la versión\n\n"
                                 "Hay **cambios** y *detalles*: mira [la web](https://www.orbelnet.net/notas) "
                                 "o ejecuta `make check`.\n\n"
                                 "> Lo importante va primero\n\n"
                                 "- [x] parser nuevo\n- [ ] documentación\n\n"
                                 "| Módulo | Estado |\n|:--|--:|\n| red | listo |\n| vista | en curso |\n\n"
                                 "```python\n"
                                 "def saluda(nombre):\n"
                                 "\t# un comentario\n"
                                 "\treturn f\"hola, {nombre}\" * 2\n"
                                 "```"));
        // No highlighter knows this language, so the box has to show its text in the base colours.
        // It must still report itself as finished, because the wait below covers every box.
        multiLine(QStringLiteral("Bruma"), QStringLiteral("Y en mi lenguaje:\n\n```cobolito\nMUEVE 1 A X.\n```"));
        from(QStringLiteral("Lirio"), QStringLiteral("¿Se ve bien?"));
        QTRY_VERIFY(chat->messageArea()->rows()->rowCount() >= 3);
        // Every code box shown, with its spans (delegates are found through
        // the item tree: their QObject parent is not the view's).
        const auto codeViews = [&s] {
            // Walks the item tree with a list of items still to visit, taking one from its end and
            // adding its children, so no recursion is needed. It starts at the window's content
            // item and keeps the boxes found by name.
            QList<QQuickItem*> found;
            QList<QQuickItem*> pending { s.view()->contentItem() };
            while (!pending.isEmpty()) {
                QQuickItem* item = pending.takeLast();
                if (item->objectName() == u"codeHighlightView")
                    found.append(item);
                pending.append(item->childItems());
            }
            return found;
        };
        // One box from each of the two fences. Rows are created as the list lays itself out, so
        // the boxes are polled for before their state is read.
        QTRY_VERIFY_WITH_TIMEOUT(codeViews().size() >= 2, 5000);
        for (QQuickItem* view : codeViews())
            QTRY_VERIFY_WITH_TIMEOUT(view->property("highlighted").toBool(), 5000);
        // Highlighted text can change the size of its box, so the list gets some real time to lay
        // out again before it is drawn.
        QTest::qWait(300);
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-markdown"), QStringLiteral("code"));
        _fx->scope->read(connectionStatusProvider).set(false);
    }

    void linkPreviewAndImageBox_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("Oscuro") << QStringLiteral("Oscuro");
        QTest::newRow("Claro") << QStringLiteral("Claro");
    }

    // A message with a link preview card while the page loads and once it
    // came, then a picture in an image box, served by a local HTTPS server.
    void linkPreviewAndImageBox()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);

        FakeHttpServer http;
        // Listening comes first, as its address and base URL are needed for the settings and the
        // links below.
        QVERIFY2(http.listen(FakeHttpServer::Mode::Https), qPrintable(http.errorString()));
        DeploymentSettings settings = DeploymentSettings::instance();
        QVERIFY(settings.set(QStringLiteral("tls/extra_ca_bundle"), TestCa::instance().caCertPath()));
        // Remote content from local addresses is refused unless the host is named here. Without
        // this entry neither the page nor the pictures would be fetched from the test server.
        QVERIFY(settings.set(QStringLiteral("remote/allowed_local_hosts"), http.address().toString()));
        DeploymentSettings::setInstance(settings);
        // Makes a PNG response with a vertical colour gradient and a disc in the middle, so a
        // picture that is cropped or scaled wrongly can be seen at a glance.
        const auto picture = [](int width, int height, QColor top, QColor bottom, QColor sun) {
            QImage image(width, height, QImage::Format_ARGB32);
            for (int y = 0; y < height; ++y) {
                // The share of the way from top to bottom: 0 in the first row, which gets the top
                // colour, and 0.5 in row 210 of 420, halfway between the two colours.
                const double t = double(y) / height;
                const QColor c = QColor::fromRgbF(top.redF() + t * (bottom.redF() - top.redF()),
                                                  top.greenF() + t * (bottom.greenF() - top.greenF()),
                                                  top.blueF() + t * (bottom.blueF() - top.blueF()));
                for (int x = 0; x < width; ++x)
                    image.setPixelColor(x, y, c);
            }
            // The disc's radius is a fifth of the height, 84 for a picture 420 high. Squared
            // distances are compared, which avoids a square root for each pixel.
            const int r = height / 5;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    if ((x - width / 2) * (x - width / 2) + (y - height / 2) * (y - height / 2) < r * r)
                        image.setPixelColor(x, y, sun);
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            return FakeHttpServer::Response::bytes(png, "image/png");
        };
        FakeHttpServer::Response page = FakeHttpServer::Response::bytes(
            "<html><head>"
            "<meta property=\"og:title\" content=\"La tertulia del martes vuelve a la plaza mayor con música en directo\">"
            "<meta property=\"og:description\" content=\"Vecinos y visitantes se reúnen cada semana para charlar, "
            "escuchar música y compartir la merienda. Este martes, además, habrá un pequeño mercado de libros.\">"
            "<meta property=\"og:image\" content=\"/img/portada.png\">"
            "<meta property=\"og:site_name\" content=\"Noticias de Orbelnet\">"
            "</head></html>",
            "text/html; charset=utf-8");
        // Answered late enough for the loading row to be seen.
        page.delayMs = 1500;
        http.route("GET", QStringLiteral("/noticias/tertulia"), page);
        // The page names its picture by a path only, so the preview has to complete it with the
        // page's own address to reach this route.
        http.route("GET", QStringLiteral("/img/portada.png"), picture(800, 420, QColor(0x1E, 0x3C, 0x72), QColor(0xF2, 0x9E, 0x4C), QColor(0xFF, 0xE0, 0x82)));
        http.route("GET", QStringLiteral("/fotos/atardecer.png"), picture(640, 420, QColor(0x2C, 0x3E, 0x50), QColor(0xE6, 0x7E, 0x22), QColor(0xF1, 0xC4, 0x0F)));

        QVERIFY(s.load(QSize(520, 620), stageUrl(QStringLiteral("LinkPreviewStage.qml"))));
        QVERIFY(ScreenshotSaver::setTheme(*_fx->scope, theme));
        // Network pictures under the same rules as in the application.
        class RemoteImages final : public QQmlNetworkAccessManagerFactory {
        public:
            // Gives QML's network requests the application's own access manager. The parent passed
            // in by the engine takes care of deleting it.
            QNetworkAccessManager* create(QObject* parent) override { return new RemoteContentAccessManager(nullptr, parent); }
        };
        // The engine keeps a pointer to the factory without owning it, so the object is static and
        // outlives every page loaded in this process.
        static RemoteImages images;
        // Called for its side effect: the trust settings are read here, after the test authority
        // was added, before an image request asks for them from another thread.
        trustedTlsConfiguration();
        s.view()->engine()->setNetworkAccessManagerFactory(&images);
        QObject* content = s.find(QStringLiteral("stageContent"));
        QVERIFY(content);
        // The pieces' views are made by loaders: found through the items.
        const std::function<QQuickItem*(QQuickItem*, const QString&)> inItems = [&](QQuickItem* item, const QString& name) -> QQuickItem* {
            // Goes through the item and its descendants depth first and returns the first with the
            // name. Items made by loaders need not be QObject children of the page, so a search by
            // object name through findChild could miss them.
            if (item->objectName() == name)
                return item;
            for (QQuickItem* child : item->childItems())
                if (QQuickItem* found = inItems(child, name))
                    return found;
            return nullptr;
        };
        const auto shown = [&](const QString& name) {
            // Returns the item only when it is visible, so it can be used both as a condition and
            // to read a property. A piece that exists but is hidden counts as absent.
            QQuickItem* item = inItems(s.view()->contentItem(), name);
            return item && item->isVisible() ? item : nullptr;
        };
        const QString link = http.baseUrl() + QStringLiteral("/noticias/tertulia");
        const QVariantMap text { { QStringLiteral("kind"), QStringLiteral("text") },
                                 { QStringLiteral("styled"), QStringLiteral("¿Os venís el martes? ") + link } };
        const QVariantMap preview { { QStringLiteral("kind"), QStringLiteral("linkPreview") }, { QStringLiteral("address"), link } };
        // The stage builds one view for each entry. The kind selects the view, and the other
        // values are its inputs, so no chat row is needed to see a preview.
        content->setProperty("pieces", QVariantList { text, preview });
        // The page's answer is held back for 1500 ms, which leaves time to find and save the
        // loading row before the card takes its place.
        QTRY_VERIFY(shown(QStringLiteral("linkPreviewLoading")));
        QVERIFY(s.settle());
        saved(QStringLiteral("link-preview"), QStringLiteral("loading"));
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("linkPreviewCard")), 10'000);
        // The card appears as soon as the page is read, while its picture needs another request.
        // Status 1 of a QML Image is Ready, and without that check the picture could be saved with
        // an empty frame.
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("linkPreviewImage"))
                                     && shown(QStringLiteral("linkPreviewImage"))->property("status").toInt() == 1,
                                 10'000);
        QVERIFY(s.settle());
        saved(QStringLiteral("link-preview"), QStringLiteral("loaded"));

        const QString photo = http.baseUrl() + QStringLiteral("/fotos/atardecer.png");
        const QVariantMap caption { { QStringLiteral("kind"), QStringLiteral("text") },
                                    { QStringLiteral("styled"), QStringLiteral("El atardecer de ayer desde el puerto") } };
        const QVariantMap box { { QStringLiteral("kind"), QStringLiteral("imageBox") }, { QStringLiteral("address"), photo }, { QStringLiteral("maxWidth"), 300 }, { QStringLiteral("maxHeight"), 300 }, { QStringLiteral("decodeWidth"), 1200 } };
        // Replacing the whole list removes the preview and builds a caption and an image box. The
        // box is limited to 300 in both directions, so the 640 by 420 picture has to be scaled
        // down.
        content->setProperty("pieces", QVariantList { caption, box });
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("imageBoxPicture")), 10'000);
        QVERIFY(s.settle());
        saved(QStringLiteral("image-box"), QStringLiteral("loaded"));
        // The factory is taken out of the engine again once the last picture is saved.
        s.view()->engine()->setNetworkAccessManagerFactory(nullptr);
    }

    void chatMediaPreviews_data() { chatMessageRows_data(); }

    // Media named in messages, served by a local HTTPS server: an image, a
    // GIF, a video's first frame and a voice clip's row.
    void chatMediaPreviews()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);
        QVERIFY(TestCa::instance().isValid());
        FakeHttpServer media;
        QVERIFY2(media.listen(FakeHttpServer::Mode::Https), qPrintable(media.errorString()));
        // A picture with a disc of radius 50 around (120, 80). The recognisable shape shows
        // whether the row keeps the proportions of 240 by 160.
        QImage picture(240, 160, QImage::Format_RGB32);
        picture.fill(QColor(0x4A, 0x90, 0xE2));
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if ((x - 120) * (x - 120) + (y - 80) * (y - 80) < 50 * 50)
                    picture.setPixelColor(x, y, QColor(0xFF, 0xC1, 0x07));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        media.route("GET", "/fotos/sol.png", FakeHttpServer::Response::bytes(png, "image/png"));
        // Two frames of different colour, so the first frame in the picture can be told from a
        // later one.
        media.route("GET", "/fotos/baile.gif",
                    FakeHttpServer::Response::bytes(
                        test_gif::make({ { QColor(0xE9, 0x1E, 0x63), 400 }, { QColor(0x4C, 0xAF, 0x50), 400 } }, 40, 30),
                        "image/gif"));
        // A short clip made in memory with two equal frames, so it does not matter which of them
        // the player delivers first.
        media.route("GET", "/video/playa.avi",
                    FakeHttpServer::Response::bytes(
                        test_media::mjpegAvi({ QColor(0x26, 0xA6, 0x9A), QColor(0x26, 0xA6, 0x9A) }, 320, 180),
                        "video/x-msvideo"));
        // Voice clips live under the file host's "/audio/" (this one is WAV
        // inside, whatever its name says; the player reads what it gets).
        media.route("GET", "/audio/saludo.webm", FakeHttpServer::Response::bytes(test_media::wav(12'000), "audio/wav"));

        joinOrbelnetAsNube();
        DeploymentSettings settings = DeploymentSettings::instance();
        // All three values are needed together: the host must be allowed, its certificate trusted,
        // and links to it recognised as files. The joined condition fails the test if one is
        // refused.
        QVERIFY(settings.set(QStringLiteral("remote/allowed_local_hosts"), media.address().toString())
                && settings.set(QStringLiteral("tls/extra_ca_bundle"), TestCa::instance().caCertPath())
                && settings.set(QStringLiteral("hosts/files"), media.baseUrl()));
        DeploymentSettings::setInstance(settings);
        // Read the trust once here, so the image thread finds it ready.
        trustedTlsConfiguration();
        ChatScreenState* chat = openChat(theme);
        QVERIFY(chat);
        const auto from = [this](const QString& nick, const QString& text) {
            _fx->engine()._parseIRCMessage(QStringLiteral(":%1!u@h PRIVMSG #orbelnet :%2").arg(nick, text));
        };
        // Sent after the chat is open, with the server's own address in front of the path, so the
        // row loads from the local server.
        from(QStringLiteral("Lirio"), QStringLiteral("Mirad: %1/fotos/sol.png").arg(media.baseUrl()));
        // Each preview as a person sees it once it loaded: the picture, the
        // GIF's first frame, the video's first frame. Rows are delegates:
        // looked for in the item tree.
        const auto shown = [&s](const char* name, const char* key, const QVariant& value) {
            // Looks through the item tree for a visible item with the given name whose property
            // has the given value. Several rows can hold items of the same name, so the walk goes
            // on after one that does not match.
            std::function<bool(QQuickItem*)> walk = [&](QQuickItem* item) {
                const QVariant has = item->property(key);
                // Enumerations (an image's status) compare as numbers.
                const bool same = value.typeId() == QMetaType::Int ? has.toInt() == value.toInt() : has == value;
                if (item->objectName() == QLatin1String(name) && item->isVisible() && same)
                    return true;
                for (QQuickItem* child : item->childItems())
                    if (walk(child))
                        return true;
                return false;
            };
            return walk(s.view()->contentItem());
        };
        // The item exists before its picture has arrived, so its status is part of the condition.
        // Loading runs over HTTPS in real time, hence the longer limit.
        QTRY_VERIFY_WITH_TIMEOUT(shown("mediaImage", "status", 1 /* Ready */), 10000);
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-media"), QStringLiteral("image"));

        // A tap on the picture opens its full-screen page; the back arrow
        // closes it.
        const auto tap = [&s](const char* name) {
            // Finds the first visible item of that name and clicks its centre in window
            // coordinates. A missing item gives false instead of a click at a wrong place, so
            // callers can check the result.
            std::function<QQuickItem*(QQuickItem*)> walk = [&](QQuickItem* at) -> QQuickItem* {
                if (at->objectName() == QLatin1String(name) && at->isVisible())
                    return at;
                for (QQuickItem* child : at->childItems())
                    if (QQuickItem* found = walk(child))
                        return found;
                return nullptr;
            };
            QQuickItem* item = walk(s.view()->contentItem());
            if (!item)
                return false;
            QTest::mouseClick(s.view(), Qt::LeftButton, {},
                              item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
            return true;
        };
        QVERIFY(tap("mediaImage"));
        // The full-screen page has its own image item under another name, so the one in the row
        // cannot satisfy this wait. It loads separately and has its own status.
        QTRY_VERIFY_WITH_TIMEOUT(shown("mediaImagePageStill", "status", 1 /* Image.Ready */), 10000);
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-media"), QStringLiteral("image-page"));
        QVERIFY(tap("mediaImagePageBack"));
        // The page must be gone before the next messages are judged, as it would cover the list.
        QTRY_VERIFY(!shown("mediaImagePageBar", "visible", true));

        // The three boxes do not fit the list together: the still picture
        // scrolls up out of view.
        from(QStringLiteral("Bruma"), QStringLiteral("%1/fotos/baile.gif").arg(media.baseUrl()));
        // Sent right after the GIF, so both boxes are near the newest end and fit into one
        // picture.
        from(QStringLiteral("Lirio"), QStringLiteral("%1/video/playa.avi").arg(media.baseUrl()));
        QTRY_VERIFY(chat->messageArea()->rows()->rowCount() >= 3);
        // GIF frames are decoded on the scope's (manual) clock.
        for (int i = 0; i < 500 && !shown("mediaGif", "hasFrame", true); ++i) {
            // Runs the decoding that is due without moving the animation forward, then lets the
            // event loop work. Up to 500 rounds of 20 ms give about ten seconds.
            _fx->clock.fireDue();
            QTest::qWait(20);
        }
        QVERIFY(shown("mediaGif", "hasFrame", true));
        // The video's picture comes from the media player in real time and not from the manual
        // clock, so it is waited for with an ordinary poll.
        QTRY_VERIFY_WITH_TIMEOUT(shown("mediaVideoPicture", "hasFrame", true), 10000);
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-media"), QStringLiteral("gif-video"));

        // A tap on the video box opens its full-screen page.
        QVERIFY(tap("mediaVideoBox"));
        QTRY_VERIFY_WITH_TIMEOUT(shown("mediaVideoPagePicture", "hasFrame", true), 10000);
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-media"), QStringLiteral("video-page"));
        QVERIFY(tap("mediaVideoPageBack"));
        QTRY_VERIFY(!shown("mediaVideoPageBar", "visible", true));

        from(QStringLiteral("Bruma"), QStringLiteral("%1/audio/saludo.webm").arg(media.baseUrl()));
        // Playback has not been started, so both the position and the length read zero. This text
        // shows that the row has been built as a voice clip and not as a plain link.
        QTRY_VERIFY(shown("mediaAudioTime", "text", QStringLiteral("0:00 / 0:00")));
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-media"), QStringLiteral("voice"));
        _fx->scope->read(connectionStatusProvider).set(false);
    }

    void chatRepliesAndThreads_data() { chatMessageRows_data(); }

    // Reactions and replies on a message: a reply's preview and its
    // "Mensaje original" dialog, the reaction picker, the reply dialog
    // typed and then refused (no server here: the text stays with the
    // reason), and the thread sheet with an answer and an action.
    void chatRepliesAndThreads()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);

        // Compact rows show no reply preview: the bubbles do.
        _fx->scope->read(messageFormatPreferencesProvider).setChannelFormat(MessageFormat::bubble);
        joinOrbelnetAsNube();
        ChatScreenState* chat = openChat(theme);
        QVERIFY(chat);
        // Passes complete lines, since these need message tags in front of the sender, which a
        // helper for nick and text could not add.
        const auto line = [this](const QString& l) { _fx->engine()._parseIRCMessage(l); };
        // The msgid tag gives the message the id q0, to which the next two lines refer. The long
        // text shows how a preview shortens the original.
        line(QStringLiteral("@msgid=q0 :Lirio!u@h PRIVMSG #orbelnet :¿Alguien sabe a qué hora empieza el torneo de "
                            "ajedrez de esta tarde? En la web salen dos horarios distintos y no sé cuál vale"));
        line(QStringLiteral("@msgid=q1;+draft/reply-msgid=q0 :Bruma!u@h PRIVMSG #orbelnet :A las seis, lo acaban de "
                            "confirmar en el canal de avisos"));
        // An action that is also a reply. The literal is split after character 1 because the A of
        // ACTION would otherwise be read as part of the hexadecimal escape.
        line(QStringLiteral("@msgid=q2;+draft/reply-msgid=q0 :Cierzo!u@h PRIVMSG #orbelnet :\x01"
                            "ACTION confirma: a las seis en punto\x01"));
        MessageListRows* rows = chat->messageArea()->rows();
        QTRY_VERIFY(rows->rowCount() >= 3);
        // Searches the row by message id instead of assuming a number, since rows for joins may
        // lie between. -1 means not found and is refused after the loop.
        int rootRow = -1;
        for (int row = 0; row < rows->rowCount(); ++row)
            if (rows->messageAtRow(row)->messageId() == std::optional<QString>(QStringLiteral("q0")))
                rootRow = row;
        QVERIFY(rootRow >= 0);
        QTest::qWait(300);
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-replies"), QStringLiteral("preview"));

        // The previews live in the list's rows: found through the items.
        QQuickItem* preview = nullptr;
        // Takes the first visible reply preview in the item tree; once one is set, the others are
        // passed over. Either reply would do, as both refer to the same original.
        const std::function<void(QQuickItem*)> visit = [&](QQuickItem* item) {
            if (!preview && item->objectName() == QLatin1String("replyPreview") && item->isVisible())
                preview = item;
            for (QQuickItem* c : item->childItems())
                visit(c);
        };
        visit(s.view()->rootObject());
        QVERIFY(preview);
        // Every preview has its own dialog, so it is looked for below the preview found and not in
        // the whole window, where another row's dialog could be returned.
        QObject* original = preview->findChild<QObject*>(QStringLiteral("originalMessageDialog"));
        QVERIFY(original);
        QMetaObject::invokeMethod(original, "open");
        QTRY_VERIFY(original->property("opened").toBool());
        saved(QStringLiteral("chat-replies"), QStringLiteral("original"));
        QMetaObject::invokeMethod(original, "close");
        QTRY_VERIFY(!original->property("visible").toBool());

        QObject* picker = s.find(QStringLiteral("reactionPicker"));
        QVERIFY(picker);
        // The picker is given a row and reads the message from it. The row number stays valid
        // because no message has arrived since it was looked up.
        chat->showReactionPicker(rootRow);
        QTRY_VERIFY(picker->property("opened").toBool());
        saved(QStringLiteral("chat-reaction-picker"), QStringLiteral("open"));
        chat->reactionPicker()->close();
        QTRY_VERIFY(!picker->property("visible").toBool());

        QObject* dialog = s.find(QStringLiteral("replyDialog"));
        QVERIFY(dialog);
        chat->showReplyDialog(rootRow);
        QTRY_VERIFY(dialog->property("opened").toBool());
        QObject* field = s.find(QStringLiteral("replyField"));
        QVERIFY(field);
        field->setProperty("text", QStringLiteral("Gracias, allí estaré con el tablero"));
        // Compared at once, since the field passes its text to the dialog's state directly. The
        // submission below uses the state's text and not the field's.
        QCOMPARE(chat->replyDialog()->text(), QStringLiteral("Gracias, allí estaré con el tablero"));
        saved(QStringLiteral("chat-reply-dialog"), QStringLiteral("typed"));
        // There is no server in this test, so sending has to fail. The dialog must stay open with
        // the text in it, which the next check and the picture show.
        QVERIFY(!chat->replyDialog()->submit());
        QVERIFY(dialog->property("visible").toBool());
        saved(QStringLiteral("chat-reply-dialog"), QStringLiteral("refused"));
        chat->replyDialog()->close();
        QTRY_VERIFY(!dialog->property("visible").toBool());

        QObject* sheet = s.find(QStringLiteral("threadSheet"));
        QVERIFY(sheet);
        chat->showThreadSheet(rootRow);
        QTRY_VERIFY(sheet->property("opened").toBool());
        // One reply is an ordinary message and the other an action; both name q0, so the thread
        // has to count two.
        QCOMPARE(chat->threadSheet()->replyCount(), 2);
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-thread-sheet"), QStringLiteral("open"));
        chat->threadSheet()->close();
        QTRY_VERIFY(!sheet->property("visible").toBool());
        _fx->scope->read(connectionStatusProvider).set(false);
    }

    void chatMessageActionDialogs_data() { chatMessageRows_data(); }

    // "Etiquetas del mensaje" before any label and with three (two on the
    // message), "Editar mensaje" as it opens and refusing a text too long,
    // "Mensaje temporal" with 5 minutes chosen, and "Estilo de chat" from
    // the composer's attachment menu.
    void chatMessageActionDialogs()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);

        joinOrbelnetAsNube();
        ChatScreenState* chat = openChat(theme);
        QVERIFY(chat);
        _fx->engine()._parseIRCMessage(
            QStringLiteral("@msgid=s1 :Lirio!u@h PRIVMSG #orbelnet :¿Quedamos el sábado para la partida?"));
        // One millisecond makes the own message newer than the one before it, so their order does
        // not depend on how equal timestamps are sorted.
        _fx->clock.advance(1);
        const IRCMessage own(QStringLiteral("Nube"), QStringLiteral("#orbelnet"),
                             QStringLiteral("Yo llevo el tablero y las fichas"), _fx->clock.nowMs(),
                             { .messageId = QStringLiteral("s2") });
        // The own message is not echoed by a server here, so it is placed in the engine's
        // conversation and in the provider by hand.
        unreachable_state::append(_fx->engine(), QStringLiteral("#orbelnet"), own);
        _fx->scope->read(messagesProvider)._onMessage(own);
        QTRY_VERIFY(chat->messageArea()->rows()->rowCount() >= 2);
        // Confirms the order on which the rest relies: row 0 is the own message, which can be
        // edited, and row 1 is Lirio's, which gets the labels.
        QCOMPARE(chat->messageArea()->rows()->messageAtRow(0)->nick(), QStringLiteral("Nube"));
        const auto shows = [&s](const QString& name) {
            // Gives a result instead of failing inside the lambda, so the check at the call stops
            // the test itself. The dialog is looked up again in each round, as it may be created
            // only when first shown.
            return QTest::qWaitFor([&] {
                const QObject* dialog = s.find(name);
                return dialog && dialog->property("opened").toBool();
            });
        };
        const auto closes = [&s](const QString& name) {
            // Returns false when there is no such dialog, and otherwise waits until it has
            // disappeared, so the next dialog is not drawn over an old one.
            QObject* dialog = s.find(name);
            if (!dialog)
                return false;
            QMetaObject::invokeMethod(dialog, "close");
            return QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); });
        };

        MessageActionDialogs* dialogs = chat->messageDialogs();
        chat->showMessageTagsDialog(1);
        QVERIFY(shows(QStringLiteral("messageTagsDialog")));
        saved(QStringLiteral("chat-message-tags"), QStringLiteral("empty"));
        QVERIFY(closes(QStringLiteral("messageTagsDialog")));

        const QStringList names { QStringLiteral("Importante"), QStringLiteral("Planes"), QStringLiteral("Juegos de mesa") };
        for (const QString& name : names) {
            // The dialog is opened for each label because creating one ends with it being
            // assigned. The clock moves on in between, so no two labels are made at the same
            // instant.
            chat->showMessageTagsDialog(1);
            _fx->clock.advance(1);
            dialogs->tags()->setNewName(name);
            QVERIFY(dialogs->tags()->createAndAssign());
        }
        chat->showMessageTagsDialog(1);
        QVERIFY(shows(QStringLiteral("messageTagsDialog")));
        // The three labels were all assigned when they were made. Switching the first off leaves
        // two selected and one free, so both looks are in the picture.
        dialogs->tags()->toggleTag(dialogs->tags()->pills().at(0).toMap().value(QStringLiteral("id")).toString());
        QTRY_COMPARE(dialogs->tags()->pills().at(0).toMap().value(QStringLiteral("selected")).toBool(), false);
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-message-tags"), QStringLiteral("labels"));
        QVERIFY(closes(QStringLiteral("messageTagsDialog")));

        chat->showEditMessageDialog(0);
        QVERIFY(shows(QStringLiteral("editMessageDialog")));
        saved(QStringLiteral("chat-edit-message"), QStringLiteral("open"));
        QObject* field = s.find(QStringLiteral("editMessageField"));
        QVERIFY(field);
        // Ten thousand letters are more than the dialog accepts. Saving must give false, and the
        // dialog stays open with its reason.
        field->setProperty("text", QString(10000, u'a'));
        QVERIFY(!dialogs->edit()->save());
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-edit-message"), QStringLiteral("too-long"));
        QVERIFY(closes(QStringLiteral("editMessageDialog")));

        // Nothing is submitted here: the dialog is pictured with its preset duration and closed,
        // so the message stays as it is.
        chat->showTemporaryMessageDialog(0);
        QVERIFY(shows(QStringLiteral("temporaryMessageDialog")));
        saved(QStringLiteral("chat-temporary-message"), QStringLiteral("open"));
        QVERIFY(closes(QStringLiteral("temporaryMessageDialog")));

        // Reached through the composer's attachment entry rather than through the row, as this
        // dialog belongs to the chat and not to one message.
        chat->composer()->chooseAttachment(QStringLiteral("chat_style"));
        QVERIFY(shows(QStringLiteral("chatStyleSheet")));
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-style-sheet"), QStringLiteral("open"));
        QVERIFY(closes(QStringLiteral("chatStyleSheet")));
        _fx->scope->read(connectionStatusProvider).set(false);
    }

    void chatTranslation_data() { chatMessageRows_data(); }

    // The translate dialog while the local translation API holds its answer,
    // then with the answer; the translation lines of a translated channel.
    void chatTranslation()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);

        QVERIFY(TestCa::instance().isValid());
        FakeHttpServer http;
        QVERIFY(http.listen(FakeHttpServer::Mode::Https));
        DeploymentSettings settings = DeploymentSettings::instance();
        settings.set(QStringLiteral("tls/extra_ca_bundle"), TestCa::instance().caCertPath());
        settings.set(QStringLiteral("hosts/translation"), http.baseUrl());
        DeploymentSettings::setInstance(settings);
        // Captured by reference by the route below, so changing it later alters how the running
        // server answers. The route must not outlive this variable; the server is a local of the
        // same function.
        bool answerNow = false;
        // The concert question has its translation; any other text comes
        // back unchanged (no translation), as the API does for Spanish.
        http.route("GET", QStringLiteral("/get"), [&answerNow](const FakeHttpServer::Request& request) {
            // The text to translate arrives encoded in the query and is fully decoded, so that
            // accents and spaces compare as written.
            const QString q = request.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
            const QString translated = q.startsWith(QStringLiteral("Does anyone"))
                ? QStringLiteral("¿Alguien sabe a qué hora empieza el concierto esta noche?")
                : q;
            FakeHttpServer::Response r = FakeHttpServer::Response::json(
                QJsonDocument(QJsonObject { { QStringLiteral("responseData"),
                                              QJsonObject { { QStringLiteral("translatedText"), translated } } } })
                    .toJson(QJsonDocument::Compact));
            // The first answer is held for three seconds, long enough to picture the waiting
            // dialog. The flag is read for each request, so later ones are answered at once.
            if (!answerNow)
                r.delayMs = 3000;
            return r;
        });

        ProviderScope& scope = *_fx->scope;
        // The channel is joined and translation switched on for it before the chat opens, so the
        // rows ask for their translations as soon as they arrive.
        joinOrbelnetAsNube();
        scope.read(translationEnabledChannelsProvider).setEnabled(QStringLiteral("#orbelnet"), true);
        // Lines already translated this session.
        scope.read(translationCacheProvider)
            .set({ { QStringLiteral("Good evening everyone"), QStringLiteral("Buenas noches a todos") },
                   { QStringLiteral("I will bring the snacks, see you there"),
                     QStringLiteral("Yo llevo algo de picar, nos vemos allí") } });
        ChatScreenState* chat = openChat(theme);
        QVERIFY(chat);
        const auto from = [this](const QString& nick, const QString& text) {
            _fx->engine()._parseIRCMessage(QStringLiteral(":%1!u@h PRIVMSG #orbelnet :%2").arg(nick, text));
        };
        // The first and third texts are in the cache and need no request. The Spanish line comes
        // back unchanged and gets no translation; the last one is the question that the server
        // translates.
        from(QStringLiteral("Lirio"), QStringLiteral("Good evening everyone"));
        from(QStringLiteral("Bruma"), QStringLiteral("Hola Lirio, ¿qué tal?"));
        from(QStringLiteral("Lirio"), QStringLiteral("I will bring the snacks, see you there"));
        from(QStringLiteral("Lirio"), QStringLiteral("Does anyone know what time the concert starts tonight?"));
        QTRY_VERIFY(chat->messageArea()->rows()->rowCount() >= 4);

        // The newest row asks for its own translation; the dialog waits.
        chat->showTranslateMessageDialog(0);
        // Waiting and result are two separate dialogs. The first has to be open before the answer
        // comes, and the second replaces it.
        QObject* waiting = s.find(QStringLiteral("translateWaitingDialog"));
        QVERIFY(waiting);
        QTRY_VERIFY(waiting->property("opened").toBool());
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-translation"), QStringLiteral("waiting"));

        QObject* result = s.find(QStringLiteral("translateResultDialog"));
        QVERIFY(result);
        // The answer is delayed in real time, so the limit is well above those three seconds.
        QTRY_VERIFY_WITH_TIMEOUT(result->property("opened").toBool(), 10000);
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-translation"), QStringLiteral("done"));
        QMetaObject::invokeMethod(result, "close");
        QTRY_VERIFY(!result->property("visible").toBool());

        // The lines, the newest one's after its own request.
        answerNow = true;
        // Requests are kept a minimum time apart on the scope's clock. Advancing by that spacing
        // lets the row's own request go out.
        _fx->clock.advance(TranslationService::kMinRequestSpacingMs);
        // The role gives a map that holds "text" only once there is a translation to show. Row 0
        // is the newest line, whose translation was not in the cache.
        QTRY_VERIFY(chat->messageArea()->rows()->data(chat->messageArea()->rows()->index(0), MessageListRows::TranslationLineRole).toMap().contains(QStringLiteral("text")));
        QTest::qWait(200);
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-translation"), QStringLiteral("lines"));
        scope.read(connectionStatusProvider).set(false);
    }

    void chatMessageActions_data() { chatMessageRows_data(); }

    // The per-message controls over a row of #orbelnet: the action bar with
    // its pills and the quick panel open, its "Más opciones" menu, and the
    // compact rows' menu at the pointer.
    void chatMessageActions()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);

        joinOrbelnetAsNube();
        ChatScreenState* chat = openChat(theme);
        QVERIFY(chat);
        const auto from = [this](const QString& nick, const QString& text) {
            _fx->engine()._parseIRCMessage(QStringLiteral(":%1!u@h PRIVMSG #orbelnet :%2").arg(nick, text));
        };
        from(QStringLiteral("Lirio"), QStringLiteral("¿Quién se apunta al concierto del sábado?"));
        from(QStringLiteral("Bruma"), QStringLiteral("Yo voy seguro"));
        QTRY_VERIFY(chat->messageArea()->rows()->rowCount() >= 2);
        // Row 1 is the older of the two messages. Its key is what reactions refer to, and it stays
        // the same when row numbers shift.
        const QString key = chat->messageKey(1);
        for (const QString& nick : { QStringLiteral("Bruma"), QStringLiteral("Niebla"), QStringLiteral("Rocío") })
            _fx->engine()._parseIRCMessage(QStringLiteral(":%1!u@h PRIVMSG #orbelnet :%3ACTION +👍 [%2]%3").arg(nick, key, QChar(1)));
        // A reaction is an action with a plus sign, the emoji and the message's key in brackets.
        // The character 1 is inserted as an argument, so no escape has to stand next to the A of
        // ACTION.
        _fx->engine()._parseIRCMessage(QStringLiteral(":Bruma!u@h PRIVMSG #orbelnet :%2ACTION +🎉 [%1]%2").arg(key, QChar(1)));
        // The user's own reaction is added through the state. The row is computed from the key
        // each time, because incoming lines may have moved the message.
        chat->toggleMessageReaction(chat->rowOfMessage(key), QStringLiteral("🔥"));
        // Three different emojis, so three entries: the thumb counted for three nicks, the party
        // for one and the fire for the user. It is the number of entries that is compared, not of
        // reactions.
        QTRY_COMPARE(chat->messageActions(chat->rowOfMessage(key)).value(QStringLiteral("reactions")).toList().size(), 3);

        QQmlComponent component(s.view()->engine());
        // The stage is a small piece of QML given as text, with the bar and the compact menu on a
        // plain surface. The aliases let the test set the chat and the row once on the outer item.
        component.setData("import QtQuick\n"
                          "import Wyrmlight\n"
                          "Rectangle {\n"
                          "    property alias chat: bar.chat\n"
                          "    property alias row: bar.row\n"
                          "    color: Theme.surface\n"
                          "    radius: 12\n"
                          "    border.color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.3)\n"
                          "    width: 520; height: bar.implicitHeight + 16\n"
                          "    MessageActionBar { id: bar; objectName: \"stageActionBar\"; x: 12; y: 4 }\n"
                          "    CompactMessageMenu { id: menu; objectName: \"stageCompactMenu\"; chat: bar.chat }\n"
                          "}\n",
                          QUrl(QStringLiteral("qrc:/stage/MessageActionsStage.qml")));
        // Creation fails when the text does not compile or a type is unknown; the component's
        // error text then becomes the failure message. The object belongs to the test, which
        // deletes it at the end.
        QObject* object = component.create();
        QVERIFY2(object, qPrintable(component.errorString()));
        auto* stage = qobject_cast<QQuickItem*>(object);
        // An item is drawn only when it has a parent item in the window. It is placed over the
        // open chat, so the bar is seen above real rows.
        stage->setParentItem(s.view()->contentItem());
        stage->setPosition(QPointF(300, 180));
        stage->setProperty("chat", QVariant::fromValue<QObject*>(chat));
        stage->setProperty("row", chat->rowOfMessage(key));
        QObject* reactions = stage->findChild<QObject*>(QStringLiteral("actionReactions"));
        QVERIFY(reactions);
        // The pills are the strip's items, not its QObject children.
        const auto pillCount = [reactions] {
            // Walks the items below the strip and counts those whose name starts with the pill's
            // prefix, so the count does not depend on how the strip nests them.
            int n = 0;
            QList<QQuickItem*> pending { qobject_cast<QQuickItem*>(reactions) };
            while (!pending.isEmpty()) {
                QQuickItem* item = pending.takeLast();
                n += item->objectName().startsWith(u"reactionPill_") ? 1 : 0;
                pending.append(item->childItems());
            }
            return n;
        };
        QTRY_COMPARE(pillCount(), 3);
        // The quick panel is opened by its property, because the pills and not the toggle are
        // under test here. The real wait lets the panel take its size.
        reactions->setProperty("showPicker", true);
        QTest::qWait(300);
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-message-actions"), QStringLiteral("bar"));

        reactions->setProperty("showPicker", false);
        auto* more = stage->findChild<QQuickItem*>(QStringLiteral("actionMore"));
        QVERIFY(more);
        // A real click at the button's centre, since the menu is placed relative to the button
        // that opens it.
        QTest::mouseClick(s.view(), Qt::LeftButton, {}, more->mapToScene(QPointF(more->width() / 2, more->height() / 2)).toPoint());
        QObject* moreMenu = stage->findChild<QObject*>(QStringLiteral("actionMoreMenu"));
        QVERIFY(moreMenu);
        QTRY_VERIFY(moreMenu->property("opened").toBool());
        QTest::qWait(300);
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-message-actions"), QStringLiteral("more"));
        QMetaObject::invokeMethod(moreMenu, "close");
        QTRY_VERIFY(!moreMenu->property("visible").toBool());

        QObject* compact = stage->findChild<QObject*>(QStringLiteral("stageCompactMenu"));
        QVERIFY(compact);
        // The menu gets the row, a position and a flag as QVariants, the type of untyped QML
        // parameters. The row is again computed from the key.
        QMetaObject::invokeMethod(compact, "openFor", Q_ARG(QVariant, chat->rowOfMessage(key)), Q_ARG(QVariant, 420.0),
                                  Q_ARG(QVariant, 120.0), Q_ARG(QVariant, true));
        QTRY_VERIFY(compact->property("opened").toBool());
        QTest::qWait(300);
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-message-actions"), QStringLiteral("compact-menu"));
        QMetaObject::invokeMethod(compact, "close");
        // Deleted while the chat and the window still exist, because the stage's items hold
        // references to both.
        delete object;
        _fx->scope->read(connectionStatusProvider).set(false);
    }

    void chatMessageTiles_data() { chatMessageRows_data(); }

    // The rows in each look: bubbles of another user, the user, a robot
    // and an operator with their avatars, a pinned, replied-to, edited
    // line, the mention and the jumped-to bubble; join and quit pills;
    // the private bubbles with read receipts; then plain and compact groups.
    void chatMessageTiles()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);

        ProviderScope& scope = *_fx->scope;
        // Both formats are set, as channels and private conversations keep their own; the last
        // part of the test shows a private one.
        scope.read(messageFormatPreferencesProvider).setChannelFormat(MessageFormat::bubble);
        scope.read(messageFormatPreferencesProvider).setPrivateFormat(MessageFormat::bubble);
        // Known as a robot before its line arrives, so that its bubble gets the chosen emoji as
        // its avatar.
        scope.read(customRobotsProvider).addRobot(CustomRobot(QStringLiteral("Vigia"), QStringLiteral("🦾")));
        joinOrbelnetAsNube();
        ChatScreenState* chat = openChat(theme);
        QVERIFY(chat);
        const auto raw = [this](const QString& line) { _fx->engine()._parseIRCMessage(line); };
        // Puts a complete message into the engine's conversation and the provider. Pins, edits,
        // replies and receipts are fields of the message that a single raw line could not set.
        const auto held = [&](const IRCMessage& m) {
            unreachable_state::append(_fx->engine(), m.channel(), m);
            scope.read(messagesProvider)._onMessage(m);
        };
        const qint64 now = _fx->clock.nowMs();
        const QString room = QStringLiteral("#orbelnet");
        // Three joins in a row, which the list gathers into one pill instead of three lines.
        for (const QString& nick : { QStringLiteral("Alba"), QStringLiteral("Brezo"), QStringLiteral("Cira") })
            raw(QStringLiteral(":%1!u@h JOIN #orbelnet").arg(nick));
        held(IRCMessage(QStringLiteral("Lirio"), room, QStringLiteral("¿Alguien ha probado la versión nueva?"), now,
                        { .messageId = QStringLiteral("t1"), .isPinned = true, .pinnedBy = QStringLiteral("Bruma") }));
        // Refers to the pinned message by its id and is marked as edited, so one bubble shows both
        // the reply preview and the edit mark.
        held(IRCMessage(QStringLiteral("Bruma"), room, QStringLiteral("Sí, va muy fina"), now + 1000,
                        { .messageId = QStringLiteral("t2"), .isEdited = true, .replyToMessageId = QStringLiteral("t1") }));
        held(IRCMessage(QStringLiteral("Vigia"), room, QStringLiteral("Recordad las normas del canal"), now + 2000));
        held(IRCMessage(QStringLiteral("Nube"), room, QStringLiteral("Yo la instalé ayer, todo bien"), now + 3000,
                        { .messageId = QStringLiteral("t3") }));
        held(IRCMessage(QStringLiteral("Lirio"), room, QStringLiteral("Nube, ¿me pasas el enlace?"), now + 4000));
        held(IRCMessage(QStringLiteral("Bruma"), room, QStringLiteral("Me voy a comer"), now + 5000,
                        { .messageId = QStringLiteral("t5") }));
        raw(QStringLiteral(":Alba!u@h QUIT :adiós"));
        raw(QStringLiteral(":Brezo!u@h QUIT :adiós"));
        // Six messages, one pill for the joins and one for the two quits make eight rows.
        QTRY_VERIFY(chat->messageArea()->rows()->rowCount() >= 8);
        const IRCMessage target = *chat->messageArea()->rows()->messageAtRow(2);
        chat->jumpToMessage(target);
        // Runs the jump's delayed attempt, after which the row is highlighted. The list scrolls in
        // real time, so a real wait follows.
        _fx->clock.advance(ChatScreenState::kDeepLinkAttemptMs);
        QTest::qWait(ChatScreenState::kDeepLinkScrollMs + 100);
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-message-tiles"), QStringLiteral("bubbles"));
        _fx->clock.advance(ChatScreenState::kDeepLinkHighlightMs);
        // The older rows: the joins' pill, the pinned, answered and edited lines.
        QObject* list = s.find(QStringLiteral("chatMessageList"));
        QVERIFY(list);
        // The newest rows lie at the start of the list, so its end shows the older ones that did
        // not fit into the first picture.
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        QTest::qWait(300);
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-message-tiles"), QStringLiteral("bubbles-older"));

        // The format changes while the chat is open, so the same messages are drawn again in the
        // other look. The wait gives the list time to rebuild its rows.
        scope.read(messageFormatPreferencesProvider).setChannelFormat(MessageFormat::plain);
        QTest::qWait(300);
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-message-tiles"), QStringLiteral("plain"));
        scope.read(messageFormatPreferencesProvider).setChannelFormat(MessageFormat::compact);
        QTest::qWait(300);
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-message-tiles"), QStringLiteral("compact"));

        const QString peer = QStringLiteral("Lirio");
        IRCMessage::ReadReceipts readers;
        // Records that the peer has read the message, which is what the receipt on the own bubble
        // shows.
        readers.insert(peer, now);
        raw(QStringLiteral(":Lirio!u@h PRIVMSG Nube :Hola, ¿tienes un momento?"));
        held(IRCMessage(QStringLiteral("Nube"), peer, QStringLiteral("Claro, dime"), now + 6000,
                        { .messageId = QStringLiteral("p1"), .readBy = readers }));
        // Switches to the private conversation, whose format is still the bubble. The channel was
        // left in compact, so this picture also shows that the two settings are independent.
        scope.read(currentChannelProvider).set(peer);
        QTest::qWait(400);
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-message-tiles"), QStringLiteral("private"));
        scope.read(messageFormatPreferencesProvider).setChannelFormat(MessageFormat::compact);
        scope.read(messageFormatPreferencesProvider).setPrivateFormat(MessageFormat::compact);
        scope.read(connectionStatusProvider).set(false);
    }

    void chatRowControls_data() { chatMessageRows_data(); }

    // The controls of the rows in the message list itself: a bubble's
    // action bar with its pills and the quick panel open, its "Más
    // opciones" menu, and a compact row's menu opened by a right click.
    void chatRowControls()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);

        ProviderScope& scope = *_fx->scope;
        scope.read(messageFormatPreferencesProvider).setChannelFormat(MessageFormat::bubble);
        joinOrbelnetAsNube();
        ChatScreenState* chat = openChat(theme);
        QVERIFY(chat);
        const auto from = [this](const QString& nick, const QString& text) {
            // Fills nick and text in one call, so the parser sees a normal channel message.
            _fx->engine()._parseIRCMessage(QStringLiteral(":%1!u@h PRIVMSG #orbelnet :%2").arg(nick, text));
        };
        const QString asked = QStringLiteral("¿Quién se apunta a la quedada del domingo?");
        from(QStringLiteral("Lirio"), asked);
        from(QStringLiteral("Bruma"), QStringLiteral("Yo, si no llueve"));
        QTRY_VERIFY(chat->messageArea()->rows()->rowCount() >= 2);
        // The key of the older message, taken once. Rows are later found from it or from the text,
        // never by a remembered number.
        const QString key = chat->messageKey(1);
        for (const QString& nick : { QStringLiteral("Bruma"), QStringLiteral("Niebla"), QStringLiteral("Rocío") })
            _fx->engine()._parseIRCMessage(QStringLiteral(":%1!u@h PRIVMSG #orbelnet :%3ACTION +👍 [%2]%3").arg(nick, key, QChar(1)));
        _fx->engine()._parseIRCMessage(QStringLiteral(":Bruma!u@h PRIVMSG #orbelnet :%2ACTION +🎉 [%1]%2").arg(key, QChar(1)));
        // Two entries, one for each emoji; the three thumbs share one. Unlike the test of the bar
        // alone, the user adds none here.
        QTRY_COMPARE(chat->messageActions(chat->rowOfMessage(key)).value(QStringLiteral("reactions")).toList().size(), 2);

        // The row drawn for `text` and an item inside it (loaders and
        // repeaters: searched through the items).
        const std::function<QQuickItem*(QQuickItem*, const QString&)> inside = [&](QQuickItem* root, const QString& name) -> QQuickItem* {
            // Accepts null and returns null, so a row that is not there yet can be passed straight
            // in while polling.
            if (!root)
                return nullptr;
            // Looks at each child by name before going into it. The root itself is not compared,
            // so only items inside the row can be returned.
            for (QQuickItem* c : root->childItems()) {
                if (c->objectName() == name)
                    return c;
                if (QQuickItem* found = inside(c, name))
                    return found;
            }
            return nullptr;
        };
        const auto rowOf = [&](const QString& text) -> QQuickItem* {
            QQuickItem* list = qobject_cast<QQuickItem*>(s.find(QStringLiteral("chatMessageList")));
            // Starts from the message list, which may be null if the page has none; null entries
            // are skipped in the loop. Only visible rows whose model holds exactly this text are
            // accepted, as the list may keep hidden rows for reuse.
            QList<QQuickItem*> pending { list };
            while (!pending.isEmpty()) {
                QQuickItem* item = pending.takeLast();
                if (!item)
                    continue;
                const QObject* model = item->objectName() == u"messageRow" ? item->property("model").value<QObject*>() : nullptr;
                if (model && item->isVisible() && model->property("message").toString() == text)
                    return item;
                pending.append(item->childItems());
            }
            return nullptr;
        };
        QQuickItem* reactions = nullptr;
        // The assignment stands inside the condition so that the search is repeated in every
        // round. The row and its controls are built late, and a pointer fetched once beforehand
        // could stay null.
        QTRY_VERIFY((reactions = inside(rowOf(asked), QStringLiteral("actionReactions"))) != nullptr);
        QTRY_VERIFY(inside(reactions, QStringLiteral("reactionPill_1")) != nullptr);
        QQuickItem* toggle = inside(reactions, QStringLiteral("reactionsToggle"));
        QVERIFY(toggle);
        // Clicks the toggle in the row itself, so the whole way from the mouse to the panel is
        // used, unlike setting the property.
        QTest::mouseClick(s.view(), Qt::LeftButton, {}, toggle->mapToScene(QPointF(toggle->width() / 2, toggle->height() / 2)).toPoint());
        QTRY_VERIFY(reactions->property("showPicker").toBool());
        QTest::qWait(300);
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-row-controls"), QStringLiteral("bar"));

        // The same point is clicked again, as the toggle has kept its place. The panel must be
        // closed before the menu is opened, so they are not pictured together.
        QTest::mouseClick(s.view(), Qt::LeftButton, {}, toggle->mapToScene(QPointF(toggle->width() / 2, toggle->height() / 2)).toPoint());
        QTRY_VERIFY(!reactions->property("showPicker").toBool());
        QQuickItem* more = inside(rowOf(asked), QStringLiteral("actionMore"));
        QVERIFY(more);
        QTest::mouseClick(s.view(), Qt::LeftButton, {}, more->mapToScene(QPointF(more->width() / 2, more->height() / 2)).toPoint());
        // The menu is a QObject child of the button, though not an item below it, so it is found
        // by object name and not by walking the items.
        QObject* moreMenu = more->findChild<QObject*>(QStringLiteral("actionMoreMenu"));
        QVERIFY(moreMenu);
        QTRY_VERIFY(moreMenu->property("opened").toBool());
        QTest::qWait(300);
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-row-controls"), QStringLiteral("more"));
        // Escape closes the menu through the keyboard, which also shows that the open menu has the
        // focus.
        QTest::keyClick(s.view(), Qt::Key_Escape);
        QTRY_VERIFY(!moreMenu->property("visible").toBool());

        scope.read(messageFormatPreferencesProvider).setChannelFormat(MessageFormat::compact);
        QQuickItem* row = nullptr;
        // Changing the format rebuilds the rows, so the item pointers from the bubble are not used
        // again. The row is searched anew until it contains the compact layout.
        QTRY_VERIFY((row = rowOf(asked)) != nullptr && inside(row, QStringLiteral("compactRow")) != nullptr);
        QTest::qWait(300);
        // A point at 60 percent of the width, half way down, lies over the text and away from the
        // nick at the left, where a click could mean something else.
        const QPoint at = row->mapToScene(QPointF(row->width() * 0.6, row->height() / 2)).toPoint();
        // In compact rows the menu belongs to the right button. There is one menu for the list and
        // not one per row, so it is found by name in the window.
        QTest::mouseClick(s.view(), Qt::RightButton, {}, at);
        QObject* compact = s.find(QStringLiteral("compactMessageMenu"));
        QVERIFY(compact);
        QTRY_VERIFY(compact->property("opened").toBool());
        QTest::qWait(300);
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-row-controls"), QStringLiteral("compact-menu"));
        QMetaObject::invokeMethod(compact, "close");
        scope.read(connectionStatusProvider).set(false);
    }

private:
    // Saves the window as <screen>-<state>-<theme>.png; a failure fails the
    // test and the test goes on to its next state.
    std::function<void(const QString&, const QString&)> saverFor(const QString& theme)
    {
        // The theme is captured by value because the returned function is used after this call has
        // ended. A check that fails inside it leaves only this function, so callers are not
        // stopped by a picture that was not saved.
        return [this, theme](const QString& screen, const QString& state) {
            const QString path = _saver->save(screen, state, theme);
            QVERIFY2(!path.isEmpty() && QFileInfo::exists(path), qPrintable(screen + u'-' + state));
        };
    }

    // Nube in #orbelnet, as the engine has it after the server's welcome
    // and the JOIN; #orbelnet is the conversation on screen.
    void joinOrbelnetAsNube() { chat_shots::joinOrbelnetAsNube(*_fx); }

    // Opens the chat at the usual wide size for the tests of this class; a test that needs another
    // size resizes the window afterwards.
    ChatScreenState* openChat(const QString& theme) { return chat_shots::openChat(*_saver, *_fx, theme, kWide); }

    // Owned here and rebuilt by init for every data row. Cleanup resets them in a fixed order, so
    // destruction does not rest on the order of these members.
    std::unique_ptr<QTcpServer> _silent;
    std::unique_ptr<ScopeFixture> _fx;
    std::unique_ptr<ScreenshotSaver> _saver;
};

int main(int argc, char** argv)
{
    // Preparation and the choice of style come before the application object and before any QML is
    // loaded, as Qt Quick Controls fixes its style when its types are first used. The exit code is
    // the number of failed checks as QTest reports it.
    ScreenshotSaver::prepareApplication();
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QGuiApplication app(argc, argv);
    TstScreenshots test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screenshots.moc"
