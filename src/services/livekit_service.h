#pragma once

// The one connection to the conferencing host: a call token from its token
// endpoint, then one room at a time on its signalling address with the
// room's shared encryption key. Media run in a ConferenceBackend.

#include "app_export.h"
#include "platform/conference_backend.h"
#include "services/video_conference_service.h"

#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class APP_EXPORT LiveKitService : public VideoConferenceService {
    Q_OBJECT
public:
    static inline const QString kPasswordRequired = QStringLiteral("__PASSWORD_REQUIRED__");
    static constexpr qint64 kTokenTimeoutMs = 10'000;

    using Connected = std::function<void(bool connected)>;

    explicit LiveKitService(ConferenceBackend* backend, QObject* parent = nullptr);
    ~LiveKitService() override;

    // Signalling and token addresses from the conferencing host setting.
    void configure();

    // `done` runs once, on the event loop, unless `context` went first.
    void connectToRoom(const QString& room, const QString& identity, bool isOwner, QObject* context,
                       Connected done);
    void joinConference(const QString& room, const QString& identity, QObject* context, std::function<void()> done);
    // The new room's name, none when it did not connect.
    void startChannelConference(const QString& channel, const QString& identity, QObject* context,
                                std::function<void(const std::optional<QString>& room)> done);
    void disconnectFromRoom(QObject* context = nullptr, std::function<void()> done = {});

    bool isConnected() const;
    // The current room, null without one.
    ConferenceRoom* room() const { return _room.get(); }
    std::optional<ConferenceParticipantInfo> localParticipant() const;
    // The last token answer's "defaultMute".
    bool defaultMute() const { return _defaultMute; }
    ConferenceBackend* backend() const { return _backend; }

    // "channel_", the channel without "#", "_", milliseconds since the epoch.
    static QString channelConferenceRoom(const QString& channel, qint64 msSinceEpoch);

private:
    QPointer<ConferenceBackend> _backend;
    std::unique_ptr<ConferenceRoom> _room;
    QUrl _serverUrl;
    QUrl _tokenUrl;
    bool _defaultMute = false;
};
