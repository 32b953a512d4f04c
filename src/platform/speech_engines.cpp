/*
 * Reads text aloud through Qt's text-to-speech and supplies a speech input that can only refuse.
 * The QTextToSpeech object is made on first use and shared by `configure` and `say`. `say` raises
 * `_speaking`, the engine's state changes bring `finished` or `failed`, and both paths lower the
 * flag before they emit, so a repeated report is not passed on. `stop` lowers it too and emits
 * nothing.
 */
#include "platform/speech_engines.h"

#include <QLocale>
#include <QLoggingCategory>
#include <QPointer>
#include <QTextToSpeech>
#include <QTimer>
#include <QVoice>

namespace {

Q_LOGGING_CATEGORY(lcSpeech, "wyrmlight.speech")

// The voice taken when the engine lists it for the chosen language.
const QString kPreferredVoice = QStringLiteral("Spanish (Spain)");

class SystemSpeechOutput final : public SpeechOutput {
public:
    void configure(const QString& localeName, double rate, double volume, double pitch) override
    {
        QTextToSpeech& tts = engine();
        const QLocale locale(localeName);
        // A language the engine does not list leaves its current one in place. The language goes
        // first because `availableVoices` lists the voices of the current one.
        if (tts.availableLocales().contains(locale))
            tts.setLocale(locale);
        for (const QVoice& voice : tts.availableVoices()) {
            if (voice.name() == kPreferredVoice) {
                tts.setVoice(voice);
                break;
            }
        }
        tts.setRate(rate);
        tts.setVolume(volume);
        tts.setPitch(pitch);
    }

    void say(const QString& text) override
    {
        QTextToSpeech& tts = engine();
        _speaking = true;
        _started = false;
        // An engine already in error may send no further state change, so `say` has to bring the
        // failure itself.
        if (tts.state() == QTextToSpeech::Error) {
            // Reported after the call, as a working engine would.
            const QString message = tts.errorString();
            QTimer::singleShot(0, this, [this, message] { _fail(message); });
            return;
        }
        tts.say(text);
    }

    void stop() override
    {
        // Lowered before the engine stops, because the Ready state that follows must not emit
        // `finished`.
        _speaking = false;
        if (_tts)
            _tts->stop(QTextToSpeech::BoundaryHint::Immediate);
    }

    bool isSpeaking() const override { return _speaking; }

private:
    QTextToSpeech& engine()
    {
        // Made late, so no speech service is contacted until something is configured or read; a
        // `stop` before that has no engine to halt.
        if (!_tts) {
            _tts = new QTextToSpeech(QStringLiteral("speechd"), this);
            connect(_tts, &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State state) {
                if (state == QTextToSpeech::Speaking) {
                    _started = true;
                } else if (state == QTextToSpeech::Ready) {
                    // The end of a text cut off by stop() may arrive after the
                    // next text was handed over: only a text seen speaking ends.
                    if (_speaking && _started) {
                        _speaking = false;
                        emit finished();
                    }
                } else if (state == QTextToSpeech::Error) {
                    _fail(_tts->errorString());
                }
            });
        }
        return *_tts;
    }

    void _fail(const QString& message)
    {
        // Drops a failure when no text is being read, such as a queued one that `stop` has
        // overtaken.
        if (!_speaking)
            return;
        _speaking = false;
        emit failed(message.isEmpty() ? QStringLiteral("speech service unavailable") : message);
    }

    QTextToSpeech* _tts = nullptr;
    bool _speaking = false;
    bool _started = false;
};

class DesktopSpeechInput final : public SpeechInput {
public:
    bool initialize() override { return false; }
    bool hasPermission() const override { return false; }
    QString systemLocale() const override { return QLocale::system().name(); }

    void listen(const SpeechListenOptions&) override
    {
        qCDebug(lcSpeech) << "speech input requested; none is available on this machine";
        // Queued, because a listener may rely on no signal arriving from inside `listen`.
        QTimer::singleShot(0, this, [this] { emit errorOccurred(QStringLiteral("speech recognition not available")); });
    }

    void stop() override { }
};

} // namespace

std::unique_ptr<SpeechOutput> makeSystemSpeechOutput()
{
    return std::make_unique<SystemSpeechOutput>();
}

std::unique_ptr<SpeechInput> makeDesktopSpeechInput()
{
    return std::make_unique<DesktopSpeechInput>();
}
