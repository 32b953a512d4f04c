#pragma once

#include "app_export.h"
#include "providers/provider_scope.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

class IRCService;

// The OPER dialog: the operator name it starts with (the own nick), whether
// the user already was an operator when it opened, and "Autenticarse". The
// password only passes through: it is not kept, logged or shown here.
class APP_EXPORT OperDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString initialName READ initialName NOTIFY refreshed)
    Q_PROPERTY(bool alreadyOperator READ alreadyOperator NOTIFY refreshed)
public:
    static constexpr int kSnackMs = 2000;
    static constexpr int kNotSentSnackMs = 3000;
    static inline const QString kTryingText = QStringLiteral("Intentando autenticarse como operador IRC...");
    static inline const QString kInvalidText = QStringLiteral("Por favor ingresa un nick y contraseña válidos");
    static inline const QString kNotSentText = QStringLiteral("No se pudo enviar la autenticación: no hay conexión o el nick o la contraseña no son válidos");
    static inline const QString kOrange = QStringLiteral("#FF9800");

    explicit OperDialogState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);

    QString initialName() const { return _initialName; }
    bool alreadyOperator() const { return _alreadyOperator; }

    // Reads the own nick and the operator flag: the dialog calls it as it
    // opens and keeps what it read while it is open.
    Q_INVOKABLE void refresh();
    // "Autenticarse": true when the OPER line was written (the dialog
    // closes); false leaves it open, with the reason in a snack bar.
    Q_INVOKABLE bool authenticate(const QString& name, const QString& password);

    // Tests record the OPER request instead of sending it; the answer is
    // whether it was written.
    using Sender = std::function<bool(const QString& name, const QString& password)>;
    void setSender(Sender sender) { _sender = std::move(sender); }

signals:
    void refreshed();
    void snackBarRequested(const QString& text, int durationMs, const QString& icon, const QString& color);

private:
    ProviderScope& _scope;
    IRCService& _irc;
    QString _initialName;
    bool _alreadyOperator = false;
    Sender _sender;
};
