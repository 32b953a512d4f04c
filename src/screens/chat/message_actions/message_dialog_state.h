#pragma once

#include "app_export.h"
#include "models/irc_message.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class IRCService;

// A dialog or sheet opened for one message that asks the engine to act on
// it: the message, copied when it opens and dropped when it closes, and the
// requests that show and hide the QML dialog.
class APP_EXPORT MessageDialogState : public QObject {
    Q_OBJECT
    QML_ANONYMOUS

public:
    bool isOpen() const { return _message.has_value(); }

signals:
    void openRequested();
    void closeRequested();

protected:
    MessageDialogState(IRCService& irc, QObject* parent);

    IRCService& _irc;
    std::optional<IRCMessage> _message;
};

// A message dialog whose request the engine may refuse: the refusal stays
// shown in the dialog, and a success is confirmed with a snack bar.
class APP_EXPORT RefusableMessageDialogState : public MessageDialogState {
    Q_OBJECT
    QML_ANONYMOUS

    // Why the dialog's request was refused, in Spanish; empty otherwise.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    QString error() const { return _error; }

signals:
    void errorChanged();
    void snackBarRequested(const QString& text, int durationMs);

protected:
    using MessageDialogState::MessageDialogState;

    void _setError(const QString& error);

    QString _error;
};
