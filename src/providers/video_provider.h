#pragma once

// The call client and what it publishes.

#include "platform/conference_backend.h"
#include "platform/webengine_conference_backend.h"
#include "providers/provider_scope.h"
#include "providers/video_presence.h"
#include "services/livekit_service.h"

#include <memory>
#include <optional>

// Makes no room: for tests that must not start the web engine.
class APP_EXPORT NoConferenceBackend final : public ConferenceBackend {
    Q_OBJECT
public:
    using ConferenceBackend::ConferenceBackend;
    std::unique_ptr<ConferenceRoom> createRoom(const ConferenceRoomOptions&) override { return nullptr; }
};

// The media backend of calls; tests install a scripted one. Cheap to make:
// the web engine starts with the first room.
APP_EXPORT inline const Provider<ConferenceBackend> conferenceBackendProvider {
    "conferenceBackendProvider",
    [](ProviderScope&) -> std::unique_ptr<ConferenceBackend> { return std::make_unique<WebEngineConferenceBackend>(); },
};

APP_EXPORT inline const Provider<LiveKitService> videoConferenceServiceProvider {
    "videoConferenceServiceProvider",
    [](ProviderScope& scope) {
        auto service = std::make_unique<LiveKitService>(&scope.read(conferenceBackendProvider));
        service->configure();
        return service;
    },
};

// Who is in a call (identity -> room), as the call client last published
// it; none before its first change.
using UsersVideoStatusNotifier = Notifier<std::optional<VideoConferenceService::Statuses>>;

APP_EXPORT inline const Provider<UsersVideoStatusNotifier> usersVideoStatusProvider {
    "usersVideoStatusProvider",
    [](ProviderScope& scope) {
        auto notifier = std::make_unique<UsersVideoStatusNotifier>(std::nullopt);
        QObject::connect(&scope.read(videoConferenceServiceProvider), &VideoConferenceService::usersVideoStatusChanged,
                         notifier.get(), [n = notifier.get()](const VideoConferenceService::Statuses& statuses) {
                             n->set(statuses);
                         });
        return notifier;
    },
};

// Channel -> nicks in a call elsewhere; nothing feeds it, so it stays
// without a value.
using RemoteVideoPresenceNotifier = Notifier<std::optional<VideoConferenceService::Presence>>;

APP_EXPORT inline const Provider<RemoteVideoPresenceNotifier> remoteVideoPresenceProvider {
    "remoteVideoPresenceProvider",
    [](ProviderScope& scope) {
        auto notifier = std::make_unique<RemoteVideoPresenceNotifier>(std::nullopt);
        QObject::connect(&scope.read(videoConferenceServiceProvider),
                         &VideoConferenceService::remoteVideoPresenceChanged, notifier.get(),
                         [n = notifier.get()](const VideoConferenceService::Presence& presence) { n->set(presence); });
        return notifier;
    },
};

// The user list's view of both.
class APP_EXPORT CallVideoPresence final : public VideoPresence {
    Q_OBJECT
public:
    CallVideoPresence(UsersVideoStatusNotifier& statuses, RemoteVideoPresenceNotifier& remote,
                      QObject* parent = nullptr)
        : VideoPresence(parent)
        , _statuses(statuses)
        , _remote(remote)
    {
        connect(&_statuses, &NotifierBase::changed, this, &VideoPresence::changed);
        connect(&_remote, &NotifierBase::changed, this, &VideoPresence::changed);
    }

    Presence remotePresence() const override { return _remote.state().value_or(Presence {}); }
    Statuses userStatuses() const override
    {
        Statuses out;
        if (const auto& statuses = _statuses.state())
            for (const UserVideoStatus& s : *statuses)
                out.append({ s.identity, s.room });
        return out;
    }

private:
    UsersVideoStatusNotifier& _statuses;
    RemoteVideoPresenceNotifier& _remote;
};

APP_EXPORT inline const Provider<VideoPresence> videoPresenceProvider {
    "videoPresenceProvider",
    [](ProviderScope& scope) -> std::unique_ptr<VideoPresence> {
        return std::make_unique<CallVideoPresence>(scope.read(usersVideoStatusProvider),
                                                   scope.read(remoteVideoPresenceProvider));
    },
};
