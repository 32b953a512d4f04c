/*
 * Connects the own profile's away controls to the engine and to the away state held in
 * userAwayStatusProvider. Getters read that provider afresh, while the commands go to IRCService
 * and do not alter the shown state themselves. The provider's changed signal is passed on as
 * statusChanged, so bindings follow it. Whether the page is the user's own is cached in _own and
 * worked out again when either nick changes.
 */
#include "screens/profiles/sections/profile_away_section_state.h"

#include "providers/irc_provider.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "screens/profiles/profile_common.h"
#include "services/irc/irc_service.h"

ProfileAwaySectionState::ProfileAwaySectionState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
{
    connect(&_scope.read(currentNicknameProvider), &NotifierBase::changed, this,
            &ProfileAwaySectionState::_refreshOwn);
    connect(&_scope.read(userAwayStatusProvider), &NotifierBase::changed, this,
            &ProfileAwaySectionState::statusChanged);
}

void ProfileAwaySectionState::setNick(const QString& nick)
{
    if (nick == _nick)
        return;
    _nick = nick;
    // Signals even if own stays the same, because ownChanged also announces the nick property.
    _own = profiles::isOwnProfile(_scope.read(currentNicknameProvider).state(), _nick);
    emit ownChanged();
}

void ProfileAwaySectionState::_refreshOwn()
{
    const bool own = profiles::isOwnProfile(_scope.read(currentNicknameProvider).state(), _nick);
    if (own == _own)
        return;
    _own = own;
    emit ownChanged();
}

bool ProfileAwaySectionState::away() const { return _scope.read(userAwayStatusProvider).state().isAway(); }

std::optional<QString> ProfileAwaySectionState::_keptText() const
{
    // An empty message counts as none, so callers have one case to handle.
    const std::optional<QString>& text = _scope.read(userAwayStatusProvider).state().awayMessage();
    if (text && !text->isEmpty())
        return text;
    return std::nullopt;
}

QString ProfileAwaySectionState::switchSubtitle() const
{
    if (!away())
        return kNotAwaySubtitle;
    return QStringLiteral("Mensaje: ") + messageText();
}

QString ProfileAwaySectionState::messageText() const { return _keptText().value_or(kNoMessageText); }

QString ProfileAwaySectionState::_awayLineText(const QString& typed)
{
    // The server takes one line: a break inside the text would end the
    // AWAY command there, so the engine refuses such a text whole.
    QString out = typed;
    // Pairs go first so that "a\r\nb" becomes "a b"; the loop below alone would leave two blanks.
    out.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar& c : out)
        if (c == u'\r' || c == u'\n' || c == QChar(0x2028) || c == QChar(0x2029) || c == QChar(u'\0'))
            c = u' ';
    return out.trimmed();
}

void ProfileAwaySectionState::setAway(bool on)
{
    IRCService& engine = _scope.read(ircServiceProvider);
    bool written = false;
    if (on) {
        std::optional<QString> text = _keptText();
        // The engine's default is a fallback for when no text is kept.
        if (!text)
            text = engine.defaultAwayMessage();
        if (text)
            text = _awayLineText(*text);
        // With no text at all the engine sends a bare AWAY, which ends any
        // away state: the switch stays off.
        written = engine.sendAway(text && !text->isEmpty() ? text : std::nullopt);
    } else {
        written = engine.sendBack();
    }
    if (!written)
        emit snackBarRequested(kNotSentText, kSnackMs, QStringLiteral("error"));
    // Sent even when nothing was written: the control has already flipped under the person's
    // finger, and this makes its binding read the reported state again.
    emit statusChanged();
}

void ProfileAwaySectionState::openDialog()
{
    // Clears the complaint left by an earlier attempt before the dialog opens.
    _setDialogMessage(QString());
    // Passes an empty text rather than kNoMessageText, which would otherwise land in the field as
    // if it were a real message.
    emit dialogRequested(_keptText().value_or(QString()));
}

bool ProfileAwaySectionState::saveAwayMessage(const QString& typed)
{
    const QString text = _awayLineText(typed);
    // Tested after cleaning, so an input of just blanks and line breaks is refused too.
    if (text.isEmpty()) {
        // An empty text would end the away state instead of setting one.
        _setDialogMessage(kEmptyText);
        return false;
    }
    // On failure the dialog stays open with the typed text, and the reason appears inside it
    // instead of in a snack bar.
    if (!_scope.read(ircServiceProvider).sendAway(text)) {
        _setDialogMessage(kNotSentText);
        return false;
    }
    _setDialogMessage(QString());
    emit snackBarRequested(kUpdatedText, kSnackMs, QString());
    return true;
}

void ProfileAwaySectionState::_setDialogMessage(const QString& text)
{
    if (text == _dialogMessage)
        return;
    _dialogMessage = text;
    emit dialogMessageChanged();
}
