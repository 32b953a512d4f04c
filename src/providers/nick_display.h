#pragma once

// What a nick label shows: the colour and the aura the nick's owner
// published (fetched through the remote nick styles entry), else the hashed
// palette colour of utils/nick_colors.h.

#include "app_export.h"
#include "models/nick_aura.h"
#include "utils/nick_colors.h"

#include <QColor>
#include <QString>

#include <optional>

class ProviderScope;

// The colour the nick's owner published, if any (may queue a fetch of it).
APP_EXPORT std::optional<QColor> configuredColorForNick(const QString& nick, ProviderScope& scope);

// The colour every nick label uses: the published one, else the hashed one.
APP_EXPORT QColor displayColorForNick(const QString& nick, ProviderScope& scope);

// The aura shown beside a nick: for the own nick the locally chosen aura
// unless it is "none"; otherwise the published one unless it is "none".
// None when neither applies or the name is no known aura.
APP_EXPORT std::optional<NickAura> displayAuraForNick(const QString& nick, ProviderScope& scope, bool isSelf);
