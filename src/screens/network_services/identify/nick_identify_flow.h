#pragma once

#include "app_export.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class IRCMessage;
class IRCService;
class ProviderScope;
class Timer;

// Identifying the own nick to the nick service: the "Identificar Nick"
// dialog's state (password form, waiting, success, failure), the reading of
// the service's answers while it is open, the closing of the service's
// conversation once the nick is identified, and the two ways the chat screen
// opens the dialog by itself (a status query some seconds after connecting,
// or a notice of the service saying the nick is registered). Both automatic
// ways run only while nickIdentifyModalAllowedProvider is true, and each
// turns it off when it opens the dialog.
//
// It lives as long as the chat screen. The password passes through here
// only on its way to the engine: it is never kept, logged or shown.
class APP_EXPORT NickIdentifyFlow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The network-service layer owns the identify flow")
    Q_PROPERTY(bool open READ isNickIdentifyDialogOpen NOTIFY changed)
    Q_PROPERTY(int identifyState READ nickIdentifyState NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString nick READ nick NOTIFY changed)

public:
    enum State {
        Idle = 0,
        Waiting = 1,
        Succeeded = 2,
        Failed = 3
    };
    Q_ENUM(State)

    static constexpr qint64 kCloseDelayMs = 3000;
    static constexpr qint64 kAnswerTimeoutMs = 10'000;
    static constexpr qint64 kStatusCheckDelayMs = 6000;

    static inline const QString kRequiredText = QStringLiteral("La contraseña es requerida");
    static inline const QString kDefaultErrorText = QStringLiteral("No se pudo identificar el nick.");
    static inline const QString kTimeoutText
        = QStringLiteral("No se recibió confirmación del servidor. Inténtalo de nuevo.");
    static inline const QString kBlankPasswordText
        = QStringLiteral("No se envió la identificación: la contraseña está en blanco.");
    static inline const QString kUnsafePasswordText
        = QStringLiteral("No se envió la identificación: la contraseña contiene caracteres no permitidos.");
    static inline const QString kNotConnectedText
        = QStringLiteral("No se pudo enviar la identificación: no hay conexión con el servidor.");
    static inline const QString kNotEncryptedText
        = QStringLiteral("No se pudo enviar la identificación: no hay conexión cifrada con el servidor.");

    explicit NickIdentifyFlow(ProviderScope& scope, QObject* parent = nullptr);
    ~NickIdentifyFlow() override;

    bool isNickIdentifyDialogOpen() const { return _isNickIdentifyDialogOpen; }
    bool nickIdentifyDialogShown() const { return _nickIdentifyDialogShown; }
    bool nickStatusCheckScheduled() const { return _nickStatusCheckScheduled; }
    int nickIdentifyState() const { return _nickIdentifyState; }
    const std::optional<QString>& nickIdentifyError() const { return _nickIdentifyError; }
    bool nickIdentified() const { return _nickIdentified; }
    // What the failed state shows.
    QString errorText() const { return _nickIdentifyError.value_or(kDefaultErrorText); }
    // The own nick as read when the dialog opened.
    QString nick() const { return _nick; }

    // The conversation key of the nick service.
    static QString serviceConversationKey();

    // Opens the dialog (dialogOpened); false when it is already open, which
    // then stays as it was.
    Q_INVOKABLE bool showNickIdentifyDialog();
    // The dialog closed, whichever way: everything but whether it opened by
    // itself and whether the nick was identified returns to its default.
    Q_INVOKABLE void dialogClosed();
    // The form's one rule: "" when valid.
    Q_INVOKABLE static QString passwordError(const QString& password);
    // Sends the identify request: waiting, then success or failure. A request
    // the engine refuses fails at once with the reason.
    Q_INVOKABLE void submitNickIdentify(const QString& password);
    // From the failed state back to the password form, which still holds
    // what was typed.
    Q_INVOKABLE void retry();

    bool _shouldAutoShowNickIdentifyDialog(const IRCMessage& message) const;
    void _handleNickIdentifyResponse(const IRCMessage& message);
    void _closePrivateChat();
    void _onIrcConnectedForNickStatusCheck();
    void _checkNickRegisteredStatus();

    // The chat screen's hooks for every received line that is not blocked:
    // before it is made recent, and after it (true: the line is neither
    // counted nor notified).
    void noticeIncomingMessage(const IRCMessage& message);
    bool takeIncomingMessage(const IRCMessage& message);

signals:
    void changed();
    // The dialog is to be shown.
    void dialogOpened();
    // The dialog is to go away (a success shown long enough).
    void dialogCloseRequested();

private:
    // Opens the dialog by itself after the current frame, once.
    void _autoShow();
    bool _passwordRemembered() const;
    void _setState(int state, std::optional<QString> error);
    QString _refusalReason(const QString& password) const;

    ProviderScope& _scope;
    IRCService& _irc;

    bool _isNickIdentifyDialogOpen = false;
    bool _nickIdentifyDialogShown = false;
    bool _nickStatusCheckScheduled = false;
    int _nickIdentifyState = Idle;
    std::optional<QString> _nickIdentifyError;
    bool _nickIdentified = false;
    QString _nick;
    std::unique_ptr<Timer> _nickIdentifyCloseTimer;
    std::unique_ptr<Timer> _nickIdentifyTimeoutTimer;
};
