/*
 * Backs the channel settings sheet and the mode dialog reached from it. `open` takes a snapshot of
 * the channel and the own rights, `choose` checks that snapshot before it turns a tile into
 * signals for the screen, and `applyModes` sends the typed modes through the engine. The sheet and
 * the mode dialog each keep their own channel, so the dialog's target moves only when its tile is
 * chosen.
 */
#include "screens/moderation/channel_settings/channel_settings_menu_state.h"

#include "models/irc_channel.h"
#include "providers/connection_state_providers.h"
#include "providers/irc_provider.h"
#include "providers/not_sent_text.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "services/irc/irc_service.h"
#include "services/moderation_rights.h"

ChannelSettingsMenuState::ChannelSettingsMenuState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
{
}

ChannelSettingsMenuState::Rights ChannelSettingsMenuState::rightsFor(const QString& channel, const IRCChannel* record,
                                                                     const std::optional<QString>& ownNick,
                                                                     bool isIrcOperator, QStringView chanTypes)
{
    Rights rights;
    // The same rule as the topic bar's moderation menu and the user menu's
    // moderation block, so the three never disagree.
    rights.canManageModes = moderatesChannel(channel, record, ownNick, isIrcOperator, chanTypes);
    rights.canChangeTopic = rights.canManageModes;
    // Whoever manages modes may change the topic too; this branch only looks for the extra case of
    // a voiced user, and needs both a record and a known nick to do so.
    if (!rights.canChangeTopic && record && ownNick && !ownNick->isEmpty()) {
        if (const auto mode = record->getUserMode(*ownNick); mode && !mode->isEmpty()) {
            // The voice prefix is taken from the record's own prefix model, with "+" as the
            // fallback when that model has none for `v`.
            QChar voice = record->prefixModel().prefixForMode(u'v');
            if (voice.isNull())
                voice = u'+';
            // Only the first character counts: with "+" as the voice prefix, a mode of "+" grants
            // the topic, while an empty mode never gets this far.
            rights.canChangeTopic = mode->at(0) == voice;
        }
    }
    return rights;
}

bool ChannelSettingsMenuState::open(const QString& channel)
{
    const auto& conversations = _scope.read(channelsProvider).state();
    const IRCChannel* record = findChannelRecord(conversations, channel);
    if (!record)
        return false;
    const std::optional<QString> ownNick = _scope.read(currentNicknameProvider).state();
    // Both refusals come before any member is written, so a failed `open` leaves the previous
    // channel and rights in place.
    if (!ownNick || ownNick->isEmpty())
        return false;
    const IRCService& engine = _scope.read(ircServiceProvider);
    const Rights rights = rightsFor(channel, record, ownNick, engine.isIRCOp(), engine.chanTypes());
    _channel = channel;
    _canManageModes = rights.canManageModes;
    _canChangeTopic = rights.canChangeTopic;
    // `opened` is the notify signal of the channel and both rights, hence it follows all three
    // assignments.
    emit opened();
    return true;
}

void ChannelSettingsMenuState::choose(int tile)
{
    if (_channel.isEmpty())
        return;
    switch (tile) {
    case ChangeTopic:
        if (!_canChangeTopic)
            return;
        // Asked for before the sheet goes, so that it knows what to open
        // after it.
        emit topicDialogRequested(_channel);
        emit closeRequested();
        return;
    case ChannelModes:
        if (!_canManageModes)
            return;
        // The dialog's channel is fixed and the error of an earlier attempt cleared before the
        // dialog is asked for, so it starts with the right target and no old message.
        _modeChannel = _channel;
        _modeError.clear();
        emit modeDialogChanged();
        emit modeDialogRequested(_channel);
        emit closeRequested();
        return;
    case ClearHistory:
        emit clearChannelHistoryRequested(_channel);
        emit closeRequested();
        return;
    case SendGift:
        // Here the sheet closes before the picker is asked for, the reverse of the other tiles.
        emit closeRequested();
        emit giftPickerRequested(QString());
        return;
    // The tile arrives as a plain int, so a value outside the enum is possible and is ignored.
    default:
        return;
    }
}

bool ChannelSettingsMenuState::applyModes(const QString& text)
{
    // Inner blanks survive the trim: "  +o ana " goes out as "+o ana".
    const QString modes = text.trimmed();
    if (_modeChannel.isEmpty() || modes.isEmpty())
        return false;
    // A false result means no line was written; the error is set and the close request below is
    // never reached.
    if (!_scope.read(ircServiceProvider).setChannelMode(_modeChannel, modes)) {
        _modeError = kNotSentText;
        emit modeDialogChanged();
        return false;
    }
    _modeError.clear();
    emit modeDialogChanged();
    emit modeDialogCloseRequested();
    emit snackBarRequested(QStringLiteral("Aplicando modos: ") + modes + QStringLiteral("..."), kSnackMs, QString(),
                           QString());
    return true;
}
