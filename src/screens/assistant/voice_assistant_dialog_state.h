#pragma once

// The help assistant's dialog: a question asked by voice ("Hablar") or typed,
// the words heard while speaking, and the answer shown and read aloud. The
// state decides everything; the dialog's QML lays it out and forwards input.
// Closing the dialog ends any capture and any speech, and an answer that
// arrives after it closed is neither shown nor spoken.

#include "app_export.h"
#include "providers/assistant_actions.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class ProviderScope;
class VoiceAssistantService;

namespace voice_assistant {
inline const QString kNotAvailableText = QStringLiteral(
    "El reconocimiento de voz no está disponible en este navegador o dispositivo. Por favor, verifica que tu navegador "
    "soporte reconocimiento de voz y que el micro tiene permisos.");
inline const QString kRecognitionErrorText = QStringLiteral(
    "Error de reconocimiento de voz. Por favor, verifica tu conexión a internet y los permisos del micrófono, e intenta "
    "de nuevo.");
inline const QString kNoWordsText = QStringLiteral(
    "No se pudo reconocer tu voz. Por favor, intenta de nuevo o verifica tu conexión a internet.");
inline const QString kErrorPrefix = QStringLiteral("Error: ");
inline const QString kTypedErrorPrefix = QStringLiteral("Error al procesar la pregunta: ");

// The welcome's title for the help channel that opened the dialog.
APP_EXPORT QString welcomeTitle(const QString& channel);
// The welcome's help text, naming the given robots.
APP_EXPORT QString welcomeText(const QStringList& botNicks);
} // namespace voice_assistant

class APP_EXPORT VoiceAssistantDialogState final : public AssistantActions {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The chat screen's assistant actions own the voice assistant's dialog")
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    // The help channel that opened the dialog; empty from the menu.
    Q_PROPERTY(QString channelName READ channelName NOTIFY openChanged)
    Q_PROPERTY(bool showWelcome READ showWelcome NOTIFY openChanged)
    Q_PROPERTY(QString welcomeTitle READ welcomeTitle NOTIFY openChanged)
    Q_PROPERTY(QString welcomeText READ welcomeText CONSTANT)
    Q_PROPERTY(bool isListening READ isListening NOTIFY changed)
    Q_PROPERTY(bool isProcessing READ isProcessing NOTIFY changed)
    Q_PROPERTY(QString transcript READ transcript NOTIFY changed)
    Q_PROPERTY(QString response READ response NOTIFY changed)
    // The error box's message; empty when there is none.
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    // The typed question.
    Q_PROPERTY(QString question READ question WRITE setQuestion NOTIFY questionChanged)
    // The field takes input while no question is being taken or answered.
    Q_PROPERTY(bool fieldEnabled READ fieldEnabled NOTIFY changed)
    Q_PROPERTY(bool canSend READ canSend NOTIFY canSendChanged)
    Q_PROPERTY(bool showSpeakButton READ showSpeakButton NOTIFY changed)
    Q_PROPERTY(bool showStopButton READ isListening NOTIFY changed)

public:
    explicit VoiceAssistantDialogState(ProviderScope& scope, QObject* parent = nullptr);

    // Opens the dialog fresh (a dialog already open starts over).
    bool showVoiceAssistantDialog(const QString& channel) override;

    bool isOpen() const { return _open; }
    QString channelName() const { return _channelName; }
    bool showWelcome() const { return !_channelName.isEmpty(); }
    QString welcomeTitle() const;
    QString welcomeText() const;
    bool isListening() const { return _isListening; }
    bool isProcessing() const { return _isProcessing; }
    QString transcript() const { return _transcript; }
    QString response() const { return _response; }
    QString errorMessage() const { return _errorMessage; }
    QString question() const { return _question; }
    void setQuestion(const QString& question);
    bool fieldEnabled() const { return !_isListening && !_isProcessing; }
    bool canSend() const { return fieldEnabled() && !_question.trimmed().isEmpty(); }
    bool showSpeakButton() const { return !_isListening && !_isProcessing; }

    Q_INVOKABLE void startListening();
    Q_INVOKABLE void stopListening();
    Q_INVOKABLE void sendTextQuestion();
    // The cross, a click outside or Escape.
    Q_INVOKABLE void close();

signals:
    void openChanged();
    void changed();
    void questionChanged();
    void canSendChanged();

private:
    VoiceAssistantService& service() const;
    void _initializeAssistant();
    void _onCaptureText(const QString& text);
    void _onCaptureEnded();
    void _answer(const QString& question, bool spoken);
    void _update();

    ProviderScope& _scope;
    bool _open = false;
    QString _channelName;
    bool _isListening = false;
    bool _isProcessing = false;
    QString _transcript;
    QString _response;
    QString _errorMessage;
    QString _question;
    // The capture being read and what it said last.
    int _capture = 0;
    QString _lastText;
    bool _captureFailed = false;
    // Raised by every question and by closing: an older answer is dropped.
    int _askSerial = 0;
    bool _couldSend = false;
};

// The root scope's dialog state, for the dialog's QML: the chat screen opens
// it through `assistantActionsProvider` and never needs to know its type.
class APP_EXPORT VoiceAssistantDialogHandle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(VoiceAssistantDialogState* state READ state CONSTANT)
public:
    using QObject::QObject;
    VoiceAssistantDialogState* state() const;
};
