/*
 * Turns call requests from the shell and the call sheet into one open call page. The private and
 * channel flows pass the rules gate, check the profile again, get a room through the call client
 * and end in startLiveKitVideoCall; a voice room's call already has its room and goes from the
 * gate to the page. Steps may continue in later callbacks, so each flow captures copies of the
 * names it started with. The channel flow also finds out, from a known mode or a WHO answer,
 * whether the user moderates. Failures end as snack bars, while a declined gate ends silently.
 */
#include "screens/calls/calls_layer_state.h"

#include "config/deployment_settings.h"
#include "models/video_room_url.h"
#include "models/voice_channel.h"
#include "providers/connection_state_providers.h"
#include "providers/irc_provider.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "providers/user_profile_provider.h"
#include "providers/voice_channel_provider.h"
#include "screens/calls/call_client.h"
#include "screens/calls/page/call_page_state.h"
#include "screens/calls/rules/video_terms_dialog_state.h"
#include "services/irc/irc_service.h"
#include "shell/requests/shell_requests.h"
#include "utils/time_source.h"

#include <QDebug>
#include <QUrl>

namespace {

const QString kVoiceRoomError = QStringLiteral("❌ [VOICE] Error entrando en sala de voz: ");

} // namespace

// One pending WHO question, shared by the listener, the time-out and the queued cleanup. An empty
// `finish` marks the wait as over, so whichever of answer and time-out comes second finds nothing
// to do.
struct CallsLayerState::WhoWait {
    ListenerHandle listener = 0;
    std::unique_ptr<Timer> expiry;
    std::function<void(std::optional<QString>)> finish;
};

CallsLayerState::CallsLayerState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
    , _shell(scope.read(shellRouterProvider))
    , _client(scope.read(callClientProvider))
{
    // The handlers capture this layer, so the destructor has to release them before anything else
    // goes.
    _shell.handleAlways<shell::StartCall>(this, [this](const auto& r) {
        startLiveKitVideoCall(r.room, r.identity, r.audioOnly, r.isOwner, r.viewerOnly);
    });
    // The request's content is not used: the conference flow takes the channel that is current
    // when it runs.
    _shell.handleAlways<shell::StartChannelConference>(this, [this](const auto&) { iniciarVideoconferenciaCanal(); });
    _shell.handleAlways<shell::StartPrivateVideoCall>(this,
                                                      [this](const auto& r) { iniciarVideollamadaPrivada(r.nick); });
    _shell.handleAlways<shell::OpenConferenceMenu>(this, [this](const auto& r) { mostrarMenuConferencia(r.target); });
    _shell.handleAlways<shell::JoinVoiceRoomCall>(this,
                                                  [this](const auto& r) { joinVoiceChannelCall(r.room, r.role, r.created); });
}

CallsLayerState::~CallsLayerState()
{
    // Released first, so that no request reaches a layer that is half destroyed. The page is then
    // deleted here rather than by QObject's child cleanup, which would run only after this class's
    // own members are gone.
    _shell.release(this);
    // The open page leaves its call with the screen.
    delete _page.data();
}

// --- the call page ---------------------------------------------------------------------

void CallsLayerState::startLiveKitVideoCall(const QString& room, const QString& identity, bool audioOnly,
                                            bool isOwner, bool viewerOnly)
{
    if (room.isEmpty())
        return;
    // One page at a time: a new call takes the place of the one on screen.
    if (_page)
        _page->close();
    auto* page = new CallPageState(_client, CallPageState::Options { room, identity, audioOnly, isOwner, viewerOnly },
                                   this);
    // The page is compared before clearing because a replaced page may report its close after the
    // new one is in place; it then deletes itself without touching `_page`. Deletion is deferred
    // since the page is still emitting this signal.
    connect(page, &CallPageState::closeRequested, this, [this, page] {
        if (_page == page) {
            _page = nullptr;
            emit pageChanged();
        }
        page->deleteLater();
    });
    _page = page;
    emit pageChanged();
}

void CallsLayerState::closePage()
{
    if (_page)
        _page->close();
}

// --- the call sheet --------------------------------------------------------------------

void CallsLayerState::mostrarMenuConferencia(const QString& target)
{
    if (target.isEmpty())
        return;
    // The flag tells the sheet whether the target is a channel or a nick, by the IRC service's own
    // test.
    emit callSheetRequested(target, _scope.read(ircServiceProvider).isChannelName(target));
}

void CallsLayerState::chooseSheetEntry(const QString& target, const QString& value)
{
    if (value == QLatin1String("video")) {
        if (_scope.read(ircServiceProvider).isChannelName(target))
            _iniciarVideoconferenciaCanal();
        else
            _iniciarVideollamadaPrivada(target);
    } else if (value == QLatin1String("voice")) {
        emit voiceMessageRequested(target);
    }
}

// --- the rules gate --------------------------------------------------------------------

std::optional<UserProfile> CallsLayerState::_profile() const
{
    return _scope.read(currentUserProfileProvider).state();
}

// Calls `done` with one of three outcomes: a config (go on), no config with an error text (no
// profile loaded), or neither (stop without a message). With the terms already accepted, `done`
// runs before this method returns; otherwise it waits in `_termsDone` for the dialog, so callers
// must be ready for both.
void CallsLayerState::_obtenerConfigVideo(bool audioOnly, GateDone done)
{
    const std::optional<UserProfile> profile = _profile();
    if (!profile) {
        done(std::nullopt, kNoProfileText);
        return;
    }
    if (profile->hasAcceptedVideoTerms()) {
        done(loadVideoDeviceConfig(), QString());
        return;
    }
    // One dialog at a time: a second call asked for meanwhile does not start.
    if (_terms) {
        done(std::nullopt, QString());
        return;
    }
    _terms = new VideoTermsDialogState(audioOnly, this);
    _termsDone = std::move(done);
    connect(_terms, &VideoTermsDialogState::finished, this, &CallsLayerState::_termsFinished);
    emit termsChanged();
}

void CallsLayerState::_termsFinished(const VideoTermsResult& result)
{
    // The callback is taken out and the dialog pointer cleared before anything is called, so that
    // `done` may itself pass through the gate again and open a new dialog.
    const GateDone done = std::exchange(_termsDone, {});
    if (_terms) {
        // Deferred because the dialog is the sender of the signal being handled.
        _terms->deleteLater();
        _terms = nullptr;
        emit termsChanged();
    }
    if (!result.accepted) {
        if (done)
            done(std::nullopt, QString());
        return;
    }
    saveVideoDeviceConfig(result.config);
    // The profile is read again, since it may have changed or gone while the dialog was open.
    // Acceptance is stored on the current one; without a profile the device choice is still saved
    // and passed on.
    if (const std::optional<UserProfile> profile = _profile()) {
        UserProfile::Changes changes;
        changes.hasAcceptedVideoTerms = true;
        _scope.read(currentUserProfileProvider).set(profile->copyWith(changes));
    }
    if (done)
        done(result.config, QString());
}

void CallsLayerState::_mostrarMensajeError(const QString& message)
{
    emit snackBarRequested(message, kErrorSnackMs, QString(), kErrorColor);
}

void CallsLayerState::_setProgress(const QString& text)
{
    // Setting the same text emits nothing, so flows can clear the line again, as _failFlow does,
    // without a needless signal.
    if (_progressText == text)
        return;
    _progressText = text;
    emit progressTextChanged();
}

void CallsLayerState::_failFlow(const QString& what, const QString& why)
{
    _setProgress(QString());
    // With a reason the parts join into one sentence, such as "No se pudo entrar en la sala de
    // voz: no estás conectado al chat."; with an empty reason `what` stands alone, without a full
    // stop.
    _mostrarMensajeError(why.isEmpty() ? what : what + QStringLiteral(": ") + why + QLatin1Char('.'));
}

// --- the private call ------------------------------------------------------------------

void CallsLayerState::_iniciarVideollamadaPrivada(const QString& nick)
{
    const QString peer = nick.trimmed();
    // A nick made of blanks counts as empty after trimming. Both cases stop here, before the rules
    // dialog can open.
    if (!_profile() || peer.isEmpty()) {
        _mostrarMensajeError(kPrivateCallFailed);
        return;
    }
    _obtenerConfigVideo(false, [this, peer](const std::optional<VideoDeviceConfig>& config, const QString& error) {
        if (!error.isEmpty()) {
            _failFlow(kPrivateCallFailed, error);
            return;
        }
        if (!config)
            return;
        // The gate may have waited on the dialog, so the earlier profile check no longer holds.
        const std::optional<UserProfile> profile = _profile();
        if (!profile) {
            _mostrarMensajeError(kPrivateCallFailed);
            return;
        }
        if (profile->role() == UserRole::banned) {
            _mostrarMensajeError(kBanned);
            return;
        }
        // The room name is the prefix followed by the clock's milliseconds: at 1700000000000 it is
        // "orbelnet-private-1700000000000". The peer gets the same name through the link in the
        // invitation.
        const QString room = kPrivateRoomPrefix + QString::number(_scope.time().nowMs());
        const QString identity = profile->nick();
        // The invitation goes out before the own join is tried, so the peer has the link whatever
        // comes of that join.
        _scope.read(ircServiceProvider).sendPrivateMessage(peer, kPrivateInvitation + getVideoRoomUrl(room));
        _setProgress(kStartingPrivateCall);
        // The outcome does not matter here: the call page connects again
        // when it has to and shows its own error.
        _client.joinConference(room, identity, this, [this, room, identity] {
            _setProgress(QString());
            startLiveKitVideoCall(room, identity, false, false, false);
        });
    });
}

// --- the channel conference ------------------------------------------------------------

void CallsLayerState::_iniciarVideoconferenciaCanal()
{
    const std::optional<QString> current = _scope.read(currentChannelProvider).state();
    if (!current || current->isEmpty() || !_profile()) {
        _mostrarMensajeError(kConferenceFailed);
        return;
    }
    // Copied now, so the conference and its announcement stay with this channel even if the user
    // switches to another while the gate or the WHO is pending.
    const QString channel = *current;
    _obtenerConfigVideo(false, [this, channel](const std::optional<VideoDeviceConfig>& config, const QString& error) {
        if (!error.isEmpty()) {
            _failFlow(kConferenceFailed, error);
            return;
        }
        if (!config)
            return;
        // The answer matters for the ban alone: it does not decide who may start a conference.
        _isChannelModerator(channel, [this, channel](bool moderator) {
            const std::optional<UserProfile> profile = _profile();
            if (!profile) {
                _mostrarMensajeError(kConferenceFailed);
                return;
            }
            IRCService& irc = _scope.read(ircServiceProvider);
            // A ban stops the user only when they neither moderate the channel nor are an IRC
            // operator.
            if (!moderator && !irc.isIRCOp() && profile->role() == UserRole::banned) {
                _mostrarMensajeError(kBanned);
                return;
            }
            const QString identity = profile->nick();
            _setProgress(kStartingConference);
            _client.startChannelConference(
                channel, identity, this, [this, channel, identity](const std::optional<QString>& room) {
                    _setProgress(QString());
                    // A missing room and an empty name both mean failure; the client's last
                    // failure supplies the reason when it has one.
                    if (!room || room->isEmpty()) {
                        _failFlow(kConferenceNotStarted, _client.lastFailure());
                        return;
                    }
                    _scope.read(ircServiceProvider)
                        .sendMessage(channel, kConferenceAnnouncement + getVideoRoomUrl(*room));
                    // Whoever starts the conference enters as its owner, moderator or not.
                    startLiveKitVideoCall(*room, identity, false, true, false);
                });
        });
    });
}

// The whole mode must equal one of the prefixes, so "+" (voice) and a missing mode both give
// false.
bool CallsLayerState::isModeratorMode(const std::optional<QString>& mode)
{
    static const QStringList prefixes { QStringLiteral("@"), QStringLiteral("&"), QStringLiteral("%"),
                                        QStringLiteral("!"), QStringLiteral("h") };
    return mode && prefixes.contains(*mode);
}

// The order of the tests decides, not the position in the text: "H+@" gives "@", "H+" gives "+",
// and a bare "H" gives nothing because the comparison is case-sensitive.
std::optional<QString> CallsLayerState::prefixOfWhoStatus(const QString& status)
{
    // "h" is the half-operator letter; the away marker "H" is not it.
    for (const QChar prefix : { u'@', u'&', u'%', u'!', u'h', u'+' }) {
        if (status.contains(prefix))
            return QString(prefix);
    }
    return std::nullopt;
}

// Answers from local data where it can: an unknown channel, no own nick or not being in the member
// list gives false, and a known mode settles it. Only a member without a known mode costs a WHO.
// So `done` may run before this returns, or later from the listener or the timer.
void CallsLayerState::_isChannelModerator(const QString& channel, std::function<void(bool)> done)
{
    const std::optional<QString> ownNick = _scope.read(currentNicknameProvider).state();
    const ChannelsNotifier::Map& conversations = _scope.read(channelsProvider).state();
    const QString lowered = channel.toLower();
    auto found = conversations.end();
    // Keys are compared in lower case because the stored name may be cased differently from the
    // one asked for, as "#Sala" and "#sala".
    for (auto it = conversations.begin(); it != conversations.end(); ++it) {
        if (it->first.toLower() == lowered) {
            found = it;
            break;
        }
    }
    if (found == conversations.end() || !ownNick || ownNick->isEmpty()) {
        done(false);
        return;
    }
    const IRCChannel& members = found->second;
    std::optional<QString> user;
    for (const QString& member : members.users()) {
        if (member.compare(*ownNick, Qt::CaseInsensitive) == 0) {
            user = member;
            break;
        }
    }
    if (!user) {
        done(false);
        return;
    }
    if (const std::optional<QString> mode = members.getUserMode(*user)) {
        done(isModeratorMode(mode));
        return;
    }

    // No own mode known: ask the server, for a short while.
    IRCService& irc = _scope.read(ircServiceProvider);
    auto wait = std::make_shared<WhoWait>();
    // The listener and `finish` hold the wait weakly. `finish` is stored inside the wait, so a
    // strong pointer there would make the wait keep itself alive.
    const std::weak_ptr<WhoWait> weak = wait;
    const QPointer<CallsLayerState> self(this);
    wait->finish = [self, weak, done = std::move(done)](const std::optional<QString>& prefix) mutable {
        const std::shared_ptr<WhoWait> w = weak.lock();
        if (!w || !w->finish || !self)
            return;
        // The first of the answer and the time-out ends the wait; both
        // remove the listener, after the call that ended it has returned.
        w->finish = nullptr;
        // Cleanup is queued because this code runs inside the listener or the timer's callback,
        // and removing either at once would destroy it while it is still running.
        QMetaObject::invokeMethod(
            self.data(),
            [self, w] {
                if (self)
                    self->_scope.read(ircServiceProvider).removeWhoListener(w->listener);
                // Dropping the timer also drops its callback, which holds the wait; this breaks
                // the cycle of wait, timer and callback. The captured `w` keeps the wait alive
                // until this call ends.
                w->expiry.reset();
            },
            Qt::QueuedConnection);
        done(isModeratorMode(prefix));
    };
    const QString nick = *ownNick;
    const QString target = found->first;
    wait->listener = irc.addWhoListener(
        [weak, nick, target, channel](const WhoAnswer& answer) {
            const std::shared_ptr<WhoWait> w = weak.lock();
            if (!w || !w->finish)
                return;
            // Another window's WHO is not the answer to this one.
            if (!answer.answers(channel) && !answer.answers(target))
                return;
            // Stays empty when the answer does not list the own nick with a status, and the user
            // then counts as no moderator.
            std::optional<QString> prefix;
            for (const WhoEntry& entry : answer.entries) {
                if (entry.nick.isEmpty() || entry.nick.compare(nick, Qt::CaseInsensitive) != 0
                    || entry.status.isEmpty())
                    continue;
                prefix = prefixOfWhoStatus(entry.status);
                break;
            }
            // Called through a copy, because `finish` clears the stored function and would
            // otherwise destroy its own captures while running.
            auto finish = w->finish;
            finish(prefix);
        },
        this);
    wait->expiry = _scope.time().createTimer();
    wait->expiry->setSingleShot(true);
    // The timer holds the wait until it has run or the layer goes.
    wait->expiry->setCallback([wait]() mutable {
        // Without an answer in time the wait ends with no prefix, so `done` gets false and the
        // flow goes on as for an ordinary user.
        if (wait->finish) {
            auto finish = wait->finish;
            finish(std::nullopt);
        }
    });
    wait->expiry->start(kWhoWaitMs);
    // Sent last, once the listener and the timer are in place, so that no answer can come before
    // someone is there to take it.
    irc.sendWho(channel);
}

// --- a voice room's call ---------------------------------------------------------------

void CallsLayerState::_joinVoiceChannelCall(const VoiceRoom& room, const QString& role, bool created)
{
    const std::optional<QString> ownNick = _scope.read(currentNicknameProvider).state();
    if (!ownNick || ownNick->isEmpty()) {
        _failFlow(kVoiceRoomFailed, kNoNickText);
        return;
    }
    const QString nick = *ownNick;
    // In a stream room the role "streamer" sends and owns the call, and any other role makes a
    // viewer. In other rooms the call is audio only and nobody is viewer only. The role "voice"
    // gives ownership in either kind.
    const bool streams = room.isStream() && role == QLatin1String("streamer");
    const bool viewerOnly = room.isStream() && !streams;
    const bool audioOnly = !room.isStream();
    const bool isOwner = streams || role == QLatin1String("voice");

    // Captures copies, the room included, because the gate may call this after the arguments of
    // the join are gone.
    const auto open = [this, room, nick, viewerOnly, audioOnly, isOwner, created] {
        const QString roomId = room.id;
        ProviderScope* scope = &_scope;
        // One hook at a time: a later join replaces it.
        onCallFinished = [scope, roomId, nick](const QString& finished) {
            if (finished != roomId)
                return;
            scope->read(voiceChannelsProvider).leaveRoom(nick);
            // Comes last, as clearing the hook may destroy this lambda together with its captured
            // names.
            onCallFinished = nullptr;
        };
        startLiveKitVideoCall(roomId, nick, audioOnly, isOwner, viewerOnly);
        const std::optional<QString> channel = _scope.read(currentChannelProvider).state();
        // Only the user who created the room announces it, and only when the current conversation
        // is a channel; a private chat gets no line.
        if (created && channel && _scope.read(ircServiceProvider).isChannelName(*channel)) {
            const QString quoted = QLatin1Char('"') + room.name + QLatin1Char('"');
            const QString line = room.isStream()
                ? QStringLiteral("📢 ") + nick + QStringLiteral(" ha iniciado el stream ") + quoted
                    + QStringLiteral(". ¡Únete desde la sección Canales de voz!")
                : QStringLiteral("🎧 ") + nick + QStringLiteral(" te invita a su sala de voz ") + quoted
                    + QStringLiteral(". ¡Conéctate desde la sección Canales de voz!");
            _scope.read(ircServiceProvider).sendMessage(*channel, line);
        }
    };
    // A viewer enters without the gate, so neither a profile nor accepted terms are asked for.
    if (viewerOnly) {
        open();
        return;
    }
    _obtenerConfigVideo(audioOnly, [this, open](const std::optional<VideoDeviceConfig>& config, const QString& error) {
        if (!error.isEmpty()) {
            qWarning().noquote() << kVoiceRoomError + error;
            _failFlow(kVoiceRoomFailed, error);
            return;
        }
        // No config and no error means the terms were declined or their dialog was already open:
        // the join ends without a message.
        if (config)
            open();
    });
}
