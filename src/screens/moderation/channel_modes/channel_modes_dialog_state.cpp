/*
 * Shows and changes the modes of one channel through the engine. Simple modes are sent at once by
 * setModeSwitch, while switching the key or the limit on emits a signal for a prompt, whose text
 * comes back through answerKey or answerLimit. Those two return whether the prompt closes and keep
 * the reason for a refusal in _promptError. setChannel has to come before the requests, since they
 * go out for _channel, and open before an answer, since a closed dialog sends none.
 */
#include "screens/moderation/channel_modes/channel_modes_dialog_state.h"

#include "providers/irc_provider.h"
#include "providers/not_sent_text.h"
#include "providers/provider_scope.h"
#include "services/irc/irc_service.h"

// _modes is built from _engine, so _engine has to stay declared before it in the header.
ChannelModesDialogState::ChannelModesDialogState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _engine(scope.read(ircServiceProvider))
    , _modes(_engine)
{
    connect(&_modes, &ChannelModesModel::modesChanged, this, &ChannelModesDialogState::modeTextChanged);
}

const QList<ChannelModesDialogState::ModeInfo>& ChannelModesDialogState::_modeInfo()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid for
    // later callers.
    static const QList<ModeInfo> info {
        { QStringLiteral("i"), QStringLiteral("Solo invitados"), QStringLiteral("person_add"),
          QStringLiteral("Solo pueden entrar usuarios invitados (+i).") },
        { QStringLiteral("m"), QStringLiteral("Moderado"), QStringLiteral("record_voice_over"),
          QStringLiteral("Solo los usuarios con voz (+v) pueden hablar.") },
        { QStringLiteral("n"), QStringLiteral("Sin externos"), QStringLiteral("volume_off"),
          QStringLiteral("Bloquea mensajes de usuarios que no están en el canal.") },
        { QStringLiteral("t"), QStringLiteral("Topic protegido"), QStringLiteral("policy"),
          QStringLiteral("Solo operadores pueden cambiar el tema.") },
        { QStringLiteral("s"), QStringLiteral("Canal secreto"), QStringLiteral("visibility_off"),
          QStringLiteral("El canal no aparece en la lista (/list).") },
        { QStringLiteral("k"), QStringLiteral("Clave"), QStringLiteral("vpn_key"),
          QStringLiteral("Requiere una clave para entrar.") },
        { QStringLiteral("l"), QStringLiteral("Límite"), QStringLiteral("123"),
          QStringLiteral("Máximo de usuarios simultáneos.") },
    };
    return info;
}

void ChannelModesDialogState::setChannel(const QString& channel)
{
    if (channel == _channel)
        return;
    _channel = channel;
    // The switches read the record the engine keeps under the channel's
    // conversation key. A name that is no single channel has no record.
    _modes.setChannelKey(IRCService::isCommandWord(channel, true) ? _engine.channelConversationKey(channel.trimmed()) : QString());
    emit channelChanged();
}

QString ChannelModesDialogState::modeText() const
{
    const QString modes = _modes.modeString();
    return modes.isEmpty() ? kNoModesText : modes;
}

void ChannelModesDialogState::open()
{
    _open = true;
    _setPromptError(QString());
    _request();
}

void ChannelModesDialogState::close()
{
    _open = false;
    _setPromptError(QString());
}

void ChannelModesDialogState::reload() { _request(); }

void ChannelModesDialogState::_request()
{
    if (!_engine.requestChannelModes(_channel))
        emit snackBarRequested(kNotSentText, kSnackMs, QStringLiteral("info"), QString());
}

void ChannelModesDialogState::setModeSwitch(const QString& letter, bool on)
{
    // The key and the limit carry a value, so switching them on only asks for a prompt; switching
    // them off needs no value and goes out here with std::nullopt.
    if (letter == QLatin1String("k")) {
        if (on) {
            _setPromptError(QString());
            emit keyPromptRequested();
        } else {
            _sent(_engine.setChannelKey(_channel, std::nullopt), kKeyRemovedText);
        }
        return;
    }
    if (letter == QLatin1String("l")) {
        if (on) {
            _setPromptError(QString());
            emit limitPromptRequested();
        } else {
            _sent(_engine.setChannelLimit(_channel, std::nullopt), kLimitRemovedText);
        }
        return;
    }
    // A line that went out gets no message here, unlike the key and the limit, which report
    // through _sent.
    if (!_engine.toggleChannelMode(_channel, letter, on))
        emit snackBarRequested(kNotSentText, kSnackMs, QStringLiteral("info"), QString());
}

bool ChannelModesDialogState::answerKey(const QString& text)
{
    const QString key = text.trimmed();
    // Returning true closes the prompt without sending, both for blanks and for an answer that
    // arrives after close().
    if (key.isEmpty() || !_open) {
        _setPromptError(QString());
        return true;
    }
    // The server takes a key up to its first blank or ",", and drops a
    // leading ":": set any other way, the key the engine remembers would
    // not be the channel's.
    if (!IRCService::isCommandWord(key, true)) {
        _setPromptError(kBadKeyText);
        return false;
    }
    _setPromptError(QString());
    _sent(_engine.setChannelKey(_channel, key), kKeySetText);
    return true;
}

bool ChannelModesDialogState::answerLimit(const QString& text)
{
    bool ok = false;
    // toInt also fails for an empty text, for "12a" and for a number too large for int, so those
    // close the prompt without a message. The text " 25 " gives 25 and is sent; 0 parses but is
    // refused below, with the prompt kept open.
    const int limit = text.trimmed().toInt(&ok);
    if (!ok || !_open) {
        _setPromptError(QString());
        return true;
    }
    // Below 1 the server would be told to lift the limit instead.
    if (limit < 1) {
        _setPromptError(kBadLimitText);
        return false;
    }
    _setPromptError(QString());
    _sent(_engine.setChannelLimit(_channel, limit), kLimitSetText + QString::number(limit));
    return true;
}

void ChannelModesDialogState::cancelPrompt() { _setPromptError(QString()); }

void ChannelModesDialogState::promptEdited() { _setPromptError(QString()); }

void ChannelModesDialogState::_sent(bool written, const QString& confirmation)
{
    if (written)
        emit snackBarRequested(confirmation, kSnackMs, QString(), QString());
    else
        emit snackBarRequested(kNotSentText, kSnackMs, QStringLiteral("info"), QString());
}

void ChannelModesDialogState::_setPromptError(const QString& text)
{
    // Opening, closing, editing and answering all come through here; without this test each edit
    // in a prompt would emit the signal even with no error shown.
    if (text == _promptError)
        return;
    _promptError = text;
    emit promptErrorChanged();
}
