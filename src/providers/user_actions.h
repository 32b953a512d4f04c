#pragma once

// The actions on a nick that several places offer: the slash commands, the
// user menu, the moderator menu, the topic bar, the own-profile menu and the
// staff page. One table says, per action, its word, its Spanish label and
// icon, the guards that must hold, the engine call whose result decides the
// feedback, and the feedback text. The places take their rows' labels and
// icons from it and dispatch through run(); none of them writes these lines
// itself, so the same action behaves the same wherever it is chosen.

#include "app_export.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

class IRCService;
class ProviderScope;

namespace user_actions {

enum class Action {
    Whois,
    Ignore,
    Unignore,
    Op,
    Deop,
    Halfop,
    Dehalfop,
    Voice,
    Devoice,
    Ban,
    Unban,
    // Expels the nick from the channel; the context's text is the reason.
    Kick,
    // Sets the channel's topic to the context's text (no nick).
    Topic,
    // Opens the private conversation with the nick (no line is written).
    PrivateMessage,
    // Opens the gift picker for the nick (the gift line is the picker's).
    SendGift,
};

// What must hold before an action's line is written.
enum Guard : unsigned {
    // Nothing is tried without a connection.
    Connected = 1u << 0,
    // The nick must be one word of a line (not empty, no comma or blank);
    // the engine's sender checks the channel.
    Writable = 1u << 1,
    // Acts on a channel, classed by the server's CHANTYPES.
    InChannel = 1u << 2,
    // Offered only where the own user moderates that channel (the server
    // still authorises the line).
    OperatorRights = 1u << 3,
    // Robots answer no WHOIS: none is asked of them.
    NotARobot = 1u << 4,
    // The context's text must hold something (a topic).
    HasText = 1u << 5,
    // The nick names a person: a name the server's CHANTYPES class as a
    // channel is refused.
    NotAChannel = 1u << 6,
};

// Where the action is taken and on whom.
struct Context {
    QString nick;
    // The conversation the action is taken in ("" for none): the channel a
    // channel action acts on, and where a robot's host is looked up (the
    // current conversation when empty).
    QString conversation;
    // What the action carries besides the nick: a kick's reason (may be
    // empty), a topic.
    QString text = {};
    // A written WHOIS opens the result window when run through the shell
    // (shell/requests/user_action_requests.h); the staff page shows the
    // answer itself.
    bool opensWhoisWindow = true;
};

struct ActionRow {
    Action action;
    // The command word and the rows' key ("whois").
    QString word;
    QString label;
    // A Material icon's ligature.
    QString icon;
    unsigned guards;
    // The engine call; its result says whether the line went out. The
    // engine is called here and nowhere else for these actions.
    bool (*send)(IRCService& engine, const Context& context);
    // The feedback once written; "%1" stands for the nick and "%2" for
    // the context's text as textPart shows it.
    QString doneText;
    // How a non-empty context text shows in doneText ("%1" stands for the
    // text; "" for an action that takes none, or shows none).
    QString textPart = {};
    // The action opens a view rather than writing a line: what the engine
    // call answers is only that the guards held (the shell opens it,
    // shell/requests/user_action_requests.h).
    bool opensView = false;
};

// Every action, in the order above.
APP_EXPORT const QList<ActionRow>& table();
APP_EXPORT const ActionRow& actionRow(Action action);
// The action of a command word or row key ("whois"), none for another.
APP_EXPORT std::optional<Action> fromWord(QStringView word);

struct Outcome {
    enum Kind {
        Done,
        // Refused before any line: a robot, no channel, no connection, no
        // text where one is needed, a channel where a person is.
        Robot,
        NoChannel,
        NotConnected,
        NoText,
        NotAPerson,
        // The engine wrote nothing (a nick that is not one word, a refused line).
        NotWritten,
    };
    Kind kind = NotWritten;
    // The feedback the place shows.
    QString text = {};
    bool written() const { return kind == Done; }
    // A refusal the user needs longer to read (the robot's).
    bool longText() const { return kind == Robot; }
};

inline const QString kRobotWhoisText
    = QStringLiteral("Los bots no responden a WHOIS. No se realizará la consulta para %1.");

// Checks the action's guards, calls the engine and says what to show. It
// opens no window: the chat screen's places run an action through
// shell::runUserAction, which opens the WHOIS window too.
APP_EXPORT Outcome run(ProviderScope& scope, Action action, const Context& context);

// Whether a place offers the action here: a channel action needs a channel
// the own user moderates (OperatorRights) or at least a channel (InChannel).
APP_EXPORT bool offered(ProviderScope& scope, Action action, const Context& context);

// The one robot rule for a nick: the user's robot list, the host recorded
// for the nick in `conversation` (the current one when empty), the
// robot-like nicks and the network's own account.
APP_EXPORT bool isRobot(ProviderScope& scope, const QString& nick, const QString& conversation = QString());

// The WHOIS line alone, without guards or feedback: what a page that reads
// a user's record asks the server for. False when nothing was written.
APP_EXPORT bool requestWhoisRecord(IRCService& engine, const QString& nick);

} // namespace user_actions
