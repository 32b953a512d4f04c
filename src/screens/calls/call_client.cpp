/*
 * Puts the call client interface in front of the one conference service it was built with: each
 * method forwards its arguments and adds no state or logic of its own. Completion callbacks are
 * moved straight through, so when and whether they run is left to the service.
 */
#include "screens/calls/call_client.h"

#include "providers/video_provider.h"
#include "services/livekit_service.h"

// The header's extern declaration gives this const object external linkage; without it a
// namespace-scope const would be private to this translation unit.
const Provider<CallClient> callClientProvider {
    "callClientProvider",
    [](ProviderScope& scope) -> std::unique_ptr<CallClient> {
        // The client keeps a reference and does not own the service, so the service must outlive
        // it.
        return std::make_unique<LiveKitCallClient>(scope.read(videoConferenceServiceProvider));
    },
};

void LiveKitCallClient::connectToRoom(const QString& room, const QString& identity, bool isOwner, QObject* context,
                                      std::function<void(bool)> done)
{
    _service.connectToRoom(room, identity, isOwner, context, std::move(done));
}

void LiveKitCallClient::joinConference(const QString& room, const QString& identity, QObject* context,
                                       std::function<void()> done)
{
    _service.joinConference(room, identity, context, std::move(done));
}

void LiveKitCallClient::startChannelConference(const QString& channel, const QString& identity, QObject* context,
                                               std::function<void(const std::optional<QString>&)> done)
{
    _service.startChannelConference(channel, identity, context, std::move(done));
}

void LiveKitCallClient::disconnectFromRoom(QObject* context, std::function<void()> done)
{
    _service.disconnectFromRoom(context, std::move(done));
}

QString LiveKitCallClient::lastFailure() const { return _service.lastFailure(); }

ConferenceRoom* LiveKitCallClient::room() const { return _service.room(); }

bool LiveKitCallClient::defaultMute() const { return _service.defaultMute(); }

ConferenceBackend* LiveKitCallClient::backend() const { return _service.backend(); }
