#pragma once

// The help voice assistant's engine: it hears a question through the speech
// input, answers it from a fixed table of help texts about the network's
// services (nothing is asked of any web service) and reads the answer aloud.
// One instance serves the whole process; each dialog that opens uses it and
// disposes of what it started when it closes, and the next one starts again
// on the same instance.

#include "app_export.h"
#include "platform/speech_engines.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class TimeSource;

// The texts of one capture, in order: the partial transcripts (each the whole
// text heard so far), then one final text or the error marker, then the end.
// Stopping the capture ends it at any point without a final text.
class APP_EXPORT VoiceCaptureStream final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isOpen() const { return _open; }

signals:
    void textAdded(const QString& text);
    void ended();

private:
    friend class VoiceAssistantService;
    void add(const QString& text);
    void close();

    bool _open = true;
};

class APP_EXPORT VoiceAssistantService final : public QObject {
    Q_OBJECT
public:
    // The text a capture ends with when nothing could be recognised; never
    // a real transcript.
    static inline const QString kErrorMarker = QStringLiteral("__ERROR__");
    // How long a capture's stream stays open after its last text.
    static constexpr qint64 kFinalCloseMs = 50;
    static constexpr qint64 kErrorCloseMs = 100;
    // The language asked for when the system names none.
    static inline const QString kDefaultLocale = QStringLiteral("es-ES");
    // The voice: Spanish at the engine's normal rate and pitch, full volume.
    static inline const QString kSpeechLanguage = QStringLiteral("es-ES");
    static constexpr double kSpeechRate = 0.0;
    static constexpr double kSpeechVolume = 1.0;
    static constexpr double kSpeechPitch = 0.0;
    static constexpr int kListenForMs = 30'000;
    static constexpr int kPauseForMs = 3'000;

    VoiceAssistantService(std::unique_ptr<SpeechInput> speech, std::unique_ptr<SpeechOutput> tts, TimeSource& time,
                          QObject* parent = nullptr);
    ~VoiceAssistantService() override;

    // Sets up the voice and the speech input and reads the system's locale.
    void initialize();
    // Whether speech input can be used (the engine has what it needs).
    bool isAvailable() const;

    // Starts a capture and returns its stream (owned by the service; it is
    // deleted later, after its end). While a capture runs, the new stream
    // takes over and the previous one ends.
    VoiceCaptureStream* startListening();
    // Ends the current capture, without a final text.
    void stopListening();

    // The answer to `question`, handed to `done` on a later turn of the
    // event loop unless `context` is gone by then.
    void getAIResponse(const QString& question, QObject* context, std::function<void(const QString&)> done);
    static QString _getPredefinedResponse(const QString& question);

    // Reads `text` aloud, cutting off anything still being read.
    void speak(const QString& text);
    void stopSpeaking();
    // Stops listening and speaking and ends any open stream.
    void dispose();

    bool isListening() const { return _isListening; }
    bool isSpeaking() const { return _isSpeaking; }
    QString transcript() const { return _transcript; }
    std::optional<QString> localeId() const { return _localeId; }

    // The speech input's error and status handlers.
    void _onError(const QString& message);
    void _onStatus(const QString& status);

signals:
    void speakingChanged(bool speaking);

private:
    void _onResult(const QString& words, bool final);
    void _endWithError();
    void _closeLater(qint64 delayMs);
    void _closeStream();
    void _setSpeaking(bool speaking);

    std::unique_ptr<SpeechInput> _speech;
    std::unique_ptr<SpeechOutput> _tts;
    TimeSource& _time;
    bool _isListening = false;
    bool _isSpeaking = false;
    bool _available = false;
    QString _transcript;
    std::optional<QString> _localeId;
    QPointer<VoiceCaptureStream> _resultController;
};
