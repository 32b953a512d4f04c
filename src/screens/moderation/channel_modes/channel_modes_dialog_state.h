#pragma once

#include "app_export.h"
#include "providers/provider_scope.h"
#include "screens/moderation/channel_modes/channel_modes_model.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class IRCService;

// "Modos del canal" of one channel: a switch per simple mode, each showing
// what the engine knows of the channel and changing it on the server at
// once. The key and the limit ask for their value first; a switch moves only
// when the server's change came back. Confirmations are only given for a
// line that went out.
class APP_EXPORT ChannelModesDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The channel exactly as the opener passed it.
    Q_PROPERTY(QString channel READ channel WRITE setChannel NOTIFY channelChanged)
    Q_PROPERTY(ChannelModesModel* modes READ modes CONSTANT)
    // modeString, or "Sin modos especiales".
    Q_PROPERTY(QString modeText READ modeText NOTIFY modeTextChanged)
    // Why the open prompt did not take its value ("" for nothing to say).
    Q_PROPERTY(QString promptError READ promptError NOTIFY promptErrorChanged)

public:
    struct ModeInfo {
        QString letter;
        QString label;
        QString icon; // Material icon name
        QString description;
    };

    static inline const QString kNoModesText = QStringLiteral("Sin modos especiales");
    static inline const QString kKeySetText = QStringLiteral("Clave establecida");
    static inline const QString kKeyRemovedText = QStringLiteral("Clave eliminada");
    static inline const QString kLimitSetText = QStringLiteral("Límite fijado a ");
    static inline const QString kLimitRemovedText = QStringLiteral("Límite eliminado");
    static inline const QString kBadKeyText
        = QStringLiteral("La clave no puede llevar espacios ni comas, ni empezar por dos puntos");
    static inline const QString kBadLimitText = QStringLiteral("El límite debe ser un número mayor que 0");
    static constexpr int kSnackMs = 2000;

    explicit ChannelModesDialogState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);

    // The rows, in order: i m n t s k l.
    static const QList<ModeInfo>& _modeInfo();

    QString channel() const { return _channel; }
    void setChannel(const QString& channel);
    // `channel` in lower case.
    QString _normalized() const { return _channel.toLower(); }
    ChannelModesModel* modes() { return &_modes; }
    QString modeText() const;
    QString promptError() const { return _promptError; }
    bool isOpen() const { return _open; }

    // --- input -------------------------------------------------------------
    // The dialog opened: the server is asked for the modes, once.
    Q_INVOKABLE void open();
    // The dialog closed: a prompt still open sends nothing when answered.
    Q_INVOKABLE void close();
    // "Recargar modos".
    Q_INVOKABLE void reload();
    // A switch moved to `on`. The key and the limit open their prompt first.
    Q_INVOKABLE void setModeSwitch(const QString& letter, bool on);
    // "Aceptar" or Enter in the key prompt. The key is trimmed; an empty one
    // cancels. Returns whether the prompt closes: not for a key the server
    // would take otherwise than typed (the prompt then says why).
    Q_INVOKABLE bool answerKey(const QString& text);
    // "Aceptar" or Enter in the limit prompt. Text that is no integer gives
    // no value (nothing happens); a number below 1 keeps the prompt open with
    // the reason. Returns whether the prompt closes.
    Q_INVOKABLE bool answerLimit(const QString& text);
    // "Cancelar" or any other dismissal of a prompt.
    Q_INVOKABLE void cancelPrompt();
    // The prompt's text changed: the reason given for the last one goes.
    Q_INVOKABLE void promptEdited();

signals:
    void channelChanged();
    void modeTextChanged();
    void promptErrorChanged();
    void snackBarRequested(const QString& text, int durationMs, const QString& icon, const QString& color);
    void keyPromptRequested();
    void limitPromptRequested();

private:
    void _request();
    void _setPromptError(const QString& text);
    void _sent(bool written, const QString& confirmation);

    IRCService& _engine;
    QString _channel;
    ChannelModesModel _modes;
    QString _promptError;
    bool _open = false;
};
