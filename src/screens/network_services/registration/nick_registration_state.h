#pragma once

#include "app_export.h"
#include "providers/provider_scope.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// "Registro de Nick": the nick, a password and an e-mail address, checked
// when "Aceptar" is pressed and sent to the nick service as its REGISTER
// request. The service registers the nick in use; the nick field only names
// it in the confirmation. The password is never kept here: it lives in the
// dialog's field and in the one line sent.
class APP_EXPORT NickRegistrationState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The own nick when the dialog opened ("" when none): the nick field's
    // first text.
    Q_PROPERTY(QString initialNick READ initialNick NOTIFY changed)
    // Each field's message, "" while it is fine.
    Q_PROPERTY(QString nickError READ nickError NOTIFY changed)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY changed)
    Q_PROPERTY(QString emailError READ emailError NOTIFY changed)
    // Why nothing went out, "" when nothing failed.
    Q_PROPERTY(QString sendError READ sendError NOTIFY changed)

public:
    static constexpr int kSnackMs = 3000;
    static constexpr int kMinNickLength = 3;
    static constexpr int kMinPasswordLength = 6;

    explicit NickRegistrationState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);

    // A fresh form: the own nick read again, every message cleared.
    Q_INVOKABLE void open();
    // "Aceptar": every field checked; when all are fine the request goes to
    // the nick service, and only once it went out does the dialog close
    // with "Registrando nick …". True when it went out.
    Q_INVOKABLE bool submit(const QString& nick, const QString& password, const QString& email);

    QString initialNick() const { return _initialNick; }
    QString nickError() const { return _nickError; }
    QString passwordError() const { return _passwordError; }
    QString emailError() const { return _emailError; }
    QString sendError() const { return _sendError; }

    // --- the rules (tested without a window); "" when the text passes ---
    // Not blank, no blank anywhere, at least three characters as typed.
    static QString checkNick(const QString& nick);
    // Not empty, at least six characters as typed, and no blank: the
    // service reads its request word by word.
    static QString checkPassword(const QString& password);
    // Not blank, and an address as typed (name@domain.tld, a top level of
    // two to four characters).
    static QString checkEmail(const QString& email);
    // The confirmation for `nick` (trimmed).
    static QString sendingText(const QString& nick);

signals:
    void changed();
    void closeRequested();
    // Same arguments as the network-service layer's snack bar.
    void snackBarRequested(const QString& text, int durationMs, const QString& icon, const QString& color);

private:
    ProviderScope& _scope;
    QString _initialNick;
    QString _nickError;
    QString _passwordError;
    QString _emailError;
    QString _sendError;
};
