/*
 * Starts a forced release check through the shared update entry.
 */
#include "providers/update_check.h"

#include "providers/update_provider.h"

namespace support {

void _checkForUpdates(ProviderScope& scope) { scope.read(updateProvider).checkForUpdates(true); }

} // namespace support
