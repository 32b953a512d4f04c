/*
 * Backs a settings sheet for one conversation while storing nothing itself but that conversation's
 * name. open() sets the name, and the getters read the providers afresh on each call, so no copy
 * can go stale. The actions write to those same providers, whose changed() signals come back as
 * settingsChanged and make bound views read again. Actions meant for one kind of conversation
 * check the kind again before they run.
 */
#include "screens/chat/sidebars/channel_notification_sheet.h"

#include "providers/conversation_list_providers.h"
#include "providers/irc_provider.h"
#include "providers/notification_settings_provider.h"
#include "providers/provider_scope.h"
#include "shell/requests/shell_requests.h"
#include "shell/requests/shell_router.h"

ChannelNotificationSheet::ChannelNotificationSheet(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
{
    // Two sources share one signal: levels, sounds and do-not-disturb come from the first, the
    // archive row from the second. Without the second connection the archive text and icon would
    // go stale.
    connect(&scope.read(notificationSettingsProvider), &NotifierBase::changed, this,
            &ChannelNotificationSheet::settingsChanged);
    connect(&scope.read(archivedPrivatesProvider), &NotifierBase::changed, this,
            &ChannelNotificationSheet::settingsChanged);
}

bool ChannelNotificationSheet::isPrivate() const { return !_scope.read(ircServiceProvider).isChannelName(_name); }

QString ChannelNotificationSheet::levelText(NotificationLevel level)
{
    switch (level) {
    case NotificationLevel::allMessages:
        return QStringLiteral("Todas las mensajes");
    case NotificationLevel::mentionsOnly:
        return QStringLiteral("Solo menciones");
    case NotificationLevel::muted:
        return QStringLiteral("Silenciado");
    }
    // A value without a case gives an empty text. Leaving out a default label lets a compiler warn
    // about an enumerator that has none.
    return {};
}

QString ChannelNotificationSheet::mentionSoundName(MentionSound sound)
{
    switch (sound) {
    case MentionSound::cuack:
        return QStringLiteral("Cuack de RAZov");
    case MentionSound::systemAlert:
        return QStringLiteral("Alerta del sistema");
    case MentionSound::systemClick:
        return QStringLiteral("Click del sistema");
    }
    return {};
}

// Inverse of levelIndex(), so the numbers must follow the enumerators and levelTexts(). Index 1
// has no case of its own and lands in the default.
NotificationLevel ChannelNotificationSheet::levelAt(int index)
{
    switch (index) {
    case 0:
        return NotificationLevel::allMessages;
    case 2:
        return NotificationLevel::muted;
    default:
        return NotificationLevel::mentionsOnly;
    }
}

// Index 0 falls to the default, and so would a wrong index, which is why chooseMentionSound()
// checks the range first.
MentionSound ChannelNotificationSheet::mentionSoundAt(int index)
{
    switch (index) {
    case 1:
        return MentionSound::systemAlert;
    case 2:
        return MentionSound::systemClick;
    default:
        return MentionSound::cuack;
    }
}

void ChannelNotificationSheet::open(const QString& name)
{
    // The name is set before the signals because their receivers read it back through the getters.
    // Both signals are needed: level and archive state depend on the name but notify through
    // settingsChanged.
    _name = name;
    emit conversationChanged();
    emit settingsChanged();
}

bool ChannelNotificationSheet::doNotDisturb() const
{
    return _scope.read(notificationSettingsProvider).state().doNotDisturb;
}

NotificationLevel ChannelNotificationSheet::level() const
{
    return _scope.read(notificationSettingsProvider).state().levelForChannel(_name);
}

QStringList ChannelNotificationSheet::levelTexts() const
{
    // The position in this list is the index that levelAt() takes, so both change together. The
    // property is CONSTANT, so views are not told of a later change.
    return { levelText(NotificationLevel::allMessages), levelText(NotificationLevel::mentionsOnly),
             levelText(NotificationLevel::muted) };
}

bool ChannelNotificationSheet::soundForPrivates() const
{
    return _scope.read(notificationSettingsProvider).state().soundForPrivates;
}

bool ChannelNotificationSheet::soundForMentions() const
{
    return _scope.read(notificationSettingsProvider).state().soundForMentions;
}

int ChannelNotificationSheet::mentionSoundIndex() const
{
    // The enumerator's number serves as the list position, so the enum must keep the order of
    // mentionSoundTexts().
    return int(_scope.read(notificationSettingsProvider).state().mentionSound);
}

QString ChannelNotificationSheet::mentionSoundText() const
{
    return mentionSoundName(_scope.read(notificationSettingsProvider).state().mentionSound);
}

QStringList ChannelNotificationSheet::mentionSoundTexts() const
{
    return { mentionSoundName(MentionSound::cuack), mentionSoundName(MentionSound::systemAlert),
             mentionSoundName(MentionSound::systemClick) };
}

bool ChannelNotificationSheet::archived() const
{
    // The lookup uses the lower-case name, so "Ana" is found as "ana".
    return _scope.read(archivedPrivatesProvider).state().contains(_name.toLower());
}

QString ChannelNotificationSheet::archiveText() const
{
    return archived() ? QStringLiteral("Desarchivar conversación privada")
                      : QStringLiteral("Archivar conversación privada");
}

void ChannelNotificationSheet::toggleDoNotDisturb()
{
    _scope.read(notificationSettingsProvider).setDoNotDisturb(!doNotDisturb());
}

void ChannelNotificationSheet::chooseLevel(int index)
{
    // Without the range check levelAt() would turn an index such as 7 into mentionsOnly and store
    // it. An empty name means no conversation was opened yet.
    if (_name.isEmpty() || index < 0 || index > 2)
        return;
    _scope.read(notificationSettingsProvider).setChannelLevel(_name, levelAt(index));
    emit closeRequested();
}

void ChannelNotificationSheet::toggleSoundForPrivates()
{
    _scope.read(notificationSettingsProvider).toggleSoundForPrivates();
}

void ChannelNotificationSheet::toggleSoundForMentions()
{
    _scope.read(notificationSettingsProvider).toggleSoundForMentions();
}

void ChannelNotificationSheet::chooseMentionSound(int index)
{
    // An index of -1, as from a list without a selection, must not be stored as the default sound.
    // The sheet stays open after a choice.
    if (index < 0 || index > 2)
        return;
    _scope.read(notificationSettingsProvider).setMentionSound(mentionSoundAt(index));
}

void ChannelNotificationSheet::openInsights()
{
    // Hiding the row does not stop a call from QML, so the condition is tested here too.
    if (!showChannelTools())
        return;
    // The close request goes out first, so the sheet is told to close before the next window is
    // asked for.
    emit closeRequested();
    _scope.read(shellRouterProvider).request(shell::OpenChannelInsights { _name });
}

void ChannelNotificationSheet::openModerationTemplates()
{
    if (!showChannelTools())
        return;
    emit closeRequested();
    _scope.read(shellRouterProvider).request(shell::OpenModerationTemplates { _name });
}

void ChannelNotificationSheet::toggleArchive()
{
    // Archiving applies to private conversations, and a name is needed to store the entry under.
    if (!isPrivate() || _name.isEmpty())
        return;
    _scope.read(archivedPrivatesProvider).toggle(_name);
    emit closeRequested();
}

void ChannelNotificationSheet::openRecoverNick()
{
    if (!showRecoverNick())
        return;
    emit closeRequested();
    _scope.read(shellRouterProvider).request(shell::OpenRecoverNick {});
}
