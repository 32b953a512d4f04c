/*
 * Keeps the nick editor of a profile page in step with the current nickname and turns typed text
 * into a request to the IRC service. A change signal from the nickname provider re-checks
 * ownership and, outside edit mode, refills the field. submit sends the request without touching
 * the shown nick, which currentNick reads from the provider at each call, so an accepted change
 * comes back through that same signal.
 */
#include "screens/profiles/sections/profile_change_nick_state.h"

#include "providers/irc_provider.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "screens/profiles/profile_common.h"
#include "services/irc/irc_service.h"

ProfileChangeNickState::ProfileChangeNickState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
{
    _lastNick = currentNick();
    _fieldText = _lastNick;
    connect(&_scope.read(currentNicknameProvider), &NotifierBase::changed, this,
            &ProfileChangeNickState::_onCurrentNickChanged);
}

void ProfileChangeNickState::setNick(const QString& nick)
{
    if (nick == _nick)
        return;
    _nick = nick;
    _own = profiles::isOwnProfile(_scope.read(currentNicknameProvider).state(), _nick);
    // nick and own share this signal, so it goes out for a new nick even when _own stays the same.
    emit ownChanged();
}

QString ProfileChangeNickState::currentNick() const
{
    const std::optional<QString>& current = _scope.read(currentNicknameProvider).state();
    return current && !current->isEmpty() ? *current : kNoNick;
}

void ProfileChangeNickState::_onCurrentNickChanged()
{
    const bool own = profiles::isOwnProfile(_scope.read(currentNicknameProvider).state(), _nick);
    if (own != _own) {
        _own = own;
        emit ownChanged();
    }
    emit currentNickChanged();
    const QString current = currentNick();
    // _lastNick stays behind while editing, so a nick that changed meanwhile still counts as new
    // at the first notification after edit mode ends.
    if (!_isEditing && current != _lastNick) {
        _lastNick = current;
        setFieldText(current);
    }
}

void ProfileChangeNickState::setFieldText(const QString& text)
{
    if (text == _fieldText)
        return;
    _fieldText = text;
    emit fieldTextChanged();
}

void ProfileChangeNickState::_setEditing(bool editing)
{
    if (editing == _isEditing)
        return;
    _isEditing = editing;
    emit editingChanged();
}

void ProfileChangeNickState::startEditing() { _setEditing(true); }

void ProfileChangeNickState::cancel()
{
    _setEditing(false);
    _lastNick = currentNick();
    setFieldText(_lastNick);
}

void ProfileChangeNickState::submit()
{
    const QString wanted = _fieldText.trimmed();
    // Letter case counts here: typing "Ana" when the current nick is "ana" goes on to the checks
    // below.
    if (wanted.isEmpty() || wanted == currentNick()) {
        _setEditing(false);
        return;
    }
    if (!profiles::isRequestableNick(wanted)) {
        emit snackBarRequested(kInvalidText, kSnackMs, QStringLiteral("error"));
        return;
    }
    if (!_scope.read(ircServiceProvider).changeNick(wanted)) {
        emit snackBarRequested(kNotSentText, kSnackMs, QStringLiteral("error"));
        return;
    }
    emit snackBarRequested(QStringLiteral("Cambiando nick a ") + wanted + QStringLiteral("..."), kSnackMs, QString());
    _setEditing(false);
}
