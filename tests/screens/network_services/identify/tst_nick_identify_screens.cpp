// "Identificar Nick" as a person sees it over the chat screen, in a real X
// window, over an encrypted connection: the form with its one message, the
// form filled in, the wait for the service, success, and the service's
// refusal shown as it wrote it.

#include "../../../qml/shot_case.h"
#include "screens/network_services/identify/nick_identify_flow.h"
#include "test_main.h"

class TstNickIdentifyScreens : public ShotCase {
    Q_OBJECT

private slots:
    void identify_data() { themeRows({ "Oscuro", "Claro" }); }
    void identify()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(QStringLiteral("nick-identify"), theme);

        ScriptedIrcServer server;
        QVERIFY(server.listen(ScriptedIrcServer::Mode::Tls));
        DeploymentSettings::setInstance(loopbackDeploymentSettings(server.address(), TestCa::instance().caCertPath()));
        std::optional<std::optional<AsyncError>> connected;
        _fx->engine().connect(server.host(), QStringLiteral("Nube"), server.port(), true, std::nullopt,
                              [&](std::optional<AsyncError> e) { connected = e; });
        QVERIFY(QTest::qWaitFor([&] { return connected.has_value(); }, 5000));
        QVERIFY(!connected->has_value() && server.waitForConnection());
        joinOrbelnetAsNube();
        QVERIFY(openChat(theme));

        // Opened as the registration card opens it.
        QVERIFY(shellRouter().request(shell::OpenNickIdentify {}));
        QTRY_VERIFY(opened(s, QStringLiteral("nickIdentifyDialog")));
        auto* flow = qobject_cast<NickIdentifyFlow*>(
            s.find(QStringLiteral("nickIdentifyDialog"))->property("flow").value<QObject*>());
        QVERIFY(flow);
        QObject* field = s.find(QStringLiteral("nickIdentifyPasswordField"));
        QObject* submit = s.find(QStringLiteral("nickIdentifySubmit"));
        QVERIFY(field && submit);
        QTRY_VERIFY(field->property("activeFocus").toBool());

        // "Identificar" on an empty form says what is missing.
        QMetaObject::invokeMethod(submit, "clicked");
        QCOMPARE(flow->nickIdentifyState(), int(NickIdentifyFlow::Idle));
        QVERIFY(s.settle());
        saved(QStringLiteral("required"));

        for (const char c : QByteArrayView("secreto"))
            QTest::keyClick(s.view(), c);
        QVERIFY(s.settle());
        saved(QStringLiteral("form"));

        // The eye shows the password and hides it again; the field keeps
        // the keyboard, so Enter still sends.
        QObject* eye = s.find(QStringLiteral("nickIdentifyEyeButton"));
        QVERIFY(eye);
        QCOMPARE(field->property("echoMode").toInt(), 2); // masked
        QMetaObject::invokeMethod(eye, "clicked");
        QCOMPARE(field->property("echoMode").toInt(), 0); // in clear
        QMetaObject::invokeMethod(eye, "clicked");
        QCOMPARE(field->property("echoMode").toInt(), 2);
        QVERIFY(field->property("activeFocus").toBool());

        // Enter sends; the dialog waits for the service.
        QTest::keyClick(s.view(), Qt::Key_Return);
        QCOMPARE(flow->nickIdentifyState(), int(NickIdentifyFlow::Waiting));
        // On whichever connection the engine holds (an extra socket attempt
        // can leave an empty one behind).
        const auto sent = [&server] {
            for (int c = 0; c < server.connectionCount(); ++c)
                if (server.texts(c).contains(QStringLiteral("PRIVMSG nick :identify secreto")))
                    return true;
            return false;
        };
        QTRY_VERIFY(sent());
        QVERIFY(s.settle());
        saved(QStringLiteral("waiting"));

        flow->takeIncomingMessage(IRCMessage(QStringLiteral("nick"), QStringLiteral("nick"),
                                             QStringLiteral("Contraseña aceptada - ahora estás reconocido."),
                                             _fx->clock.nowMs(), { .isFromService = true }));
        QCOMPARE(flow->nickIdentifyState(), int(NickIdentifyFlow::Succeeded));
        QVERIFY(s.settle());
        saved(QStringLiteral("success"));

        // "Continuar" closes it; opened again, the form is empty.
        QMetaObject::invokeMethod(s.find(QStringLiteral("nickIdentifyContinue")), "clicked");
        QTRY_VERIFY(!s.find(QStringLiteral("nickIdentifyDialog"))->property("visible").toBool());
        QVERIFY(!flow->isNickIdentifyDialogOpen());
        QVERIFY(shellRouter().request(shell::OpenNickIdentify {}));
        QTRY_VERIFY(opened(s, QStringLiteral("nickIdentifyDialog")));
        QCOMPARE(field->property("text").toString(), QString());
        field->setProperty("text", QStringLiteral("equivocada"));
        QMetaObject::invokeMethod(submit, "clicked");
        flow->takeIncomingMessage(IRCMessage(QStringLiteral("nick"), QStringLiteral("nick"),
                                             QStringLiteral("Contraseña incorrecta para el nick Nube."),
                                             _fx->clock.nowMs(), { .isFromService = true }));
        QCOMPARE(flow->nickIdentifyState(), int(NickIdentifyFlow::Failed));
        QVERIFY(s.settle());
        saved(QStringLiteral("failed"));

        // "Identificar" there shows the form again with what was typed.
        QMetaObject::invokeMethod(submit, "clicked");
        QCOMPARE(flow->nickIdentifyState(), int(NickIdentifyFlow::Idle));
        QCOMPARE(field->property("text").toString(), QStringLiteral("equivocada"));

        // Identified, the service's later lines close its conversation
        // again through the chat screen, uncounted.
        _fx->engine().handleIncomingLine(":nick!services@" + kTestServicesHost + " PRIVMSG Nube :Tienes 1 memo nuevo.");
        QTRY_VERIFY(!_fx->engine().channel(QStringLiteral("nick")));
        QVERIFY(!_fx->scope->read(unreadMessagesProvider).state().contains(QStringLiteral("nick")));
        _fx->engine().handleIncomingLine(QStringLiteral(":Bea!b@h.example PRIVMSG Nube :hola"));
        QTRY_VERIFY(_fx->scope->read(unreadMessagesProvider).state().value(QStringLiteral("bea")) == 1);
        QVERIFY(_fx->engine().channel(QStringLiteral("bea")));
        _fx->scope->read(connectionStatusProvider).set(false);
    }
};

WL_SHOTS_MAIN(TstNickIdentifyScreens)
#include "tst_nick_identify_screens.moc"
