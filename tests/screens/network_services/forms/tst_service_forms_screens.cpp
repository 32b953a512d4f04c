// The services menus, the nick service's status gate and the vhost and
// channel-registration forms as a person sees them over the chat screen:
// both menus (a row closes its menu before what it opens), the gate while
// the service is asked and its two refusals, and both forms empty and with
// every rule failed. The forms are sent too: the vhost request reaches the
// server, and the channel page goes to the launcher.

#include "../../../qml/shot_case.h"
#include "recording_url_launcher.h"
#include "screens/network_services/forms/channel_registration_form_state.h"
#include "screens/network_services/forms/virtual_ip_form_state.h"
#include "test_main.h"

// Drives the chat screen against a scripted server and reads the result from the live QML objects.
// Each test picks a theme, connects through openConnectedChat, then asks shellRouter() for a menu
// or a form. A form first passes the gate, where answerStatus plays the nick service's reply and
// its number decides whether a refusal or the form itself appears. Pictures are named through
// saved(), with settle() called before it so that the screen is at rest. The helpers share the
// inherited _saver (the screen's objects) and _fx (engine, scope and test clock), so saverFor
// comes first in each test.
class TstServiceFormsScreens : public ShotCase {
    Q_OBJECT

    // Nube, connected to a server that writes down what it gets, on the
    // chat screen in `theme`.
    bool openConnectedChat(ScriptedIrcServer& server, const QString& theme)
    {
        if (!server.listen())
            return false;
        // The address belongs to the listening server, so the settings are built after listen()
        // and put in place before the engine connects.
        DeploymentSettings::setInstance(loopbackDeploymentSettings(server.address()));
        // The outer optional says whether the callback has run, the inner one carries its error. A
        // finished connect without an error is therefore an outer value holding an empty inner
        // one.
        std::optional<std::optional<AsyncError>> connected;
        _fx->engine().connect(server.host(), QStringLiteral("Nube"), server.port(), false, std::nullopt,
                              [&](std::optional<AsyncError> e) { connected = e; });
        // The order matters: after a timeout of 5 s the outer optional is still empty, and the ||
        // stops before it is dereferenced. Then an error ends the attempt, and last the server
        // must have seen the connection too.
        if (!QTest::qWaitFor([&] { return connected.has_value(); }, 5000) || connected->has_value()
            || !server.waitForConnection())
            return false;
        joinOrbelnetAsNube();
        return openChat(theme) != nullptr;
    }
    void answerStatus(int status)
    {
        // The reply goes straight into the engine and not over the socket, so no wait is needed
        // for it to arrive. In these tests 0 leads to the "not registered" refusal, 1 to "not
        // identified" and 3 to the form.
        _fx->engine().handleIncomingLine(
            QStringLiteral(":nick!services@%1 NOTICE Nube :STATUS Nube %2").arg(kTestServicesHost).arg(status));
    }
    // By objectName: a declared object, or an item a view made (which is
    // not a QObject child of its view).
    QObject* find(const QString& objectName) const
    {
        // The declared objects are tried first; the walk over the visual tree is needed for the
        // menu rows and other items made by a view.
        if (QObject* declared = _saver->find(objectName))
            return declared;
        QQuickItem* found = nullptr;
        // The lambda calls itself through its own name, which needs a std::function captured by
        // reference. Once a match is found the walk goes on but changes nothing, so the first item
        // in depth-first order wins.
        const std::function<void(QQuickItem*)> visit = [&](QQuickItem* item) {
            if (!found && item->objectName() == objectName)
                found = item;
            for (QQuickItem* child : item->childItems())
                visit(child);
        };
        visit(_saver->view()->contentItem());
        return found;
    }
    bool click(const QString& objectName)
    {
        QObject* button = find(objectName);
        // Emits the signal itself, so the button needs no position on screen and its enabled state
        // plays no part. An unknown name gives false and fails the caller's QVERIFY.
        return button && QMetaObject::invokeMethod(button, "clicked");
    }
    bool closed(const QString& objectName) const
    {
        const QObject* dialog = _saver->find(objectName);
        // A dialog that cannot be found counts as not closed, so a misspelt name fails the test
        // instead of passing as a closed dialog.
        return dialog && !dialog->property("visible").toBool();
    }
    bool type(const QString& field, const QString& text)
    {
        // The editor inside a field carries the field's name plus "Input". Its text is replaced in
        // one go, without key events, so whatever was there before is gone.
        QObject* input = find(field + QStringLiteral("Input"));
        return input && input->setProperty("text", text);
    }
    QString fieldText(const QString& field) const
    {
        const QObject* input = find(field + QStringLiteral("Input"));
        // The marker differs from an empty text on purpose of comparison: a test that expects an
        // emptied field cannot pass on a field that is missing.
        return input ? input->property("text").toString() : QStringLiteral("(no field)");
    }
    template <typename State>
    State* formState(const QString& dialogItem) const
    {
        const QObject* item = _saver->find(dialogItem);
        // The cast gives null when the item holds a state of another type, just as a missing item
        // does, so callers check the pointer before using it.
        return item ? qobject_cast<State*>(item->property("formState").value<QObject*>()) : nullptr;
    }
    // A gate that asked and waits for the service's answer.
    bool gateAsked(ScriptedIrcServer& server, const QString& progress)
    {
        // The whole list of received lines is searched, so a second gate in the same test would
        // match the first one's question. This is why gate() waits for the progress dialog alone
        // the second time.
        return QTest::qWaitFor([&] { return opened(*_saver, progress); })
            && QTest::qWaitFor([&] { return server.texts().contains(QStringLiteral("PRIVMSG nick :STATUS Nube")); });
    }

private slots:
    // Both menus; a row closes its menu before the gate it leads to shows.
    void menus_data() { themeRows({ "Oscuro", "Claro" }); }
    void menus()
    {
        QFETCH(QString, theme);
        const auto saved = saverFor(QStringLiteral("services-menus"), theme);
        ScriptedIrcServer server;
        QVERIFY(openConnectedChat(server, theme));

        QVERIFY(shellRouter().request(shell::OpenServicesMenu {}));
        QTRY_VERIFY(opened(*_saver, QStringLiteral("servicesMenu")));
        for (const char* key : { "registerNick", "registerChannel", "virtualIP" })
            QVERIFY(find(QStringLiteral("servicesMenuRow_") + QLatin1String(key)));
        // Looking for updates is a row of the advanced menu, checked further down under that
        // menu's own prefix, and must not show up among the services.
        QVERIFY(!find(QStringLiteral("servicesMenuRow_checkUpdates")));
        QVERIFY(_saver->settle());
        saved(QStringLiteral("services"));

        QVERIFY(click(QStringLiteral("servicesMenuRow_virtualIP")));
        // The menu has to be gone before the gate is waited for; the answer is given only once the
        // server has received the question, or there would be no query for it to settle.
        QTRY_VERIFY(closed(QStringLiteral("servicesMenu")));
        QVERIFY(gateAsked(server, QStringLiteral("virtualIPGateProgress")));
        answerStatus(0);
        QTRY_VERIFY(opened(*_saver, QStringLiteral("virtualIPGateNotRegistered")));
        QVERIFY(click(QStringLiteral("virtualIPGateNotRegisteredClose")));
        QTRY_VERIFY(closed(QStringLiteral("virtualIPGateNotRegistered")));

        QVERIFY(shellRouter().request(shell::OpenAdvancedSettings {}));
        QTRY_VERIFY(opened(*_saver, QStringLiteral("advancedSettingsDialog")));
        // The advanced menu repeats the three service rows and adds two of its own. The prefix
        // differs from the services menu's, so a row of the other menu cannot satisfy this check.
        for (const char* key : { "registerNick", "registerChannel", "virtualIP", "checkUpdates", "debugConnection" })
            QVERIFY(find(QStringLiteral("advancedMenuRow_") + QLatin1String(key)));
        QVERIFY(_saver->settle());
        saved(QStringLiteral("advanced"));
        QVERIFY(click(QStringLiteral("advancedMenuRow_debugConnection")));
        QTRY_VERIFY(closed(QStringLiteral("advancedSettingsDialog")));
        // The connection log opens in its own window.
        QTRY_VERIFY(opened(*_saver, QStringLiteral("debugConnectionWindow")));
        QVERIFY(click(QStringLiteral("debugClose")));
        QTRY_VERIFY(closed(QStringLiteral("debugConnectionWindow")));
        // The connection is marked as down while the local server still exists; the server is
        // destroyed when the method returns.
        _fx->scope->read(connectionStatusProvider).set(false);
    }

    // The gate: waiting for the service, "Nick no registrado" with its way
    // to the registration, and the registered but unidentified nick.
    void gate_data() { themeRows({ "Oscuro", "Claro" }); }
    void gate()
    {
        QFETCH(QString, theme);
        const auto saved = saverFor(QStringLiteral("service-gate"), theme);
        ScriptedIrcServer server;
        QVERIFY(openConnectedChat(server, theme));

        QVERIFY(shellRouter().request(shell::OpenVirtualIp {}));
        QVERIFY(gateAsked(server, QStringLiteral("virtualIPGateProgress")));
        QVERIFY(_saver->settle());
        saved(QStringLiteral("checking"));
        // A tap outside does not close the waiting.
        QTest::mouseClick(_saver->view(), Qt::LeftButton, {}, QPoint(20, 20));
        QVERIFY(opened(*_saver, QStringLiteral("virtualIPGateProgress")));

        // No answer within the engine's bound.
        _fx->clock.advance(IRCService::kNickStatusTimeoutMs);
        // The engine's time limit was passed on the test clock, so the refusal appears without a
        // real wait. Silence ends in the same dialog as status 0.
        QTRY_VERIFY(opened(*_saver, QStringLiteral("virtualIPGateNotRegistered")));
        QTRY_VERIFY(closed(QStringLiteral("virtualIPGateProgress")));
        // The text tells the two causes apart: after a timeout there is no number to show, so the
        // status reads "desconocido".
        QVERIFY(_saver->find(QStringLiteral("virtualIPGateNotRegisteredText"))
                    ->property("text")
                    .toString()
                    .contains(QStringLiteral("(status: desconocido)")));
        QVERIFY(_saver->settle());
        saved(QStringLiteral("not-registered"));
        QVERIFY(click(QStringLiteral("virtualIPGateNotRegisteredAction")));
        QTRY_VERIFY(closed(QStringLiteral("virtualIPGateNotRegistered")));

        QVERIFY(shellRouter().request(shell::OpenChannelRegistration {}));
        QTRY_VERIFY(opened(*_saver, QStringLiteral("channelRegistrationGateProgress")));
        // Status 1 is a registered nick that has not identified, which gets a refusal of its own.
        // The registration dialog must stay hidden behind it.
        answerStatus(1);
        QTRY_VERIFY(opened(*_saver, QStringLiteral("channelRegistrationGateNotIdentified")));
        // The dialog object exists while hidden, so its visible property can be read directly.
        QVERIFY(!_saver->find(QStringLiteral("channelRegistrationDialog"))->property("visible").toBool());
        QVERIFY(_saver->settle());
        saved(QStringLiteral("not-identified"));
        QVERIFY(click(QStringLiteral("channelRegistrationGateNotIdentifiedClose")));
        QTRY_VERIFY(closed(QStringLiteral("channelRegistrationGateNotIdentified")));
        _fx->scope->read(connectionStatusProvider).set(false);
    }

    // The vhost form: empty, every rule failed, then sent.
    void virtualIPForm_data() { themeRows({ "Oscuro", "Claro" }); }
    void virtualIPForm()
    {
        QFETCH(QString, theme);
        const auto saved = saverFor(QStringLiteral("vhost-form"), theme);
        ScriptedIrcServer server;
        QVERIFY(openConnectedChat(server, theme));

        QVERIFY(shellRouter().request(shell::OpenVirtualIp {}));
        QVERIFY(gateAsked(server, QStringLiteral("virtualIPGateProgress")));
        answerStatus(3);
        QTRY_VERIFY(opened(*_saver, QStringLiteral("virtualIPDialog")));
        // The nick field is filled in from the connected nick, with nothing typed by the test.
        QCOMPARE(fieldText(QStringLiteral("virtualIPNick")), QStringLiteral("Nube"));
        QVERIFY(_saver->settle());
        saved(QStringLiteral("empty"));

        // This is the very state object the dialog uses, so its errors can be read here right
        // after a click on the submit button.
        auto* form = formState<VirtualIPFormState>(QStringLiteral("virtualIPForm"));
        QVERIFY(form);
        QVERIFY(type(QStringLiteral("virtualIPVhost"), QStringLiteral("mi host")));
        QVERIFY(click(QStringLiteral("virtualIPDialogSubmit")));
        QCOMPARE(form->vhostError(), QStringLiteral("Formato de host inválido"));
        QVERIFY(opened(*_saver, QStringLiteral("virtualIPDialog")));
        QVERIFY(_saver->settle());
        saved(QStringLiteral("error"));

        // Typed as a person does, and sent with Enter.
        QVERIFY(type(QStringLiteral("virtualIPVhost"), QString()));
        // Two objects take part: the field is asked to focus its editor, while the text and the
        // active focus are read from the editor itself.
        QObject* vhost = find(QStringLiteral("virtualIPVhostInput"));
        QVERIFY(QMetaObject::invokeMethod(find(QStringLiteral("virtualIPVhost")), "focusEditor"));
        // Key events sent to the view go to the item with active focus, so characters typed before
        // it has arrived would be lost.
        QTRY_VERIFY(vhost->property("activeFocus").toBool());
        for (const char c : QByteArrayLiteral("nube.orbelnet.net"))
            QTest::keyClick(_saver->view(), c);
        QCOMPARE(vhost->property("text").toString(), QStringLiteral("nube.orbelnet.net"));
        QTest::keyClick(_saver->view(), Qt::Key_Return);
        QTRY_VERIFY(closed(QStringLiteral("virtualIPDialog")));
        // The first request leaves at once. The second waits on the test clock and comes only
        // after the advance below, addressed to "host" instead of "HostServ".
        QTRY_VERIFY(server.texts().contains(QStringLiteral("PRIVMSG HostServ :REQUEST nube.orbelnet.net")));
        _fx->clock.advance(VirtualIPFormState::kSecondRequestDelayMs);
        QTRY_VERIFY(server.texts().contains(QStringLiteral("PRIVMSG host :REQUEST nube.orbelnet.net")));
        QVERIFY(_saver->settle());
        saved(QStringLiteral("sent"));
        _fx->scope->read(connectionStatusProvider).set(false);
    }

    // The channel form: empty, every rule failed, then the page opened; the
    // password is gone at the next opening.
    void channelForm_data() { themeRows({ "Oscuro", "Claro" }); }
    void channelForm()
    {
        QFETCH(QString, theme);
        const auto saved = saverFor(QStringLiteral("channel-form"), theme);
        ScriptedIrcServer server;
        QVERIFY(openConnectedChat(server, theme));
        // Keeps two lists: asked counts attempts, refused ones included, and opened holds those
        // that succeeded. Addresses put in refused make an attempt fail.
        RecordingUrlLauncher launcher;

        QVERIFY(shellRouter().request(shell::OpenChannelRegistration {}));
        QVERIFY(gateAsked(server, QStringLiteral("channelRegistrationGateProgress")));
        answerStatus(3);
        QTRY_VERIFY(opened(*_saver, QStringLiteral("channelRegistrationDialog")));
        QCOMPARE(fieldText(QStringLiteral("channelRegistrationNick")), QStringLiteral("Nube"));
        QVERIFY(_saver->settle());
        saved(QStringLiteral("empty"));

        auto* form = formState<ChannelRegistrationFormState>(QStringLiteral("channelRegistrationForm"));
        QVERIFY(form);
        // Three fields get a value that breaks their rule, while the description and the password
        // stay empty, so one click brings out five errors. The accented letter is what the name's
        // rule rejects.
        QVERIFY(type(QStringLiteral("channelRegistrationName"), QStringLiteral("#canción")));
        QVERIFY(type(QStringLiteral("channelRegistrationEmail"), QStringLiteral("ana@correo")));
        QVERIFY(type(QStringLiteral("channelRegistrationAntispam"), QStringLiteral("siete")));
        QVERIFY(click(QStringLiteral("channelRegistrationDialogSubmit")));
        QCOMPARE(form->nameError(), QStringLiteral("Solo se permiten letras, números, [], - y _"));
        QCOMPARE(form->descriptionError(), QStringLiteral("La descripción es requerida"));
        QCOMPARE(form->emailError(), QStringLiteral("Email inválido"));
        QCOMPARE(form->passwordError(), QStringLiteral("La contraseña es requerida"));
        QCOMPARE(form->antispamError(), QStringLiteral("Respuesta incorrecta"));
        // A form with errors must not reach the launcher at all, not even for a refused attempt.
        QCOMPARE(launcher.asked.size(), 0);
        QVERIFY(_saver->settle());
        saved(QStringLiteral("errors"));
        // The fields further down, scrolled to.
        QObject* scroll = _saver->find(QStringLiteral("channelRegistrationDialogScroll"));
        QVERIFY(scroll);
        // The largest scroll offset is the content's height less the visible height: content of
        // 900 in a view of 600 ends at 300.
        scroll->setProperty("contentY", scroll->property("contentHeight").toReal() - scroll->property("height").toReal());
        QVERIFY(_saver->settle());
        saved(QStringLiteral("errors-below"));
        scroll->setProperty("contentY", 0);

        // The page refused: the form stays with everything typed.
        launcher.refused.insert(deployment().channelRegistrationPageUrl());
        QVERIFY(type(QStringLiteral("channelRegistrationName"), QStringLiteral("#sala")));
        QVERIFY(type(QStringLiteral("channelRegistrationDescription"), QStringLiteral("Charla tranquila")));
        QVERIFY(type(QStringLiteral("channelRegistrationEmail"), QStringLiteral("nube@orbelnet.net")));
        QVERIFY(type(QStringLiteral("channelRegistrationPassword"), QStringLiteral("secreto")));
        // The answer is accepted with blanks around the digit, while the word "siete" was rejected
        // above.
        QVERIFY(type(QStringLiteral("channelRegistrationAntispam"), QStringLiteral(" 7 ")));
        QVERIFY(click(QStringLiteral("channelRegistrationDialogSubmit")));
        // The refused attempt is counted, which shows that the form passed its rules and that only
        // the page failed to open.
        QCOMPARE(launcher.asked.size(), 1);
        QVERIFY(opened(*_saver, QStringLiteral("channelRegistrationDialog")));
        QCOMPARE(fieldText(QStringLiteral("channelRegistrationPassword")), QStringLiteral("secreto"));
        // Checked on its own because click() works on a disabled button too: after a refusal a
        // person must be able to press it again.
        QVERIFY(_saver->find(QStringLiteral("channelRegistrationDialogSubmit"))->property("enabled").toBool());

        launcher.refused.clear();
        // Sent again without typing, so the values kept after the refusal are the ones that go
        // through this time.
        QVERIFY(click(QStringLiteral("channelRegistrationDialogSubmit")));
        QTRY_VERIFY(closed(QStringLiteral("channelRegistrationDialog")));
        // One entry although the launcher was asked twice: the refused attempt is not in this
        // list.
        QCOMPARE(launcher.opened, QList<QUrl> { QUrl(deployment().channelRegistrationPageUrl()) });
        QCOMPARE(fieldText(QStringLiteral("channelRegistrationPassword")), QString());
        _fx->scope->read(connectionStatusProvider).set(false);
    }
};

WL_SHOTS_MAIN(TstServiceFormsScreens)
#include "tst_service_forms_screens.moc"
