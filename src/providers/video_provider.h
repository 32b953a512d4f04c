#pragma once

// The call client and what it publishes.

#include "platform/conference_backend.h"
#include "platform/webengine_conference_backend.h"
#include "providers/provider_scope.h"
#include "services/livekit_service.h"

#include <memory>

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
