/*
 * Runs the actions on a nick or channel from one table, whose rows hold the guards, the engine
 * call and the feedback patterns. run() takes the action's row, tests its guards in a fixed order,
 * calls the row's function and builds the text to show from the result. offered() reads the same
 * guards to tell whether a place shows the action, but looks only at the channel and the user's
 * rights there. Connection, channel records and robot list are read anew on each call.
 */
#include "providers/user_actions.h"

#include "models/irc_channel.h"
#include "models/robot_detection.h"
#include "providers/connection_state_providers.h"
#include "providers/custom_robots_provider.h"
#include "providers/irc_provider.h"
#include "providers/not_sent_text.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "services/irc/irc_service.h"
#include "services/moderation_rights.h"

#include <algorithm>

namespace user_actions {

namespace {

// A mode given to or taken from the nick in the context's channel.
template <char16_t Sign, char16_t Letter>
bool setMemberMode(IRCService& engine, const Context& c)
{
    // Each pair of template arguments has its own static string, so <u'+', u'o'> keeps "+o" and
    // <u'-', u'o'> keeps "-o".
    static const QString modes = QString(QChar(Sign)) + QChar(Letter);
    return engine.setChannelMode(c.conversation, modes, c.nick);
}

bool sendWhoisLine(IRCService& engine, const Context& c) { return requestWhoisRecord(engine, c.nick); }
bool ignoreNick(IRCService& engine, const Context& c) { return engine.sendIgnore(c.nick); }
bool unignoreNick(IRCService& engine, const Context& c) { return engine.sendUnignore(c.nick); }
bool banNick(IRCService& engine, const Context& c) { return engine.banUser(c.conversation, c.nick); }
bool unbanNick(IRCService& engine, const Context& c)
{
    return engine.unbanUser(c.conversation, c.nick);
}
bool kickNick(IRCService& engine, const Context& c)
{
    // A reason of blanks only is no reason.
    return engine.kickUser(c.conversation, c.nick, c.text.trimmed().isEmpty() ? std::nullopt : std::optional(c.text));
}
bool setTopic(IRCService& engine, const Context& c) { return engine.setChannelTopic(c.conversation, c.text); }
// The views these actions open write nothing here.
bool opensOnly(IRCService&, const Context&) { return true; }

constexpr unsigned kOnNick = Connected | Writable;
constexpr unsigned kOnMember = Connected | Writable | InChannel | OperatorRights;
// Connected is left out because these actions only open a view and write no line.
constexpr unsigned kOnPerson = Writable | NotAChannel;

// The feedback of a row: "%1" the nick, "%2" the text part, each put in
// once (a nick or a text holding "%2" stays as it is).
QString fill(const QString& pattern, const QString& nick, const QString& text)
{
    // One pass over the pattern only; inserted text is never scanned again. A "%" that is last, or
    // not followed by 1 or 2, is copied as it stands.
    QString out;
    out.reserve(pattern.size() + nick.size() + text.size());
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern.at(i) == u'%' && i + 1 < pattern.size() && (pattern.at(i + 1) == u'1' || pattern.at(i + 1) == u'2')) {
            out += pattern.at(i + 1) == u'1' ? nick : text;
            ++i;
        } else {
            out += pattern.at(i);
        }
    }
    return out;
}

// The rows must stand in the order of the Action enum, one for each value, because actionRow()
// uses the enum value as the index. A row added or moved on one side only would give actions
// another row's guards and engine call.
QList<ActionRow> makeTable()
{
    const auto s = [](const char* text) { return QString::fromUtf8(text); };
    return {
        { Action::Whois, s("whois"), s("Whois"), s("info"), kOnNick | NotARobot, sendWhoisLine,
          s("Solicitando información de %1...") },
        { Action::Ignore, s("ignore"), s("Ignorar"), s("block"), kOnNick, ignoreNick, s("Ignorando mensajes de %1...") },
        { Action::Unignore, s("unignore"), s("Designorar"), s("check_circle"), kOnNick, unignoreNick,
          s("Dejando de ignorar mensajes de %1...") },
        { Action::Op, s("op"), s("Dar Op"), s("admin_panel_settings"), kOnMember, setMemberMode<u'+', u'o'>,
          s("Dando op a %1...") },
        { Action::Deop, s("deop"), s("Quitar Op"), s("remove_moderator"), kOnMember, setMemberMode<u'-', u'o'>,
          s("Quitando op a %1...") },
        { Action::Halfop, s("halfop"), s("Dar Halfop"), s("person_add"), kOnMember, setMemberMode<u'+', u'h'>,
          s("Dando halfop a %1...") },
        { Action::Dehalfop, s("dehalfop"), s("Quitar Halfop"), s("person_remove"), kOnMember,
          setMemberMode<u'-', u'h'>, s("Quitando halfop a %1...") },
        { Action::Voice, s("voice"), s("Dar Voz"), s("mic"), kOnMember, setMemberMode<u'+', u'v'>,
          s("Dando voz a %1...") },
        { Action::Devoice, s("devoice"), s("Quitar Voz"), s("mic_off"), kOnMember, setMemberMode<u'-', u'v'>,
          s("Quitando voz a %1...") },
        { Action::Ban, s("ban"), s("Banear"), s("block"), kOnMember, banNick, s("Baneando %1...") },
        { Action::Unban, s("unban"), s("Desbanear"), s("check_circle_outline"), kOnMember, unbanNick,
          s("Desbaneando %1...") },
        { Action::Kick, s("kick"), s("Expulsar (Kick)"), s("person_remove"), kOnMember, kickNick,
          s("Expulsando %1%2..."), s(" (razón: %1)") },
        // Anyone may be allowed to set a topic (a channel without +t): the
        // server decides, as for the slash command.
        { Action::Topic, s("topic"), s("Cambiar Topic"), s("edit"), Connected | InChannel | HasText, setTopic,
          s("Cambiando topic a: %2..."), s("%1") },
        { Action::PrivateMessage, s("query"), s("Mensaje privado"), s("message"), kOnPerson, opensOnly, s("Abriendo conversación privada con %1..."), {}, true },
        { Action::SendGift, s("gift"), s("Enviar Regalo"), s("card_giftcard"), kOnPerson, opensOnly, s("Elige un regalo para %1"), {}, true },
    };
}

} // namespace

const QList<ActionRow>& table()
{
    // Built once and kept to the end of the program, so the references that actionRow() hands out
    // stay valid.
    static const QList<ActionRow> rows = makeTable();
    return rows;
}

const ActionRow& actionRow(Action action) { return table().at(int(action)); }

std::optional<Action> fromWord(QStringView word)
{
    const QList<ActionRow>& rows = table();
    // The comparison is exact and case-sensitive: "whois" finds its row, "WHOIS" finds none.
    const auto it = std::find_if(rows.cbegin(), rows.cend(), [word](const ActionRow& s) { return s.word == word; });
    return it == rows.cend() ? std::nullopt : std::optional(it->action);
}

bool requestWhoisRecord(IRCService& engine, const QString& nick) { return engine.sendWhois(nick); }

bool isRobot(ProviderScope& scope, const QString& nick, const QString& conversation)
{
    QString where = conversation;
    // With no current channel either, the name stays empty.
    if (where.isEmpty())
        where = scope.read(currentChannelProvider).state().value_or(QString());
    std::optional<QString> host;
    // Without a channel record the host stays unset, and the decision rests on the nick and the
    // user's robot list.
    if (const IRCChannel* record = findChannelRecord(scope.read(channelsProvider).state(), where))
        host = record->userHost(nick.trimmed());
    return robot_detection::isBotNickForWhois(nick, scope.read(customRobotsProvider).state(), host);
}

// Connection, nick and text are not looked at here; run() tests them when the action is chosen.
bool offered(ProviderScope& scope, Action action, const Context& context)
{
    const unsigned guards = actionRow(action).guards;
    const IRCService& engine = scope.read(ircServiceProvider);
    // Must hold for both guards: the rights test below makes sense only for a channel. Topic
    // carries InChannel alone, so it is offered in a channel even to a user without operator
    // rights.
    if ((guards & (InChannel | OperatorRights)) && !engine.isChannelName(context.conversation))
        return false;
    if (guards & OperatorRights) {
        const IRCChannel* record = findChannelRecord(scope.read(channelsProvider).state(), context.conversation);
        return moderatesChannel(context.conversation, record, scope.read(currentNicknameProvider).state(),
                                engine.isIRCOp(), engine.chanTypes());
    }
    return true;
}

// The first guard that fails decides the outcome, so the order of the tests sets which refusal the
// user sees. OperatorRights is not tested here: that guard only governs what offered() answers,
// and the server authorises the line.
Outcome run(ProviderScope& scope, Action action, const Context& context)
{
    const ActionRow& s = actionRow(action);
    IRCService& engine = scope.read(ircServiceProvider);
    // A nick typed or picked with blanks around it names the same user.
    Context trimmed = context;
    // Only the nick is trimmed; a reason or topic reaches the engine with its blanks.
    trimmed.nick = context.nick.trimmed();
    const QString& nick = trimmed.nick;
    // Tested first, so a robot gets its own explanation even when there is no connection.
    if ((s.guards & NotARobot) && isRobot(scope, nick, context.conversation))
        return { Outcome::Robot, kRobotWhoisText.arg(nick) };
    // The slash commands say themselves that a channel is needed; a menu
    // handed something that is no channel sends nothing.
    if ((s.guards & InChannel) && !engine.isChannelName(context.conversation))
        return { Outcome::NoChannel, kNotSentText };
    if ((s.guards & Connected) && !engine.hasActiveConnection())
        return { Outcome::NotConnected, kNotSentText };
    // Blanks alone count as no text. This is the test that covers a topic's content, since its row
    // has no Writable guard and its nick may be empty.
    if ((s.guards & HasText) && context.text.trimmed().isEmpty())
        return { Outcome::NoText, kNotSentText };
    // An empty nick would turn a mode change into a question about the
    // channel, and "a,b" would name two users.
    if ((s.guards & Writable) && !IRCService::isCommandWord(nick, true))
        return { Outcome::NotWritten, kNotSentText };
    // Follows the word test, so an empty nick ends as NotWritten and not as NotAPerson.
    if ((s.guards & NotAChannel) && engine.isChannelName(nick))
        return { Outcome::NotAPerson, kNotSentText };
    // For the rows that open a view this is opensOnly(), which returns true, so passing the guards
    // is enough for Done.
    if (!s.send(engine, trimmed))
        return { Outcome::NotWritten, kNotSentText };
    // The text is wrapped first and the result then takes the place of "%2". A kick of "ana" for
    // "spam" gives " (razón: spam)" and then "Expulsando ana (razón: spam)..."; with no reason the
    // part is empty and the line reads "Expulsando ana...".
    const QString shownText = context.text.trimmed().isEmpty() ? QString() : fill(s.textPart, context.text, {});
    return { Outcome::Done, fill(s.doneText, nick, shownText) };
}

} // namespace user_actions
