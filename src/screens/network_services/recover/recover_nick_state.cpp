/*
 * Checks a nick and password, sends them to the nick service as one "recover" message, and reports
 * the outcome through three error texts or by asking the dialog to close. Every exit of submit()
 * sets all three texts, so no error from an earlier attempt lingers.
 */
#include "screens/network_services/recover/recover_nick_state.h"

#include "config/deployment_settings.h"
#include "providers/irc_provider.h"
#include "providers/not_sent_text.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "services/irc/irc_service.h"

#include <algorithm>

namespace {

bool recoverTokenHoldsBlank(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; });
}

} // namespace

RecoverNickState::RecoverNickState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
    , _engine(scope.read(ircServiceProvider))
{
}

void RecoverNickState::open()
{
    _initialNick = _scope.read(currentNicknameProvider).state().value_or(QString());
    _setErrors({}, {}, {});
    emit opened();
}

bool RecoverNickState::submit(const QString& nickText, const QString& passwordText)
{
    const QString nick = nickText.trimmed();
    const QString password = passwordText.trimmed();
    // An empty field is no error to show: old messages are cleared and nothing is sent.
    if (nick.isEmpty() || password.isEmpty()) {
        _setErrors({}, {}, {});
        return false;
    }
    // Control characters count as blanks: they would end or split the line.
    const QString nickError = recoverTokenHoldsBlank(nick) || !IRCService::isCommandWord(nick, true) ? kNickBlankText : QString();
    // Only blanks and control characters are refused in the password; a comma passes here, unlike
    // in the nick.
    const QString passwordError = recoverTokenHoldsBlank(password) ? kPasswordBlankText : QString();
    if (!nickError.isEmpty() || !passwordError.isEmpty()) {
        _setErrors(nickError, passwordError, {});
        return false;
    }
    const QString service = DeploymentSettings::instance().nickServiceNick();
    // The engine may explain a refusal; its text is shown when there is one, otherwise the general
    // not-sent text.
    QString refusal;
    if (!_engine.sendServiceMessage(service, QStringLiteral("recover ") + nick + u' ' + password, &refusal)) {
        _setErrors({}, {}, refusal.isEmpty() ? kNotSentText : refusal);
        return false;
    }
    _setErrors({}, {}, {});
    emit closeRequested();
    emit snackBarRequested(kSentPrefix + nick + QStringLiteral("..."), kSnackMs, QString(), QString());
    return true;
}

void RecoverNickState::_setErrors(const QString& nick, const QString& password, const QString& send)
{
    // One signal serves the three texts, so it is raised once when several change and not at all
    // when none does.
    if (nick == _nickError && password == _passwordError && send == _sendError)
        return;
    _nickError = nick;
    _passwordError = password;
    _sendError = send;
    emit errorsChanged();
}
