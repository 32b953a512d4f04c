// The support tools as a person sees them over the chat screen, in a real
// X window: "Atención al usuario" opens the support centre, "Enviar un
// error" the report form, which is refused, sent, failed and finally
// accepted by the fake web API with the green snack bar; "Debug (Conexión)"
// in "Ajustes Avanzados" shows the connection log, empty and coloured.

#include "../../qml/shot_case.h"
#include "fake_network_web_api.h"
#include "providers/runtime_providers.h"
#include "recording_url_launcher.h"
#include "screens/support/debug_connection_window_state.h"
#include "screens/support/error_report_dialog_state.h"
#include "services/network_http.h"
#include "test_main.h"

#include <QQuickItem>
#include <QQuickView>

class TstSupportScreens : public ShotCase {
    Q_OBJECT

    QString snackText() const
    {
        const QObject* snack = _saver->find(QStringLiteral("chatSnack"));
        return snack && snack->property("opened").toBool() ? snack->property("text").toString() : QString();
    }
    ErrorReportDialogState* report() const
    {
        QObject* dialog = _saver->find(QStringLiteral("errorReportDialog"));
        return dialog ? dialog->property("controller").value<ErrorReportDialogState*>() : nullptr;
    }

private slots:
    // The support centre, then the report form through every state to the
    // green snack bar.
    void supportAndReport_data() { themeRows({ "Oscuro", "Claro" }); }
    void supportAndReport()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        ScriptedIrcServer server;
        QVERIFY(server.listen());
        QVERIFY(connectNube(server));
        joinOrbelnetAsNube();
        FakeNetworkWebApi api;
        QVERIFY2(api.isReady(), qPrintable(api.errorString()));
        RecordingUrlLauncher browser;
        ChatScreenState* chat = openChat(theme);
        QVERIFY(chat);

        chat->chooseMenuItem(QStringLiteral("cau"));
        QTRY_VERIFY(opened(s, QStringLiteral("supportSheet")));
        QVERIFY(s.settle());
        saverFor(QStringLiteral("support-sheet"), theme)(QStringLiteral("open"));

        // The ticket button keeps the sheet.
        QVERIFY(click(QStringLiteral("supportTicket")));
        QTRY_COMPARE(browser.opened.size(), 1);
        QVERIFY(opened(s, QStringLiteral("supportSheet")));

        QVERIFY(click(QStringLiteral("supportReportError")));
        QTRY_VERIFY(opened(s, QStringLiteral("errorReportDialog")));
        QTRY_VERIFY(!s.find(QStringLiteral("supportSheet"))->property("visible").toBool());
        ErrorReportDialogState* form = report();
        QVERIFY(form);
        QCOMPARE(form->nick(), QStringLiteral("Nube"));
        QTRY_VERIFY(!form->platform().isEmpty());
        QVERIFY(s.settle());
        saverFor(QStringLiteral("error-report"), theme)(QStringLiteral("empty"));
        // The form is taller than the window: the wheel over it brings the
        // address field up, and takes it back to its top.
        QQuickItem* formArea = item(QStringLiteral("errorReportForm"));
        QQuickItem* email = item(QStringLiteral("errorReportEmail"));
        QVERIFY(formArea && email);
        QVERIFY(!onScreen(email));
        for (int turn = 0; turn < 10 && !onScreen(email); ++turn)
            QVERIFY(wheel(formArea, -2));
        QVERIFY(onScreen(email));
        for (int turn = 0; turn < 10 && formArea->property("contentY").toReal() > 0; ++turn)
            QVERIFY(wheel(formArea, 3));
        QCOMPARE(formArea->property("contentY").toReal(), 0.0);

        // Sent too short, with a malformed address: the fields say why.
        form->setDescription(QStringLiteral("corto"));
        form->setEmail(QStringLiteral("nube@orbelnet"));
        QVERIFY(click(QStringLiteral("errorReportSend")));
        QTRY_COMPARE(form->descriptionError(), ErrorReportDialogState::kDescriptionTooShort);
        QTRY_VERIFY(onScreen(item(QStringLiteral("errorReportDescriptionError"))));
        QVERIFY(s.settle());
        saverFor(QStringLiteral("error-report"), theme)(QStringLiteral("invalid"));
        QCOMPARE(api.count(FakeNetworkWebApi::ErrorReport), 0);

        // Sending: the button waits; the typed password is masked.
        api.setDelay(FakeNetworkWebApi::ErrorReport, 1500);
        api.fail(FakeNetworkWebApi::ErrorReport, 500, "<html>Error</html>");
        form->setDescription(QStringLiteral("Al escribir identify secreto la app se cierra"));
        form->setEmail(QStringLiteral("nube@orbelnet.net"));
        QVERIFY(click(QStringLiteral("errorReportSend")));
        QTRY_VERIFY(form->isSubmitting());
        QCOMPARE(form->description(), QStringLiteral("Al escribir identify ******** ******** app se cierra"));
        QVERIFY(s.settle());
        saverFor(QStringLiteral("error-report"), theme)(QStringLiteral("sending"));
        QTRY_VERIFY_WITH_TIMEOUT(!form->isSubmitting(), 10000);
        QCOMPARE(form->errorMessage(), ErrorReportDialogState::kConnectionText);
        // The failure shows where the person is looking, though the box is
        // at the end of the form and the form was at its top.
        QTRY_VERIFY(onScreen(item(QStringLiteral("errorReportErrorBox"))));
        QVERIFY(s.settle());
        saverFor(QStringLiteral("error-report"), theme)(QStringLiteral("error"));

        // Accepted: the dialog goes and the screen shows the green bar.
        api.setDelay(FakeNetworkWebApi::ErrorReport, 0);
        api.answerJson(FakeNetworkWebApi::ErrorReport, R"({"success":true})");
        QVERIFY(click(QStringLiteral("errorReportSend")));
        QTRY_COMPARE_WITH_TIMEOUT(snackText(), ErrorReportDialogState::kAcceptedText, 10000);
        QTRY_VERIFY(!s.find(QStringLiteral("errorReportDialog"))
                    || !s.find(QStringLiteral("errorReportDialog"))->property("visible").toBool());
        QVERIFY(!api.requests(FakeNetworkWebApi::ErrorReport).last().body.contains("secreto"));
        QVERIFY(s.settle());
        saverFor(QStringLiteral("error-report"), theme)(QStringLiteral("accepted"));
    }

    // "Debug (Conexión)": the log as it stands, empty and then coloured.
    void debugWindow_data() { themeRows({ "Oscuro", "Claro" }); }
    void debugWindow()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        ScriptedIrcServer server;
        QVERIFY(server.listen());
        QVERIFY(connectNube(server));
        joinOrbelnetAsNube();
        ChatScreenState* chat = openChat(theme);
        QVERIFY(chat);
        DebugLogNotifier& log = _fx->scope->read(debugLogProvider);
        const QStringList before = log.state();

        auto openWindow = [&] {
            chat->chooseMenuItem(QStringLiteral("advanced"));
            QTRY_VERIFY(opened(s, QStringLiteral("advancedSettingsDialog")));
            QVERIFY(s.settle());
            QVERIFY(click(QStringLiteral("advancedMenuRow_debugConnection")));
            QTRY_VERIFY(opened(s, QStringLiteral("debugConnectionWindow")));
            QVERIFY(s.settle());
        };
        if (before.isEmpty()) {
            openWindow();
            QCOMPARE(s.find(QStringLiteral("debugTotal"))->property("text").toString(), "Total: 0 mensajes");
            saverFor(QStringLiteral("debug-window"), theme)(QStringLiteral("empty"));
            QVERIFY(click(QStringLiteral("debugClose")));
            QTRY_VERIFY(!s.find(QStringLiteral("debugConnectionWindow")));
        }
        for (const char* line : { ":irc.test 001 Nube :Bienvenido", ":Nube!n@h JOIN #orbelnet",
                                  ":irc.test 353 Nube = #orbelnet :Nube Ana Bea", ":irc.test 366 Nube #orbelnet :End of /NAMES list.",
                                  "ERROR :Closing link (Ping timeout)", "📡 CONNECT irc.test:6697", ":irc.test NOTICE Nube :hola",
                                  ":irc.test NOTICE Nube :Una línea muy larga que sigue y sigue para ver que se parte en varias "
                                  "líneas sin cortarse ni salirse de la ventana de debug aunque sea mucho más ancha que ella" })
            log.addLog(QString::fromUtf8(line));
        openWindow();
        auto* window = s.find(QStringLiteral("debugConnectionWindow"))->property("controller").value<DebugConnectionWindowState*>();
        QVERIFY(window);
        QCOMPARE(window->lines(), log.state());
        saverFor(QStringLiteral("debug-window"), theme)(QStringLiteral("coloured"));
    }
};

WL_SHOTS_MAIN(TstSupportScreens)
#include "tst_support_screens.moc"
