/*
 * Holds the fields of the custom action dialog and, on submit, stores the action and sends it. The
 * setters clip what is typed, and a real change clears the last error and emits changed. submit()
 * works on the nick given to reset(), so reset() has to run each time the dialog opens for another
 * user.
 */
#include "screens/moderation/user_menu/custom_action_dialog_state.h"

#include "providers/not_sent_text.h"
#include "providers/notification_settings_provider.h"
#include "providers/provider_scope.h"
#include "screens/moderation/user_menu/user_menu_state.h"
#include "utils/graphemes.h"

CustomActionDialogState::CustomActionDialogState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
{
}

QString CustomActionDialogState::clipped(const QString& text, int max)
{
    // Counting grapheme clusters keeps a joined emoji whole: it is several code units but one
    // cluster, so a cut never splits it.
    const QStringList clusters = splitGraphemes(text);
    if (clusters.size() <= max)
        return text;
    return clusters.mid(0, max).join(QString());
}

void CustomActionDialogState::reset(const QString& nick)
{
    _nick = nick;
    _emoji.clear();
    _label.clear();
    _error.clear();
    emit changed();
}

void CustomActionDialogState::setEmoji(const QString& emoji)
{
    const QString value = clipped(emoji, kEmojiMax);
    // Compared after clipping: an eleventh character added at the end of ten clips back to the
    // stored value, so nothing is emitted and the error stays.
    if (value == _emoji)
        return;
    _emoji = value;
    _error.clear();
    emit changed();
}

void CustomActionDialogState::setLabel(const QString& label)
{
    const QString value = clipped(label, kLabelMax);
    if (value == _label)
        return;
    _label = value;
    _error.clear();
    emit changed();
}

QString CustomActionDialogState::emojiCounter() const
{
    return QString::number(splitGraphemes(_emoji).size()) + QLatin1Char('/') + QString::number(kEmojiMax);
}

bool CustomActionDialogState::submit()
{
    const QString emoji = _emoji.trimmed();
    const QString label = _label.trimmed();
    if (emoji.isEmpty() || label.isEmpty()) {
        _error = kMissingText;
        emit changed();
        return false;
    }
    // Stored before sending, so the action is kept even when there is no conversation to send it
    // to.
    _scope.read(notificationSettingsProvider).addCustomAction(emoji, label);
    // Kept in any case; only a send that was tried and failed is told.
    if (UserMenuState::sendAction(_scope, _nick, emoji) == UserMenuState::SendResult::NotSent)
        emit snackBarRequested(kNotSentText, UserMenuState::kSnackMs, QString(), QString());
    return true;
}
