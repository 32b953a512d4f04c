#pragma once

#include "app_export.h"
#include "models/channel_info.h"
#include "models/server_profile.h"
#include "providers/connect_sequence_provider.h"
#include "providers/provider_scope.h"
#include "screens/login/channel_directory_model.h"
#include "services/connection/connect_sequence.h"
#include "utils/async.h"
#include "utils/channel_names.h"
#include "utils/listener_list.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class ConnectSequence;
class IRCService;
class NickRegistration;
class QAbstractSocket;
class QNetworkAccessManager;

// The login screen's state: the form, the channel directory, the login
// preferences and the checks before the connect sequence (ConnectSequence)
// takes the user to a registered connection. A sequence already running
// when the screen is built (a server switch) is shown, not started again.
// Every decision is made here; LoginScreen.qml lays the fields out, binds
// to the properties and forwards input to the invokables.
//
// The screen is "shown" while this object lives: every asynchronous step
// (preferences, keyring, directory, probe, connect) runs with this object as
// its context and does nothing once it is gone.
class APP_EXPORT LoginScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The form's fields; a change typed into Host or Puerto probes the server.
    Q_PROPERTY(QString host READ host WRITE setHost NOTIFY hostChanged)
    Q_PROPERTY(QString port READ port WRITE setPort NOTIFY portChanged)
    Q_PROPERTY(QString nick READ nick WRITE setNick NOTIFY nickChanged)
    Q_PROPERTY(QString channel READ channel WRITE setChannel NOTIFY channelChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)

    // 0 "Invitado", 1 "Registrado" (selectTab).
    Q_PROPERTY(int selectedTab READ selectedTab NOTIFY stateChanged)
    Q_PROPERTY(bool rememberIdentify READ rememberIdentify NOTIFY stateChanged)
    Q_PROPERTY(bool obscurePassword READ obscurePassword NOTIFY stateChanged)
    Q_PROPERTY(QString appVersion READ appVersion NOTIFY stateChanged)
    Q_PROPERTY(QString gender READ gender NOTIFY stateChanged)
    Q_PROPERTY(bool autoReconnectEnabled READ autoReconnectEnabled NOTIFY stateChanged)
    Q_PROPERTY(bool ageConfirmed READ ageConfirmed NOTIFY stateChanged)
    Q_PROPERTY(bool rulesAccepted READ rulesAccepted NOTIFY stateChanged)
    Q_PROPERTY(QString selectedProfileId READ selectedProfileId NOTIFY stateChanged)

    // Progress of a connect: the progress bar replaces the main button while
    // isConnecting; the whole card gives way to the connecting view while an
    // automatic connect runs.
    Q_PROPERTY(bool isConnecting READ isConnecting NOTIFY stateChanged)
    Q_PROPERTY(bool isAutoConnecting READ isAutoConnecting NOTIFY stateChanged)
    Q_PROPERTY(bool showConnectingView READ showConnectingView NOTIFY stateChanged)
    Q_PROPERTY(int connectStep READ connectStep NOTIFY stateChanged)
    Q_PROPERTY(QString connectStepLabel READ connectStepLabel NOTIFY stateChanged)
    Q_PROPERTY(double progress READ progress NOTIFY stateChanged)
    // "" when there is nothing to show in the error box.
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
    // "Conectar" on the "Registrado" tab, "Entrar" otherwise.
    Q_PROPERTY(QString mainButtonText READ mainButtonText NOTIFY stateChanged)

    Q_PROPERTY(ChannelDirectoryModel* channels READ channels CONSTANT)
    // A directory request is running.
    Q_PROPERTY(bool channelsLoading READ channelsLoading NOTIFY stateChanged)

    // The "Antes de entrar" dialog: its two boxes and its confirm button.
    Q_PROPERTY(bool confirmDialogOpen READ confirmDialogOpen NOTIFY stateChanged)
    Q_PROPERTY(bool confirmAgeChecked READ confirmAgeChecked WRITE setConfirmAgeChecked NOTIFY stateChanged)
    Q_PROPERTY(bool confirmRulesChecked READ confirmRulesChecked WRITE setConfirmRulesChecked NOTIFY stateChanged)
    Q_PROPERTY(bool confirmButtonEnabled READ confirmButtonEnabled NOTIFY stateChanged)

    // The "Modo Simple" switch shows the simple-mode entry.
    Q_PROPERTY(bool simpleMode READ simpleMode NOTIFY simpleModeChanged)

    // The "Conexión ZNC" dialog is waiting for its answer.
    Q_PROPERTY(bool zncDialogOpen READ zncDialogOpen NOTIFY stateChanged)
    // "Registrar Nick": open, a request running, and the red and green boxes
    // ("" when not shown).
    Q_PROPERTY(bool registrationOpen READ registrationOpen NOTIFY stateChanged)
    Q_PROPERTY(bool registrationBusy READ registrationBusy NOTIFY stateChanged)
    Q_PROPERTY(QString registrationError READ registrationError NOTIFY stateChanged)
    Q_PROPERTY(QString registrationSuccess READ registrationSuccess NOTIFY stateChanged)

public:
    static inline const QString kGuestNickPrefix = QStringLiteral("Orbelnet-");
    // Quick connect's nick when none was typed: this and five digits.
    static inline const QString kQuickGuestNickPrefix = QStringLiteral("Invitado");
    static inline const QString kDefaultChannel = QStringLiteral("#orbelnet");
    static inline const QString kInitialAppVersion = QStringLiteral("v8.1.4");
    static inline const QString kDirectoryPath = QStringLiteral("/proxy/channels.php");
    static constexpr qint64 kAutoConnectDelayMs = 100;
    static constexpr qint64 kFailureSettleMs = 1000;
    static constexpr qint64 kDirectoryTimeoutMs = 4000;
    static constexpr qint64 kProbeTlsTimeoutMs = 3000;
    static constexpr qint64 kProbePlainTimeoutMs = 2000;
    static constexpr int kDefaultPort = ConnectSequence::kDefaultPort;
    static constexpr int kBouncerPort = ConnectSequence::kBouncerPort;

    // Login preference keys; the password lives in the keyring under its key.
    static inline const QString kLastNickKey = QStringLiteral("login_last_nick");
    static inline const QString kLastChannelKey = QStringLiteral("login_last_channel");
    static inline const QString kRememberIdentifyKey = QStringLiteral("login_remember_identify");
    static inline const QString kIdentifyNickKey = QStringLiteral("login_identify_nick");
    static inline const QString kIdentifyPasswordKey = QStringLiteral("login_identify_password");
    static inline const QString kAutoReconnectEnabledKey = QStringLiteral("login_auto_reconnect_enabled");
    static inline const QString kAutoReconnectKey = ::kAutoReconnectKey;
    static inline const QString kAgeOver14Key = QStringLiteral("login_age_over14");
    static inline const QString kRulesAcceptedKey = QStringLiteral("login_rules_accepted");

    // Over `scope`: the application's root scope when QML makes it (the
    // engine's way in), a given one in tests.
    explicit LoginScreenState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);
    ~LoginScreenState() override;

    // --- properties -----------------------------------------------------
    QString host() const { return _host; }
    QString port() const { return _port; }
    QString nick() const { return _nick; }
    QString channel() const { return _channel; }
    QString password() const { return _password; }
    void setHost(const QString& text);
    void setPort(const QString& text);
    void setNick(const QString& text);
    void setChannel(const QString& text);
    void setPassword(const QString& text);

    int selectedTab() const { return _selectedTab; }
    bool rememberIdentify() const { return _rememberIdentify; }
    bool obscurePassword() const { return _obscurePassword; }
    QString appVersion() const { return _appVersion; }
    QString gender() const { return _gender; }
    bool autoReconnectEnabled() const { return _autoReconnectEnabled; }
    bool autoReconnectSuppressed() const { return _autoReconnectSuppressed; }
    bool ageConfirmed() const { return _ageConfirmed; }
    bool rulesAccepted() const { return _rulesAccepted; }
    QString selectedProfileId() const { return _selectedProfile ? _selectedProfile->id() : QString(); }
    const std::optional<ServerProfile>& selectedProfile() const { return _selectedProfile; }
    bool isConnecting() const { return _isConnecting; }
    bool isAutoConnecting() const { return _isAutoConnecting; }
    bool showConnectingView() const { return _isConnecting && _isAutoConnecting; }
    bool connectInFlight() const { return _connectInFlight; }
    int connectStep() const { return _connectStep; }
    QString connectStepLabel() const { return stepLabel(_connectStep); }
    double progress() const { return (_connectStep + 1) / 5.0; }
    QString errorMessage() const { return _errorMessage.value_or(QString()); }
    QString mainButtonText() const;
    ChannelDirectoryModel* channels() { return &_channels; }
    bool channelsLoading() const { return _directoryRequests > 0; }
    bool confirmDialogOpen() const { return _confirmDialogOpen; }
    bool confirmAgeChecked() const { return _confirmAge; }
    bool confirmRulesChecked() const { return _confirmRules; }
    bool confirmButtonEnabled() const { return _confirmAge && _confirmRules; }
    void setConfirmAgeChecked(bool checked);
    void setConfirmRulesChecked(bool checked);
    bool zncDialogOpen() const { return _zncDialogOpen; }
    bool simpleMode() const;
    bool registrationOpen() const { return _registrationSession != nullptr; }
    bool registrationBusy() const;
    QString registrationError() const { return _registrationError; }
    QString registrationSuccess() const { return _registrationSuccess; }

    // --- input ----------------------------------------------------------
    // The start step, once the first frame is on screen: the directory, the
    // version, the login preferences, the current profile, the probe and,
    // when it applies, the automatic connect; while a server switch's
    // sequence runs, only its progress. Runs once.
    Q_INVOKABLE void start();
    // 0 "Invitado" (clears the password) or 1 "Registrado"; 2 "Registrarse"
    // asks for the registration dialog and leaves the tab as it is.
    Q_INVOKABLE void selectTab(int index);
    Q_INVOKABLE void toggleObscurePassword();
    // "M", "F" or "O".
    Q_INVOKABLE void setGender(const QString& letter);
    // The "Reconectar al abrir" box; stored at once.
    Q_INVOKABLE void setAutoReconnectEnabled(bool enabled);
    // The "Modo Simple" switch: flips the simple-mode entry.
    Q_INVOKABLE void toggleSimpleMode();
    // "Apodo aleatorio": a new guest nick.
    Q_INVOKABLE void generateRandomNick();
    // The channel directory (again); the built-in list meanwhile.
    Q_INVOKABLE void loadChannels();
    // The main button: connects at once when age and rules were confirmed,
    // else opens "Antes de entrar".
    Q_INVOKABLE void confirmBeforeConnect();
    // "Conexión rápida": as a guest, with a guest nick and "#orbelnet" for
    // blank fields, through "Antes de entrar"; nothing while connecting.
    Q_INVOKABLE void quickConnect();
    // "Entrar"/"Conectar" (true) or "Cancelar"/outside (false) in
    // "Antes de entrar"; confirming needs both boxes.
    Q_INVOKABLE void finishConfirmation(bool accepted);
    // "Conectar" in "Conexión ZNC": false, and nothing happens, unless both
    // fields hold more than blanks.
    Q_INVOKABLE bool submitZncCredentials(const QString& user, const QString& password);
    // "Cancelar" in "Conexión ZNC": the connect ends without a message.
    Q_INVOKABLE void cancelZncCredentials();
    // Opens "Registrar Nick" with empty boxes (the "Registrarse" tab).
    Q_INVOKABLE void showRegistrationModal();
    // "Registrar": the first failing check fills the red box; else the form
    // is posted. Success fills the green box and the login's nick field and
    // closes the dialog kCloseAfterSuccessMs later.
    Q_INVOKABLE void registerNick(const QString& nick, const QString& password, const QString& email);
    // "Cancelar", Escape or a tap outside. A request still running goes on;
    // its answer is shown nowhere.
    Q_INVOKABLE void closeRegistration();
    // "Ver todos los temas": asks for the theme selector.
    Q_INVOKABLE void showThemeSelector();

    // --- the connect sequence and its rules --------------------------------
    void _connect();
    void _checkServerStatus();
    void _updateServerFields(const ServerProfile& profile);
    void _loadAppVersion();
    // Reads the login preferences (the password from the keyring), then
    // calls `done` unless this object is gone by then.
    void _loadLoginPrefs(std::function<void()> done);
    // Stores the login preferences; `done` gets "" or the keyring's Spanish
    // text when the password could not be kept (it is then kept nowhere).
    void _saveLoginPrefs(const QString& nick, const QString& channel, bool remember,
                         const std::optional<QString>& password, std::function<void(const QString&)> done);

    static bool _nickHasInvalidCharacters(const QString& text);
    static QString _sanitizeNick(const QString& text);
    // The form's port, 6697 when it is not a port number.
    static quint16 parsePort(const QString& text);
    // The channel as the recovery list keeps it: ' :##Sala ' gives '#sala'.
    static QString normalizeEntryChannel(const QString& text, QStringView chanTypes = irc::kDefaultChanTypes);
    // What a connect joins and shows first, from the channel field, the
    // hand-over list (autoJoinChannelsProvider) and the current
    // conversation. The list is joined while the field still names one of
    // it or the current conversation (a server switch hands the open
    // channels over and fills the field with the current one; a fresh
    // profile's list is the field's own default); once the user has typed
    // another channel, that channel alone is joined and shown.
    struct EntryChannels {
        QStringList join;
        QString current;
        bool operator==(const EntryChannels&) const = default;
    };
    static EntryChannels entryChannels(const QString& channelText, const QStringList& handOver,
                                       const std::optional<QString>& current);
    // The error box's text for the failure that ended the sequence.
    static QString failureMessage(const AsyncError& error);
    // The same chosen by a failure's description text.
    static QString failureMessageForDescription(const QString& description);
    static QString stepLabel(int step);
    // The built-in channel list used until (or instead of) the directory.
    static QList<ChannelInfo> fallbackChannels();
    // The directory's answer; none when it is not usable (the fallback stays).
    static std::optional<QList<ChannelInfo>> parseDirectoryAnswer(int status, const QByteArray& body);

    // How many reachability probes were started (tests).
    int probesStarted() const { return _probesStarted; }

signals:
    void hostChanged();
    void portChanged();
    void nickChanged();
    void channelChanged();
    void passwordChanged();
    // Any of the flags above changed.
    void stateChanged();
    void simpleModeChanged();
    // Open "Antes de entrar".
    void confirmationRequested();
    // Open "Conexión ZNC".
    void zncCredentialsRequested();
    // Open the nick registration dialog.
    void registrationRequested();
    // Open the theme selector.
    void themeSelectorRequested();
    // Registration succeeded: replace the login screen with the chat screen.
    // `notice` is "" or a text to show there (the keyring failed).
    void loginSucceeded(const QString& notice);

private:
    struct Run {
        QString host;
        quint16 port = 0;
        QString nick;
        QString channelText;
        std::optional<QString> credential;
    };

    void _init();
    void _afterLoginPrefs();
    void _autoConnect();
    void _startRun(Run run);
    void _onSequenceStep(int step);
    void _afterRegistration();
    void _finishSuccess(const QString& notice);
    void _failRun(const AsyncError& error);
    // Shows the sequence a server switch started (from the constructor).
    void _followRunningSequence();
    void _showFollowedRequest();
    void _followedSucceeded();
    // A check that stops the sequence before anything is sent.
    void _refuse(const QString& message, bool resetFlags = true);
    void _setChannels(QList<ChannelInfo> channels);
    void _setHostText(const QString& text);
    void _setPortText(const QString& text);
    void _setChannelText(const QString& text);
    void _setNickText(const QString& text);
    void _setPasswordText(const QString& text);
    QNetworkAccessManager* _http();

    ProviderScope& _scope;
    IRCService& _irc;
    ConnectSequence& _sequence;
    QRandomGenerator _random;

    QString _host;
    QString _port = QStringLiteral("6697");
    QString _nick;
    QString _channel;
    QString _password;
    std::optional<ListenerHandle> _nickChangeListener;
    bool _isConnecting = false;
    std::optional<QString> _errorMessage;
    ChannelDirectoryModel _channels;
    std::optional<ServerProfile> _selectedProfile;
    bool _rememberIdentify = false;
    bool _obscurePassword = true;
    QString _appVersion = kInitialAppVersion;
    bool _isAutoConnecting = false;
    int _connectStep = 0;
    bool _ageConfirmed = false;
    bool _rulesAccepted = false;
    bool _autoReconnectEnabled = false;
    bool _autoReconnectSuppressed = false;
    int _selectedTab = 0;
    QString _gender;
    bool _connectInFlight = false;

    bool _started = false;
    bool _confirmDialogOpen = false;
    bool _confirmAge = false;
    bool _confirmRules = false;
    bool _zncDialogOpen = false;
    std::optional<Run> _zncPendingRun;
    std::optional<Run> _run;
    // This screen shows a sequence it did not start; what it connects to.
    bool _following = false;
    bool _followedOnce = false;
    std::optional<ConnectSequence::Request> _followed;
    // The followed sequence succeeded before the screen was on screen.
    bool _followedSuccessPending = false;
    int _directoryRequests = 0;
    int _probesStarted = 0;
    QPointer<QAbstractSocket> _probe;
    QNetworkAccessManager* _network = nullptr;
    NickRegistration* _registration = nullptr;
    // Lives while "Registrar Nick" is open: the context of its answer and
    // of its closing timer, so neither reaches a later opening.
    QObject* _registrationSession = nullptr;
    QString _registrationError;
    QString _registrationSuccess;
};
