#pragma once

#include "app_export.h"
#include "providers/provider_scope.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class IRCService;

// "Recover nick": asks the nick service to free a nick held by someone
// else, with the nick's password. The line goes to the service only; no
// copy of it is kept or shown anywhere, since it holds the password. The
// service reads its command as words, so a nick or a password holding a
// blank would be read as something else: such input is refused here with
// a message under its field.
class APP_EXPORT RecoverNickState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The nick the dialog offers when it opens: the own nick, or "".
    Q_PROPERTY(QString initialNick READ initialNick NOTIFY opened)
    Q_PROPERTY(QString nickError READ nickError NOTIFY errorsChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY errorsChanged)
    // Why the last "Enviar" wrote nothing ("" when it did, or before any).
    Q_PROPERTY(QString sendError READ sendError NOTIFY errorsChanged)

public:
    static inline const QString kSentPrefix = QStringLiteral("Enviando comando RECOVER para ");
    static inline const QString kNickBlankText = QStringLiteral("Escribe un solo nick, sin espacios ni comas");
    static inline const QString kPasswordBlankText = QStringLiteral("La contraseña no puede contener espacios");
    static constexpr int kSnackMs = 2000;

    explicit RecoverNickState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);

    QString initialNick() const { return _initialNick; }
    QString nickError() const { return _nickError; }
    QString passwordError() const { return _passwordError; }
    QString sendError() const { return _sendError; }

    // The dialog opens: the own nick is offered again and the messages go.
    Q_INVOKABLE void open();
    // "Enviar". True when the recover line went out (the dialog then
    // closes and the confirmation shows); an empty field does nothing;
    // otherwise the reason shows in the dialog, which stays open.
    Q_INVOKABLE bool submit(const QString& nick, const QString& password);

signals:
    void opened();
    void errorsChanged();
    void closeRequested();
    void snackBarRequested(const QString& text, int durationMs, const QString& icon, const QString& color);

private:
    void _setErrors(const QString& nick, const QString& password, const QString& send);

    ProviderScope& _scope;
    IRCService& _engine;
    QString _initialNick;
    QString _nickError;
    QString _passwordError;
    QString _sendError;
};
