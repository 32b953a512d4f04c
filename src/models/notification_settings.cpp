/*
 * Converts the notification enums to and from their stored words, and applies partial changes to
 * the settings record. The field list below is a macro that mergedWith() and copyWith() expand
 * with their own per-field statement, so both handle the same fields; nickColor is added by hand
 * in each. A field added to the struct and to Changes but not to this list would compile, yet its
 * changes would be silently dropped. The word readers and writers belong together: a word changed
 * in one must be changed in the other.
 */
#include "models/notification_settings.h"

// Every field but nickColor, whose change can also clear it.
#define WL_NOTIFICATION_FIELDS(X) \
    X(channelLevels)              \
    X(soundForPrivates)           \
    X(soundForMentions)           \
    X(systemNotifications)        \
    X(soundForJoinPart)           \
    X(soundForSend)               \
    X(sendSound)                  \
    X(mutedUsers)                 \
    X(mentionSound)               \
    X(nickAutocomplete)           \
    X(timestampPosition)          \
    X(channelAvatarPosition)      \
    X(timestampColor)             \
    X(nickBold)                   \
    X(nickLetterColors)           \
    X(doNotDisturb)               \
    X(showAvatarNotifications)    \
    X(showJoinPartMessages)       \
    X(showNickChanges)            \
    X(soundsEnabled)              \
    X(connectionMusic)            \
    X(musicRequests)              \
    X(horoscope)                  \
    X(chatStylePreset)            \
    X(nickAura)                   \
    X(auraChangeNonce)            \
    X(gender)                     \
    X(biography)                  \
    X(country)                    \
    X(age)                        \
    X(maritalStatus)              \
    X(birthdayDay)                \
    X(birthdayMonth)              \
    X(birthdayYear)               \
    X(presenceStatus)             \
    X(privateMessagesOpen)        \
    X(callsActive)                \
    X(customActions)

// The switch has no default, so compilers that check enum switches can point out a newly added
// level. The return after it is reached only by a value outside the enum, and gives the word for
// allMessages, the level the reader also falls back to.
QString storedWord(NotificationLevel level)
{
    switch (level) {
    case NotificationLevel::allMessages:
        return QStringLiteral("all");
    case NotificationLevel::mentionsOnly:
        return QStringLiteral("mentions");
    case NotificationLevel::muted:
        return QStringLiteral("muted");
    }
    return QStringLiteral("all");
}

// Serves both the mention sound and the send sound. The words are shorter than the value names:
// systemAlert is stored as "alert" and systemClick as "click".
QString storedWord(MentionSound sound)
{
    switch (sound) {
    case MentionSound::cuack:
        return QStringLiteral("cuack");
    case MentionSound::systemAlert:
        return QStringLiteral("alert");
    case MentionSound::systemClick:
        return QStringLiteral("click");
    }
    return QStringLiteral("cuack");
}

QString storedWord(MessageTimestampPosition position)
{
    switch (position) {
    case MessageTimestampPosition::afterNick:
        return QStringLiteral("afterNick");
    case MessageTimestampPosition::beforeNick:
        return QStringLiteral("beforeNick");
    case MessageTimestampPosition::afterMessage:
        return QStringLiteral("afterMessage");
    }
    return QStringLiteral("beforeNick");
}

QString storedWord(ChannelAvatarPosition position)
{
    switch (position) {
    case ChannelAvatarPosition::left:
        return QStringLiteral("left");
    case ChannelAvatarPosition::right:
        return QStringLiteral("right");
    case ChannelAvatarPosition::hidden:
        return QStringLiteral("hidden");
    }
    return QStringLiteral("left");
}

// "all" has no test of its own: it reaches allMessages through the last return, as does an empty
// or unknown word.
NotificationLevel notificationLevelFromWord(const QString& word)
{
    if (word == QLatin1String("mentions"))
        return NotificationLevel::mentionsOnly;
    if (word == QLatin1String("muted"))
        return NotificationLevel::muted;
    return NotificationLevel::allMessages;
}

// Comparing an empty optional with a word is simply false, so a missing word needs no check and
// ends at the last return.
MentionSound mentionSoundFromWord(const std::optional<QString>& word)
{
    if (word == QLatin1String("alert"))
        return MentionSound::systemAlert;
    if (word == QLatin1String("click"))
        return MentionSound::systemClick;
    return MentionSound::cuack;
}

// Needs its own reader because the fallback differs: an unknown word "beep" gives systemClick here
// but cuack in mentionSoundFromWord(). "click" itself is read through the last return.
MentionSound sendSoundFromWord(const std::optional<QString>& word)
{
    if (word == QLatin1String("cuack"))
        return MentionSound::cuack;
    if (word == QLatin1String("alert"))
        return MentionSound::systemAlert;
    return MentionSound::systemClick;
}

// Unlike the other readers, this one treats a missing word and an unknown word differently, so it
// must test for the missing one explicitly. That test also comes before each dereference of the
// optional.
MessageTimestampPosition timestampPositionFromWord(const std::optional<QString>& word)
{
    if (!word || *word == QLatin1String("beforeNick"))
        return MessageTimestampPosition::beforeNick;
    if (*word == QLatin1String("afterMessage"))
        return MessageTimestampPosition::afterMessage;
    // The stored word "afterNick" arrives here too, so this line is more than a fallback.
    return MessageTimestampPosition::afterNick;
}

ChannelAvatarPosition channelAvatarPositionFromWord(const std::optional<QString>& word)
{
    if (word == QLatin1String("right"))
        return ChannelAvatarPosition::right;
    if (word == QLatin1String("hidden"))
        return ChannelAvatarPosition::hidden;
    return ChannelAvatarPosition::left;
}

// A value outside the enum gives a null string in the textOf() functions, where storedWord() would
// give a default word.
QString textOf(NotificationLevel level)
{
    switch (level) {
    case NotificationLevel::allMessages:
        return QStringLiteral("NotificationLevel.allMessages");
    case NotificationLevel::mentionsOnly:
        return QStringLiteral("NotificationLevel.mentionsOnly");
    case NotificationLevel::muted:
        return QStringLiteral("NotificationLevel.muted");
    }
    return {};
}

QString textOf(MentionSound sound)
{
    switch (sound) {
    case MentionSound::cuack:
        return QStringLiteral("MentionSound.cuack");
    case MentionSound::systemAlert:
        return QStringLiteral("MentionSound.systemAlert");
    case MentionSound::systemClick:
        return QStringLiteral("MentionSound.systemClick");
    }
    return {};
}

QString textOf(MessageTimestampPosition position)
{
    switch (position) {
    case MessageTimestampPosition::afterNick:
        return QStringLiteral("MessageTimestampPosition.afterNick");
    case MessageTimestampPosition::beforeNick:
        return QStringLiteral("MessageTimestampPosition.beforeNick");
    case MessageTimestampPosition::afterMessage:
        return QStringLiteral("MessageTimestampPosition.afterMessage");
    }
    return {};
}

QString textOf(ChannelAvatarPosition position)
{
    switch (position) {
    case ChannelAvatarPosition::left:
        return QStringLiteral("ChannelAvatarPosition.left");
    case ChannelAvatarPosition::right:
        return QStringLiteral("ChannelAvatarPosition.right");
    case ChannelAvatarPosition::hidden:
        return QStringLiteral("ChannelAvatarPosition.hidden");
    }
    return {};
}

// Joins two sets of changes field by field, so applying the result equals applying this set and
// then `later`. Lists and maps are replaced whole, not combined: if both sets give channelLevels,
// only the map from `later` survives.
NotificationSettings::Changes NotificationSettings::Changes::mergedWith(const Changes& later) const
{
    Changes merged = *this;
#define WL_MERGE(field) \
    if (later.field)    \
        merged.field = later.field;
    // nickColor is tested by its outer optional only. If this set gives colour 5 and `later` gives
    // an empty inner value, the merged set still carries a change, and that change clears the
    // colour.
    WL_NOTIFICATION_FIELDS(WL_MERGE)
    WL_MERGE(nickColor)
#undef WL_MERGE
    return merged;
}

// Works on a copy and leaves this record untouched. Values are taken over as given: nothing here
// lower-cases names or removes duplicates, so the caller must supply mutedUsers and channelLevels
// in the form the lookups below expect.
NotificationSettings NotificationSettings::copyWith(const Changes& changes) const
{
    NotificationSettings copy = *this;
#define WL_APPLY(field) \
    if (changes.field)  \
        copy.field = *changes.field;
    // Dereferencing removes one optional layer. For timestampColor, age and the birthday fields
    // that leaves a plain number, so a change can set them but not empty them; for nickColor it
    // leaves an optional that may be empty.
    WL_NOTIFICATION_FIELDS(WL_APPLY)
    WL_APPLY(nickColor)
#undef WL_APPLY
    return copy;
}

// Only the argument is lower-cased. "BOB" finds a stored "bob", but a stored "Bob" would never
// match.
bool NotificationSettings::isUserMuted(const QString& nick) const
{
    return mutedUsers.contains(nick.toLower());
}

// The default here is not the one for unknown words: a conversation without an entry gets
// mentionsOnly, while an entry read from an unknown word holds allMessages. Keys must be
// lower-case to be found.
NotificationLevel NotificationSettings::levelForChannel(const QString& channel) const
{
    return channelLevels.value(channel.toLower(), NotificationLevel::mentionsOnly);
}

#undef WL_NOTIFICATION_FIELDS
