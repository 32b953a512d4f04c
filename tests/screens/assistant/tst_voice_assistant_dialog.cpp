// The help assistant's dialog state over scripted speech engines and a test
// clock: the welcome, a spoken question from "Hablar" to the answer read
// aloud, "Detener" with and without words, the recogniser's error, typed
// questions, the desktop's speech input that is not available, and closing
// while an answer is on its way.

#include "../../providers/scope_fixture.h"
#include "providers/assistant_actions.h"
#include "screens/assistant/voice_assistant_dialog_state.h"
#include "scripted_speech_engines.h"
#include "services/voice_assistant_service.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The dialog's state in a scope whose assistant runs on scripted engines
// (or on the desktop's speech input when asked).
struct DialogFixture : ScopeFixture {
    // Borrowed, as the service owns the engine. It stays null with the desktop's speech input, so
    // tests built that way must not touch it.
    ScriptedSpeechInput* mic = nullptr;
    // Borrowed in the same way, but set in both modes: the output is always the scripted one.
    ScriptedSpeechOutput* voice = nullptr;

    explicit DialogFixture(bool desktopInput = false)
    {
        auto out = std::make_unique<ScriptedSpeechOutput>();
        voice = out.get();
        std::unique_ptr<SpeechInput> in;
        if (desktopInput) {
            in = makeDesktopSpeechInput();
        } else {
            // Held by its concrete type first, so that the raw pointer can be taken before
            // ownership moves into the base-class pointer.
            auto scripted = std::make_unique<ScriptedSpeechInput>();
            mic = scripted.get();
            in = std::move(scripted);
        }
        // The service is installed before anything reads it; dialog() and service() then work on
        // this one. It gets the fixture's clock, so its delays pass only when a test moves that
        // clock.
        scope->install(voiceAssistantServiceProvider,
                       std::make_unique<VoiceAssistantService>(std::move(in), std::move(out), clock));
    }
    VoiceAssistantDialogState& dialog()
    {
        // The actions object in the scope is the dialog's state itself; the cast gives the tests
        // its getters as well.
        return *qobject_cast<VoiceAssistantDialogState*>(&scope->read(assistantActionsProvider));
    }
    VoiceAssistantService& service() { return scope->read(voiceAssistantServiceProvider); }
};

// Compared word for word with both the shown and the spoken answer, so a change to the help text
// has to be made here too.
const QString kMemoAnswer = QStringLiteral(
    "Para enviar un memo, usa: /msg MemoServ SEND seguido del nick y el mensaje. Para leer memos: /msg MemoServ READ");

} // namespace

// Each test builds its own DialogFixture, so no question, error or spoken text carries over to the
// next. Answers are held back until the clock is moved, which lets a test look at the state in
// between.
class TestVoiceAssistantDialog : public QObject {
    Q_OBJECT

private slots:
    // A null channel stands for opening from the menu and gives no welcome; a channel name gives
    // one with that name in its title.
    void welcome_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<bool>("welcome");
        QTest::newRow("from the menu") << QString() << false;
        QTest::newRow("#cau") << "#cau" << true;
    }
    void welcome()
    {
        QFETCH(QString, channel);
        QFETCH(bool, welcome);
        DialogFixture f;
        VoiceAssistantDialogState& d = f.dialog();
        // The spy is in place before the dialog opens, so it counts the one signal of the opening.
        QSignalSpy opened(&d, &VoiceAssistantDialogState::openChanged);
        QVERIFY(d.showVoiceAssistantDialog(channel));
        QVERIFY(d.isOpen());
        QCOMPARE(opened.size(), 1);
        QCOMPARE(d.showWelcome(), welcome);
        if (welcome)
            QCOMPARE(d.welcomeTitle(), QStringLiteral("Bienvenido a #cau"));
        // The text is there in both rows, whether or not the welcome is shown.
        QVERIFY(d.welcomeText().contains(
            QStringLiteral("• Información sobre bots (quillon, tessalysong, vigia, lobo, trivial, video)")));
        QVERIFY(d.errorMessage().isEmpty());
        QVERIFY(d.showSpeakButton());
        QVERIFY(d.fieldEnabled());
        // The field is enabled but still empty, so there is nothing to send.
        QVERIFY(!d.canSend());
    }

    void spokenQuestionIsAnsweredAndRead()
    {
        DialogFixture f;
        VoiceAssistantDialogState& d = f.dialog();
        d.showVoiceAssistantDialog(QString());
        d.startListening();
        QVERIFY(d.isListening());
        QVERIFY(!d.showSpeakButton());
        QVERIFY(!d.fieldEnabled());
        QCOMPARE(f.mic->listens, 1);
        // A second press while listening starts nothing.
        d.startListening();
        QCOMPARE(f.mic->listens, 1);
        // The second argument tells whether the result is final. A partial one goes into the
        // transcript as it is, trailing blank included.
        f.mic->hear(QStringLiteral("cómo envío un "), false);
        QCOMPARE(d.transcript(), QStringLiteral("cómo envío un "));
        // Both boxes while the answer is looked up.
        bool bothBoxes = false;
        // Processing and listening are both on only inside the clock step that answers, and both
        // are off again when it returns. Only a slot on changed() can catch that moment.
        connect(&d, &VoiceAssistantDialogState::changed, this,
                [&] { bothBoxes = bothBoxes || (d.isProcessing() && d.isListening()); });
        f.mic->hear(QStringLiteral("cómo envío un memo"), true);
        // The final words don't end the capture at once. One millisecond short of the delay
        // nothing has happened yet, and the last one brings the answer.
        f.clock.advance(VoiceAssistantService::kFinalCloseMs - 1);
        QVERIFY(!bothBoxes);
        f.clock.advance(1);
        QVERIFY(bothBoxes);
        QCOMPARE(d.response(), kMemoAnswer);
        QVERIFY(!d.isProcessing());
        QVERIFY(!d.isListening());
        // The whole list is compared, so the answer must be spoken exactly once and nothing else
        // with it.
        QCOMPARE(f.voice->said, QStringList { kMemoAnswer });
        QVERIFY(d.errorMessage().isEmpty());
    }

    // "un memo" finds the memo answer although it was never a final result. Silence and blanks
    // both end in the text for no words.
    void stopAsksWhatWasHeard_data()
    {
        QTest::addColumn<QString>("heard");
        QTest::addColumn<QString>("response");
        QTest::addColumn<QString>("error");
        QTest::newRow("after words") << "un memo" << kMemoAnswer << QString();
        QTest::newRow("before any word") << QString() << QString() << voice_assistant::kNoWordsText;
        QTest::newRow("blanks only") << "   " << QString() << voice_assistant::kNoWordsText;
    }
    void stopAsksWhatWasHeard()
    {
        QFETCH(QString, heard);
        QFETCH(QString, response);
        QFETCH(QString, error);
        DialogFixture f;
        VoiceAssistantDialogState& d = f.dialog();
        d.showVoiceAssistantDialog(QString());
        d.startListening();
        // With nothing heard the engine is never called, which is a different case from hearing
        // blanks.
        if (!heard.isEmpty())
            f.mic->hear(heard, false);
        d.stopListening();
        QVERIFY(!d.isListening());
        QVERIFY(!f.mic->listening);
        // Stopping closes the microphone at once, but the answer comes only when the clock runs.
        f.clock.fireDue();
        QCOMPARE(d.response(), response);
        QCOMPARE(d.errorMessage(), error);
        // An answer is spoken once; the error for no words is shown and not read aloud.
        QCOMPARE(f.voice->said.size(), response.isEmpty() ? 0 : 1);
        QVERIFY(d.showSpeakButton());
    }

    void recognitionErrorShowsItsText()
    {
        DialogFixture f;
        VoiceAssistantDialogState& d = f.dialog();
        d.showVoiceAssistantDialog(QString());
        d.startListening();
        // Blanks don't count as words, so the "done" that follows ends in the recogniser's error.
        f.mic->hear(QStringLiteral("  "), false);
        f.mic->status(QStringLiteral("done"));
        QCOMPARE(d.errorMessage(), voice_assistant::kRecognitionErrorText);
        QVERIFY(!d.isListening());
        // Time goes past the closing delay so that the late end of the capture gets its chance to
        // ask a question or replace the error.
        f.clock.advance(VoiceAssistantService::kErrorCloseMs);
        f.clock.fireDue();
        // The end of the stream after the marker asks nothing.
        QCOMPARE(d.errorMessage(), voice_assistant::kRecognitionErrorText);
        QVERIFY(d.response().isEmpty());
        QVERIFY(!d.isProcessing());
        // The next question clears it.
        d.startListening();
        QVERIFY(d.errorMessage().isEmpty());
    }

    void typedQuestion()
    {
        DialogFixture f;
        VoiceAssistantDialogState& d = f.dialog();
        d.showVoiceAssistantDialog(QStringLiteral("#ayuda"));
        // Created after the opening, so it counts only the changes made by typing. The blanks
        // leave canSend false and emit nothing, which is why the count is 1 after "  memo  ".
        QSignalSpy canSend(&d, &VoiceAssistantDialogState::canSendChanged);
        // Blanks do nothing, and cannot be sent.
        d.setQuestion(QStringLiteral("   "));
        QVERIFY(!d.canSend());
        d.sendTextQuestion();
        QVERIFY(!d.isProcessing());

        d.setQuestion(QStringLiteral("  memo  "));
        QVERIFY(d.canSend());
        QCOMPARE(canSend.size(), 1);
        d.sendTextQuestion();
        // Sending marks the question as under way immediately and locks the field; the answer
        // waits for the clock.
        QVERIFY(d.isProcessing());
        QVERIFY(!d.fieldEnabled());
        QVERIFY(!d.canSend());
        QVERIFY(!d.showSpeakButton());
        QVERIFY(!d.isListening()); // no "Detener" either
        f.clock.fireDue();
        // The blanks around the word make no difference: the answer is the same as for "memo".
        QCOMPARE(d.response(), kMemoAnswer);
        // The field is emptied once the answer is in, ready for the next question.
        QVERIFY(d.question().isEmpty());
        QVERIFY(d.fieldEnabled());
        QVERIFY(d.showSpeakButton());
        QCOMPARE(f.voice->said, QStringList { kMemoAnswer });

        // Two in quick succession: the voice cuts the first answer off.
        d.setQuestion(QStringLiteral("radio"));
        d.sendTextQuestion();
        f.clock.fireDue();
        d.setQuestion(QStringLiteral("op"));
        d.sendTextQuestion();
        f.clock.fireDue();
        // Three answers were spoken: memo, radio and op. Two were cut off, memo by radio and radio
        // by op; the last still stands, and its text is the one shown.
        QCOMPARE(f.voice->said.size(), 3);
        QCOMPARE(f.voice->stopped.size(), 2);
        QVERIFY(d.response().startsWith(QStringLiteral("Para dar operador")));
    }

    // The desktop has no speech input: the dialog says so at once, "Hablar"
    // ends in the recogniser's error, and typed questions are answered.
    void desktopSpeechInput()
    {
        DialogFixture f(true);
        VoiceAssistantDialogState& d = f.dialog();
        d.showVoiceAssistantDialog(QString());
        // The error is there from the opening, before anyone presses a button.
        QCOMPARE(d.errorMessage(), voice_assistant::kNotAvailableText);
        QVERIFY(d.showSpeakButton());

        d.startListening();
        QVERIFY(d.isListening());
        // This error comes through the event loop and not the test clock, so the test waits for it
        // in real time. Listening is still on just before.
        QTRY_COMPARE(d.errorMessage(), voice_assistant::kRecognitionErrorText);
        QVERIFY(!d.isListening());

        d.setQuestion(QStringLiteral("¿Cómo cambio mi contraseña?"));
        d.sendTextQuestion();
        // Sending a question clears the old error at once, before its answer arrives.
        QVERIFY(d.errorMessage().isEmpty());
        f.clock.fireDue();
        QVERIFY(d.response().startsWith(QStringLiteral("Para cambiar tu contraseña")));
    }

    // Closing ends the capture and the speech, and an answer on its way is
    // neither shown nor spoken; the next opening starts fresh.
    void closingDropsWhatIsUnderWay()
    {
        DialogFixture f;
        VoiceAssistantDialogState& d = f.dialog();
        d.showVoiceAssistantDialog(QStringLiteral("#cau"));
        d.setQuestion(QStringLiteral("memo"));
        d.sendTextQuestion();
        f.clock.fireDue();
        // The scripted voice is still speaking the first answer here, so closing has speech to
        // stop.
        QVERIFY(f.service().isSpeaking());
        // The second question is sent but the clock is not moved, so its answer is still pending
        // when the dialog closes.
        d.setQuestion(QStringLiteral("radio"));
        d.sendTextQuestion();
        d.close();
        QVERIFY(!d.isOpen());
        QVERIFY(!f.service().isSpeaking());
        f.clock.fireDue();
        // The clock has run after the closing and the count is still 1, the memo answer: the one
        // for "radio" was dropped.
        QCOMPARE(f.voice->said.size(), 1);

        d.showVoiceAssistantDialog(QString());
        QVERIFY(d.response().isEmpty());
        QVERIFY(d.question().isEmpty());
        QVERIFY(!d.isProcessing());
        // The first opening was for #cau; this one has no channel, and the old welcome must not
        // come back.
        QVERIFY(!d.showWelcome());
        d.startListening();
        f.mic->hear(QStringLiteral("memo"), false);
        // Closing with words already heard differs from stopListening(): they are thrown away and
        // not asked, so even later there is no answer and no error.
        d.close();
        QVERIFY(!f.mic->listening);
        QVERIFY(!f.service().isListening());
        f.clock.advance(1000);
        QVERIFY(d.errorMessage().isEmpty());
        QCOMPARE(f.voice->said.size(), 1);
    }
};

// No GUI application is needed, because the tests drive the state object and load no QML.
WL_TEST_GUILESS_MAIN(TestVoiceAssistantDialog)
#include "tst_voice_assistant_dialog.moc"
