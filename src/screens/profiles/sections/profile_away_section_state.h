#pragma once

// "Estado de Ausencia" of the own profile page: the away switch, the tile
// that changes the away text and the dialog behind it. It shows the away
// state the engine reports (also one set by a slash command), so the switch
// moves only when the engine says so. An away text holding line breaks goes
// out as one line; a text that was not sent is never confirmed.

#include "app_export.h"
#include "providers/provider_scope.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class APP_EXPORT ProfileAwaySectionState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The nick of the page.
    Q_PROPERTY(QString nick READ nick WRITE setNick NOTIFY ownChanged)
    // The page is the user's own: the section shows.
    Q_PROPERTY(bool own READ own NOTIFY ownChanged)
    Q_PROPERTY(bool away READ away NOTIFY statusChanged)
    // Under "Estoy ausente".
    Q_PROPERTY(QString switchSubtitle READ switchSubtitle NOTIFY statusChanged)
    // The away text, or "Sin mensaje".
    Q_PROPERTY(QString messageText READ messageText NOTIFY statusChanged)
    // What the open dialog says in red; "" for nothing.
    Q_PROPERTY(QString dialogMessage READ dialogMessage NOTIFY dialogMessageChanged)

public:
    static inline const QString kNoMessageText = QStringLiteral("Sin mensaje");
    static inline const QString kNotAwaySubtitle = QStringLiteral("Activa para indicar que estás ausente");
    static inline const QString kUpdatedText = QStringLiteral("Mensaje de away actualizado");
    static inline const QString kEmptyText = QStringLiteral("Escribe un mensaje de ausencia.");
    static inline const QString kNotSentText = QStringLiteral("No conectado: no se envió nada.");
    static constexpr int kSnackMs = 3000;

    explicit ProfileAwaySectionState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);

    QString nick() const { return _nick; }
    void setNick(const QString& nick);
    bool own() const { return _own; }
    bool away() const;
    QString switchSubtitle() const;
    QString messageText() const;
    QString dialogMessage() const { return _dialogMessage; }

    // A typed away text as it goes out: line breaks become blanks, then
    // trimmed.
    static QString _awayLineText(const QString& typed);

    // The switch asks for `on`: away with the kept text (else the default
    // away text; with neither the engine ends the away state), or back.
    Q_INVOKABLE void setAway(bool on);
    // The message tile: dialogRequested with the current away text.
    Q_INVOKABLE void openDialog();
    // "Guardar": true when the text went out (the dialog closes and the
    // confirmation follows); otherwise dialogMessage says why.
    Q_INVOKABLE bool saveAwayMessage(const QString& typed);

signals:
    void ownChanged();
    void statusChanged();
    void dialogMessageChanged();
    void dialogRequested(const QString& text);
    void snackBarRequested(const QString& text, int durationMs, const QString& tone);

private:
    void _refreshOwn();
    void _setDialogMessage(const QString& text);
    std::optional<QString> _keptText() const;

    ProviderScope& _scope;
    QString _nick;
    bool _own = false;
    QString _dialogMessage;
};
