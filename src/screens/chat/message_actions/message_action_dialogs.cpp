/*
 * Holds the state and decisions behind the message dialogs and the chat style sheet. For the
 * message dialogs, open() copies the message and resets the fields before asking the view to show
 * itself, and later actions work on that copy. Labels go to the tags store, while edits and
 * expiries go to the IRC service. Success ends in close(), which empties the copy; a refusal by
 * the service leaves the dialog open with an error. The style sheet keeps no copy and reads and
 * writes the preferences directly.
 */
#include "screens/chat/message_actions/message_action_dialogs.h"

#include "providers/irc_provider.h"
#include "providers/message_format_preferences_provider.h"
#include "providers/provider_scope.h"
#include "providers/tags_provider.h"
#include "providers/theme_provider.h"
#include "services/irc/irc_service.h"
#include "utils/irc_message_limits.h"
#include "utils/plural.h"
#include "utils/time_source.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace message_actions {

QString expiryLabel(int minutes)
{
    return QString::number(minutes) + QStringLiteral(" min");
}

QString expiryConfirmation(int minutes)
{
    return QStringLiteral("Mensaje se eliminará en ") + plural::count(minutes, u"minuto", u"minutos");
}

QString tagColorFor(QRgb accent)
{
    return QLatin1Char('#') + QString::number(accent, 16);
}

std::optional<MessageTag> newTag(const QString& typedName, qint64 nowMs, QRgb accent)
{
    const QString name = typedName.trimmed();
    if (name.isEmpty())
        return std::nullopt;
    // The time in the id keeps labels of the same name apart when they are made at different
    // milliseconds: " Work " at 1000 gives the id "1000_Work" and the name "Work".
    return MessageTag(QString::number(nowMs) + QLatin1Char('_') + name, name, tagColorFor(accent), std::nullopt,
                      QDateTime::fromMSecsSinceEpoch(nowMs), 0);
}

bool editFits(const QString& messageId, const QString& text)
{
    // Measured after escaping and in UTF-8 bytes, because both can make the text longer than its
    // character count: "ñ" alone takes two bytes. The id, the space and the text together may take
    // 4094 - 64 = 4030 bytes.
    const qsizetype bytes = escapeTagValue(QString(messageId + QLatin1Char(' ') + text)).toUtf8().size();
    return bytes <= kClientTagBytes - kEditTagReserveBytes;
}

double snappedAvatarScale(double scale)
{
    // NaN has to go first: clamp would pass it through, and rounding it to an integer has no
    // defined result.
    if (std::isnan(scale))
        scale = 1.0;
    const double step = (kMaxAvatarScale - kMinAvatarScale) / kAvatarScaleSteps;
    // Counts whole steps from the lower bound: 1.04 lies 8.8 steps above 0.6, which rounds to 9,
    // and the line below makes 60 + 9 * 5 = 105 hundredths, so 1.05. Values outside the bounds
    // land on 0.6 or 1.6.
    const long steps = std::lround((std::clamp(scale, kMinAvatarScale, kMaxAvatarScale) - kMinAvatarScale) / step);
    // Whole hundredths divided once: the nearest double to 1.05 itself.
    return double(std::lround(kMinAvatarScale * 100) + steps * std::lround(step * 100)) / 100.0;
}

QString avatarScaleLabel(double scale)
{
    return QString::number(std::lround(scale * 100)) + QLatin1Char('%');
}

} // namespace message_actions

// --- labels ------------------------------------------------------------------

MessageTagsDialogState::MessageTagsDialogState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
{
    // The pills' selection follows the assignments while the dialog is open.
    connect(&_scope.read(tagsProvider), &TagsNotifier::changed, this, [this] {
        // Without an open message there are no pills to refresh, so changes made while the dialog
        // is closed pass silently.
        if (_message)
            emit pillsChanged();
    });
}

void MessageTagsDialogState::open(const IRCMessage& message)
{
    if (!_scope.read(ircServiceProvider).isChannelName(message.channel()))
        return;
    _message = message;
    // The label list and the accent are fixed from here until the next opening; only the
    // assignments are read live, in pills().
    _tags = _scope.read(tagsProvider).state().tags;
    _accent = _scope.read(themeProvider).state().accent();
    _newName.clear();
    emit opened();
    emit newNameChanged();
    emit pillsChanged();
    // Comes last, so the view finds the new message's values in place when it appears.
    emit openRequested();
}

QList<MessageTagPill> MessageTagsDialogState::pills() const
{
    QList<MessageTagPill> pills;
    if (!_message)
        return pills;
    // Read from the store on each call, so a pill's selection is never older than the call itself.
    const QStringList assigned = _scope.read(tagsProvider).state().tagIdsFor(*_message);
    pills.reserve(_tags.size());
    for (const MessageTag& tag : _tags)
        pills.append({ tag.id(), tag.name(), QColor(tag.color()), assigned.contains(tag.id()) });
    return pills;
}

void MessageTagsDialogState::setNewName(const QString& name)
{
    if (name == _newName)
        return;
    _newName = name;
    emit newNameChanged();
}

void MessageTagsDialogState::toggleTag(const QString& tagId)
{
    if (!_message || tagId.isEmpty())
        return;
    TagsNotifier& tags = _scope.read(tagsProvider);
    // The choice rests on the store's present state, not on what the pill showed. No signal is
    // sent from here; the pills refresh through the store's change signal connected in the
    // constructor.
    if (tags.state().tagIdsFor(*_message).contains(tagId))
        tags.untagMessage(*_message, tagId);
    else
        tags.tagMessage(*_message, tagId);
}

bool MessageTagsDialogState::createAndAssign()
{
    if (!_message)
        return false;
    const std::optional<MessageTag> tag = message_actions::newTag(_newName, _scope.time().nowMs(), _accent);
    if (!tag)
        return false;
    TagsNotifier& tags = _scope.read(tagsProvider);
    // The label is created before it is assigned, so the assignment names an id the store has
    // already been given. Both must precede close(), which empties _message.
    tags.createTag(*tag);
    tags.tagMessage(*_message, tag->id());
    close();
    return true;
}

void MessageTagsDialogState::close()
{
    if (!_message)
        return;
    // Emptied before the signal goes out, so a close() called in answer to closeRequested finds no
    // message and returns at the test above instead of signalling again.
    _message.reset();
    _tags.clear();
    _newName.clear();
    emit closeRequested();
}

// --- edit --------------------------------------------------------------------

EditMessageDialogState::EditMessageDialogState(IRCService& irc, QObject* parent)
    : RefusableMessageDialogState(irc, parent)
{
}

void EditMessageDialogState::open(const IRCMessage& message)
{
    _message = message;
    _text = message.message();
    _error.clear();
    emit textChanged();
    emit errorChanged();
    emit openRequested();
}

void EditMessageDialogState::setText(const QString& text)
{
    if (text == _text)
        return;
    _text = text;
    emit textChanged();
}

bool EditMessageDialogState::save()
{
    if (!_message)
        return false;
    // Only the trimmed text is checked and sent; _text keeps what was typed, so a refusal leaves
    // the field untouched.
    const QString text = _text.trimmed();
    const std::optional<QString> id = _message->messageId();
    if (text.isEmpty() || !id || id->isEmpty())
        return false;
    // Without a connection the others would never see the edit.
    if (!_irc.isRegistered()) {
        _setError(message_actions::kEditOfflineText);
        return false;
    }
    // Checked before the service is called, so an oversized text gets its own error and the
    // message stays unedited.
    if (!message_actions::editFits(*id, text)) {
        _setError(message_actions::kEditTooLongText);
        return false;
    }
    const QString conversation = _message->channel();
    if (!_irc.editMessage(conversation, *id, text)) {
        // Looks for the conversation under its given and its lower-case name only to choose the
        // error: found means the edit itself was refused, not found means the conversation is
        // gone.
        const bool held = _irc.channel(conversation) || _irc.channel(conversation.toLower());
        _setError(held ? message_actions::kEditRefusedText : message_actions::kConversationGoneText);
        return false;
    }
    close();
    emit snackBarRequested(message_actions::kEditedText, message_actions::kConfirmationSnackMs);
    return true;
}

void EditMessageDialogState::close()
{
    if (!_message)
        return;
    _message.reset();
    _text.clear();
    _error.clear();
    emit closeRequested();
}

// --- temporary ---------------------------------------------------------------

TemporaryMessageDialogState::TemporaryMessageDialogState(IRCService& irc, QObject* parent)
    : RefusableMessageDialogState(irc, parent)
{
}

void TemporaryMessageDialogState::open(const IRCMessage& message)
{
    _message = message;
    // Each opening starts from the default; the choice made for an earlier message is not carried
    // over.
    _minutes = message_actions::kDefaultExpiryMinutes;
    _error.clear();
    emit minutesChanged();
    emit errorChanged();
    emit openRequested();
}

QStringList TemporaryMessageDialogState::labels() const
{
    QStringList labels;
    for (const int minutes : message_actions::kExpiryMinutes)
        labels << message_actions::expiryLabel(minutes);
    return labels;
}

QList<int> TemporaryMessageDialogState::minutesOffered() const
{
    return { message_actions::kExpiryMinutes.begin(), message_actions::kExpiryMinutes.end() };
}

void TemporaryMessageDialogState::choose(int minutes)
{
    const auto& offered = message_actions::kExpiryMinutes;
    // Only a different value from the offered list gets through, so apply() works with one of
    // those or the default: 7 is ignored, and choosing 5 again sends no signal.
    if (minutes == _minutes || std::find(offered.begin(), offered.end(), minutes) == offered.end())
        return;
    _minutes = minutes;
    emit minutesChanged();
}

bool TemporaryMessageDialogState::apply()
{
    if (!_message)
        return false;
    const std::optional<QString> id = _message->messageId();
    if (!id || id->isEmpty())
        return false;
    const QString conversation = _message->channel();
    // Minutes become milliseconds, widened to 64 bits before multiplying: 5 gives 300000 and 60
    // gives 3600000.
    if (!_irc.setMessageExpiration(conversation, *id, qint64(_minutes) * 60 * 1000)) {
        const bool held = _irc.channel(conversation) || _irc.channel(conversation.toLower());
        _setError(held ? message_actions::kExpiryRefusedText : message_actions::kConversationGoneText);
        return false;
    }
    // Kept aside because close() emits a signal, and a slot that opened the dialog again would
    // reset _minutes before the confirmation is worded.
    const int minutes = _minutes;
    close();
    emit snackBarRequested(message_actions::expiryConfirmation(minutes), message_actions::kConfirmationSnackMs);
    return true;
}

void TemporaryMessageDialogState::close()
{
    if (!_message)
        return;
    _message.reset();
    _error.clear();
    emit closeRequested();
}

// --- chat style ----------------------------------------------------------------

ChatStyleSheetState::ChatStyleSheetState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
{
    connect(&_scope.read(messageFormatPreferencesProvider), &MessageFormatPreferencesNotifier::changed, this,
            &ChatStyleSheetState::preferencesChanged);
}

void ChatStyleSheetState::open()
{
    // Makes the view read the preferences again before it is shown.
    emit preferencesChanged();
    emit openRequested();
}

double ChatStyleSheetState::avatarScale() const
{
    return _scope.read(messageFormatPreferencesProvider).state().avatarScale;
}

bool ChatStyleSheetState::animatedAvatars() const
{
    return _scope.read(messageFormatPreferencesProvider).state().enableAnimatedAvatars;
}

bool ChatStyleSheetState::inlineChannelAvatar() const
{
    return _scope.read(messageFormatPreferencesProvider).state().showInlineChannelAvatar;
}

void ChatStyleSheetState::setAvatarScale(double scale)
{
    // Snapping comes before the comparison, so dragging within one step saves nothing: with 1.05
    // stored, 1.04 snaps to 1.05 and is dropped.
    const double snapped = message_actions::snappedAvatarScale(scale);
    if (snapped != avatarScale())
        _scope.read(messageFormatPreferencesProvider).setAvatarScale(snapped);
}

void ChatStyleSheetState::setAnimatedAvatars(bool on)
{
    if (on != animatedAvatars())
        _scope.read(messageFormatPreferencesProvider).setEnableAnimatedAvatars(on);
}

void ChatStyleSheetState::setInlineChannelAvatar(bool on)
{
    if (on != inlineChannelAvatar())
        _scope.read(messageFormatPreferencesProvider).setShowInlineChannelAvatar(on);
}

// --- the four together ------------------------------------------------------------

MessageActionDialogs::MessageActionDialogs(ProviderScope& scope, IRCService& irc, QObject* parent)
    : QObject(parent)
    , _tags(scope)
    , _edit(irc)
    , _temporary(irc)
    , _chatStyle(scope)
{
    // Both dialogs' confirmations leave through one signal here, so a listener needs a single
    // connection for the two.
    connect(&_edit, &EditMessageDialogState::snackBarRequested, this, &MessageActionDialogs::snackBarRequested);
    connect(&_temporary, &TemporaryMessageDialogState::snackBarRequested, this,
            &MessageActionDialogs::snackBarRequested);
}
