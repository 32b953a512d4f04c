// The song-request dialog as a person sees it over the chat screen, in a
// real X window: opened with a song typed, and with the reason shown when
// the engine did not send it; a request typed with blanks around it in the
// radio's channel and sent with Enter reaches the server trimmed and closes
// the dialog.

#include "../../qml/shot_case.h"
#include "models/radio_names.h"
#include "providers/radio_actions.h"
#include "screens/radio/radio_request_dialog_state.h"
#include "test_main.h"

class TstRadioRequestScreens : public ShotCase {
    Q_OBJECT

private slots:
    void requestDialog_data() { themeRows({ "Oscuro", "Claro" }); }
    void requestDialog()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(QStringLiteral("radio-request"), theme);

        ScriptedIrcServer server;
        QVERIFY(server.listen());
        QVERIFY(connectNube(server));
        joinOrbelnetAsNube();
        QVERIFY(openChat(theme));
        auto* state = qobject_cast<RadioRequestDialogState*>(&_fx->scope->read(radioActionsProvider));
        QVERIFY(state);

        // Opened for the station's channel, which Nube has not joined.
        state->openForStation();
        QTRY_VERIFY(opened(s, QStringLiteral("radioRequestDialog")));
        QObject* field = s.find(QStringLiteral("radioRequestField"));
        QVERIFY(field);
        QTRY_VERIFY(field->property("activeFocus").toBool());
        const auto type = [&s](const char* text) {
            for (const char* c = text; *c; ++c)
                QTest::keyClick(s.view(), *c);
        };
        type("Nacha Pop - Chica de ayer");
        QCOMPARE(state->text(), QStringLiteral("Nacha Pop - Chica de ayer"));
        QVERIFY(s.settle());
        saved(QStringLiteral("dialog"));

        QObject* send = s.find(QStringLiteral("radioRequestSendButton"));
        QVERIFY(send);
        QMetaObject::invokeMethod(send, "clicked");
        QVERIFY(opened(s, QStringLiteral("radioRequestDialog")));
        QTRY_VERIFY(s.find(QStringLiteral("radioRequestError"))->property("visible").toBool());
        QCOMPARE(field->property("text").toString(), QStringLiteral("Nacha Pop - Chica de ayer"));
        QTRY_VERIFY(server.texts().contains(QStringLiteral("JOIN ") + radio::kStationChannel.toLower()));
        QVERIFY(s.settle());
        saved(QStringLiteral("error"));

        // To the radio's channel on screen, typed with blanks and sent by
        // Enter.
        QMetaObject::invokeMethod(s.find(QStringLiteral("radioRequestCancelButton")), "clicked");
        QTRY_VERIFY(!s.find(QStringLiteral("radioRequestDialog"))->property("visible").toBool());
        _fx->engine().handleIncomingLine(QStringLiteral(":Nube!n@h JOIN ") + radio::kChannel);
        _fx->scope->read(currentChannelProvider).set(radio::kChannel);
        QVERIFY(_fx->scope->read(radioActionsProvider).showRequestDialog(QString()));
        QTRY_VERIFY(opened(s, QStringLiteral("radioRequestDialog")));
        QTRY_VERIFY(field->property("activeFocus").toBool());
        QCOMPARE(field->property("text").toString(), QString());
        type("  X - Y  ");
        QTest::keyClick(s.view(), Qt::Key_Return);
        QTRY_VERIFY(!s.find(QStringLiteral("radioRequestDialog"))->property("visible").toBool());
        QTRY_VERIFY(server.texts().contains(QStringLiteral("PRIVMSG #tessalyradio :.pedir X - Y")));
        _fx->scope->read(connectionStatusProvider).set(false);
    }
};

WL_SHOTS_MAIN(TstRadioRequestScreens)
#include "tst_radio_request_screens.moc"
