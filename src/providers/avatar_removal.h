#pragma once

#include "app_export.h"

#include <QString>

class ProviderScope;

// The texts every "Quitar Avatar" confirmation ends with.
inline const QString kAvatarRemovedText = QStringLiteral("Avatar eliminado. Se ha restaurado el avatar por defecto.");
inline const QString kAvatarNotRemovedText = QStringLiteral("No se pudo eliminar el avatar. Inténtalo de nuevo.");

// Removes the own custom avatar: the avatar service forgets it, the own
// animated avatar is cleared and every view of the own avatar reloads,
// whatever the service answered. The answer of the service: whether the
// avatar was removed.
APP_EXPORT bool removeOwnCustomAvatar(ProviderScope& scope, const QString& nick);
