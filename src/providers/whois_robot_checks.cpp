/*
 * Looks up the host the current channel records for a nick and hands it, with the user's robot
 * list, to robot_detection for the verdict.
 */
#include "providers/whois_robot_checks.h"

#include "models/robot_detection.h"
#include "providers/connection_state_providers.h"
#include "providers/custom_robots_provider.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"

bool isBotNickForWhois(ProviderScope& scope, const QString& nick)
{
    std::optional<QString> host;
    const std::optional<QString> current = scope.read(currentChannelProvider).state();
    if (current && !current->isEmpty()) {
        const auto& channels = scope.read(channelsProvider).state();
        // With no current channel or no match for its lower-cased name, host stays nullopt.
        if (const auto it = channels.find(current->toLower()); it != channels.end())
            host = it->second.userHost(nick.trimmed());
    }
    return robot_detection::isBotNickForWhois(nick, scope.read(customRobotsProvider).state(), host);
}
