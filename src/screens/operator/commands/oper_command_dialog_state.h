#pragma once

#include "app_export.h"
#include "providers/provider_scope.h"
#include "screens/operator/commands/oper_command_forms.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>

class IRCService;

// The operator command dialog that is open: its command's title, fields and
// confirm button from the command table, and what the user typed. A press
// of the confirm button with a blank required field (or a CONNECT port that
// is no port) does nothing; otherwise the trimmed values go to the engine's
// builder. When the builder wrote its line the dialog closes and a snack
// bar or the results window follows; when it did not, the dialog stays open
// with what was typed and says so.
class APP_EXPORT OperCommandDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString commandId READ commandId NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // The title's colour; transparent for the theme's text colour.
    Q_PROPERTY(QColor titleColor READ titleColor NOTIFY changed)
    Q_PROPERTY(QString note READ note NOTIFY changed)
    Q_PROPERTY(QList<OperCommandField> fields READ fields NOTIFY changed)
    Q_PROPERTY(QString confirmText READ confirmText NOTIFY changed)
    Q_PROPERTY(QColor confirmColor READ confirmColor NOTIFY changed)
    Q_PROPERTY(QStringList values READ values NOTIFY valuesChanged)
    // Why the last press sent nothing ("" when it did, or before).
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
public:
    // How long the confirmation stays.
    static constexpr int kSnackMs = 4000;

    // Hands a call to the engine; true when its line (or relayed message)
    // was written.
    using Sender = std::function<bool(const OperCommandCall&)>;

    explicit OperCommandDialogState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);

    // Opens the dialog of `id` with its fields as they start; false (nothing
    // opens) for an id that is not in the table.
    Q_INVOKABLE bool open(const QString& id);
    Q_INVOKABLE void setValue(int index, const QString& text);
    // The confirm button: true when the dialog closed.
    Q_INVOKABLE bool confirm();
    // Closed without confirming.
    Q_INVOKABLE void close();

    bool isOpen() const { return _form != nullptr; }
    QString commandId() const { return _form ? _form->id : QString(); }
    QString title() const { return _form ? _form->title : QString(); }
    QColor titleColor() const
    {
        return _form && _form->titleColor.isValid() ? _form->titleColor : QColor(Qt::transparent);
    }
    QString note() const { return _form ? _form->note : QString(); }
    QList<OperCommandField> fields() const { return _form ? _form->fields : QList<OperCommandField>(); }
    QString confirmText() const { return _form ? _form->confirmText : QString(); }
    QColor confirmColor() const { return _form ? _form->confirmColor : QColor(); }
    QStringList values() const { return _values; }
    QString error() const { return _error; }

    // In place of the engine (tests record the calls).
    void setSender(Sender sender) { _sender = std::move(sender); }
    // The builder of `call` on `irc`.
    static bool send(IRCService& irc, const OperCommandCall& call);

signals:
    // Another dialog (or none) is open.
    void changed();
    void valuesChanged();
    void errorChanged();
    // The dialog's QML closes on this.
    void closeRequested();
    // Same arguments as the operator layer's snack bar.
    void snackBarRequested(const QString& text, int durationMs, const QString& icon, const QString& color);
    // The results window of a captured command, its request already sent.
    void resultsRequested(const QString& title);

private:
    void _setError(const QString& error);

    Sender _sender;
    const OperCommandForm* _form = nullptr;
    QStringList _values;
    QString _error;
};
