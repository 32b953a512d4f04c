/*
 * Backs the list of voice rooms: it mirrors the service's rooms into a model and turns taps, the
 * long-press menu and the password and create dialogs into service requests. A join starts in
 * `_joinRoom`, may pass through the password dialog, goes out in `_sendJoin` and, once granted,
 * ends in `_onJoin`, which hands the room to the shell router. The menu and the password dialog
 * keep their pending state in an optional that is taken out before the request is sent. Without a
 * nickname, joining, creating and opening the menu do nothing.
 */
#include "screens/calls/voice/voice_channels_section_state.h"

#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "providers/voice_channel_provider.h"
#include "services/voice_channel_service.h"
#include "shell/requests/shell_requests.h"
#include "shell/requests/shell_router.h"

namespace {

QString quoted(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

// Two empty nicknames count as equal, so a caller that may have none must test for that itself, as
// `_menuFor` does.
bool sameNick(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace

VoiceChannelsSectionState::VoiceChannelsSectionState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
    , _service(scope.read(voiceChannelsProvider))
{
    connect(&_service, &VoiceChannelService::changed, this, &VoiceChannelsSectionState::_sync);
    // `changed` reports only later changes, so the rooms already known are loaded once here.
    _sync();
}

QString VoiceChannelsSectionState::_nick() const
{
    return _scope.read(currentNicknameProvider).state().value_or(QString());
}

void VoiceChannelsSectionState::_sync() { _model.setRooms(_service.rooms(), _service.currentRoomId()); }

void VoiceChannelsSectionState::_snack(const QString& text) { emit snackBarRequested(text, kSnackMs); }

QString VoiceChannelsSectionState::_failureText(const QString& what, const std::optional<QString>& reason)
{
    if (!reason || reason->isEmpty())
        return what + QLatin1Char('.');
    // The reason is a sentence of its own: after the colon it goes on in
    // lower case.
    QString why = *reason;
    // An empty reason has returned above, so a first character exists. With "Error" and "Sala
    // llena" the result is "Error: sala llena."
    why[0] = why.at(0).toLower();
    return what + QStringLiteral(": ") + why + QLatin1Char('.');
}

// --- rules -----------------------------------------------------------------------------

QList<VoiceRoomMenuEntry> VoiceChannelsSectionState::_menuFor(const VoiceRoom& room, const VoiceParticipant& own,
                                                              const QString& nick)
{
    QList<VoiceRoomMenuEntry> entries;
    entries.append({ QStringLiteral("join"), QStringLiteral("Entrar en ") + quoted(room.name), QStringLiteral("graphic_eq"), false });
    // The owner of a stream room gets join, one role entry and delete; the owner of another room
    // gets join and delete; everyone else gets only join.
    const bool owner = !nick.isEmpty() && sameNick(room.owner, nick);
    if (owner && room.isStream()) {
        if (own.isStreamer())
            entries.append({ QStringLiteral("demote"), QStringLiteral("Degradar a espectador"), QStringLiteral("videocam_off"), false });
        else
            entries.append({ QStringLiteral("promote"), QStringLiteral("Promover a co-streamer"), QStringLiteral("videocam"), false });
    }
    if (owner)
        entries.append({ QStringLiteral("delete"), QStringLiteral("Eliminar sala"), QStringLiteral("delete"), true });
    return entries;
}

bool VoiceChannelsSectionState::_needsPassword(const VoiceRoom& room, const QString& nick)
{
    // Owners are not asked for the password of their own room.
    return room.hasPassword && !sameNick(room.owner, nick);
}

QString VoiceChannelsSectionState::_createdText(const QString& name)
{
    return QStringLiteral("Sala ") + quoted(name) + QStringLiteral(" creada");
}

// --- properties --------------------------------------------------------------------------

QVariantList VoiceChannelsSectionState::menuEntries() const
{
    // Worked out on each read from the room as it was at the long press, but with the current
    // nickname.
    QVariantList out;
    if (_menu)
        for (const VoiceRoomMenuEntry& entry : _menuFor(_menu->room, _menu->own, _nick()))
            out << QVariant::fromValue(entry);
    return out;
}

QString VoiceChannelsSectionState::passwordHint() const
{
    return _password ? QStringLiteral("Contraseña de ") + quoted(_password->room.name) : QString();
}

void VoiceChannelsSectionState::setCreateMode(const QString& mode)
{
    // Any mode other than stream falls back to voice.
    const QString chosen = mode == kStreamMode ? kStreamMode : kVoiceMode;
    if (chosen == _createMode)
        return;
    _createMode = chosen;
    emit createDialogChanged();
}

QString VoiceChannelsSectionState::createTitle() const
{
    return _createMode == kStreamMode ? QStringLiteral("Nuevo stream") : QStringLiteral("Nueva sala de voz");
}

QString VoiceChannelsSectionState::createTitleIcon() const
{
    return _createMode == kStreamMode ? QStringLiteral("tv") : QStringLiteral("graphic_eq");
}

void VoiceChannelsSectionState::setPasswordHidden(bool hidden)
{
    if (hidden == _passwordHidden)
        return;
    _passwordHidden = hidden;
    emit createDialogChanged();
}

// --- the list -----------------------------------------------------------------------------

void VoiceChannelsSectionState::toggleExpanded()
{
    _expanded = !_expanded;
    emit expandedChanged();
}

void VoiceChannelsSectionState::tapRoom(int row)
{
    if (row < 0 || row >= _model.rooms().size())
        return;
    // A copy, because a service change makes `_sync` replace the model's rooms, which could leave
    // a reference dangling during the request.
    const VoiceRoom room = _model.rooms().at(row);
    if (_service.currentRoomId() == room.id) {
        _service.leaveRoom(_nick());
        return;
    }
    _joinRoom(room);
}

void VoiceChannelsSectionState::longPressRoom(int row)
{
    if (row < 0 || row >= _model.rooms().size())
        return;
    const QString nick = _nick();
    if (nick.isEmpty())
        return;
    const VoiceRoom& room = _model.rooms().at(row);
    // The menu opens only for a room that lists the user among its participants; that entry is
    // kept to tell the user's role later.
    for (const VoiceParticipant& p : room.participants) {
        if (sameNick(p.nick, nick)) {
            _menu = Menu { room, p };
            emit menuChanged();
            return;
        }
    }
}

void VoiceChannelsSectionState::closeMenu()
{
    if (!_menu)
        return;
    _menu.reset();
    emit menuChanged();
}

void VoiceChannelsSectionState::chooseMenuEntry(const QString& action)
{
    if (!_menu)
        return;
    // Taken out before acting, so the menu is closed whatever happens next, and a second choice
    // finds nothing to act on.
    const Menu menu = *std::exchange(_menu, std::nullopt);
    emit menuChanged();
    const QString nick = _nick();
    if (action == QLatin1String("join")) {
        _joinRoom(menu.room);
    } else if (action == QLatin1String("promote") || action == QLatin1String("demote")) {
        if (nick.isEmpty())
            return;
        // The direction follows the participant's role, not the action text: someone who is not a
        // streamer passes true and is promoted. Success shows no snack bar.
        _service.changeRole(!menu.own.isStreamer(), nick, menu.room, menu.own.nick, this,
                            [this](const std::optional<QString>& role) {
                                if (!role)
                                    _snack(_failureText(kRoleFailedText, _service.lastError()));
                            });
    } else if (action == QLatin1String("delete")) {
        _service.deleteRoom(menu.room, nick, this, [this](bool ok) {
            _snack(ok ? kDeletedText : _failureText(kDeleteFailedText, _service.lastError()));
        });
    }
}

// --- joining ---------------------------------------------------------------------------------

void VoiceChannelsSectionState::_joinRoom(const VoiceRoom& room)
{
    const QString nick = _nick();
    if (nick.isEmpty())
        return;
    // A stream is entered as viewer, even by its owner; the streamer role is given on creating
    // one.
    const QString role = room.isStream() ? QStringLiteral("viewer") : QStringLiteral("voice");
    if (_needsPassword(room, nick)) {
        // The false marks a first try: this password is asked for up front, before the service has
        // refused anything.
        _askPassword({ room, nick, role, false });
        return;
    }
    _sendJoin(room, nick, QString(), role, false);
}

void VoiceChannelsSectionState::_askPassword(PendingPassword pending)
{
    _password = std::move(pending);
    emit passwordDialogChanged();
}

void VoiceChannelsSectionState::submitPassword(const QString& text)
{
    if (!_password)
        return;
    const PendingPassword pending = *std::exchange(_password, std::nullopt);
    emit passwordDialogChanged();
    // Confirmed empty: as if cancelled.
    if (text.isEmpty())
        return;
    _sendJoin(pending.room, pending.nick, text, pending.role, pending.retry);
}

void VoiceChannelsSectionState::cancelPassword()
{
    if (!_password)
        return;
    _password.reset();
    emit passwordDialogChanged();
}

void VoiceChannelsSectionState::_sendJoin(const VoiceRoom& room, const QString& nick, const QString& password,
                                          const QString& role, bool retry)
{
    _service.joinRoom(room, nick, password, role, this, [this, room, nick, role, retry](const std::optional<QString>& result) {
        // The answer is empty on failure, `kPasswordRequired` when the room wants a password, and
        // otherwise the granted role. An empty optional does not equal the constant, so the first
        // two cases stay apart.
        const bool askedAgain = result == VoiceChannelService::kPasswordRequired;
        // Must come before the other checks. A first answer of `kPasswordRequired` opens the
        // dialog with `retry` true; if the next answer is empty or asks again, the user is told
        // that the password is wrong and no further dialog opens.
        if (retry && (!result || askedAgain)) {
            _snack(kWrongPasswordText);
            return;
        }
        if (!result) {
            _snack(_failureText(kJoinFailedText, _service.lastError()));
            return;
        }
        if (askedAgain) {
            _askPassword({ room, nick, role, true });
            return;
        }
        _onJoin(room, *result, false);
    });
}

void VoiceChannelsSectionState::_onJoin(const VoiceRoom& room, const QString& role, bool created)
{
    _scope.read(shellRouterProvider).offer(shell::JoinVoiceRoomCall { room, role, created });
}

// --- creating ---------------------------------------------------------------------------------

void VoiceChannelsSectionState::openCreateDialog(const QString& mode)
{
    _createOpen = true;
    // Gives each opening its own number, by which `submitCreate` recognises answers meant for an
    // earlier one.
    ++_createSerial;
    _createMode = mode == kStreamMode ? kStreamMode : kVoiceMode;
    _creating = false;
    _passwordHidden = true;
    emit createDialogChanged();
}

void VoiceChannelsSectionState::closeCreateDialog()
{
    if (!_createOpen)
        return;
    _createOpen = false;
    _creating = false;
    emit createDialogChanged();
}

void VoiceChannelsSectionState::submitCreate(const QString& name, const QString& password)
{
    // One request at a time: `_creating` stays set until the answer comes or the dialog closes.
    if (!_createOpen || _creating)
        return;
    const QString trimmed = name.trimmed();
    const QString nick = _nick();
    if (trimmed.isEmpty() || nick.isEmpty())
        return;
    _creating = true;
    emit createDialogChanged();
    // Both tests in the answer are needed. After a plain close the serial still matches but
    // `_createOpen` is false; after closing opening 3 and starting 4 a dialog is open, but 3 no
    // longer equals 4.
    const quint64 serial = _createSerial;
    _service.createRoom(_createMode, trimmed, nick, password.trimmed(), this,
                        [this, serial, trimmed](const std::optional<VoiceRoom>& room) {
                            // The dialog that asked was closed meanwhile.
                            if (serial != _createSerial || !_createOpen)
                                return;
                            _creating = false;
                            _createOpen = false;
                            emit createDialogChanged();
                            if (!room) {
                                _snack(_failureText(kCreateFailedText, _service.lastError()));
                                return;
                            }
                            _snack(_createdText(trimmed));
                            _onJoin(*room, room->isStream() ? QStringLiteral("streamer") : QStringLiteral("voice"), true);
                        });
}
