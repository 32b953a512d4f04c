/*
 * Drives the identification of the user's nick, from opening the dialog to the service's answer. A
 * submit sets the state to Waiting and starts the answer timer; an incoming line, that timer or a
 * refusal by the engine then moves it on, and a success starts a second timer that closes the
 * dialog. Received lines enter through two hooks: one may open the dialog unasked, the other reads
 * answers and closes the service's conversation. The automatic openings share a flag that is not
 * cleared once set, so they open the dialog at most once in this object's life.
 */
#include "screens/network_services/identify/nick_identify_flow.h"

#include "config/deployment_settings.h"
#include "models/irc_message.h"
#include "providers/connection_state_providers.h"
#include "providers/conversation_list_providers.h"
#include "providers/irc_provider.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "services/irc/irc_service.h"
#include "services/nick_service_lines.h"
#include "utils/time_source.h"

#include <QPointer>

namespace {

// The comparison is case-sensitive and exact about accents, so callers pass text already in lower
// case, and the notice check lists "está" and "esta" separately.
bool containsAny(const QString& text, std::initializer_list<const char16_t*> phrases)
{
    for (const char16_t* phrase : phrases)
        if (text.contains(QStringView(phrase)))
            return true;
    return false;
}

} // namespace

NickIdentifyFlow::NickIdentifyFlow(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
    , _irc(scope.read(ircServiceProvider))
    , _nickIdentifyCloseTimer(scope.time().createTimer())
    , _nickIdentifyTimeoutTimer(scope.time().createTimer())
{
    _nickIdentifyCloseTimer->setSingleShot(true);
    _nickIdentifyCloseTimer->setCallback([this] {
        if (!_isNickIdentifyDialogOpen)
            return;
        // A listener may answer this signal by calling dialogClosed() itself; the call below then
        // finds the dialog closed and returns at once.
        emit dialogCloseRequested();
        dialogClosed();
    });
    _nickIdentifyTimeoutTimer->setSingleShot(true);
    _nickIdentifyTimeoutTimer->setCallback([this] {
        // Only a pending request can time out: an answer already shown, or a form back at Idle, is
        // left alone.
        if (_isNickIdentifyDialogOpen && _nickIdentifyState == Waiting)
            _setState(Failed, kTimeoutText);
    });
}

NickIdentifyFlow::~NickIdentifyFlow() = default;

QString NickIdentifyFlow::serviceConversationKey() { return DeploymentSettings::instance().nickServiceNick().toLower(); }

void NickIdentifyFlow::_setState(int state, std::optional<QString> error)
{
    _nickIdentifyState = state;
    _nickIdentifyError = std::move(error);
    emit changed();
}

bool NickIdentifyFlow::showNickIdentifyDialog()
{
    if (_isNickIdentifyDialogOpen)
        return false;
    _isNickIdentifyDialogOpen = true;
    _nickIdentifyCloseTimer->stop();
    _nickIdentifyTimeoutTimer->stop();
    _nick = _scope.read(currentNicknameProvider).state().value_or(QString());
    _setState(Idle, std::nullopt);
    emit dialogOpened();
    return true;
}

void NickIdentifyFlow::dialogClosed()
{
    if (!_isNickIdentifyDialogOpen)
        return;
    _isNickIdentifyDialogOpen = false;
    _nickIdentifyCloseTimer->stop();
    _nickIdentifyTimeoutTimer->stop();
    _setState(Idle, std::nullopt);
}

QString NickIdentifyFlow::passwordError(const QString& password)
{
    return password.isEmpty() ? kRequiredText : QString();
}

// Works out the reason after the engine has refused, by testing causes in turn; the first match
// wins. A password of three spaces passes passwordError(), which only tests for empty, and gets
// the blank text here.
QString NickIdentifyFlow::_refusalReason(const QString& password) const
{
    const QString trimmed = password.trimmed();
    if (trimmed.isEmpty())
        return kBlankPasswordText;
    if (!IRCService::isSafeCommandText(trimmed))
        return kUnsafePasswordText;
    if (!_irc.hasActiveConnection() || !_irc.currentNick() || _irc.currentNick()->isEmpty())
        return kNotConnectedText;
    // Connected, yet refused: the engine sends the password only over an
    // encrypted connection.
    return kNotEncryptedText;
}

void NickIdentifyFlow::submitNickIdentify(const QString& password)
{
    const std::optional<QString>& own = _scope.read(currentNicknameProvider).state();
    if (!own || own->isEmpty())
        return;
    _nickIdentifyCloseTimer->stop();
    // The request also goes out with the dialog closed; the state then stays as it is, and the
    // timeout callback finds nothing to fail.
    if (_isNickIdentifyDialogOpen)
        _setState(Waiting, std::nullopt);
    _irc.markSessionIdentifyPassword(password);
    _nickIdentifyTimeoutTimer->stop();
    if (!_irc.identifyNick(password)) {
        // Nothing went out, so no answer will come: say why now rather than
        // after the wait.
        if (_isNickIdentifyDialogOpen)
            _setState(Failed, _refusalReason(password));
        return;
    }
    _nickIdentifyTimeoutTimer->start(kAnswerTimeoutMs);
}

void NickIdentifyFlow::retry()
{
    if (_isNickIdentifyDialogOpen && _nickIdentifyState == Failed)
        _setState(Idle, std::nullopt);
}

bool NickIdentifyFlow::_passwordRemembered() const { return _irc.hasSessionIdentifyPassword(); }

bool NickIdentifyFlow::_shouldAutoShowNickIdentifyDialog(const IRCMessage& message) const
{
    if (_nickIdentifyDialogShown || _isNickIdentifyDialogOpen)
        return false;
    if (!_scope.read(nickIdentifyModalAllowedProvider).state())
        return false;
    if (_passwordRemembered())
        return false;
    if (!isNickRegistrationMessage(message))
        return false;
    const QString text = message.message().toLower();
    // The negatives come first because "el nick no está registrado" also contains "está
    // registrado" and would otherwise open the dialog.
    if (containsAny(text, { u"no está registrado", u"no esta registrado", u"no registrado" }))
        return false;
    if (containsAny(text, { u"está registrado", u"esta registrado" }))
        return true;
    if (text.contains(u"protegido"))
        return !text.contains(u"no");
    return false;
}

void NickIdentifyFlow::_autoShow()
{
    // Set before the delayed opening, so that a second notice or status answer arriving in between
    // finds the flag and does not queue another.
    _nickIdentifyDialogShown = true;
    _scope.read(nickIdentifyModalAllowedProvider).set(false);
    // After the current frame; the context ends the call with the screen.
    _scope.time().singleShot(0, this, [this] { showNickIdentifyDialog(); });
}

// The state is not required to be Waiting, so an acceptance that comes after the timeout still
// turns Failed into Succeeded while the dialog is open.
void NickIdentifyFlow::_handleNickIdentifyResponse(const IRCMessage& message)
{
    if (!_isNickIdentifyDialogOpen)
        return;
    // Anyone can write the service's words, and a line of another sender
    // can land in the service's conversation (our own echo, for one): only
    // the service itself is read.
    if (!isNickServiceSender(message))
        return;
    const QString text = message.message().toLower();
    if (containsAny(text, { u"contraseña aceptada", u"has sido reconocido" })) {
        _nickIdentified = true;
        _nickIdentifyTimeoutTimer->stop();
        _setState(Succeeded, std::nullopt);
        _closePrivateChat();
        _nickIdentifyCloseTimer->stop();
        _nickIdentifyCloseTimer->start(kCloseDelayMs);
    } else if (containsAny(text, { u"contraseña incorrecta", u"no está registrado" })) {
        _nickIdentifyTimeoutTimer->stop();
        // Shown in the service's own letter case; only the copy used for matching was lowered.
        _setState(Failed, message.message());
    }
}

void NickIdentifyFlow::_closePrivateChat()
{
    const QString key = serviceConversationKey();
    _irc.removePrivateConversation(key);
    _scope.read(unreadMessagesProvider).markAsRead(key);
    ChannelsNotifier& channels = _scope.read(channelsProvider);
    // The list is refreshed before it is read below, where its first entry replaces the closed
    // conversation if that was the current one; with no entry left, nothing is current.
    channels.updateChannels();
    _scope.read(recentChannelsProvider).removeRecent(key);
    OptionalTextNotifier& current = _scope.read(currentChannelProvider);
    if (!current.state() || current.state()->toLower() != key)
        return;
    const ChannelsNotifier::Map& map = channels.state();
    if (map.empty()) {
        current.set(std::nullopt);
        return;
    }
    const QString first = map.begin()->first;
    current.set(first);
    _scope.read(lastChannelProvider).set(first);
}

void NickIdentifyFlow::_onIrcConnectedForNickStatusCheck()
{
    // Several connections within six seconds lead to a single check, since the flag clears only
    // when that check runs.
    if (_nickStatusCheckScheduled)
        return;
    _nickStatusCheckScheduled = true;
    _scope.time().singleShot(kStatusCheckDelayMs, this, [this] { _checkNickRegisteredStatus(); });
}

void NickIdentifyFlow::_checkNickRegisteredStatus()
{
    _nickStatusCheckScheduled = false;
    if (_nickIdentifyDialogShown || _isNickIdentifyDialogOpen)
        return;
    if (!_scope.read(nickIdentifyModalAllowedProvider).state())
        return;
    if (_passwordRemembered())
        return;
    const std::optional<QString> own = _scope.read(currentNicknameProvider).state();
    if (!own || own->trimmed().isEmpty())
        return;
    // The context drops the answer when the screen has gone meanwhile.
    _irc.checkNickStatus(*own).wait(
        [this](std::optional<int> status) {
            if (!status || (*status != 1 && *status != 2))
                return;
            // Asked again because the answer comes later: meanwhile the dialog may have been
            // opened or a password remembered.
            if (_nickIdentifyDialogShown || _isNickIdentifyDialogOpen || _passwordRemembered())
                return;
            _autoShow();
        },
        this);
}

void NickIdentifyFlow::noticeIncomingMessage(const IRCMessage& message)
{
    if (_shouldAutoShowNickIdentifyDialog(message))
        _autoShow();
}

bool NickIdentifyFlow::takeIncomingMessage(const IRCMessage& message)
{
    // Answers are read first, so the very line that accepts the password already finds
    // _nickIdentified set and is taken below if it came in the service's conversation. Later lines
    // there close the conversation again, as nothing resets that flag.
    if (_isNickIdentifyDialogOpen)
        _handleNickIdentifyResponse(message);
    if (!_nickIdentified || message.channel().toLower() != serviceConversationKey())
        return false;
    _closePrivateChat();
    return true;
}
