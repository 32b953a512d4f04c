/*
 * Turns message formats into words and back, and applies sets of optional changes to a preferences
 * record. Merging and copying both run over one field list, so they cover the same settings, and
 * both return a new value and leave their inputs alone.
 */
#include "models/message_format_preferences.h"

// Each field of Changes must be listed here. One left out would still compile, but mergedWith()
// and copyWith() would silently ignore it.
#define WL_FORMAT_SETTABLE_FIELDS(X) \
    X(channelFormat)                 \
    X(privateFormat)                 \
    X(showTimestamp)                 \
    X(showInlineChannelAvatar)       \
    X(avatarScale)                   \
    X(enableThreadsInChannels)       \
    X(enableReactions)               \
    X(enableAnimatedAvatars)         \
    X(doubleTapOpensPrivateMessage)  \
    X(compactDensity)                \
    X(showIdle)

QString storedWord(MessageFormat format)
{
    switch (format) {
    case MessageFormat::bubble:
        return QStringLiteral("bubble");
    case MessageFormat::plain:
        return QStringLiteral("plain");
    case MessageFormat::compact:
        return QStringLiteral("compact");
    }
    // Reached only for a value outside the enumerators; it matches the fallback of
    // messageFormatFromWord().
    return QStringLiteral("compact");
}

MessageFormat messageFormatFromWord(const std::optional<QString>& word)
{
    // An empty optional equals no string, so a missing word falls through to compact without a
    // separate test.
    if (word == QLatin1String("bubble"))
        return MessageFormat::bubble;
    if (word == QLatin1String("plain"))
        return MessageFormat::plain;
    return MessageFormat::compact;
}

QString textOf(MessageFormat format)
{
    switch (format) {
    case MessageFormat::bubble:
        return QStringLiteral("MessageFormat.bubble");
    case MessageFormat::plain:
        return QStringLiteral("MessageFormat.plain");
    case MessageFormat::compact:
        return QStringLiteral("MessageFormat.compact");
    }
    return {};
}

MessageFormatPreferences::Changes MessageFormatPreferences::Changes::mergedWith(const Changes& later) const
{
    Changes merged = *this;
// This tests whether a value is present, not what it is, so a later `false` still replaces an
// earlier `true`.
#define WL_MERGE(field) \
    if (later.field)    \
        merged.field = later.field;
    WL_FORMAT_SETTABLE_FIELDS(WL_MERGE)
#undef WL_MERGE
    return merged;
}

MessageFormatPreferences MessageFormatPreferences::copyWith(const Changes& changes) const
{
    MessageFormatPreferences copy = *this;
#define WL_APPLY(field) \
    if (changes.field)  \
        copy.field = *changes.field;
    WL_FORMAT_SETTABLE_FIELDS(WL_APPLY)
#undef WL_APPLY
    return copy;
}

double MessageFormatPreferences::fontSizeFor(bool channel) const
{
    return channel ? channelFontSize : privateFontSize;
}

MessageFormat MessageFormatPreferences::formatFor(bool channel) const
{
    return channel ? channelFormat : privateFormat;
}

#undef WL_FORMAT_SETTABLE_FIELDS
