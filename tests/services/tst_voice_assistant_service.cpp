// The help assistant's engine over scripted speech engines and a test clock:
// the canned answers, what one capture's stream carries and when it ends,
// and the voice cutting one text off for the next.

#include "manual_time_source.h"
#include "scripted_speech_engines.h"
#include "services/voice_assistant_service.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Builds a ready service for one test. The service takes over both engines, and the raw pointers,
// valid only while it lives, let the test play the engines' side. The clock is declared before the
// service so that it is destroyed after it.
struct Rig {
    ManualTimeSource clock;
    ScriptedSpeechInput* mic = nullptr;
    ScriptedSpeechOutput* voice = nullptr;
    std::unique_ptr<VoiceAssistantService> service;

    Rig()
    {
        auto in = std::make_unique<ScriptedSpeechInput>();
        auto out = std::make_unique<ScriptedSpeechOutput>();
        // The pointers have to be taken before the moves below, which leave in and out empty.
        mic = in.get();
        voice = out.get();
        service = std::make_unique<VoiceAssistantService>(std::move(in), std::move(out), clock);
        service->initialize();
    }
};

// Everything one stream carried, and whether it ended.
struct Reader {
    // Connects right after the capture starts, before the test lets the microphone hear anything,
    // so no text is missed. The lambdas hold this, so a Reader must not be copied or moved once it
    // is built.
    QStringList texts;
    bool ended = false;
    explicit Reader(VoiceCaptureStream* stream)
    {
        QObject::connect(stream, &VoiceCaptureStream::textAdded, [this](const QString& t) { texts << t; });
        QObject::connect(stream, &VoiceCaptureStream::ended, [this] { ended = true; });
    }
};

// The expected answers are compared whole, so any change of wording or punctuation in the
// service's answers has to be made here as well.
const QString kChannelAnswer = QStringLiteral(
    "Para registrar un canal, primero debes ser operador del canal. Luego usa: /msg ChanServ REGISTER seguido del "
    "nombre del canal. Por ejemplo: /msg ChanServ REGISTER #micanal");
const QString kOpAnswer = QStringLiteral(
    "Para dar operador a un usuario en un canal, usa: /msg ChanServ OP seguido del canal y el nick. Por ejemplo: /msg "
    "ChanServ OP #micanal nombreUsuario");
const QString kHostAnswer = QStringLiteral(
    "Para cambiar tu hostname, usa: /msg HostServ SET seguido del hostname deseado. Debes estar identificado.");
const QString kVideoAnswer = QStringLiteral(
    "Las videollamadas están disponibles para usuarios que hayan verificado su email o tengan más de 7 días "
    "registrados. Puedes iniciar una videollamada desde el menú del canal.");
const QString kDefaultAnswer = QStringLiteral(
    "Lo siento, no tengo información específica sobre esa pregunta. Puedes consultar la documentación de Orbelnet o "
    "preguntar en el canal #orbelnet. Si tienes una API key de OpenAI configurada, podré darte respuestas más "
    "detalladas.");

} // namespace

// Each test drives the service from both ends: it calls the service as the dialog would, and makes
// the scripted microphone or voice report what real engines would. Text reaches a Reader through
// the capture's stream, while delayed answers and closes wait in the manual clock until the test
// moves it. No test sleeps, so the exact millisecond of a close can be checked.
class TestVoiceAssistantService : public QObject {
    Q_OBJECT

private slots:
    void answers_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("answer");
        const QString account = QStringLiteral(
            "Para registrar una cuenta en Orbelnet, usa el comando: /msg NickServ REGISTER seguido de tu contraseña y "
            "email. Por ejemplo: /msg NickServ REGISTER TuContraseña123 tu@correo.es");
        QTest::newRow("registrar canal") << "¿Cómo puedo registrar canal propio?" << kChannelAnswer;
        QTest::newRow("register channel") << "how to register channel" << kChannelAnswer;
        // "register" without a word for channel falls to the account answer, even though the text
        // names a channel with "#".
        QTest::newRow("register alone is the account") << "I want to register #sala" << account;
        QTest::newRow("identify, same sample password")
            << "no sé hacer login"
            << "Para identificarte, usa: /msg NickServ IDENTIFY seguido de tu contraseña. Por ejemplo: /msg NickServ "
               "IDENTIFY TuContraseña123";
        QTest::newRow("hostname") << "quiero un hostname bonito" << kHostAnswer;
        QTest::newRow("videollamada") << "¿puedo hacer una videollamada?" << kVideoAnswer;
        // Keywords match anywhere inside a word: "copiar" contains "op", so the question gets the
        // operator answer.
        QTest::newRow("copiar matches op") << "¿cómo copiar un mensaje?" << kOpAnswer;
        // Both "registrar" and "op" match, and the order of the keyword rows decides, not the
        // number of matches.
        QTest::newRow("an earlier row wins over op") << "registrar y luego op" << account;
        QTest::newRow("upper case") << "REGISTRAR CANAL" << kChannelAnswer;
        QTest::newRow("no keyword") << "¿qué tiempo hace hoy?" << kDefaultAnswer;
        QTest::newRow("empty") << "" << kDefaultAnswer;
    }
    void answers()
    {
        QFETCH(QString, question);
        QFETCH(QString, answer);
        QCOMPARE(VoiceAssistantService::_getPredefinedResponse(question), answer);
    }

    // The answer comes on a later turn, and not to a context that is gone.
    void answerArrivesLater()
    {
        Rig r;
        QStringList got;
        QObject context;
        r.service->getAIResponse(QStringLiteral("memo"), &context, [&got](const QString& a) { got << a; });
        // Empty here shows that the callback is not run from inside getAIResponse(). The answer
        // waits until the clock fires it.
        QVERIFY(got.isEmpty());
        r.clock.fireDue();
        QCOMPARE(got.size(), 1);
        QVERIFY(got.first().startsWith(QStringLiteral("Para enviar un memo")));

        auto gone = std::make_unique<QObject>();
        r.service->getAIResponse(QStringLiteral("memo"), gone.get(), [&got](const QString& a) { got << a; });
        // The context goes while its answer is still waiting, so firing the clock must leave the
        // count at 1.
        gone.reset();
        r.clock.fireDue();
        QCOMPARE(got.size(), 1);
    }

    void voiceSettings()
    {
        Rig r;
        // The voice takes the language with a hyphen, while the locale id handed to the microphone
        // uses an underscore. The two spellings are not interchangeable.
        QCOMPARE(r.voice->language, QStringLiteral("es-ES"));
        QCOMPARE(r.voice->rate, 0.0);
        QCOMPARE(r.voice->pitch, 0.0);
        QCOMPARE(r.voice->volume, 1.0);
        QCOMPARE(r.service->localeId(), std::optional<QString>(QStringLiteral("es_ES")));
    }

    void partialsThenFinal()
    {
        Rig r;
        Reader read(r.service->startListening());
        QVERIFY(r.service->isListening());
        QCOMPARE(r.mic->listens, 1);
        QCOMPARE(r.mic->lastOptions.localeId, QStringLiteral("es_ES"));
        QCOMPARE(r.mic->lastOptions.listenForMs, 30'000);
        QCOMPARE(r.mic->lastOptions.pauseForMs, 3'000);
        // Each result repeats the whole phrase so far, not just the new words, so whoever reads
        // the stream has to replace the earlier text and not append to it.
        r.mic->hear(QStringLiteral("cómo "), false);
        r.mic->hear(QStringLiteral("cómo registro "), false);
        r.mic->hear(QStringLiteral("  cómo registro un canal  "), true);
        // Partial texts pass through unchanged, with their trailing blank. Only the final one is
        // trimmed at both ends.
        QCOMPARE(read.texts,
                 (QStringList { "cómo ", "cómo registro ", "cómo registro un canal" }));
        // Listening ends with the final text itself. Only the closing of the stream is delayed.
        QVERIFY(!r.service->isListening());
        QCOMPARE(r.mic->stops, 1);
        // Closed 50 ms after the final text.
        r.clock.advance(VoiceAssistantService::kFinalCloseMs - 1);
        QVERIFY(!read.ended);
        r.clock.advance(1);
        QVERIFY(read.ended);
    }

    // Trimming leaves nothing of the blank final text, so none is sent. The stream then closes
    // after the normal delay and without the error marker, as this is not a failure.
    void blankFinalEndsEmpty()
    {
        Rig r;
        Reader read(r.service->startListening());
        r.mic->hear(QStringLiteral("   "), true);
        r.clock.advance(VoiceAssistantService::kFinalCloseMs);
        QVERIFY(read.texts.isEmpty());
        QVERIFY(read.ended);
    }

    // An engine may report that it is done before it delivers its final text. While real words are
    // held, "done" and "notListening" end nothing, and a whole second passes without a close.
    void doneWithWordsHeldWaitsForTheFinal()
    {
        Rig r;
        Reader read(r.service->startListening());
        r.mic->hear(QStringLiteral("radio"), false);
        r.mic->status(QStringLiteral("done"));
        r.mic->status(QStringLiteral("notListening"));
        r.clock.advance(1000);
        QVERIFY(r.service->isListening());
        QVERIFY(!read.ended);
        r.mic->hear(QStringLiteral("radio"), true);
        r.clock.advance(VoiceAssistantService::kFinalCloseMs);
        // The final text is sent even when it equals the last partial one, hence the word twice.
        QCOMPARE(read.texts, (QStringList { "radio", "radio" }));
        QVERIFY(read.ended);
    }

    void failuresEndWithTheMarker_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("engine error") << "error";
        QTest::newRow("done without words") << "done";
        QTest::newRow("notListening without words") << "notListening";
    }
    void failuresEndWithTheMarker()
    {
        QFETCH(QString, how);
        Rig r;
        Reader read(r.service->startListening());
        // Blanks are no words.
        r.mic->hear(QStringLiteral(" "), false);
        if (how == QLatin1String("error"))
            r.mic->fail();
        else
            r.mic->status(how);
        QVERIFY(!r.service->isListening());
        // The blank partial text is still passed on, but it does not count as held words, so
        // "done" and "notListening" end here as failures instead of waiting as they do after
        // "radio".
        QCOMPARE(read.texts, (QStringList { " ", VoiceAssistantService::kErrorMarker }));
        // Closed 100 ms after the marker.
        r.clock.advance(VoiceAssistantService::kErrorCloseMs - 1);
        QVERIFY(!read.ended);
        r.clock.advance(1);
        QVERIFY(read.ended);
        // Nothing more once it is over.
        r.mic->fail();
        // The second failure comes after the close and must not add another marker.
        QCOMPARE(read.texts.size(), 2);
    }

    void stopListeningEndsAtOnce()
    {
        Rig r;
        Reader read(r.service->startListening());
        r.mic->hear(QStringLiteral("hola"), false);
        r.service->stopListening();
        // A stop by the user closes the stream without the clock moving. The words held so far are
        // not sent again as a final text, and no marker follows.
        QVERIFY(read.ended);
        QCOMPARE(read.texts, QStringList { "hola" });
        QVERIFY(!r.mic->listening);
        // Late words of the stopped capture go nowhere.
        r.mic->hear(QStringLiteral("hola mundo"), true);
        QCOMPARE(read.texts, QStringList { "hola" });
    }

    // A capture started before the previous one's delayed close keeps its
    // own stream open.
    void delayedCloseLeavesTheNextCapture()
    {
        Rig r;
        Reader first(r.service->startListening());
        r.mic->hear(QStringLiteral("memo"), true);
        Reader second(r.service->startListening());
        // Starting a new capture closes the previous stream at once, without waiting for the 50 ms
        // that its final text had set off.
        QVERIFY(first.ended);
        // Moves past the moment at which the first capture's close was due. If that close acted on
        // whatever stream is current, it would end the second one here.
        r.clock.advance(VoiceAssistantService::kFinalCloseMs);
        QVERIFY(!second.ended);
        r.mic->hear(QStringLiteral("radio"), true);
        r.clock.advance(VoiceAssistantService::kFinalCloseMs);
        QVERIFY(second.ended);
        QCOMPARE(second.texts, QStringList { "radio" });
    }

    void speakWhileSpeakingStopsTheFirst()
    {
        Rig r;
        QSignalSpy speaking(r.service.get(), &VoiceAssistantService::speakingChanged);
        r.service->speak(QStringLiteral("uno"));
        QVERIFY(r.service->isSpeaking());
        r.service->speak(QStringLiteral("dos"));
        QCOMPARE(r.voice->stopped, QStringList { "uno" });
        QCOMPARE(r.voice->said, (QStringList { "uno", "dos" }));
        QVERIFY(r.service->isSpeaking());
        // One finish is enough, because "uno" was already stopped and only "dos" is still being
        // spoken.
        r.voice->finish();
        QVERIFY(!r.service->isSpeaking());
        // A voice error only ends the speaking.
        r.service->speak(QStringLiteral("tres"));
        r.voice->breakDown(QStringLiteral("no speech service"));
        QVERIFY(!r.service->isSpeaking());
        // On for "uno", off at the finish, on for "tres", off at the error: four changes. Going
        // from "uno" to "dos" sends none, since the service is speaking before and after; an off
        // and on there would make six.
        QCOMPARE(speaking.size(), 4);
    }

    // Disposing with a capture open and a text being spoken has to close the stream and cut the
    // voice off, both before dispose() returns, as the clock is not moved.
    void disposeEndsEverything()
    {
        Rig r;
        Reader read(r.service->startListening());
        r.service->speak(QStringLiteral("uno"));
        r.service->dispose();
        QVERIFY(read.ended);
        QVERIFY(!r.service->isListening());
        QVERIFY(!r.service->isSpeaking());
        QCOMPARE(r.voice->stopped, QStringList { "uno" });
        // The same instance serves the next dialog.
        r.service->initialize();
        Reader again(r.service->startListening());
        r.mic->hear(QStringLiteral("op"), true);
        // The final text arrives without moving the clock, which shows that the microphone is
        // connected again after dispose() and initialize().
        QCOMPARE(again.texts, QStringList { "op" });
    }
};

WL_TEST_GUILESS_MAIN(TestVoiceAssistantService)
#include "tst_voice_assistant_service.moc"
