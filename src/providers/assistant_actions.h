#pragma once

// What the chat screen uses of the help voice assistant: its dialog, opened
// from the main menu and when the user enters a help channel. The dialog
// itself lives with the assistant's views (screens/assistant/); the service
// under it is the process's one instance, held here.

#include "app_export.h"
#include "platform/speech_engines.h"
#include "providers/provider_scope.h"
#include "services/voice_assistant_service.h"

#include <QObject>
#include <QString>

#include <memory>

class APP_EXPORT AssistantActions : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Opens the assistant's dialog; `channel` is the help channel that
    // brought the user (empty: opened from the menu). False when it could
    // not open.
    virtual bool showVoiceAssistantDialog(const QString& channel) = 0;
};

// The dialog's state (screens/assistant/voice_assistant_dialog_state.cpp).
APP_EXPORT std::unique_ptr<AssistantActions> makeAssistantActions(ProviderScope& scope);

APP_EXPORT inline const Provider<AssistantActions> assistantActionsProvider {
    "assistantActionsProvider",
    [](ProviderScope& scope) -> std::unique_ptr<AssistantActions> { return makeAssistantActions(scope); },
};

// The assistant's engine, over the desktop's speech input and the system
// speech service. Tests install one over scripted engines.
APP_EXPORT inline const Provider<VoiceAssistantService> voiceAssistantServiceProvider {
    "voiceAssistantServiceProvider",
    [](ProviderScope& scope) -> std::unique_ptr<VoiceAssistantService> {
        return std::make_unique<VoiceAssistantService>(makeDesktopSpeechInput(), makeSystemSpeechOutput(),
                                                       scope.time());
    },
};
