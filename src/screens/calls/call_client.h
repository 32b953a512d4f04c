#pragma once

// What the call page and the call flows ask of the call client, so that a
// test can put a scripted one in its place. The application's is the one
// LiveKitService of the process.

#include "app_export.h"
#include "platform/conference_backend.h"
#include "providers/provider_scope.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class LiveKitService;

class APP_EXPORT CallClient : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Each `done` runs once, on the event loop, unless `context` went first.
    virtual void connectToRoom(const QString& room, const QString& identity, bool isOwner, QObject* context,
                               std::function<void(bool connected)> done)
        = 0;
    virtual void joinConference(const QString& room, const QString& identity, QObject* context,
                                std::function<void()> done)
        = 0;
    virtual void startChannelConference(const QString& channel, const QString& identity, QObject* context,
                                        std::function<void(const std::optional<QString>& room)> done)
        = 0;
    virtual void disconnectFromRoom(QObject* context, std::function<void()> done) = 0;
    // Why the last connect that failed did not connect, in Spanish, to
    // follow "No se pudo …: "; empty when unknown.
    virtual QString lastFailure() const { return {}; }

    // The current room, null without one.
    virtual ConferenceRoom* room() const = 0;
    virtual bool defaultMute() const = 0;
    // Null when calls show no video.
    virtual ConferenceBackend* backend() const = 0;
};

// The process's call client behind the interface.
class APP_EXPORT LiveKitCallClient final : public CallClient {
    Q_OBJECT
public:
    explicit LiveKitCallClient(LiveKitService& service)
        : _service(service)
    {
    }
    void connectToRoom(const QString& room, const QString& identity, bool isOwner, QObject* context,
                       std::function<void(bool)> done) override;
    void joinConference(const QString& room, const QString& identity, QObject* context,
                        std::function<void()> done) override;
    void startChannelConference(const QString& channel, const QString& identity, QObject* context,
                                std::function<void(const std::optional<QString>&)> done) override;
    void disconnectFromRoom(QObject* context, std::function<void()> done) override;
    QString lastFailure() const override;
    ConferenceRoom* room() const override;
    bool defaultMute() const override;
    ConferenceBackend* backend() const override;

private:
    LiveKitService& _service;
};

APP_EXPORT extern const Provider<CallClient> callClientProvider;
