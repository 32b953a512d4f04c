/*
 * Takes a snapshot of what the radio plays and of the conversation on screen, and posts the song
 * there on request. _refresh retakes the snapshot when the radio state, the current nickname or
 * the page's nick changes, and the getters read that copy. sendSong copies the values it needs,
 * asks the radio for fresh data, waits kSettleMs and composes the message in a callback that may
 * outlive this object. _sending spans that path and keeps a second share from starting meanwhile.
 */
#include "screens/profiles/sections/profile_radio_section_state.h"

#include "models/radio_names.h"
#include "providers/irc_provider.h"
#include "providers/provider_scope.h"
#include "providers/radio_provider.h"
#include "providers/runtime_providers.h"
#include "screens/profiles/profile_common.h"
#include "services/irc/irc_service.h"
#include "utils/time_source.h"

#include <QPointer>

ProfileRadioSectionState::ProfileRadioSectionState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
{
    // The card, its target included, is taken again whenever the radio or
    // the own nick changes.
    connect(&_scope.read(currentNicknameProvider), &NotifierBase::changed, this, &ProfileRadioSectionState::_refresh);
    connect(&_scope.read(radioProvider), &NotifierBase::changed, this, &ProfileRadioSectionState::_refresh);
    _refresh();
}

void ProfileRadioSectionState::setNick(const QString& nick)
{
    if (nick == _nick)
        return;
    _nick = nick;
    // _refresh comes first so that listeners of the signal below read the new _own; the signal is
    // then sent in any case, since nick shares it.
    _refresh();
    emit ownChanged();
}

void ProfileRadioSectionState::_refresh()
{
    const bool own = profiles::isOwnProfile(_scope.read(currentNicknameProvider).state(), _nick);
    if (own != _own) {
        _own = own;
        emit ownChanged();
    }
    const RadioState& radio = _scope.read(radioProvider).state();
    _playing = radio.isPlaying() && radio.activeStation().has_value();
    _stationName = radio.activeStation() ? radio.activeStation()->name() : QString();
    _songText = radio.activeStation() ? _songOrNoInfo(radio.activeStation()->currentSong()) : kNoInfo;
    _target = _scope.read(currentChannelProvider).state().value_or(QString());
    // Sent without comparing old and new values: the card's properties share it, including
    // buttonText, which is derived from _target.
    emit cardChanged();
}

QString ProfileRadioSectionState::buttonText() const
{
    return _target.isEmpty() ? kNoTargetText : QStringLiteral("Enviar canción a ") + _target;
}

std::optional<QString> ProfileRadioSectionState::_getChannelForStation(const QString& name)
{
    const QString lower = name.toLower();
    if (lower == QStringLiteral("tessaly_radio") || lower == QStringLiteral("tessaly radio"))
        return radio::kStationChannel;
    return std::nullopt;
}

QString ProfileRadioSectionState::_songOrNoInfo(const std::optional<QString>& song)
{
    // The placeholder itself counts as no song, so text taken from the card can be passed through
    // again, as sendSong does with cardSong.
    const QString t = song.value_or(QString()).trimmed();
    return t.isEmpty() || t == kNoInfo ? kNoInfo : t;
}

QString ProfileRadioSectionState::_songMessage(const QString& stationName, const QString& song,
                                               const std::optional<QString>& radioChannel)
{
    const QString first = QStringLiteral("🎵 🎶 ¡Escuchando ahora en ") + stationName + QStringLiteral("! 🎶 🎵");
    // U+FE0F after the triangle asks for its emoji form rather than the text form.
    const QString second = QStringLiteral("▶\uFE0F ") + song;
    const QString third = radioChannel
        ? QStringLiteral("📻 ¡Únete a escuchar en ") + *radioChannel + QStringLiteral("! 🎧")
        : QStringLiteral("📻 🎧");
    return first + u'\n' + second + u'\n' + third;
}

void ProfileRadioSectionState::_setSending(bool sending)
{
    if (sending == _sending)
        return;
    _sending = sending;
    emit sendingChanged();
}

void ProfileRadioSectionState::sendSong()
{
    if (_target.isEmpty() || !_playing || _sending)
        return;
    _setSending(true);
    // What the card showed when it was last built is what is shared.
    const QString target = _target;
    const QString stationName = _stationName;
    const QString cardSong = _songText;
    QPointer<ProfileRadioSectionState> self(this);
    // The callbacks use this reference and the copies above instead of members, because this
    // object may be gone when they run; the song helpers they call are static and need no object.
    ProviderScope& scope = _scope;
    // The share completes even when the page closes meanwhile; only what
    // the page shows depends on it still being there.
    _scope.read(radioProvider).refreshNowPlaying([self, &scope, target, stationName, cardSong](auto) {
        scope.time().singleShot(kSettleMs, &scope, [self, &scope, target, stationName, cardSong] {
            const std::optional<RadioStation>& active = scope.read(radioProvider).state().activeStation();
            QString song = _songOrNoInfo(active ? active->currentSong() : std::nullopt);
            // If the refreshed state has a blank song and the card showed "Uno", the first call
            // gives kNoInfo and the second "Uno", which is sent. With no song in either place,
            // kNoInfo itself is sent.
            if (song == kNoInfo)
                song = _songOrNoInfo(cardSong);
            const QString message = _songMessage(stationName, song, _getChannelForStation(stationName));
            // A private conversation's target is a nick: the engine's channel
            // sender would take it for a channel name.
            IRCService& engine = scope.read(ircServiceProvider);
            const bool sent = engine.isChannelName(target) ? engine.sendMessage(target, message)
                                                           : engine.sendPrivateMessage(target, message);
            if (!self)
                return;
            // Cleared before the result is looked at, so a failed share can be tried again.
            self->_setSending(false);
            if (!sent) {
                emit self->snackBarRequested(kNotSentText, kSnackMs, QStringLiteral("error"));
                return;
            }
            emit self->snackBarRequested(QStringLiteral("Canción enviada a ") + target, kSnackMs,
                                         QStringLiteral("success"));
            emit self->closeRequested();
        });
    });
}
