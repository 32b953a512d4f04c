/*
 * Turns speech engine events into the texts of a capture stream, answers questions from a keyword
 * table and tracks whether a reply is being read aloud. startListening installs a stream and
 * starts the engine; results, errors and status changes then feed that stream until a final text,
 * an error marker or a stop clears _isListening. The first two endings close the stream after a
 * short delay, a stop closes it at once. initialize should come first, since it applies the voice
 * settings and reads the locale that captures ask for.
 */
#include "services/voice_assistant_service.h"

#include "utils/time_source.h"

#include <QLoggingCategory>
#include <QStringList>

#include <vector>

namespace {

Q_LOGGING_CATEGORY(lcAssistant, "wyrmlight.assistant")

// Example values shown inside the account answers; plainly not anyone's.
const QString kSamplePassword = QStringLiteral("TuContraseña123");
const QString kSampleEmail = QStringLiteral("tu@correo.es");

struct AnswerRow {
    // One keyword found anywhere in the question is enough. They are written in lower case because
    // the question is lowered before a case-sensitive search.
    QStringList keywords;
    QString answer;
};

const std::vector<AnswerRow>& answerTable()
{
    // Row order matters, as the first match wins: the channel row must stay above the account row,
    // whose "registrar" is also part of "registrar canal".
    static const std::vector<AnswerRow> rows {
        { { QStringLiteral("registrar canal"), QStringLiteral("register channel") },
          QStringLiteral("Para registrar un canal, primero debes ser operador del canal. Luego usa: /msg ChanServ "
                         "REGISTER seguido del nombre del canal. Por ejemplo: /msg ChanServ REGISTER #micanal") },
        { { QStringLiteral("registrar"), QStringLiteral("register") },
          QStringLiteral("Para registrar una cuenta en Orbelnet, usa el comando: /msg NickServ REGISTER seguido de tu "
                         "contraseña y email. Por ejemplo: /msg NickServ REGISTER ")
              + kSamplePassword + QLatin1Char(' ') + kSampleEmail },
        { { QStringLiteral("identificar"), QStringLiteral("login"), QStringLiteral("iniciar sesión") },
          QStringLiteral("Para identificarte, usa: /msg NickServ IDENTIFY seguido de tu contraseña. Por ejemplo: /msg "
                         "NickServ IDENTIFY ")
              + kSamplePassword },
        { { QStringLiteral("contraseña"), QStringLiteral("password"), QStringLiteral("cambiar contraseña") },
          QStringLiteral("Para cambiar tu contraseña, usa: /msg NickServ SET PASSWORD seguido de tu nueva contraseña. "
                         "Debes estar identificado primero.") },
        { { QStringLiteral("info"), QStringLiteral("información") },
          QStringLiteral("Para ver información de un nick, usa: /msg NickServ INFO seguido del nick. Por ejemplo: /msg "
                         "NickServ INFO nombreUsuario") },
        { { QStringLiteral("operador"), QStringLiteral("op"), QStringLiteral("dar op") },
          QStringLiteral("Para dar operador a un usuario en un canal, usa: /msg ChanServ OP seguido del canal y el "
                         "nick. Por ejemplo: /msg ChanServ OP #micanal nombreUsuario") },
        { { QStringLiteral("memo") },
          QStringLiteral("Para enviar un memo, usa: /msg MemoServ SEND seguido del nick y el mensaje. Para leer memos: "
                         "/msg MemoServ READ") },
        { { QStringLiteral("host"), QStringLiteral("hostname") },
          QStringLiteral("Para cambiar tu hostname, usa: /msg HostServ SET seguido del hostname deseado. Debes estar "
                         "identificado.") },
        { { QStringLiteral("radio") },
          QStringLiteral("Orbelnet tiene la estación Tessaly Radio. Puedes escucharla desde el panel de radio en la "
                         "aplicación, en el canal #DirudozEvuze.") },
        { { QStringLiteral("video"), QStringLiteral("videollamada") },
          QStringLiteral("Las videollamadas están disponibles para usuarios que hayan verificado su email o tengan más "
                         "de 7 días registrados. Puedes iniciar una videollamada desde el menú del canal.") },
    };
    return rows;
}

const QString kDefaultAnswer = QStringLiteral(
    "Lo siento, no tengo información específica sobre esa pregunta. Puedes consultar la documentación de Orbelnet o "
    "preguntar en el canal #orbelnet. Si tienes una API key de OpenAI configurada, podré darte respuestas más "
    "detalladas.");

} // namespace

void VoiceCaptureStream::add(const QString& text)
{
    // A text that arrives after close is dropped, so nothing follows ended.
    if (_open)
        emit textAdded(text);
}

void VoiceCaptureStream::close()
{
    if (!_open)
        return;
    // Cleared before the signal, so a slot that leads back into close returns at once and ended is
    // emitted a single time.
    _open = false;
    emit ended();
    // Deletion waits for the event loop because slots of ended, and the caller, may still be using
    // the stream.
    deleteLater();
}

VoiceAssistantService::VoiceAssistantService(std::unique_ptr<SpeechInput> speech, std::unique_ptr<SpeechOutput> tts,
                                             TimeSource& time, QObject* parent)
    : QObject(parent)
    , _speech(std::move(speech))
    , _tts(std::move(tts))
    , _time(time)
{
    // The handlers are the engine's for the service's whole life, so an
    // error in the very first capture ends it too.
    connect(_speech.get(), &SpeechInput::recognized, this, &VoiceAssistantService::_onResult);
    connect(_speech.get(), &SpeechInput::errorOccurred, this, &VoiceAssistantService::_onError);
    connect(_speech.get(), &SpeechInput::statusChanged, this, &VoiceAssistantService::_onStatus);
    // Finishing and failing both reset the flag; otherwise isSpeaking would stay true after the
    // voice went quiet.
    connect(_tts.get(), &SpeechOutput::finished, this, [this] { _setSpeaking(false); });
    connect(_tts.get(), &SpeechOutput::failed, this, [this](const QString& message) {
        qCWarning(lcAssistant).noquote() << "Error TTS:" << message;
        _setSpeaking(false);
    });
}

VoiceAssistantService::~VoiceAssistantService() = default;

void VoiceAssistantService::initialize()
{
    _tts->configure(kSpeechLanguage, kSpeechRate, kSpeechVolume, kSpeechPitch);
    _available = _speech->initialize();
    qCDebug(lcAssistant) << "speech input available:" << _available;
    const QString locale = _speech->systemLocale();
    // An empty locale is stored as no value, which makes startListening fall back to
    // kDefaultLocale.
    _localeId = locale.isEmpty() ? std::nullopt : std::optional<QString>(locale);
}

bool VoiceAssistantService::isAvailable() const
{
    return _speech->hasPermission();
}

VoiceCaptureStream* VoiceAssistantService::startListening()
{
    // A stream that is replaced ends, so that nobody waits on it for ever.
    if (_resultController)
        _resultController->close();
    auto* stream = new VoiceCaptureStream(this);
    _resultController = stream;
    // Words left from an earlier capture would make _onStatus wait for a final result instead of
    // reporting that nothing was heard.
    _transcript.clear();
    // The engine is already running, so its coming results simply go to the new stream and listen
    // is not called twice.
    if (_isListening)
        return stream;
    // Set before listen, because the handlers ignore whatever arrives while it is false.
    _isListening = true;
    SpeechListenOptions options;
    options.localeId = _localeId.value_or(kDefaultLocale);
    options.listenForMs = kListenForMs;
    options.pauseForMs = kPauseForMs;
    _speech->listen(options);
    return stream;
}

void VoiceAssistantService::_onResult(const QString& words, bool final)
{
    // Words that come after the capture was stopped belong to nobody.
    if (!_isListening)
        return;
    // Kept for _onStatus, which uses it to tell a silent capture from one whose final text is
    // still due.
    _transcript = words;
    if (final) {
        const QString text = words.trimmed();
        // A blank final result adds no text and no marker: the stream just ends.
        if (!text.isEmpty() && _resultController)
            _resultController->add(text);
        _speech->stop();
        _isListening = false;
        // The stream outlives the capture by 50 ms, and since _isListening is already false a new
        // capture can start in that time.
        _closeLater(kFinalCloseMs);
    } else if (_resultController) {
        _resultController->add(words);
    }
}

void VoiceAssistantService::_onError(const QString& message)
{
    // Skips errors outside a running capture, such as one arriving after a stop or a second one
    // after the marker was sent.
    if (!_isListening || !_resultController || !_resultController->isOpen())
        return;
    qCDebug(lcAssistant).noquote() << "speech input error:" << message;
    _endWithError();
}

void VoiceAssistantService::_onStatus(const QString& status)
{
    // Just these two statuses mean that the engine has ceased listening; others change nothing
    // here.
    if (status != QLatin1String("done") && status != QLatin1String("notListening"))
        return;
    if (!_isListening || !_resultController || !_resultController->isOpen())
        return;
    // Words are held: the final result is on its way.
    if (!_transcript.trimmed().isEmpty())
        return;
    _endWithError();
}

// Both callers have checked that _resultController is set and open, which the unguarded use below
// relies on.
void VoiceAssistantService::_endWithError()
{
    // Cleared before the marker goes out, so a "done" status that follows an error does not add a
    // second marker.
    _isListening = false;
    _resultController->add(kErrorMarker);
    _closeLater(kErrorCloseMs);
}

void VoiceAssistantService::_closeLater(qint64 delayMs)
{
    // Only this capture's stream: a capture started in the meantime keeps
    // its own.
    QPointer<VoiceCaptureStream> stream = _resultController;
    _time.singleShot(delayMs, this, [this, stream] {
        // The stream may have been closed and deleted during the delay, in which case the QPointer
        // is null.
        if (!stream)
            return;
        // If a newer capture has replaced the stream, the member already points to that one and
        // must be left alone.
        if (_resultController == stream)
            _resultController = nullptr;
        stream->close();
    });
}

void VoiceAssistantService::_closeStream()
{
    if (!_resultController)
        return;
    VoiceCaptureStream* stream = _resultController;
    // Detached before closing, so a slot of ended that starts a new capture does not have its
    // stream overwritten here.
    _resultController = nullptr;
    stream->close();
}

void VoiceAssistantService::stopListening()
{
    // A stream waiting out its delay after a final text or an error is left to its timer.
    if (!_isListening)
        return;
    _speech->stop();
    _isListening = false;
    _closeStream();
}

void VoiceAssistantService::getAIResponse(const QString& question, QObject* context,
                                          std::function<void(const QString&)> done)
{
    // Logs the length alone, keeping the user's words out of the log.
    qCDebug(lcAssistant) << "answering a question of" << question.size() << "characters";
    const QString answer = _getPredefinedResponse(question);
    _time.singleShot(0, context, [done = std::move(done), answer] { done(answer); });
}

QString VoiceAssistantService::_getPredefinedResponse(const QString& question)
{
    const QString lowered = question.toLower();
    // "Registrar mi nick" misses both keywords of the first row, then contains "registrar" and
    // gets the account answer from the second.
    for (const AnswerRow& row : answerTable()) {
        for (const QString& keyword : row.keywords) {
            if (lowered.contains(keyword))
                return row.answer;
        }
    }
    return kDefaultAnswer;
}

void VoiceAssistantService::speak(const QString& text)
{
    if (_isSpeaking)
        _tts->stop();
    // Set before say, so a failure reported from within that call still leaves the flag false.
    _setSpeaking(true);
    _tts->say(text);
}

void VoiceAssistantService::stopSpeaking()
{
    if (!_isSpeaking)
        return;
    _tts->stop();
    // Does not wait for the engine's finished signal; if that comes too, _setSpeaking ignores the
    // repeat.
    _setSpeaking(false);
}

void VoiceAssistantService::dispose()
{
    stopListening();
    stopSpeaking();
    // stopListening returns early once a capture has its final text or error, so a stream still in
    // its closing delay is ended here.
    _closeStream();
}

void VoiceAssistantService::_setSpeaking(bool speaking)
{
    // Listeners hear real changes only, so cutting one text off with another need not emit true
    // twice.
    if (_isSpeaking == speaking)
        return;
    _isSpeaking = speaking;
    emit speakingChanged(speaking);
}
