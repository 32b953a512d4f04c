/*
 * Drives the assistant's dialog: it takes a question from the microphone or the text field, has
 * the voice service answer it, then shows and speaks the answer. showVoiceAssistantDialog() has to
 * open the dialog first; the spoken route through _onCaptureEnded() and the typed one through
 * sendTextQuestion() meet in _answer(). Results arrive by callback, so _capture and _askSerial
 * number the captures and the questions, and a callback holding an outdated number is ignored.
 */
#include "screens/assistant/voice_assistant_dialog_state.h"

#include "config/deployment_settings.h"
#include "providers/provider_scope.h"
#include "services/voice_assistant_service.h"

#include <exception>

namespace voice_assistant {

QString welcomeTitle(const QString& channel)
{
    return QStringLiteral("Bienvenido a ") + channel;
}

QString welcomeText(const QStringList& botNicks)
{
    // The empty entry becomes a blank line before the closing sentence. Nicks A and B give "bots
    // (A, B)".
    return QStringList {
        QStringLiteral("Puedo ayudarte con:"),
        QStringLiteral("• Comandos de Orbelnet y Anope (NickServ, ChanServ, MemoServ, etc.)"),
        QStringLiteral("• Información sobre bots (") + botNicks.join(QStringLiteral(", ")) + QLatin1Char(')'),
        QStringLiteral("• Conexión a servidores IRC"),
        QStringLiteral("• Roles y permisos en canales"),
        QStringLiteral("• Netiqueta y buenas prácticas"),
        QString(),
        QStringLiteral("Escribe tu pregunta en el formulario o usa el micrófono para hablar."),
    }
        .join(QLatin1Char('\n'));
}

} // namespace voice_assistant

std::unique_ptr<AssistantActions> makeAssistantActions(ProviderScope& scope)
{
    return std::make_unique<VoiceAssistantDialogState>(scope);
}

VoiceAssistantDialogState::VoiceAssistantDialogState(ProviderScope& scope, QObject* parent)
    : AssistantActions(parent)
    , _scope(scope)
{
}

VoiceAssistantService& VoiceAssistantDialogState::service() const
{
    return _scope.read(voiceAssistantServiceProvider);
}

bool VoiceAssistantDialogState::showVoiceAssistantDialog(const QString& channel)
{
    // Closing the earlier session first outdates its capture and its pending answer, so neither
    // can write into the fields reset below.
    if (_open)
        close();
    _open = true;
    _channelName = channel.trimmed();
    _isListening = false;
    _isProcessing = false;
    _transcript.clear();
    _response.clear();
    _errorMessage.clear();
    _question.clear();
    emit openChanged();
    emit questionChanged();
    _update();
    // Comes after the reset, which would otherwise wipe the not-available message this may set.
    _initializeAssistant();
    return true;
}

QString VoiceAssistantDialogState::welcomeTitle() const
{
    return voice_assistant::welcomeTitle(_channelName);
}

QString VoiceAssistantDialogState::welcomeText() const
{
    return voice_assistant::welcomeText(deployment().helpBotNicks());
}

void VoiceAssistantDialogState::setQuestion(const QString& question)
{
    if (_question == question)
        return;
    _question = question;
    emit questionChanged();
    _update();
}

void VoiceAssistantDialogState::_initializeAssistant()
{
    VoiceAssistantService& assistant = service();
    assistant.initialize();
    // "Hablar" stays: the user may try anyway, and typed questions work.
    if (!assistant.isAvailable() && _open) {
        _errorMessage = voice_assistant::kNotAvailableText;
        _update();
    }
}

void VoiceAssistantDialogState::startListening()
{
    if (!_open || _isListening)
        return;
    _isListening = true;
    _isProcessing = false;
    _transcript.clear();
    _response.clear();
    _errorMessage.clear();
    // Outdates an answer still awaited, since a new capture may start while an earlier question is
    // being processed.
    ++_askSerial;
    _update();

    // Both handlers keep this number, so they fall silent once a newer capture starts or the
    // dialog closes.
    const int capture = ++_capture;
    _lastText.clear();
    _captureFailed = false;
    VoiceCaptureStream* stream = service().startListening();
    connect(stream, &VoiceCaptureStream::textAdded, this, [this, capture](const QString& text) {
        if (capture == _capture)
            _onCaptureText(text);
    });
    connect(stream, &VoiceCaptureStream::ended, this, [this, capture] {
        if (capture == _capture)
            _onCaptureEnded();
    });
}

void VoiceAssistantDialogState::_onCaptureText(const QString& text)
{
    if (_captureFailed || !_open)
        return;
    // The marker arrives as ordinary text. _captureFailed then makes the stream's later end do
    // nothing, so the no-words message cannot replace this error.
    if (text == VoiceAssistantService::kErrorMarker) {
        _captureFailed = true;
        _errorMessage = voice_assistant::kRecognitionErrorText;
        _isListening = false;
        _update();
        return;
    }
    // Each text replaces the one before: "hola" and then "hola mundo" leave "hola mundo" as the
    // question.
    _transcript = text;
    _lastText = text;
    _update();
}

void VoiceAssistantDialogState::_onCaptureEnded()
{
    if (_captureFailed || !_open)
        return;
    const QString question = _lastText.isEmpty() ? _transcript : _lastText;
    if (question.trimmed().isEmpty()) {
        _errorMessage = voice_assistant::kNoWordsText;
        _isListening = false;
        _update();
        return;
    }
    _answer(question, true);
}

void VoiceAssistantDialogState::stopListening()
{
    // The capture's stream ends here, and what was heard so far is asked.
    _isListening = false;
    _update();
    // _capture keeps its value here, so the ended signal is still accepted and leads to _answer();
    // raising it would throw the question away.
    service().stopListening();
}

void VoiceAssistantDialogState::sendTextQuestion()
{
    const QString question = _question.trimmed();
    if (!_open || question.isEmpty() || _isProcessing || _isListening)
        return;
    _errorMessage.clear();
    _response.clear();
    _answer(question, false);
}

// When a capture ends by itself, _isListening stays set until the answer or a failure, and until
// then startListening() and sendTextQuestion() refuse.
void VoiceAssistantDialogState::_answer(const QString& question, bool spoken)
{
    _isProcessing = true;
    _update();
    const int serial = ++_askSerial;
    const auto fail = [this, spoken](const char* what) {
        _errorMessage = (spoken ? voice_assistant::kErrorPrefix : voice_assistant::kTypedErrorPrefix)
            + QString::fromUtf8(what);
        if (spoken)
            _isListening = false;
        _isProcessing = false;
        _update();
    };
    try {
        service().getAIResponse(question, this, [this, serial, spoken, fail](const QString& answer) {
            // If question 4 is pending and startListening() raises _askSerial to 5, the answer to
            // 4 stops here.
            if (!_open || serial != _askSerial)
                return;
            try {
                _response = answer;
                _isProcessing = false;
                // The typed text is cleared only once its answer is in, so after a failed request
                // it is still there to send again.
                if (spoken)
                    _isListening = false;
                else
                    _question.clear();
                if (!spoken)
                    emit questionChanged();
                _update();
                service().speak(answer);
            } catch (const std::exception& e) {
                // An exception from speak() comes after the answer is stored, and fail() leaves
                // _response alone, so the answer stays beside the error.
                fail(e.what());
            }
        });
    } catch (const std::exception& e) {
        fail(e.what());
    }
}

void VoiceAssistantDialogState::close()
{
    if (!_open)
        return;
    // The flag and both numbers change before dispose(), so a signal or answer that arrives during
    // or after it is dropped.
    _open = false;
    ++_askSerial;
    ++_capture;
    service().dispose();
    _question.clear();
    emit questionChanged();
    emit openChanged();
    _update();
}

void VoiceAssistantDialogState::_update()
{
    emit changed();
    // changed() goes out on every call, canSendChanged() only when the result differs from the one
    // last announced.
    const bool can = canSend();
    if (can != _couldSend) {
        _couldSend = can;
        emit canSendChanged();
    }
}

VoiceAssistantDialogState* VoiceAssistantDialogHandle::state() const
{
    // The cast gives null when the scope's entry is another kind of AssistantActions, so callers
    // must check.
    return qobject_cast<VoiceAssistantDialogState*>(&ProviderScope::rootOrStart().read(assistantActionsProvider));
}
