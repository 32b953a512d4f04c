#include "services/livekit_service.h"

#include <QTimer>

// Connects nowhere yet: every connection fails.

LiveKitService::LiveKitService(ConferenceBackend* backend, QObject* parent)
    : VideoConferenceService(parent)
    , _backend(backend)
{
}

LiveKitService::~LiveKitService() = default;

void LiveKitService::configure() { }

void LiveKitService::connectToRoom(const QString&, const QString&, bool, QObject* context, Connected done)
{
    QTimer::singleShot(0, context ? context : this, [done = std::move(done)] {
        if (done)
            done(false);
    });
}

void LiveKitService::joinConference(const QString& room, const QString& identity, QObject* context,
                                    std::function<void()> done)
{
    connectToRoom(room, identity, false, context, [done = std::move(done)](bool) {
        if (done)
            done();
    });
}

void LiveKitService::startChannelConference(const QString&, const QString&, QObject* context,
                                            std::function<void(const std::optional<QString>&)> done)
{
    QTimer::singleShot(0, context ? context : this, [done = std::move(done)] {
        if (done)
            done(std::nullopt);
    });
}

void LiveKitService::disconnectFromRoom(QObject* context, std::function<void()> done)
{
    _room.reset();
    QTimer::singleShot(0, context ? context : this, [done = std::move(done)] {
        if (done)
            done();
    });
}

bool LiveKitService::isConnected() const
{
    return _room && _room->connectionState() == ConferenceRoom::ConnectionState::Connected;
}

std::optional<ConferenceParticipantInfo> LiveKitService::localParticipant() const
{
    return _room ? _room->localParticipant() : std::nullopt;
}

QString LiveKitService::channelConferenceRoom(const QString& channel, qint64 msSinceEpoch)
{
    return QStringLiteral("channel_") + QString(channel).remove(QLatin1Char('#')) + QLatin1Char('_')
        + QString::number(msSinceEpoch);
}
