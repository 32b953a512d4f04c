#pragma once

// The call client and what it publishes.

#include "platform/conference_backend.h"
#include "providers/provider_scope.h"
#include "services/livekit_service.h"

#include <memory>

// Makes no room until the real backend is in place.
class APP_EXPORT NoConferenceBackend final : public ConferenceBackend {
    Q_OBJECT
public:
    using ConferenceBackend::ConferenceBackend;
    std::unique_ptr<ConferenceRoom> createRoom(const ConferenceRoomOptions&) override { return nullptr; }
};

// The media backend of calls; tests install a scripted one.
APP_EXPORT inline const Provider<ConferenceBackend> conferenceBackendProvider {
    "conferenceBackendProvider",
    [](ProviderScope&) -> std::unique_ptr<ConferenceBackend> { return std::make_unique<NoConferenceBackend>(); },
};

APP_EXPORT inline const Provider<LiveKitService> videoConferenceServiceProvider {
    "videoConferenceServiceProvider",
    [](ProviderScope& scope) {
        auto service = std::make_unique<LiveKitService>(&scope.read(conferenceBackendProvider));
        service->configure();
        return service;
    },
};
