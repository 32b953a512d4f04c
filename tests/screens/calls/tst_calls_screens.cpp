// The calls as a person sees them over the chat screen, in a real X
// window: the call rules at their top and at their end (the accept button
// working only there, no camera box for a voice room), the call sheet's
// voice message, and the call page connecting, failed, and in a call with
// one and with three participants.

#include "../../qml/shot_case.h"
#include "models/voice_channel.h"
#include "screens/calls/calls_layer_state.h"
#include "screens/calls/page/call_page_state.h"
#include "scripted_call_client.h"
#include "test_main.h"

// Both tests begin with openCalls, which puts a scripted call client into the scope, connects to a
// scripted IRC server and returns the layer state that the tests drive directly. Items are then
// found by object name and read through their properties, while _client stands for the far side of
// the call.
class TstCallsScreens : public ShotCase {
    Q_OBJECT

    ScriptedCallClient* _client = nullptr;

    // Null means the server did not listen, the login failed or the chat did not open, so callers
    // check the result before they use the layer. The server belongs to the caller and has to
    // outlive the steps that follow.
    CallsLayerState* openCalls(const QString& theme, ScriptedIrcServer& server)
    {
        // The scope takes ownership of the client, and _client keeps a plain pointer to it. That
        // pointer has to be read before std::move, which leaves the local unique_ptr null. The
        // install comes ahead of openChat so that the screen starts out with the scripted client
        // in place.
        auto client = std::make_unique<ScriptedCallClient>();
        _client = client.get();
        _fx->scope->install(callClientProvider, std::move(client));
        if (!server.listen() || !connectNube(server))
            return nullptr;
        joinOrbelnetAsNube();
        if (!openChat(theme))
            return nullptr;
        return layerState<CallsLayerState>(QStringLiteral("callsLayer"));
    }

private slots:
    void rules_data() { themeRows({ "Oscuro", "Claro" }); }
    void rules()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(QStringLiteral("call-rules"), theme);
        ScriptedIrcServer server;
        CallsLayerState* layer = openCalls(theme, server);
        QVERIFY(layer);

        layer->iniciarVideollamadaPrivada(QStringLiteral("Lirio"));
        QTRY_VERIFY(opened(s, QStringLiteral("videoTermsDialog")));
        QObject* accept = s.find(QStringLiteral("videoTermsAccept"));
        QVERIFY(accept);
        QTRY_VERIFY(s.find(QStringLiteral("videoTermsNoDevicesNote"))->property("visible").toBool());
        QVERIFY(!accept->property("enabled").toBool());
        QVERIFY(s.find(QStringLiteral("videoTermsCamera"))->property("visible").toBool());
        QVERIFY(s.settle());
        saved(QStringLiteral("top"));

        QObject* body = s.find(QStringLiteral("videoTermsBody"));
        QVERIFY(body);
        // The largest scroll offset is what does not fit in the view: content 900 high in a view
        // of 400 gives 500. The check below demands more than 100, so that end - 51 is a real
        // scroll down and not the top again.
        const qreal end = body->property("contentHeight").toReal() - body->property("height").toReal();
        QVERIFY(end > 100);
        // The button comes on 50 short of the end. With an end of 500, offset 449 leaves it off
        // and 450 turns it on, so the two writes pin the limit from both sides.
        body->setProperty("contentY", end - 51);
        QVERIFY(!accept->property("enabled").toBool());
        body->setProperty("contentY", end - 50);
        QTRY_VERIFY(accept->property("enabled").toBool());
        body->setProperty("contentY", end);
        QVERIFY(!s.find(QStringLiteral("videoTermsScrollHint"))->property("visible").toBool());
        QVERIFY(s.settle());
        saved(QStringLiteral("end"));

        // Back to the top, the button stays on; "Cancelar" ends the call
        // before it starts.
        body->setProperty("contentY", 0);
        QVERIFY(accept->property("enabled").toBool());
        QMetaObject::invokeMethod(s.find(QStringLiteral("videoTermsCancel")), "clicked");
        QTRY_VERIFY(!layer->terms());
        QVERIFY(_client->asked.isEmpty());

        // A voice room asks about no camera.
        VoiceRoom room;
        room.id = QStringLiteral("5");
        room.name = QStringLiteral("Charla");
        layer->joinVoiceChannelCall(room, QStringLiteral("voice"), false);
        QTRY_VERIFY(opened(s, QStringLiteral("videoTermsDialog")));
        // (The refused dialog may linger a moment before it goes.)
        QTRY_VERIFY(s.find(QStringLiteral("videoTermsNoDevicesNote"))->property("visible").toBool());
        QTRY_VERIFY(!s.find(QStringLiteral("videoTermsCamera"))->property("visible").toBool());
        QVERIFY(s.find(QStringLiteral("videoTermsMicrophone"))->property("visible").toBool());
        // Read to the end with the mouse wheel over the rules, as a person
        // does: the button comes on, the hint goes.
        accept = s.find(QStringLiteral("videoTermsAccept"));
        // Both pointers are looked up again because the earlier ones belong to the first dialog,
        // which may be going away.
        body = s.find(QStringLiteral("videoTermsBody"));
        QVERIFY(!accept->property("enabled").toBool());
        QCOMPARE(body->property("contentY").toReal(), 0.0);
        QVERIFY(wheel(qobject_cast<QQuickItem*>(body), -1));
        QVERIFY(body->property("contentY").toReal() > 0);
        // Twenty turns are the limit, so rules that cannot be scrolled to their end fail the check
        // below instead of looping for ever.
        for (int turn = 0; turn < 20 && !accept->property("enabled").toBool(); ++turn)
            QVERIFY(wheel(qobject_cast<QQuickItem*>(body), -3));
        QVERIFY(accept->property("enabled").toBool());
        QVERIFY(!s.find(QStringLiteral("videoTermsScrollHint"))->property("visible").toBool());
        QVERIFY(s.settle());
        saved(QStringLiteral("wheel"));
        // And back up with it.
        QVERIFY(wheel(qobject_cast<QQuickItem*>(body), 3));
        QVERIFY(body->property("contentY").toReal() < end);
        layer->terms()->reject();
        QTRY_VERIFY(!layer->terms());

        // The attachment menu's call sheet: "Mensaje de voz" opens the chat
        // screen's voice-message dialog.
        layer->mostrarMenuConferencia(QStringLiteral("#orbelnet"));
        QTRY_VERIFY(opened(s, QStringLiteral("callSheet")));
        QCOMPARE(s.find(QStringLiteral("callSheetVideo"))->property("text").toString(), QStringLiteral("Videoconferencia"));
        QMetaObject::invokeMethod(s.find(QStringLiteral("callSheetVoice")), "clicked");
        QTRY_VERIFY(opened(s, QStringLiteral("voiceMessageDialog")));
    }

    void callPage_data() { themeRows({ "Oscuro", "Claro" }); }
    void callPage()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(QStringLiteral("call-page"), theme);
        ScriptedIrcServer server;
        CallsLayerState* layer = openCalls(theme, server);
        QVERIFY(layer);
        // Without a page this yields Connecting, so waiting for Failed or Participants cannot
        // succeed on a page that is absent. The page is fetched anew at each call, since it comes
        // and goes with the call.
        const auto body = [layer] { return layer->page() ? layer->page()->body() : CallPageState::Body::Connecting; };

        // Turning autoConnect off holds the call in its connecting stage until answerConnect is
        // called. It has to be in place before the call starts.
        _client->scripted.setUp = [](ScriptedConferenceRoom& room) { room.autoConnect = false; };
        layer->startLiveKitVideoCall(QStringLiteral("orbelnet-private-1741165620000"), QStringLiteral("Nube"), false,
                                     false, false);
        QTRY_VERIFY(s.find(QStringLiteral("callPage"))->property("visible").toBool());
        QTRY_VERIFY(_client->current());
        QVERIFY(s.settle());
        saved(QStringLiteral("connecting"));

        _client->current()->answerConnect(false);
        QTRY_COMPARE(body(), CallPageState::Body::Failed);
        QVERIFY(s.find(QStringLiteral("callPageRetry"))->property("visible").toBool());
        QVERIFY(s.settle());
        saved(QStringLiteral("failed"));

        // This replaces the earlier setUp, so autoConnect keeps its default and the retry gets
        // through with no answerConnect.
        _client->scripted.setUp = [](ScriptedConferenceRoom& room) {
            room.local = ConferenceParticipantInfo { QStringLiteral("Nube"), {}, true, false, false };
        };
        QMetaObject::invokeMethod(s.find(QStringLiteral("callPageRetry")), "clicked");
        QTRY_COMPARE(body(), CallPageState::Body::Participants);
        QCOMPARE(layer->page()->columns(), 1);
        QVERIFY(s.settle());
        saved(QStringLiteral("one"));

        ScriptedConferenceRoom* room = _client->current();
        // Writing the list does not announce it; raise() below does. With the local participant
        // the room now holds three, and the column count goes from 1 to 2. It is compared without
        // a wait, so it has to change during raise().
        room->remotes = {
            ConferenceParticipantInfo { QStringLiteral("Lirio"), {}, false, true, false },
            ConferenceParticipantInfo { QStringLiteral("Bruma_del_amanecer_con_un_nick_largo"), {}, false, false, true },
        };
        room->raise(ConferenceEvent::Kind::ParticipantConnected, QStringLiteral("Lirio"));
        QCOMPARE(layer->page()->columns(), 2);
        QVERIFY(s.settle());
        saved(QStringLiteral("three"));

        // "Salir" closes the page.
        QMetaObject::invokeMethod(s.find(QStringLiteral("callPageLeaveButton")), "clicked");
        QTRY_VERIFY(!layer->page());
        QTRY_VERIFY(!s.find(QStringLiteral("callPage"))->property("visible").toBool());
    }
};

WL_SHOTS_MAIN(TstCallsScreens)
#include "tst_calls_screens.moc"
