#pragma once

#include "app_export.h"
#include "models/custom_action.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// Which messages of a conversation notify.
enum class NotificationLevel {
    allMessages,
    mentionsOnly,
    muted
};
// The sound played on a mention (and the one kept for sending).
enum class MentionSound {
    cuack,
    systemAlert,
    systemClick
};
// Where a message row shows its time.
enum class MessageTimestampPosition {
    afterNick,
    beforeNick,
    afterMessage
};
// Where a message row shows the sender's avatar.
enum class ChannelAvatarPosition {
    left,
    right,
    hidden
};

// The words the preference store holds for each value. These are a stored
// format: never reorder or respell them.
APP_EXPORT QString storedWord(NotificationLevel level);
APP_EXPORT QString storedWord(MentionSound sound);
APP_EXPORT QString storedWord(MessageTimestampPosition position);
APP_EXPORT QString storedWord(ChannelAvatarPosition position);

// Reading the stored words back. Words are compared exactly (letter case
// included); a word that is not known falls back as each reader says.
// "mentions" and "muted"; anything else is allMessages.
APP_EXPORT NotificationLevel notificationLevelFromWord(const QString& word);
// "alert" and "click"; anything else (or nothing) is cuack.
APP_EXPORT MentionSound mentionSoundFromWord(const std::optional<QString>& word);
// The send sound defaults the other way: "cuack" and "alert"; anything else
// (or nothing) is systemClick.
APP_EXPORT MentionSound sendSoundFromWord(const std::optional<QString>& word);
// Nothing stored is beforeNick; "beforeNick" and "afterMessage" as named;
// any other word is afterNick.
APP_EXPORT MessageTimestampPosition timestampPositionFromWord(const std::optional<QString>& word);
// "right" and "hidden"; anything else (or nothing) is left.
APP_EXPORT ChannelAvatarPosition channelAvatarPositionFromWord(const std::optional<QString>& word);

// Text form of a value: the type name, a point and the value name
// ("MentionSound.cuack"). Never stored.
APP_EXPORT QString textOf(NotificationLevel level);
APP_EXPORT QString textOf(MentionSound sound);
APP_EXPORT QString textOf(MessageTimestampPosition position);
APP_EXPORT QString textOf(ChannelAvatarPosition position);

// The notification and sound switches, per-conversation levels, muted nicks,
// a few display choices, the own nick style, the personal profile and the
// user's quick actions. A value type: readers get it by const reference from
// its holder, and every change builds a new record through copyWith().
struct APP_EXPORT NotificationSettings {
    // Lower-cased conversation name to its level.
    QMap<QString, NotificationLevel> channelLevels;
    bool soundForPrivates = false;
    bool soundForMentions = false;
    bool systemNotifications = true;
    bool soundForJoinPart = false;
    bool soundForSend = false;
    MentionSound sendSound = MentionSound::systemClick;
    // Lower-cased nicks, each once, in the order they were muted.
    QStringList mutedUsers;
    MentionSound mentionSound = MentionSound::cuack;
    bool nickAutocomplete = true;
    MessageTimestampPosition timestampPosition = MessageTimestampPosition::beforeNick;
    ChannelAvatarPosition channelAvatarPosition = ChannelAvatarPosition::left;
    // A palette index 0 to 39, or a full ARGB colour; none is the theme's.
    std::optional<qint64> nickColor;
    std::optional<qint64> timestampColor;
    bool nickBold = false;
    bool nickLetterColors = false;
    bool doNotDisturb = false;
    bool showAvatarNotifications = true;
    bool showJoinPartMessages = true;
    bool showNickChanges = true;
    bool soundsEnabled = true;
    bool connectionMusic = true;
    bool musicRequests = true;
    bool horoscope = false;
    QString chatStylePreset = QStringLiteral("default");
    // A NickAura value name.
    QString nickAura = QStringLiteral("none");
    // Counts aura changes in this run so views can replay the effect.
    qint64 auraChangeNonce = 0;
    QString gender;
    QString biography;
    QString country;
    std::optional<qint64> age;
    QString maritalStatus;
    std::optional<qint64> birthdayDay;
    std::optional<qint64> birthdayMonth;
    std::optional<qint64> birthdayYear;
    QString presenceStatus = QStringLiteral("online");
    bool privateMessagesOpen = true;
    bool callsActive = true;
    QList<CustomAction> customActions;

    // The fields to replace; a field left unset keeps its value. Only
    // `nickColor` can be cleared: give it as an empty inner value.
    struct Changes {
        std::optional<QMap<QString, NotificationLevel>> channelLevels {};
        std::optional<bool> soundForPrivates {};
        std::optional<bool> soundForMentions {};
        std::optional<bool> systemNotifications {};
        std::optional<bool> soundForJoinPart {};
        std::optional<bool> soundForSend {};
        std::optional<MentionSound> sendSound {};
        std::optional<QStringList> mutedUsers {};
        std::optional<MentionSound> mentionSound {};
        std::optional<bool> nickAutocomplete {};
        std::optional<MessageTimestampPosition> timestampPosition {};
        std::optional<ChannelAvatarPosition> channelAvatarPosition {};
        std::optional<std::optional<qint64>> nickColor {};
        std::optional<qint64> timestampColor {};
        std::optional<bool> nickBold {};
        std::optional<bool> nickLetterColors {};
        std::optional<bool> doNotDisturb {};
        std::optional<bool> showAvatarNotifications {};
        std::optional<bool> showJoinPartMessages {};
        std::optional<bool> showNickChanges {};
        std::optional<bool> soundsEnabled {};
        std::optional<bool> connectionMusic {};
        std::optional<bool> musicRequests {};
        std::optional<bool> horoscope {};
        std::optional<QString> chatStylePreset {};
        std::optional<QString> nickAura {};
        std::optional<qint64> auraChangeNonce {};
        std::optional<QString> gender {};
        std::optional<QString> biography {};
        std::optional<QString> country {};
        std::optional<qint64> age {};
        std::optional<QString> maritalStatus {};
        std::optional<qint64> birthdayDay {};
        std::optional<qint64> birthdayMonth {};
        std::optional<qint64> birthdayYear {};
        std::optional<QString> presenceStatus {};
        std::optional<bool> privateMessagesOpen {};
        std::optional<bool> callsActive {};
        std::optional<QList<CustomAction>> customActions {};

        // These changes followed by `later` (a field `later` gives wins).
        Changes mergedWith(const Changes& later) const;
    };

    NotificationSettings copyWith(const Changes& changes) const;

    // True when the lower-cased nick is muted.
    bool isUserMuted(const QString& nick) const;
    // The level stored for the lower-cased conversation; mentionsOnly when
    // none is stored.
    NotificationLevel levelForChannel(const QString& channel) const;

    bool operator==(const NotificationSettings&) const = default;
};
