// Screenshots, rendered from the real QML into the build tree's artifacts
// folder for a person to look at. The login screen: its tabs and options, the confirmation and its errors,
// the rules page, the connecting view and the first chat frame.

#include "shot_case.h"
#include "test_main.h"

// Takes the login screen through its states and saves a picture of each, once per theme row. Each
// test loads the screen, applies the theme and gets the LoginScreenState from the screen's
// "controller" property, then mixes calls on that controller with signals and clicks on QML items.
// The steps build on one another: ticked boxes, typed text and open dialogs carry over to later
// shots, so their order matters. Delayed actions wait on the fixture's manual clock and happen
// when a test advances it, while dialogs and network replies are awaited through the event loop.
class TstShotsLogin : public ShotCase {
    Q_OBJECT

private slots:
    void screens_data() { themeRows({ "Gloamtide", "Claro" }); }

    void screens()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);

        QVERIFY(s.load(kWide));
        QVERIFY(ScreenshotSaver::setTheme(*_fx->scope, theme));
        // Belongs to the screen just loaded, so it has to be fetched again after another load(),
        // as happens below. The cast gives null for an object of another type, which the check
        // catches.
        auto* login = qobject_cast<LoginScreenState*>(s.find(QStringLiteral("loginScreen"))->property("controller").value<QObject*>());
        QVERIFY(login);
        QVERIFY(s.settle());
        saved(QStringLiteral("login"), QStringLiteral("wide"));

        QVERIFY(s.resize(kNarrow));
        saved(QStringLiteral("login"), QStringLiteral("narrow"));

        // The registered tab with "Más opciones" open, narrow.
        login->selectTab(1);
        // Emits the button's signal without a mouse event, so its position in the narrow window
        // does not matter.
        QMetaObject::invokeMethod(s.find(QStringLiteral("loginMoreOptions")), "clicked");
        login->setGender(QStringLiteral("F"));
        saved(QStringLiteral("login"), QStringLiteral("narrow-options"));
        // The same signal again closes the options, and the first tab is selected after it, so the
        // wide shots start from the plain form.
        QMetaObject::invokeMethod(s.find(QStringLiteral("loginMoreOptions")), "clicked");
        login->selectTab(0);

        QVERIFY(s.resize(kWide));
        login->confirmBeforeConnect();
        QTRY_VERIFY(opened(s, QStringLiteral("confirmDialog")));
        // Just the age box is ticked here; the rules box waits until the rules page has been
        // visited.
        login->setConfirmAgeChecked(true);
        saved(QStringLiteral("login"), QStringLiteral("confirm"));

        auto* link = qobject_cast<QQuickItem*>(s.find(QStringLiteral("confirmRulesLink")));
        QVERIFY(link);
        // A real click this time, at the middle of the link in window coordinates, so the link has
        // to be on screen and reachable by the pointer.
        QTest::mouseClick(s.view(), Qt::LeftButton, {}, link->mapToScene(QPointF(link->width() / 2, link->height() / 2)).toPoint());
        QTRY_VERIFY(s.find(QStringLiteral("rulesScreen")));
        saved(QStringLiteral("rules"), QStringLiteral("wide"));
        QVERIFY(s.resize(QSize(420, 640)));
        saved(QStringLiteral("rules"), QStringLiteral("narrow"));
        QVERIFY(s.resize(kWide));
        QMetaObject::invokeMethod(s.find(QStringLiteral("rulesBackButton")), "clicked");
        // Going back has to show the confirmation again: the steps below finish that same dialog.
        QTRY_VERIFY(opened(s, QStringLiteral("confirmDialog")));

        // Confirmed with an empty nick: the form shows why it cannot go on.
        login->setConfirmRulesChecked(true);
        login->setNick(QString());
        // The age box was ticked before the first dialog shot and the rules box just now, so the
        // empty nick is what remains to stop the connection.
        login->finishConfirmation(true);
        QTRY_VERIFY(!login->errorMessage().isEmpty());
        saved(QStringLiteral("login"), QStringLiteral("error"));

        // A login screen that connects by itself shows the connecting view.
        ProviderScope& scope = *_fx->scope;
        // The preference, server, nick and channel are set before the second load, because the new
        // screen needs them to connect without being asked. They live in the scope, which outlasts
        // the reload. constFirst() needs at least one active profile.
        scope.preferences().setBool(LoginScreenState::kAutoReconnectEnabledKey, true);
        scope.read(currentServerProfileProvider).setServerProfile(ServerProfile::activeProfiles().constFirst());
        scope.read(currentNicknameProvider).set(QStringLiteral("Nube"));
        scope.read(currentChannelProvider).set(QStringLiteral("#orbelnet"));
        QVERIFY(s.load(kWide));
        QVERIFY(ScreenshotSaver::setTheme(scope, theme));
        // The earlier pointer belonged to the screen that load() replaced, so it is not used
        // again.
        login = qobject_cast<LoginScreenState*>(s.find(QStringLiteral("loginScreen"))->property("controller").value<QObject*>());
        // The automatic connect waits on the scope's (manual) clock.
        for (int i = 0; i < 100 && !login->showConnectingView(); ++i) {
            // Small steps, so the loop stops soon after the view appears instead of jumping past
            // it. At most 100 * 20 = 2000 ms pass on the manual clock, in about one second of real
            // time.
            _fx->clock.advance(20);
            QTest::qWait(10);
        }
        // The message lists the controller's state, since a bare failure would not tell whether
        // the connect never began or ended in an error.
        QVERIFY2(login->showConnectingView(), qPrintable(QStringLiteral("connecting=%1 auto=%2 error=%3 nick=%4 host=%5").arg(login->isConnecting()).arg(login->isAutoConnecting()).arg(login->errorMessage(), login->nick(), login->host())));
        saved(QStringLiteral("login"), QStringLiteral("connecting"));

        // The chat screen with a few lines of the conversation.
        MessagesNotifier& messages = scope.read(messagesProvider);
        // Real time, not the manual clock. The messages are stamped one second apart, which gives
        // them a definite order.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        messages._onMessage(IRCMessage(QStringLiteral("Bea"), QStringLiteral("#orbelnet"), QStringLiteral("¡Hola a todos! ¿Qué tal el día?"), now));
        messages._onMessage(IRCMessage(QStringLiteral("Nube"), QStringLiteral("#orbelnet"), QStringLiteral("Muy bien, gracias. Probando el nuevo cliente."), now + 1000));
        // Sent to another channel on purpose: three messages go in, and the list below must count
        // two.
        messages._onMessage(IRCMessage(QStringLiteral("Ana"), QStringLiteral("#otra"), QStringLiteral("Esto es de otro canal"), now + 2000));
        // Connected, so the chat itself shows rather than its loading screen.
        scope.read(connectionStatusProvider).set(true);
        // Functions written in QML take their arguments as QVariant, so the string is wrapped to
        // match the signature.
        QMetaObject::invokeMethod(s.view()->rootObject(), "showChat", Q_ARG(QVariant, QVariant(QString())));
        QTRY_VERIFY(s.find(QStringLiteral("chatScreen")));
        QTRY_COMPARE(s.find(QStringLiteral("chatMessageList"))->property("count").toInt(), 2);
        // The chat screen exists before its frame is shown, so finding the screen is not enough
        // for the shot.
        QTRY_VERIFY(s.find(QStringLiteral("chatFrame"))->property("visible").toBool());
        saved(QStringLiteral("chat"), QStringLiteral("frame"));
        scope.read(connectionStatusProvider).set(false);
    }

    void loginChoices_data() { themeRows({ "Gloamtide", "Claro" }); }

    // The theme palette and selector, and the channel dialog's three states.
    void loginChoices()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);

        QVERIFY(s.load(QSize(1100, 820)));
        QVERIFY(ScreenshotSaver::setTheme(*_fx->scope, theme));
        auto* login = qobject_cast<LoginScreenState*>(s.find(QStringLiteral("loginScreen"))->property("controller").value<QObject*>());
        QVERIFY(login);
        QVERIFY(s.settle());
        saved(QStringLiteral("login"), QStringLiteral("palette"));

        login->showThemeSelector();
        QTRY_VERIFY(opened(s, QStringLiteral("themeSelectorDialog")));
        QObject* selector = s.find(QStringLiteral("themeSelectorDialog"));
        QVERIFY(s.settle());
        saved(QStringLiteral("theme-selector"), QStringLiteral("open"));
        QMetaObject::invokeMethod(selector, "close");
        // A popup stays visible while its closing transition runs, so this wait keeps it out of
        // the next shots.
        QTRY_VERIFY(!selector->property("visible").toBool());

        QObject* channelSelector = s.find(QStringLiteral("loginChannelSelector"));
        // Filled by hand, so the list does not depend on a server. The entries are in no order of
        // name or size, one has no topic and one has a topic too long for a short row.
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

        // Three letters are needed: "jazz" in a topic above already holds two, so "zz" could still
        // find a channel if topics are searched.
        search->setProperty("text", QStringLiteral("zzz"));
        QVERIFY(s.settle());
        saved(QStringLiteral("channel-dialog"), QStringLiteral("no-match"));
        QMetaObject::invokeMethod(dialog, "close");
        QTRY_VERIFY(!dialog->property("visible").toBool());

        // An empty directory: opened directly, so no reload refills it.
        login->channels()->setChannels({});
        // The dialog object outlives its closing, so the pointer found earlier still serves.
        QMetaObject::invokeMethod(dialog, "open");
        // Becomes true when the opening transition has ended, unlike "visible", which is true from
        // its start.
        QTRY_VERIFY(dialog->property("opened").toBool());
        QVERIFY(s.settle());
        saved(QStringLiteral("channel-dialog"), QStringLiteral("empty"));
    }

    void loginDialogs_data() { themeRows({ "Gloamtide", "Claro" }); }

    // "Registrar Nick" empty, busy, with the server's error and with the
    // success text; "Créditos y Apoyos" with a full list.
    void loginDialogs()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);

        FakeHttpServer http;
        QVERIFY(http.listen(FakeHttpServer::Mode::Https));
        DeploymentSettings settings = loopbackDeploymentSettings(uniqueLoopbackAddress(), TestCa::instance().caCertPath());
        // Points the channel directory at a loopback address where this test starts no server, so
        // loading the login screen does not ask a real one for channels.
        settings.set(QStringLiteral("hosts/channel_directory"),
                     QStringLiteral("https://") + uniqueLoopbackAddress().toString() + QStringLiteral(":9"));
        QVERIFY(settings.set(QStringLiteral("hosts/nick_registration"), http.baseUrl()));
        QVERIFY(settings.set(QStringLiteral("credits/lead"), QStringLiteral("Nube_Mayor")));
        // Seven names in one comma-separated value, the last of them long, to show how the credits
        // wrap.
        QVERIFY(settings.set(QStringLiteral("credits/contributors"),
                             QStringLiteral("Bea,Carlos_R,Dani,Elena,Fer_77,Gema,Hugo_ElMagnifico_DelNorte")));
        // Installed before the load, so the screen starts with the registration host and the
        // credits in place.
        DeploymentSettings::setInstance(settings);

        QVERIFY(s.load(kWide));
        QVERIFY(ScreenshotSaver::setTheme(*_fx->scope, theme));
        auto* login = qobject_cast<LoginScreenState*>(s.find(QStringLiteral("loginScreen"))->property("controller").value<QObject*>());
        QVERIFY(login);
        QVERIFY(s.settle());

        // The third tab opens a dialog over the form, so the test waits for that dialog.
        login->selectTab(2);
        QTRY_VERIFY(opened(s, QStringLiteral("registrationDialog")));
        QObject* dialog = s.find(QStringLiteral("registrationDialog"));
        saved(QStringLiteral("registration"), QStringLiteral("empty"));

        const QString nick = QStringLiteral("Ana_1");
        const QString password = QStringLiteral("secreto");
        const QString email = QStringLiteral("ana@ejemplo.es");
        // Written into the fields and not into the controller, so that the submit button sends
        // what the form holds.
        s.find(QStringLiteral("registrationNickField"))->setProperty("text", nick);
        s.find(QStringLiteral("registrationPasswordField"))->setProperty("text", password);
        s.find(QStringLiteral("registrationEmailField"))->setProperty("text", email);

        FakeHttpServer::Response stalled = FakeHttpServer::Response::text("registered");
        // Far longer than the test takes, so the request is still open when the busy state is
        // checked and saved.
        stalled.delayMs = 60'000;
        http.route("POST", NickRegistration::kPath, stalled);
        QMetaObject::invokeMethod(s.find(QStringLiteral("registrationSubmitButton")), "clicked");
        // Waits until the request has reached the server; after that the busy state lasts until a
        // reply or the timeout.
        QVERIFY(http.waitForRequests(1));
        QVERIFY(login->registrationBusy());
        saved(QStringLiteral("registration"), QStringLiteral("busy"));
        // Ends the stalled request through the client's own timeout on the manual clock, without
        // waiting out the 60 seconds. The form must be free again before the next submit.
        _fx->clock.advance(NickRegistration::kRequestTimeoutMs);
        QTRY_VERIFY(!login->registrationBusy());

        // The server's own words, markup and all, stay text.
        http.route("POST", NickRegistration::kPath,
                   FakeHttpServer::Response::text("<b>Error</b>: el nick <i>Ana_1</i> already exists"));
        // Sends the same fields again; the new route answers in place of the stalled one.
        QMetaObject::invokeMethod(s.find(QStringLiteral("registrationSubmitButton")), "clicked");
        // Compared as a whole, tags included: the reply must arrive unchanged, neither stripped
        // nor escaped.
        QTRY_COMPARE(login->registrationError(), QStringLiteral("<b>Error</b>: el nick <i>Ana_1</i> already exists"));
        saved(QStringLiteral("registration"), QStringLiteral("error"));

        http.route("POST", NickRegistration::kPath, FakeHttpServer::Response::text("registered"));
        QMetaObject::invokeMethod(s.find(QStringLiteral("registrationSubmitButton")), "clicked");
        QTRY_VERIFY(!login->registrationSuccess().isEmpty());
        saved(QStringLiteral("registration"), QStringLiteral("success"));
        // The dialog closes itself after this delay on the manual clock, so it cannot vanish while
        // the success shot is being taken.
        _fx->clock.advance(NickRegistration::kCloseAfterSuccessMs);
        QTRY_VERIFY(!dialog->property("visible").toBool());
        // The nick just registered has been carried over to the login form.
        QCOMPARE(login->nick(), nick);

        QMetaObject::invokeMethod(s.find(QStringLiteral("loginCreditsLink")), "clicked");
        QTRY_VERIFY(opened(s, QStringLiteral("creditsDialog")));
        QObject* credits = s.find(QStringLiteral("creditsDialog"));
        saved(QStringLiteral("credits"), QStringLiteral("wide"));
        // Resized while the credits are open, so the second shot shows the same dialog laid out
        // anew.
        QVERIFY(s.resize(kNarrow));
        saved(QStringLiteral("credits"), QStringLiteral("narrow"));
        QMetaObject::invokeMethod(s.find(QStringLiteral("creditsCloseButton")), "clicked");
        QTRY_VERIFY(!credits->property("visible").toBool());
        // Taken after the dialog has gone, so the links under the form can be seen at the narrow
        // size.
        saved(QStringLiteral("login"), QStringLiteral("narrow-links"));
    }
};

WL_SHOTS_MAIN(TstShotsLogin)
#include "tst_shots_login.moc"
