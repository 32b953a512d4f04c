#pragma once

#include "app_export.h"
#include "models/user_profile.h"
#include "providers/provider_scope.h"
#include "screens/calls/page/call_page_state.h"
#include "screens/calls/rules/video_terms_dialog_state.h"
#include "shell/requests/shell_router.h"
#include "utils/video_device_config.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class CallClient;
class VoiceRoom;
class Timer;

// The calls of one chat screen: the call page, the call rules gate, the
// channel conference and private call flows, the call sheet and a voice
// room's call. The shell routes the call requests here while this layer is
// up; it lives exactly as long as the chat screen that holds
// it, and so does the acceptance of the call rules.
class APP_EXPORT CallsLayerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CallPageState* page READ page NOTIFY pageChanged)
    Q_PROPERTY(VideoTermsDialogState* terms READ terms NOTIFY termsChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY progressTextChanged)
public:
    static inline const QString kPrivateInvitation = QStringLiteral("🎥 Te invita a una videollamada: ");
    static inline const QString kConferenceAnnouncement = QStringLiteral("🎥 Ha iniciado una videoconferencia. ¡Únete! ");
    static inline const QString kPrivateRoomPrefix = QStringLiteral("orbelnet-private-");
    static inline const QString kPrivateCallFailed = QStringLiteral("Error al iniciar videollamada");
    static inline const QString kConferenceFailed = QStringLiteral("Error al iniciar videoconferencia");
    static inline const QString kBanned = QStringLiteral("Has sido baneado del sistema de videoconferencias");
    static inline const QString kConferenceNotStarted = QStringLiteral("No se pudo iniciar la conferencia");
    static inline const QString kVoiceRoomFailed = QStringLiteral("No se pudo entrar en la sala de voz");
    static inline const QString kNoProfileText = QStringLiteral("tu perfil de usuario no está cargado");
    static inline const QString kNoNickText = QStringLiteral("no estás conectado al chat");
    static inline const QString kStartingPrivateCall = QStringLiteral("Iniciando videollamada...");
    static inline const QString kStartingConference = QStringLiteral("Iniciando videoconferencia...");
    static inline const QString kErrorColor = QStringLiteral("#D32F2F");
    // The toolkit's usual snack bar time.
    static constexpr int kErrorSnackMs = 4000;
    // How long the conference waits for the server's WHO answer.
    static constexpr qint64 kWhoWaitMs = 2000;

    explicit CallsLayerState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);
    ~CallsLayerState() override;

    CallPageState* page() const { return _page; }
    VideoTermsDialogState* terms() const { return _terms; }
    QString progressText() const { return _progressText; }

    // What the shell routes here (StartCall, StartChannelConference,
    // StartPrivateVideoCall, OpenConferenceMenu, JoinVoiceRoomCall).
    void startLiveKitVideoCall(const QString& room, const QString& identity, bool audioOnly, bool isOwner,
                               bool viewerOnly);
    void iniciarVideoconferenciaCanal() { _iniciarVideoconferenciaCanal(); }
    void iniciarVideollamadaPrivada(const QString& nick) { _iniciarVideollamadaPrivada(nick); }
    void mostrarMenuConferencia(const QString& target);
    void joinVoiceChannelCall(const VoiceRoom& room, const QString& role, bool created)
    {
        _joinVoiceChannelCall(room, role, created);
    }

    // The call sheet's entries: "video" (the conference or private call)
    // and "voice" (the voice-message dialog) for `target`.
    Q_INVOKABLE void chooseSheetEntry(const QString& target, const QString& value);
    // The call page went (its own close, "Cerrar", the back action).
    Q_INVOKABLE void closePage();

    // The flows.
    void _iniciarVideollamadaPrivada(const QString& nick);
    void _iniciarVideoconferenciaCanal();
    void _joinVoiceChannelCall(const VoiceRoom& room, const QString& role, bool created);

    // The rules gate: `done` gets the device choice, or none when the call
    // must not start; `error` is set when there is no profile to ask for.
    using GateDone = std::function<void(const std::optional<VideoDeviceConfig>& config, const QString& error)>;
    void _obtenerConfigVideo(bool audioOnly, GateDone done);
    // A red snack bar.
    void _mostrarMensajeError(const QString& message);

    // Whether the own user moderates `channel`, asking the server (WHO) for
    // at most two seconds when no own mode is known.
    void _isChannelModerator(const QString& channel, std::function<void(bool)> done);
    // The moderator prefixes: a mode counts when it is one of them.
    static bool isModeratorMode(const std::optional<QString>& mode);
    // The first prefix a WHO status holds, tested in the order "@", "&",
    // "%", "!", "h", "+".
    static std::optional<QString> prefixOfWhoStatus(const QString& status);

signals:
    void pageChanged();
    void termsChanged();
    void progressTextChanged();
    // What the layer's QML opens.
    void callSheetRequested(const QString& target, bool channel);
    // What the layer asks of the chat screen.
    void voiceMessageRequested(const QString& target);
    void snackBarRequested(const QString& text, int durationMs, const QString& icon, const QString& color);

private:
    struct WhoWait;

    void _termsFinished(const VideoTermsResult& result);
    void _setProgress(const QString& text);
    // "<what>: <why>." as an error snack bar, the progress line cleared.
    void _failFlow(const QString& what, const QString& why);
    std::optional<UserProfile> _profile() const;

    ProviderScope& _scope;
    shell::Router& _shell;
    CallClient& _client;
    QPointer<CallPageState> _page;
    QPointer<VideoTermsDialogState> _terms;
    GateDone _termsDone;
    QString _progressText;
};
