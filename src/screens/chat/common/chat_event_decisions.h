#pragma once

// What the chat screen does about the engine's events: which sound an
// incoming line plays, whether it notifies, how it changes the unread
// counts, whether it carries a call invitation or a gift, what a refused
// JOIN says, where the screen goes when it leaves a channel, and how a
// received action looks. Plain functions over plain values, so that every
// case is tested without a window; ChatScreenState carries the results out.

#include "app_export.h"
#include "models/gift_line.h"
#include "services/action_looks.h"
#include "utils/channel_names.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QQueue>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

class IRCMessage;
struct NotificationSettings;

namespace chat_events {

// --- timings and fixed texts ----------------------------------------------------

// The call question waits this long after the invitation arrived.
inline constexpr qint64 kCallQuestionDelayMs = 500;
// The help assistant and the werewolf introduction open this long after the join.
inline constexpr qint64 kHelpAssistantDelayMs = 1000;
inline constexpr qint64 kWerewolfIntroDelayMs = 800;
// The own nick change: a green snack bar for 2 s.
inline constexpr int kNickChangedSnackMs = 2000;
inline constexpr QRgb kNickChangedColor = 0xFF4CAF50;
inline const QString kNickChangedPrefix = QStringLiteral("Nick cambiado a ");
// What the call stand-in says while calls cannot be opened.
inline const QString kVideoCallsUnavailable = QStringLiteral("Videollamadas no disponibles");
inline constexpr int kVideoCallsUnavailableSnackMs = 3000;

// The phrases of the call invitations other clients send.
inline const QString kVideoCallPhrase = QStringLiteral("Te invita a una videollamada");
inline const QString kAudioCallPhrase = QStringLiteral("Te invita a una audiollamada");

// --- one incoming line --------------------------------------------------------------

enum class ChatSound {
    None,
    MentionCuack, // the mention sound asset
    SystemAlert,  // the platform's alert sound
    SystemClick,  // the platform's click sound
};

enum class UnreadChange {
    None,
    MarkAsRead, // the conversation is on screen
    Increment,  // one more unread line
};

struct DesktopNotification {
    QString title;
    QString body;
    QString subtitle;
    bool operator==(const DesktopNotification&) const = default;
};

// A call the sender invites to, found in a private line.
struct CallInvitation {
    bool audioOnly = false;
    // The call link, on the deployment's conferencing host.
    QString link;
    bool operator==(const CallInvitation&) const = default;
};

// What the screen knows when a line arrives.
struct IncomingLineContext {
    // The conversation on screen, as its holder has it (any letter case).
    std::optional<QString> currentConversation;
    // The window is the one in front. Behind other windows the conversation
    // on screen is not seen: a mention or a private line there notifies as
    // one elsewhere would.
    bool windowActive = true;
    std::optional<QString> ownNick;
    const NotificationSettings* settings = nullptr;
    // The privacy block list; none blocks nobody.
    std::function<bool(const QString& nick)> isBlocked;
    // The deployment's conferencing host ("https://host") and web host:
    // the only hosts whose call links are offered.
    QString conferenceHost;
    QString webHost;
    // The server's channel prefixes.
    QString chanTypes = irc::kDefaultChanTypes.toString();
};

struct IncomingLineReaction {
    // Why the line was not handled to the end.
    enum class Stop {
        None,
        Blocked,      // the sender is on the block list: nothing at all happens
        DoNotDisturb, // only the recent list is touched
        OwnLine,      // the own line or its echo: only the recent list is touched
    };
    Stop stop = Stop::None;
    // The lower-cased conversation of the line.
    QString conversation;
    // The conversation moves to the front of the recent list.
    bool addRecent = false;
    ChatSound sound = ChatSound::None;
    std::optional<DesktopNotification> notification;
    UnreadChange unread = UnreadChange::None;
    // The video check first, then the audio-only check.
    QList<CallInvitation> calls;
};

// The reaction to one line from the engine's message list. Lines of the
// own nick (the local copy of a sent line and its echo) only touch the
// recent list: the user needs no sound, badge or unread count for what
// they wrote themselves.
APP_EXPORT IncomingLineReaction reactToIncomingLine(const IRCMessage& message, const IncomingLineContext& context);

// The engine also passes a line again on the message list when it changes
// (a reaction, an edit, a pin, a read mark, the server's id for a sent
// line). Such a repeat is no new line: it must not count, sound, notify or
// award a gift again. This remembers the ids of the last kRemembered lines
// a callback saw; a line without an id is always new.
class APP_EXPORT SeenLines {
public:
    static constexpr qsizetype kRemembered = 5000;

    // True the first time a line id is offered, false for a repeat.
    bool isNew(const IRCMessage& message);

private:
    QSet<QString> _ids;
    QQueue<QString> _order;
};

// --- call links -----------------------------------------------------------------

// The first call link of `text` that points at the conferencing host
// ("https://host"): "http(s)://host/" and a room, or the web client's form
// "http(s)://host/...#/video?room=name"; or the web host's guest link
// "http(s)://webhost/?guest=1#/video?room=name". Links to any other host are
// not offered. None when the text has no such link.
APP_EXPORT std::optional<QString> findCallLink(const QString& text, const QString& conferenceHost,
                                               const QString& webHost = {});
// The room a call link names: the first "room=" value of a fragment that
// holds "video?room=" (up to "&" or a blank), else, for a link on the video
// host, its path without the outer "/"; both percent-decoded. None for a
// link that cannot be read or names no room.
APP_EXPORT std::optional<QString> roomFromVideoUrl(const QString& link, const QString& videoHost);
// The question that asks whether to accept a call: it names the sender and
// the host the call would open on.
APP_EXPORT QString callQuestionTitle(bool audioOnly);
APP_EXPORT QString callQuestionText(const QString& sender, bool audioOnly, const QString& conferenceHost);

// --- gift lines ------------------------------------------------------------------

// A gift line (models/gift_line.h).
using GiftLine = gift_line::GiftLine;
using gift_line::kDefaultGiftEmoji;
using gift_line::kDefaultGiftPoints;

// The fields of a gift line; none when it is none (gift_line::parse).
APP_EXPORT std::optional<GiftLine> parseGiftLine(const QString& text);

// A gift that reached the own nick: the popup's values and the points to add.
struct ReceivedGift {
    QString emoji;
    QString name;
    QString sender;
    // None for the own gift (no points to oneself).
    std::optional<int> points;
    bool operator==(const ReceivedGift&) const = default;
};

struct GiftContext {
    std::optional<QString> ownNick;
    bool doNotDisturb = false;
    std::function<bool(const QString& nick)> isBlocked;
};

// The gift a line gives the own nick, or none. The sender is the line's
// own sender: a line whose sender field names another nick is forged and
// gives nothing; so does a line from a blocked nick or one received while
// do-not-disturb is on. The gift is for the own nick when the recipient
// is empty or names it (ignoring case); the own gift gives no points (the
// sender compared with its letter case).
APP_EXPORT std::optional<ReceivedGift> receivedGift(const IRCMessage& message, const GiftContext& context);

// --- join refusals and leaving a channel ----------------------------------------------

inline const QString kJoinFailureClosing = QStringLiteral(
    "Solo afecta a este canal: puedes seguir en otros canales y hablar por privado con otros usuarios.");

struct JoinFailureDialog {
    QString title;
    QString text;
    // A wrong key: the dialog asks for the key and offers a retry.
    bool asksForKey = false;
};

// Why the server refused a JOIN, in Spanish, for the refusals it names by
// number (servers word their reason in English); none for any other.
APP_EXPORT std::optional<QString> joinRefusalReason(const QString& numeric);
// The dialog of a JOIN the server refused with `numeric`: the reason is
// joinRefusalReason's when the numeric has one, else the server's own
// text, else the title.
APP_EXPORT JoinFailureDialog joinFailureDialog(const QString& channel, const QString& reason, const QString& numeric);
// The key to retry with: the trimmed text, none when it is blank.
APP_EXPORT std::optional<QString> keyToRetry(const QString& typed);

// Where the screen goes when it leaves `channel`: none when the conversation
// on screen is another one (or none), or when no other joined channel is
// left; otherwise the first key, in the map's order, that is a channel,
// is not the one left (ignoring case) and whose JOIN is confirmed.
APP_EXPORT std::optional<QString> channelAfterLeaving(const std::optional<QString>& current, const QString& channel,
                                                      const QStringList& keysInOrder,
                                                      const std::function<bool(const QString& key)>& joinConfirmed,
                                                      QStringView chanTypes = irc::kDefaultChanTypes);

} // namespace chat_events
