#pragma once

// The client of the network's voice-room web API ("/api/voice_channels.php"
// on the deployment's web host, through NetworkHttp): the room list, kept
// fresh by polling while a chat screen is shown, and the room this client
// joined, kept alive by a heartbeat. It carries no media: the call page
// does, once a room was joined.
//
// Requests run side by side and each applies its result when it ends, so a
// later list answer overwrites an earlier one. Failures never reach the
// caller as errors: a failed list fetch changes nothing, a failed action
// answers none (false for a delete) and leaves its reason in lastError().

#include "app_export.h"
#include "models/voice_channel.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class OrderedJson;
class TimeSource;
class Timer;

class APP_EXPORT VoiceChannelService : public QObject {
    Q_OBJECT
public:
    static inline const QString kPath = QStringLiteral("/api/voice_channels.php");
    static constexpr qint64 kTimeoutMs = 10'000;
    static constexpr qint64 kPollIntervalMs = 10'000;
    static constexpr qint64 kHeartbeatIntervalMs = 15'000;
    // A room list is a few kilobytes; anything near this is not one.
    static constexpr qint64 kMaxBytes = 512 * 1024;
    // What joinRoom answers when the room wants a (different) password.
    static inline const QString kPasswordRequired = QStringLiteral("__PASSWORD_REQUIRED__");

    // Reasons of failed actions when no answer came.
    static inline const QString kTimedOutText = QStringLiteral("El servidor de salas de voz no respondió a tiempo");
    static inline const QString kNoConnectionText = QStringLiteral("No se pudo conectar con el servidor de salas de voz");
    static inline const QString kTooLargeText = QStringLiteral("Respuesta del servidor de salas de voz demasiado grande");
    static inline const QString kBadAddressText = QStringLiteral("Dirección del servidor de salas de voz no válida");
    static inline const QString kBadAnswerText = QStringLiteral("Respuesta no válida del servidor de salas de voz");
    static inline const QString kRefusedText = QStringLiteral("El servidor de salas de voz rechazó la petición");
    static inline const QString kNotListedText = QStringLiteral("La sala creada no aparece en la lista del servidor");
    // Why an answer with this HTTP status failed, in words, with its code.
    static QString statusText(int status);

    using Done = std::function<void()>;
    using RoomDone = std::function<void(const std::optional<VoiceRoom>& room)>;
    using RoleDone = std::function<void(const std::optional<QString>& role)>;
    using FlagDone = std::function<void(bool ok)>;

    // Timers (polling, heartbeat) run on `time`, which must outlive the
    // service.
    explicit VoiceChannelService(TimeSource& time, QObject* parent = nullptr);
    ~VoiceChannelService() override;

    // The last room list received, in the server's order.
    const QList<VoiceRoom>& rooms() const { return _rooms; }
    // The room joined through joinRoom; none while in no room.
    const std::optional<QString>& currentRoomId() const { return _currentRoomId; }
    std::optional<QString> joinedRoom() const { return _currentRoomId; }
    // The own role in the current room; "voice" while in none.
    const QString& myRole() const { return _myRole; }
    // Why the last action (create, join, role, delete) failed, one of the
    // texts above or statusText(); each action clears it when it starts,
    // and so does a good list fetch.
    const std::optional<QString>& lastError() const { return _lastError; }

    // Every operation below calls its `done` once, later on the event loop,
    // unless `context` (when given) is destroyed first; the service applies
    // the answer either way.

    // Fetches the list; a good answer replaces rooms() and clears lastError(),
    // and is announced unless `unnotified`. Failures change nothing.
    void refreshRooms(bool unnotified = false, QObject* context = nullptr, Done done = {});
    // Creates a room (password sent only when not empty). Neither joins it
    // nor starts a heartbeat. Answers the room as the refreshed list has it.
    void createRoom(const QString& mode, const QString& name, const QString& nick, const QString& password,
                    QObject* context, RoomDone done);
    // Joins `room` (role and password sent only when not empty): it becomes
    // the current room, with a heartbeat every 15 s from now. Answers the
    // own role, kPasswordRequired, or none.
    void joinRoom(const VoiceRoom& room, const QString& nick, const QString& password, const QString& role,
                  QObject* context, RoleDone done);
    // Makes `target` the room's streamer (promote) or a viewer. Answers the
    // own role (unchanged when the target is someone else), or none.
    void changeRole(bool promote, const QString& nick, const VoiceRoom& room, const QString& target,
                    QObject* context, RoleDone done);
    // Deletes the room; leaving it first when it is the current one.
    void deleteRoom(const VoiceRoom& room, const QString& nick, QObject* context, FlagDone done);
    // Leaves the current room at once (locally, whatever the server says)
    // and announces it, then tells the server when there was one; `done`
    // runs once the server answered (at once without a room).
    void leaveRoom(const QString& nick, QObject* context = nullptr, Done done = {});

    // Fetches the list now and then every 10 s; a running timer is kept.
    void startPolling();
    void stopPolling();
    bool isPolling() const { return bool(_pollTimer); }
    bool hasHeartbeat() const { return bool(_heartbeatTimer); }

    // Ends everything: polling, heartbeat, requests under way; nothing is
    // announced afterwards. Also run when the service is destroyed.
    void dispose();
    bool isDisposed() const { return _disposed; }

signals:
    // The rooms, the current room or the own role may have changed.
    void changed();

private:
    using PostDone = std::function<void(const std::optional<QJsonObject>& answer)>;
    void _post(const OrderedJson& body, PostDone done);
    void _sendHeartbeat(const QString& nick);
    void _startHeartbeat(const QString& nick);
    void _stopHeartbeat();
    void _notify();

    TimeSource& _time;
    QList<VoiceRoom> _rooms;
    std::optional<QString> _currentRoomId;
    QString _myRole = QStringLiteral("voice");
    std::optional<QString> _lastError;
    // Requests are sent on its behalf: dropping it abandons them all.
    std::unique_ptr<QObject> _requests;
    std::unique_ptr<Timer> _pollTimer;
    std::unique_ptr<Timer> _heartbeatTimer;
    bool _disposed = false;
};
