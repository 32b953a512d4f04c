// The system voice through the speech service (speech-dispatcher with
// espeak-ng) into the PulseAudio null sink of scripts/test: a Spanish
// sentence goes Speaking, then Ready, and the adapter reports its end; the
// Spanish voice is the one chosen. Without the speech service or an audio
// output the test is skipped, or fails under CI=true.

#include "platform/speech_engines.h"
#include "services/voice_assistant_service.h"
#include "test_env.h"
#include "test_main.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTextToSpeech>
#include <QVoice>

#include <memory>

namespace {

bool hasSpeechService()
{
    return !QStandardPaths::findExecutable(QStringLiteral("speech-dispatcher")).isEmpty()
        && QTextToSpeech::availableEngines().contains(QStringLiteral("speechd"));
}

bool hasAudioOutput() { return !QMediaDevices::audioOutputs().isEmpty(); }

const QString kSentence = QStringLiteral("Hola, soy el asistente de voz de Orbelnet.");

} // namespace

// One engine and one adapter for the whole program, as the assistant keeps
// one: each connection to the speech service reads its whole voice list
// (thousands of entries), which on a loaded machine costs seconds.
class TestSpeechOutputReal : public QObject {
    Q_OBJECT

    std::unique_ptr<QTextToSpeech> _tts;
    std::unique_ptr<SpeechOutput> _out;

private slots:
    void initTestCase()
    {
        WL_REQUIRE_SERVICE(hasSpeechService(), "speech-dispatcher and Qt's speechd engine");
        WL_REQUIRE_SERVICE(hasAudioOutput(), "an audio output (PulseAudio null sink)");
        _tts = std::make_unique<QTextToSpeech>(QStringLiteral("speechd"));
        _out = makeSystemSpeechOutput();
    }

    void cleanupTestCase()
    {
        _out.reset();
        _tts.reset();
    }

    // Qt's engine itself, set up as the assistant sets it up.
    void engineSpeaksSpanish()
    {
        QTextToSpeech& tts = *_tts;
        QTRY_VERIFY_WITH_TIMEOUT(tts.state() != QTextToSpeech::Error || !tts.errorString().isEmpty(), 5000);
        QCOMPARE(tts.state(), QTextToSpeech::Ready);
        QVERIFY2(tts.availableLocales().contains(QLocale(QStringLiteral("es_ES"))), "es_ES is not listed");

        SpeechOutput* out = _out.get();
        out->configure(VoiceAssistantService::kSpeechLanguage, VoiceAssistantService::kSpeechRate,
                       VoiceAssistantService::kSpeechVolume, VoiceAssistantService::kSpeechPitch);
        QSignalSpy finished(out, &SpeechOutput::finished);
        QSignalSpy failed(out, &SpeechOutput::failed);
        out->say(kSentence);
        QVERIFY(out->isSpeaking());
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20'000);
        QVERIFY(failed.isEmpty());
        QVERIFY(!out->isSpeaking());
    }

    // The states the engine goes through for one sentence, with the Spanish
    // voice taken when the engine lists it.
    void speakingThenReady()
    {
        QTextToSpeech& tts = *_tts;
        tts.setLocale(QLocale(QStringLiteral("es_ES")));
        for (const QVoice& voice : tts.availableVoices()) {
            if (voice.name() == QLatin1String("Spanish (Spain)"))
                tts.setVoice(voice);
        }
        tts.setRate(0.0);
        tts.setPitch(0.0);
        tts.setVolume(1.0);
        QCOMPARE(tts.locale(), QLocale(QStringLiteral("es_ES")));
        QList<QTextToSpeech::State> states;
        const QMetaObject::Connection watch = connect(&tts, &QTextToSpeech::stateChanged, this,
                                                      [&states](QTextToSpeech::State s) { states << s; });
        tts.say(kSentence);
        QTRY_VERIFY_WITH_TIMEOUT(states.contains(QTextToSpeech::Ready), 20'000);
        disconnect(watch);
        QVERIFY2(!states.contains(QTextToSpeech::Error), qPrintable(tts.errorString()));
        QCOMPARE(states.first(), QTextToSpeech::Speaking);
        QCOMPARE(states.last(), QTextToSpeech::Ready);
    }

    // Speaking while speaking: the first text is cut off, only the second
    // reports its end.
    void secondTextCutsTheFirst()
    {
        SpeechOutput* out = _out.get();
        out->configure(VoiceAssistantService::kSpeechLanguage, 0.0, 1.0, 0.0);
        QSignalSpy finished(out, &SpeechOutput::finished);
        out->say(kSentence + kSentence + kSentence);
        QTest::qWait(300);
        out->stop();
        out->say(QStringLiteral("Adiós."));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20'000);
        QTest::qWait(300);
        QCOMPARE(finished.size(), 1);
    }
};

WL_TEST_GUILESS_MAIN(TestSpeechOutputReal)
#include "tst_speech_output_real.moc"
