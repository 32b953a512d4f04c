#include "providers/connect_sequence_provider.h"

#include "providers/avatar_providers.h"
#include "providers/notification_settings_provider.h"
#include "providers/runtime_providers.h"
#include "providers/sound_service_provider.h"
#include "providers/stand_in_providers.h"

#include <QPointer>

namespace {

const QString kDefaultChannel = QStringLiteral("#orbelnet");

} // namespace

void playConnectionMusicThen(ProviderScope& scope, QObject* context, std::function<void()> proceed)
{
    NotificationSettingsNotifier& settings = scope.read(notificationSettingsProvider);
    ProviderScope* s = &scope;
    settings.ensureLoaded().wait(
        [s, &settings, proceed = std::move(proceed)](std::optional<AsyncError>) {
            const NotificationSettings& n = settings.state();
            if (n.connectionMusic && !n.doNotDisturb) {
                try {
                    s->read(soundServiceProvider).playConnectionMusic();
                } catch (...) {
                }
            }
            proceed();
        },
        context);
}

bool startServerSwitchConnect(ProviderScope& scope, const ServerSwitchTarget& target)
{
    ConnectSequence& sequence = scope.read(connectSequenceProvider);
    const QString nick = target.nick.trimmed();
    if (sequence.running() || nick.isEmpty())
        return false;

    // The open channels of the old server, or what the last connect was
    // given, or the network's channel: never nothing to join.
    auto& autoJoin = scope.read(autoJoinChannelsProvider);
    if (autoJoin.state().isEmpty())
        autoJoin.set({ kDefaultChannel });
    const QStringList channels = autoJoin.state();
    // A private conversation is no channel to show on the new server.
    const QString onScreen
        = scope.read(ircServiceProvider).isChannelName(target.channel) ? target.channel : channels.first();

    ConnectSequence::Request request;
    request.host = target.profile.host();
    request.port = quint16(target.profile.port());
    request.nick = nick;
    request.identifyWithSessionPassword = true;
    request.recoveryChannels = channels;
    request.noticeChannel = onScreen;
    ProviderScope* s = &scope;
    request.whenRegistered = [s, &sequence](std::function<void()> proceed) {
        playConnectionMusicThen(*s, &sequence, std::move(proceed));
    };

    // One success per run: the connection is dropped with the run.
    auto* run = new QObject(&sequence);
    QObject::connect(&sequence, &ConnectSequence::succeeded, run, [s, run, nick, onScreen] {
        run->deleteLater();
        s->read(currentNicknameProvider).set(nick);
        s->read(currentChannelProvider).set(onScreen);
        s->read(globalAvatarGifProvider).syncGifToServer(nick);
    });
    QObject::connect(&sequence, &ConnectSequence::failed, run, [run] { run->deleteLater(); });
    if (!sequence.start(std::move(request))) {
        delete run;
        return false;
    }
    return true;
}
