#pragma once

// The process services that keep the user's choices and keys, built over a
// scope's stores. The application start installs the root scope's ones as
// the services' instance().

#include "providers/provider_scope.h"
#include "services/encryption_service.h"
#include "services/privacy_service.h"

#include <memory>

// Over the scope's preferences and clock; it governs the scope's history
// files and engine (PrivacyService::attach).
APP_EXPORT std::unique_ptr<PrivacyService> createPrivacyService(ProviderScope& scope);

APP_EXPORT inline const Provider<PrivacyService> privacyServiceProvider {
    "privacyServiceProvider",
    [](ProviderScope& scope) { return createPrivacyService(scope); },
};

// Over the scope's preferences and keyring.
APP_EXPORT inline const Provider<EncryptionService> encryptionServiceProvider {
    "encryptionServiceProvider",
    [](ProviderScope& scope) { return std::make_unique<EncryptionService>(scope.preferences(), scope.secureStore()); },
};
