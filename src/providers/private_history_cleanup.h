#pragma once

// Dropping every stored private conversation, whichever server it was kept
// under. The connect sequence tries several hosts, and history is kept under
// the host that answered, so the current server alone would leave the others
// on disk.

#include "app_export.h"

#include <QString>
#include <QStringList>
#include <optional>

class ProviderScope;

// The server keys history may be kept under, in order: "default", the
// deployment's hosts, then every other server the history files hold; each
// once, none empty.
APP_EXPORT QStringList historyServerKeys(ProviderScope& scope);

// Keeps only channel messages in the message store, then deletes the private
// conversations of every server key from the history files; channel files
// stay. Returns the text of the first failure, none when everything went.
APP_EXPORT std::optional<QString> clearAllPrivateHistory(ProviderScope& scope);
