/*
 * Reads the message layout settings from the preference store into one record and changes them one
 * field at a time. The setters go through _set, which pairs a one-field change with the key and
 * value to write. Once the store has been read, _set hands both to _change; before that it shows
 * the change, collects it in _changesBeforeLoad and writes the key itself. The reader lays the
 * collected changes over what readFrom returns, so an early choice survives the read.
 */
#include "providers/message_format_preferences_provider.h"

#include <algorithm>
#include <cmath>

MessageFormatPreferencesNotifier::MessageFormatPreferencesNotifier(ProviderScope& scope)
    : StoredNotifier<MessageFormatPreferences>(scope, MessageFormatPreferences {},
                                               [this](const PreferenceStore& store) {
                                                   // _changesBeforeLoad is constructed after the base
                                                   // class, so this must run later than the base
                                                   // constructor. It is looked at when the read happens
                                                   // and so holds whatever the setters have collected
                                                   // by then.
                                                   return std::optional<MessageFormatPreferences>(
                                                       readFrom(store).copyWith(_changesBeforeLoad));
                                               })
{
}

MessageFormatPreferences MessageFormatPreferencesNotifier::readFrom(const PreferenceStore& store)
{
    // A default-built record supplies the fallbacks, so a default changed in the model changes
    // here too.
    const MessageFormatPreferences d;
    // A stored real that is not a finite number is as good as missing.
    auto real = [&store](const QString& key, double fallback) {
        const std::optional<double> v = store.getDouble(key);
        return v && std::isfinite(*v) ? *v : fallback;
    };
    MessageFormatPreferences p;
    // The optional goes in as it is: what a missing or unknown word means is settled by
    // messageFormatFromWord, not by the defaults in d.
    p.channelFormat = messageFormatFromWord(store.getString(kChannelFormatKey));
    p.privateFormat = messageFormatFromWord(store.getString(kPrivateFormatKey));
    // A stored false is a value and is kept; value_or falls back just when there is none.
    p.showTimestamp = store.getBool(kShowTimestampKey).value_or(d.showTimestamp);
    p.showInlineChannelAvatar = store.getBool(kShowInlineChannelAvatarKey).value_or(d.showInlineChannelAvatar);
    p.channelFontSize = real(kChannelFontSizeKey, d.channelFontSize);
    p.privateFontSize = real(kPrivateFontSizeKey, d.privateFontSize);
    p.channelFontFamily = store.getString(kChannelFontFamilyKey).value_or(d.channelFontFamily);
    p.privateFontFamily = store.getString(kPrivateFontFamilyKey).value_or(d.privateFontFamily);
    p.emojiSize = real(kEmojiSizeKey, d.emojiSize);
    p.avatarScale = real(kAvatarScaleKey, d.avatarScale);
    // The match is exact: a missing value, "Rounded" or an unknown word all become "circle",
    // whatever the default record holds.
    p.avatarShape = store.getString(kAvatarShapeKey) == QLatin1String("rounded") ? QStringLiteral("rounded")
                                                                                 : QStringLiteral("circle");
    p.enableThreadsInChannels = store.getBool(kEnableThreadsKey).value_or(d.enableThreadsInChannels);
    p.enableReactions = store.getBool(kEnableReactionsKey).value_or(d.enableReactions);
    p.enableAnimatedAvatars = store.getBool(kEnableAnimatedAvatarsKey).value_or(d.enableAnimatedAvatars);
    p.doubleTapOpensPrivateMessage = store.getBool(kDoubleTapKey).value_or(d.doubleTapOpensPrivateMessage);
    p.groupMessages = store.getBool(kGroupMessagesKey).value_or(d.groupMessages);
    p.collapseJoinPart = store.getBool(kCollapseJoinPartKey).value_or(d.collapseJoinPart);
    p.compactDensity = store.getBool(kCompactDensityKey).value_or(d.compactDensity);
    p.showIdle = store.getBool(kShowIdleKey).value_or(d.showIdle);
    return p;
}

void MessageFormatPreferencesNotifier::_set(const MessageFormatPreferences::Changes& changes, const QString& key,
                                            const QVariant& stored)
{
    // Holds references to the caller's arguments, so it must not be kept beyond this call.
    auto write = [&key, &stored](PreferenceStore& store) { store.setValue(key, stored); };
    if (isLoaded()) {
        _change(state().copyWith(changes), write);
        return;
    }
    // Before the read: show it now, keep it over the stored value, and write
    // the one key (no other key is touched, so nothing stored is lost).
    _changesBeforeLoad = _changesBeforeLoad.mergedWith(changes);
    // Built on the current state, so several setters called before the read all stay visible
    // together.
    _install(state().copyWith(changes));
    // A failed write loses nothing for this run, because the later read still puts the collected
    // change over the stored value.
    try {
        write(_scope.preferences());
    } catch (...) {
    }
}

void MessageFormatPreferencesNotifier::setChannelFormat(MessageFormat format)
{
    // Stored as a word, the form that messageFormatFromWord takes when readFrom gets it back.
    _set({ .channelFormat = format }, kChannelFormatKey, storedWord(format));
}

void MessageFormatPreferencesNotifier::setPrivateFormat(MessageFormat format)
{
    _set({ .privateFormat = format }, kPrivateFormatKey, storedWord(format));
}

void MessageFormatPreferencesNotifier::setShowTimestamp(bool on)
{
    _set({ .showTimestamp = on }, kShowTimestampKey, on);
}

void MessageFormatPreferencesNotifier::setShowInlineChannelAvatar(bool on)
{
    _set({ .showInlineChannelAvatar = on }, kShowInlineChannelAvatarKey, on);
}

// With limits 0.6 and 1.6, a scale of 2.0 becomes 1.6 and 0.1 becomes 0.6; an infinity ends at the
// nearer limit in the same way.
void MessageFormatPreferencesNotifier::setAvatarScale(double scale)
{
    // NaN would slip through std::clamp; it gets the default scale.
    const double clamped = std::isnan(scale) ? MessageFormatPreferences {}.avatarScale
                                             : std::clamp(scale, MessageFormatPreferences::kMinAvatarScale,
                                                          MessageFormatPreferences::kMaxAvatarScale);
    _set({ .avatarScale = clamped }, kAvatarScaleKey, clamped);
}

// The field and the key are separate arguments that nothing checks against each other, so a setter
// must name the same pair that readFrom uses, or its value is lost at the next start.
void MessageFormatPreferencesNotifier::setEnableThreadsInChannels(bool on)
{
    _set({ .enableThreadsInChannels = on }, kEnableThreadsKey, on);
}

void MessageFormatPreferencesNotifier::setEnableReactions(bool on)
{
    _set({ .enableReactions = on }, kEnableReactionsKey, on);
}

void MessageFormatPreferencesNotifier::setEnableAnimatedAvatars(bool on)
{
    _set({ .enableAnimatedAvatars = on }, kEnableAnimatedAvatarsKey, on);
}

void MessageFormatPreferencesNotifier::setDoubleTapOpensPrivateMessage(bool on)
{
    _set({ .doubleTapOpensPrivateMessage = on }, kDoubleTapKey, on);
}

void MessageFormatPreferencesNotifier::setCompactDensity(bool on)
{
    _set({ .compactDensity = on }, kCompactDensityKey, on);
}

void MessageFormatPreferencesNotifier::setShowIdle(bool on)
{
    _set({ .showIdle = on }, kShowIdleKey, on);
}
