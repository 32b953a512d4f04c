#pragma once

// The song-request dialog: listeners ask the radio's DJ bot for a song by
// writing ".pedir" and the song in one of the radio's channels, which the
// dialog names. The dialog fixes its
// target when it opens and keeps what was typed until it closes; a line
// the engine refuses keeps the dialog open with the reason, so nothing is
// reported as sent that was not.

#include "app_export.h"
#include "providers/radio_actions.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class ProviderScope;

namespace radio_request {
// The conversation a request goes to: the given channel, else the current
// conversation when it is the radio's channel or the station's, else the
// station's channel.
APP_EXPORT QString chooseTarget(const QString& channel, const QString& current);
// The dialog's line naming where the request goes: "Se enviará a <target>".
APP_EXPORT QString targetText(const QString& target);
// The line for the bot, or empty when the typed text holds nothing.
APP_EXPORT QString requestLine(const QString& typed);
// What the dialog says when the engine did not send the line to `target`.
APP_EXPORT QString notSentText(const QString& target);

inline const QString kSentText = QStringLiteral("¡Petición enviada al DJ!");
inline constexpr int kSentSnackMs = 2000;
inline const QString kSentColor = QStringLiteral("#8E44AD");
inline const QString kSentIcon = QStringLiteral("queue_music");
} // namespace radio_request

class APP_EXPORT RadioRequestDialogState final : public RadioActions {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The chat screen's radio actions own the song-request dialog")
    // Whether the dialog is shown.
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    // The conversation the request goes to, fixed when the dialog opens.
    Q_PROPERTY(QString target READ target NOTIFY openChanged)
    // The same, as the dialog says it.
    Q_PROPERTY(QString targetText READ targetText NOTIFY openChanged)
    // What the user typed.
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // Why the last request was not sent ("" when nothing went wrong).
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    // The station's own channel, where the profile card's requests go.
    Q_PROPERTY(QString stationChannel READ stationChannel CONSTANT)

public:
    explicit RadioRequestDialogState(ProviderScope& scope, QObject* parent = nullptr);

    // Opens the dialog for `channel` (blank: the current conversation's, or
    // the station's channel when there is none). Always opens.
    bool showRequestDialog(const QString& channel) override;

    // The profile card's button: the dialog for the station's channel.
    Q_INVOKABLE void openForStation();

    QString stationChannel() const;
    bool isOpen() const { return _open; }
    QString target() const { return _target; }
    QString targetText() const { return radio_request::targetText(_target); }
    QString text() const { return _text; }
    void setText(const QString& text);
    QString error() const { return _error; }

    // Sends ".pedir " and the trimmed text to the target. Blank text does
    // nothing. On success the dialog closes and the confirmation snack bar
    // is asked for; when the engine refuses the line, the dialog stays open
    // with the text and the reason. True when the line went out.
    Q_INVOKABLE bool enviarPeticion();
    // Closes without sending (Cancelar, the X, Escape).
    Q_INVOKABLE void close();

signals:
    void openChanged();
    void textChanged();
    void errorChanged();
    // A snack bar: its text, how long it stays, a Material icon name and its
    // background colour.
    void snackBarRequested(const QString& text, int durationMs, const QString& icon, const QString& color);

private:
    void _setError(const QString& error);

    ProviderScope& _scope;
    bool _open = false;
    QString _target;
    QString _text;
    QString _error;
};

// The root scope's song-request dialog state, for the dialog's QML: the
// chat screen opens it through `radioActionsProvider` and never needs to
// know its type.
class APP_EXPORT RadioRequestDialogHandle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RadioRequestDialogState* state READ state CONSTANT)
public:
    using QObject::QObject;
    RadioRequestDialogState* state() const;
};
