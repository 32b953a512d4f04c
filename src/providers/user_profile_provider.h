#pragma once

// The local user's profile for the video features, made when a chat screen
// starts with a known own nick. Memory only.

#include "models/user_profile.h"
#include "providers/provider_scope.h"

#include <memory>
#include <optional>

using UserProfileNotifier = Notifier<std::optional<UserProfile>>;

APP_EXPORT inline const Provider<UserProfileNotifier> currentUserProfileProvider {
    "currentUserProfileProvider",
    [](ProviderScope&) { return std::make_unique<UserProfileNotifier>(std::nullopt); },
};
