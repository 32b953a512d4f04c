#pragma once

// A root scope over memory-only stores and a clock the test drives.

#include "manual_time_source.h"
#include "platform/preference_store.h"
#include "platform/secure_store.h"
#include "providers/irc_provider.h"
#include "providers/provider_scope.h"
#include "providers/sound_service_provider.h"
#include "recording_sound_service.h"
#include "services/chat_history_service.h"

#include <memory>

struct ScopeFixture {
    MemoryPreferenceStore prefs;
    MemorySecureStore secrets;
    ManualTimeSource clock;
    ChatHistoryService history { QString(), clock };
    std::unique_ptr<ProviderScope> scope;

    ScopeFixture()
    {
        scope = std::make_unique<ProviderScope>(prefs, secrets, clock);
        scope->setChatHistory(&history);
        // Sounds are counted, not played.
        scope->install(soundServiceProvider, std::make_unique<RecordingSoundService>());
    }
    IRCService& engine() { return scope->read(ircServiceProvider); }
    RecordingSoundService& sounds() { return static_cast<RecordingSoundService&>(scope->read(soundServiceProvider)); }
};
