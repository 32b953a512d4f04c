// The help assistant's dialog as a person sees it over the chat screen, in
// a real X window, driven through its buttons and field on scripted speech
// engines: idle with the help channel's welcome, listening with the words
// heard, with the answer, and with the recogniser's error. A typed question
// disables the field and hides both buttons until its answer is shown.
// Opened from the main menu on the desktop's speech input, it has no
// welcome, says speech input is unavailable, and answers typed questions.

#include "../../qml/shot_case.h"
#include "providers/assistant_actions.h"
#include "screens/assistant/voice_assistant_dialog_state.h"
#include "scripted_speech_engines.h"
#include "services/voice_assistant_service.h"
#include "test_main.h"

// Each test installs its own assistant service on the fixture's clock before it connects and opens
// the chat. Delayed steps of the service then happen only when the test moves that clock, which
// lets in-between states such as processing be checked without racing a real timer.
class TstVoiceAssistantScreens : public ShotCase {
    Q_OBJECT

private slots:
    // Qt Test pairs this with assistantDialog by the "_data" suffix, so the whole walk through the
    // dialog runs once for each theme.
    void assistantDialog_data() { themeRows({ "Oscuro", "Claro" }); }
    void assistantDialog()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(QStringLiteral("voice-assistant"), theme);

        auto in = std::make_unique<ScriptedSpeechInput>();
        auto out = std::make_unique<ScriptedSpeechOutput>();
        // The plain pointers are taken before the engines move into the service, which owns them
        // from then on. They stay usable only while that service lives.
        ScriptedSpeechInput* mic = in.get();
        ScriptedSpeechOutput* voice = out.get();
        QVERIFY(_fx->scope->install(voiceAssistantServiceProvider,
                                    std::make_unique<VoiceAssistantService>(std::move(in), std::move(out),
                                                                            _fx->clock)));
        ScriptedIrcServer server;
        QVERIFY(server.listen());
        QVERIFY(connectNube(server));
        joinOrbelnetAsNube();
        QVERIFY(openChat(theme));

        QVERIFY(_fx->scope->read(assistantActionsProvider).showVoiceAssistantDialog(QStringLiteral("#cau")));
        QTRY_VERIFY(opened(s, QStringLiteral("voiceAssistantDialog")));
        const auto item = [&s](const char* name) { return s.find(QString::fromLatin1(name)); };
        // An item that does not exist counts as not shown, so a negative check passes both for a
        // hidden item and for one that was never created.
        const auto shown = [&](const char* name) {
            QObject* o = item(name);
            return o && o->property("visible").toBool();
        };
        // Raises the button's signal directly, with no pointer position and no look at whether it
        // is enabled. That is why the enabled state of the send button is checked separately. The
        // QVERIFY2 returns from the lambda, not from the test.
        const auto click = [&](const char* name) {
            QObject* o = item(name);
            QVERIFY2(o, name);
            QMetaObject::invokeMethod(o, "clicked");
        };
        QVERIFY(shown("voiceAssistantWelcome"));
        QCOMPARE(item("voiceAssistantWelcomeTitle")->property("text").toString(), QStringLiteral("Bienvenido a #cau"));
        QVERIFY(shown("voiceAssistantSpeakButton"));
        QVERIFY(!shown("voiceAssistantStopButton"));
        // With nothing typed there is no question to send.
        QVERIFY(!item("voiceAssistantSendButton")->property("enabled").toBool());
        QVERIFY(s.settle());
        saved(QStringLiteral("idle"));

        click("voiceAssistantSpeakButton");
        QTRY_VERIFY(shown("voiceAssistantListening"));
        // These words leave the recogniser listening: the transcript appears while the stop button
        // stays and the question field is off.
        mic->hear(QStringLiteral("quiero registrar mi nick"), false);
        QTRY_VERIFY(shown("voiceAssistantTranscript"));
        QVERIFY(shown("voiceAssistantStopButton"));
        QVERIFY(!shown("voiceAssistantSpeakButton"));
        QVERIFY(!item("voiceAssistantQuestionField")->property("enabled").toBool());
        QVERIFY(s.settle());
        saved(QStringLiteral("listening"));

        // "Detener" asks what was heard.
        click("voiceAssistantStopButton");
        // The answer waits on the test clock, so nothing is shown until the due step is fired.
        _fx->clock.fireDue();
        QTRY_VERIFY(shown("voiceAssistantResponse"));
        QVERIFY(item("voiceAssistantResponseText")->property("text").toString().startsWith(QStringLiteral("Para registrar una cuenta en Orbelnet")));
        // Only the answer has been spoken so far; neither the welcome nor the words heard were
        // read aloud.
        QCOMPARE(voice->said.size(), 1);
        QVERIFY(!shown("voiceAssistantListening"));
        QVERIFY(shown("voiceAssistantSpeakButton"));
        QVERIFY(s.settle());
        saved(QStringLiteral("answer"));

        click("voiceAssistantSpeakButton");
        QTRY_VERIFY(shown("voiceAssistantListening"));
        mic->fail();
        QTRY_VERIFY(shown("voiceAssistantError"));
        QCOMPARE(item("voiceAssistantErrorText")->property("text").toString(), voice_assistant::kRecognitionErrorText);
        QVERIFY(!shown("voiceAssistantListening"));
        QVERIFY(s.settle());
        saved(QStringLiteral("error"));
        // Moves the clock by the error's own closing time instead of waiting for it, so the typed
        // question starts from a dialog without the error.
        _fx->clock.advance(VoiceAssistantService::kErrorCloseMs);

        // A typed question: the field is off and neither button shows until
        // the answer is in.
        QObject* field = item("voiceAssistantQuestionField");
        // Key events go to the view, which hands them to the item with active focus. Keys sent
        // before the field has it would not reach the field.
        QMetaObject::invokeMethod(field, "forceActiveFocus");
        QTRY_VERIFY(field->property("activeFocus").toBool());
        // Sends one key click per character up to the terminating zero, so "memo" arrives as four
        // separate keystrokes, as from a keyboard.
        for (const char* c = "memo"; *c; ++c)
            QTest::keyClick(s.view(), *c);
        QTRY_VERIFY(item("voiceAssistantSendButton")->property("enabled").toBool());
        click("voiceAssistantSendButton");
        // This state holds for as long as the test needs, because the clock stands still until
        // fireDue below.
        QTRY_VERIFY(shown("voiceAssistantProcessing"));
        QVERIFY(!field->property("enabled").toBool());
        QVERIFY(!shown("voiceAssistantSpeakButton"));
        QVERIFY(!shown("voiceAssistantStopButton"));
        QVERIFY(!shown("voiceAssistantError"));
        _fx->clock.fireDue();
        QTRY_VERIFY(!shown("voiceAssistantProcessing"));
        QVERIFY(item("voiceAssistantResponseText")->property("text").toString().startsWith(QStringLiteral("Para enviar un memo")));
        // The sent question is cleared from the field, which is ready for the next one.
        QCOMPARE(field->property("text").toString(), QString());
        QVERIFY(field->property("enabled").toBool());

        // The cross closes the dialog and stops the voice.
        click("voiceAssistantCloseButton");
        QTRY_VERIFY(!shown("voiceAssistantDialog"));
        QVERIFY(!_fx->scope->read(voiceAssistantServiceProvider).isSpeaking());
        // Set back while the scope and the local scripted server still exist; the server goes when
        // the test returns.
        _fx->scope->read(connectionStatusProvider).set(false);
    }

    // From the main menu on the desktop's own speech input: no welcome, the
    // not-available text at once, and typed questions still answered.
    void fromTheMenuWithoutSpeechInput()
    {
        ScreenshotSaver& s = *_saver;
        // Only the input is the desktop's own; the output stays scripted, so the answer is still
        // not spoken aloud.
        QVERIFY(_fx->scope->install(voiceAssistantServiceProvider,
                                    std::make_unique<VoiceAssistantService>(makeDesktopSpeechInput(),
                                                                            std::make_unique<ScriptedSpeechOutput>(),
                                                                            _fx->clock)));
        ScriptedIrcServer server;
        QVERIFY(server.listen());
        QVERIFY(connectNube(server));
        joinOrbelnetAsNube();
        ChatScreenState* chat = openChat(QStringLiteral("Oscuro"));
        QVERIFY(chat);
        // Goes through the chat screen's menu choice rather than the assistant action, so no
        // channel name is passed along and no welcome is expected.
        chat->chooseMenuItem(QStringLiteral("voice"));
        QTRY_VERIFY(opened(s, QStringLiteral("voiceAssistantDialog")));
        const auto shown = [&s](const char* name) {
            QObject* o = s.find(QString::fromLatin1(name));
            return o && o->property("visible").toBool();
        };
        QVERIFY(!shown("voiceAssistantWelcome"));
        // Nothing was clicked and the clock was not moved: the text comes from opening the dialog
        // alone. The speak button stays on offer beside it.
        QTRY_VERIFY(shown("voiceAssistantError"));
        QCOMPARE(s.find(QStringLiteral("voiceAssistantErrorText"))->property("text").toString(),
                 voice_assistant::kNotAvailableText);
        QVERIFY(shown("voiceAssistantSpeakButton"));

        QObject* field = s.find(QStringLiteral("voiceAssistantQuestionField"));
        QMetaObject::invokeMethod(field, "forceActiveFocus");
        QTRY_VERIFY(field->property("activeFocus").toBool());
        for (const char* c = "radio"; *c; ++c)
            QTest::keyClick(s.view(), *c);
        // Return sends the question here, where the other test uses the send button, so both ways
        // are covered.
        QTest::keyClick(s.view(), Qt::Key_Return);
        QTRY_VERIFY(shown("voiceAssistantProcessing"));
        // A question being processed takes the place of the not-available text.
        QVERIFY(!shown("voiceAssistantError"));
        _fx->clock.fireDue();
        QTRY_VERIFY(shown("voiceAssistantResponse"));
        QVERIFY(s.find(QStringLiteral("voiceAssistantResponseText"))
                    ->property("text")
                    .toString()
                    .startsWith(QStringLiteral("Orbelnet tiene la estación Tessaly Radio")));
        _fx->scope->read(connectionStatusProvider).set(false);
    }
};

WL_SHOTS_MAIN(TstVoiceAssistantScreens)
#include "tst_voice_assistant_screens.moc"
