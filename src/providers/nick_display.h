#pragma once

// What a nick label shows: the colour and the aura the nick's owner
// published (fetched through the remote nick styles entry), else the hashed
// palette colour of utils/nick_colors.h.

#include "app_export.h"
#include "models/irc_message.h"
#include "models/nick_aura.h"
#include "services/irc/conversation_store.h"
#include "utils/nick_colors.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QSet>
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

// Nicks kept in lower case (a private conversation's key, an entry of the
// block list) as the server spells them: for each lower-cased name of
// `wanted`, the first user of any conversation's user list with that nick,
// else the sender of the newest line in `messages` that the nick sent in
// the private conversation of that name (in any conversation with
// `anyConversation`). Names found nowhere are left out.
APP_EXPORT QHash<QString, QString> spelledNicks(const QSet<QString>& wanted, const ConversationStore::Map& conversations,
                                                const QList<IRCMessage>& messages, bool anyConversation = false);
// One name as the server spells it, from the engine's conversations and the
// messages held in memory (a line of the nick in any conversation); the name
// itself when it is found nowhere.
APP_EXPORT QString spelledNick(const QString& name, ProviderScope& scope);
