#pragma once

// The one connection to the conferencing host: a call token from its token
// endpoint, then one room at a time on its signalling address with the
// room's shared encryption key. Media run in a ConferenceBackend.
//
// Connection attempts are single-flight per room: a request for the room
// being joined shares that attempt, a request for the room already joined
// succeeds at once, and a request for another room waits for the attempt
// under way, leaves that room and joins the new one. Leaving while an
// attempt runs ends it unconnected.

#include "app_export.h"
#include "platform/conference_backend.h"
#include "services/network_http.h"
#include "services/video_conference_service.h"

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class APP_EXPORT LiveKitService : public VideoConferenceService {
    Q_OBJECT
public:
    static inline const QString kPasswordRequired = QStringLiteral("__PASSWORD_REQUIRED__");
    static constexpr qint64 kTokenTimeoutMs = 10'000;

    // Why an attempt did not connect.
    static inline const QString kNoHostText = QStringLiteral("no hay ningún servidor de llamadas configurado");
    static inline const QString kNoKeyText = QStringLiteral("falta la clave de las llamadas en la configuración");
    static inline const QString kTokenTimedOutText = QStringLiteral("el servidor de llamadas no respondió a tiempo");
    static inline const QString kTokenUnreachableText = QStringLiteral("no se pudo contactar con el servidor de llamadas");
    static inline const QString kPasswordText = QStringLiteral("la sala pide una contraseña");
    static inline const QString kBadTokenText = QStringLiteral("respuesta no válida del servidor de llamadas");
    static inline const QString kNoMediaText = QStringLiteral("las llamadas no pueden funcionar en este equipo");
    static inline const QString kConnectText = QStringLiteral("falló la conexión con el servidor de llamadas");
    // The token endpoint answered with this status.
    static QString tokenStatusText(int status);

    using Connected = std::function<void(bool connected)>;
    // Sends the token request and answers it once (as NetworkHttp::send).
    using TokenRequester
        = std::function<void(const NetworkHttp::Request& request, QObject* context, NetworkHttp::Done done)>;

    explicit LiveKitService(ConferenceBackend* backend, QObject* parent = nullptr);
    ~LiveKitService() override;

    // Signalling and token addresses from the conferencing host setting.
    void configure();
    // The same from the given host ("https://host"; "" leaves both unset).
    void configure(const QString& conferenceHost);

    // `done` runs once, on the event loop, unless `context` went first.
    void connectToRoom(const QString& room, const QString& identity, bool isOwner, QObject* context,
                       Connected done);
    void joinConference(const QString& room, const QString& identity, QObject* context, std::function<void()> done);
    // The new room's name, none when it did not connect.
    void startChannelConference(const QString& channel, const QString& identity, QObject* context,
                                std::function<void(const std::optional<QString>& room)> done);
    // Leaves the current room and ends any attempt under way (its callers
    // are told it did not connect).
    void disconnectFromRoom(QObject* context = nullptr, std::function<void()> done = {});

    bool isConnected() const;
    // The current room, null without one.
    ConferenceRoom* room() const { return _room.get(); }
    std::optional<ConferenceParticipantInfo> localParticipant() const;
    // The last token answer's "defaultMute".
    bool defaultMute() const { return _defaultMute; }
    ConferenceBackend* backend() const { return _backend; }
    // An attempt is under way.
    bool isConnecting() const { return !_attempts.empty(); }
    // Why the last attempt that ended unconnected did not connect (one of
    // the texts above); empty after a connect, and when the attempt was
    // left on purpose.
    const QString& lastFailure() const { return _lastFailure; }

    // The token endpoint and the signalling address (empty without a host).
    QUrl tokenUrl() const { return _tokenUrl; }
    QUrl serverUrl() const { return _serverUrl; }

    // Token requests go through `requester` instead of NetworkHttp (tests
    // whose token endpoint is not HTTPS); none: NetworkHttp again.
    void setTokenRequester(TokenRequester requester) { _tokenRequester = std::move(requester); }

    // "channel_", the channel without "#", "_", milliseconds since the epoch.
    static QString channelConferenceRoom(const QString& channel, qint64 msSinceEpoch);
    // Whether `room` is a conference room of `channel` by that naming (any
    // letter case), whoever started it.
    static bool isChannelConferenceRoom(const QString& room, const QString& channel);

private:
    struct Attempt;

    void _doConnect(const std::shared_ptr<Attempt>& attempt);
    // `done` gets the token, or none and why.
    void _requestToken(const QString& room, const QString& identity, bool isOwner,
                       std::function<void(const std::optional<QString>& token, const QString& failure)> done);
    void _joinWithToken(const std::shared_ptr<Attempt>& attempt, const QString& token);
    void _finish(const std::shared_ptr<Attempt>& attempt, bool connected, const QString& failure = QString());
    void _dropAbandonedRoom(ConferenceRoom* room);
    // Leaves the held room (own entry, disconnect, subscription); `done`
    // runs once it is gone.
    void _leaveRoom(std::function<void()> done);
    void _onRoomEvent(ConferenceRoom* room, const ConferenceEvent& event);
    // Runs `callback` on the event loop unless `context` (when given) went.
    void _deliver(QObject* context, std::function<void()> callback);

    QPointer<ConferenceBackend> _backend;
    std::unique_ptr<ConferenceRoom> _room;
    // The name the current room was asked for, and the own identity in it.
    QString _roomName;
    QString _ownIdentity;
    QMetaObject::Connection _roomEventsCancel;
    QUrl _serverUrl;
    QUrl _tokenUrl;
    bool _defaultMute = false;
    QString _lastFailure;
    // Attempts not finished, in order: the first runs, each later one
    // waits for the one before it; a request for the last one's room joins
    // it.
    std::vector<std::shared_ptr<Attempt>> _attempts;
    // Rooms abandoned while they were connecting, kept until their connect
    // answer arrives.
    std::vector<std::unique_ptr<ConferenceRoom>> _abandonedRooms;
    TokenRequester _tokenRequester;
};
