// What the chat screen decides about the engine's events, without a window:
// the sound, notification, unread change and call invitations of an
// incoming line; gift lines; join refusals; where the screen goes when it
// leaves a channel; the looks of received actions.

#include "models/irc_message.h"
#include "models/notification_settings.h"
#include "models/video_room_url.h"
#include "screens/chat/common/chat_event_decisions.h"
#include "test_main.h"

#include <QTest>

using namespace chat_events;

namespace {

// Both hosts are written as scheme plus host with no slash at the end, because the tests build
// links by appending "/?guest=1#..." or "/#/video?room=" directly to them.
const QString kConference = QStringLiteral("https://meet.orbelnet.net");
const QString kWeb = QStringLiteral("https://www.orbelnet.net");

// Settings from short switches: "dnd", "mentionSound", "privateSound",
// "noDesktop", "mentionSound=alert|click", "level=#c:all|muted",
// "muted=nick"; "background" (the window is not in front) is no setting.
NotificationSettings settingsFrom(const QStringList& switches)
{
    // The starting point is both sounds off and desktop notifications on, so a row without
    // switches expects a silent notification. The kind of mention sound is left at the struct's
    // own default, which the "mention, cuack" row pins down.
    NotificationSettings s;
    s.soundForMentions = false;
    s.soundForPrivates = false;
    s.systemNotifications = true;
    // Switches are compared as whole strings, so "mentionSound=alert" only picks the kind of sound
    // and does not turn it on; rows that want to hear it list "mentionSound" as well. A misspelt
    // switch ends the run through qFatal instead of testing the wrong settings.
    for (const QString& sw : switches) {
        if (sw == QLatin1String("dnd"))
            s.doNotDisturb = true;
        else if (sw == QLatin1String("mentionSound"))
            s.soundForMentions = true;
        else if (sw == QLatin1String("privateSound"))
            s.soundForPrivates = true;
        else if (sw == QLatin1String("noDesktop"))
            s.systemNotifications = false;
        else if (sw == QLatin1String("mentionSound=alert"))
            s.mentionSound = MentionSound::systemAlert;
        else if (sw == QLatin1String("mentionSound=click"))
            s.mentionSound = MentionSound::systemClick;
        else if (sw.startsWith(QLatin1String("level="))) {
            // Cutting six characters removes "level=", so "level=#sala:muted" leaves "#sala:muted"
            // and splits into "#sala" and "muted". The switch must contain the colon, as the
            // second part is read without a check.
            const QStringList parts = sw.mid(6).split(u':');
            // A second part other than "all" means muted, so a typing error here does not reach
            // the qFatal below. The name is stored as written; rows use lower case, and the
            // "#Sala" row shows that the level is still found for a line in another case.
            s.channelLevels.insert(parts[0], parts[1] == QLatin1String("all") ? NotificationLevel::allMessages : NotificationLevel::muted);
        } else if (sw.startsWith(QLatin1String("muted=")))
            s.mutedUsers << sw.mid(6);
        else if (sw == QLatin1String("background"))
            continue;
        else
            qFatal("unknown switch %s", qPrintable(sw));
    }
    return s;
}

// Turns the enum into the word used in the table, so a failed comparison prints something
// readable. A value outside the listed cases gives an empty string, which no row expects as a
// sound, so it fails the row.
QString soundName(ChatSound sound)
{
    switch (sound) {
    case ChatSound::None: return QStringLiteral("none");
    case ChatSound::MentionCuack: return QStringLiteral("cuack");
    case ChatSound::SystemAlert: return QStringLiteral("alert");
    case ChatSound::SystemClick: return QStringLiteral("click");
    }
    return {};
}

// "+1" stands for one more unread line and "read" for a conversation that is on screen. As in
// soundName, an unlisted value becomes an empty string that matches no row.
QString unreadName(UnreadChange change)
{
    switch (change) {
    case UnreadChange::None: return QStringLiteral("none");
    case UnreadChange::MarkAsRead: return QStringLiteral("read");
    case UnreadChange::Increment: return QStringLiteral("+1");
    }
    return {};
}

// Names the check that ended the chain early; "none" means the line went through to the sound,
// notification and unread decisions.
QString stopName(IncomingLineReaction::Stop stop)
{
    switch (stop) {
    case IncomingLineReaction::Stop::None: return QStringLiteral("none");
    case IncomingLineReaction::Stop::Blocked: return QStringLiteral("blocked");
    case IncomingLineReaction::Stop::DoNotDisturb: return QStringLiteral("dnd");
    case IncomingLineReaction::Stop::OwnLine: return QStringLiteral("own");
    }
    return {};
}

// Keeps the order of the list, so a test on its result also fixes which call comes first when one
// line invites to both kinds.
QStringList callNames(const QList<CallInvitation>& calls)
{
    QStringList names;
    for (const CallInvitation& call : calls)
        names << (call.audioOnly ? QStringLiteral("audio ") : QStringLiteral("video ")) + call.link;
    return names;
}

// Runs one line through the decision chain as the user "yo". The defaults describe the plain case,
// nobody blocked and the window in front, so a test passes only what differs.
IncomingLineReaction react(const IRCMessage& message, const QString& current, const NotificationSettings& settings,
                           const QStringList& blocked = {}, bool windowActive = true)
{
    IncomingLineContext context;
    // An empty name means that no conversation is on screen; the context's field is then left
    // untouched rather than set to an empty string.
    if (!current.isEmpty())
        context.currentConversation = current;
    context.windowActive = windowActive;
    context.ownNick = QStringLiteral("yo");
    // The context holds a pointer, not a copy, so the settings must outlive the call. A temporary
    // from settingsFrom() passed as an argument does, as it lives until the end of the caller's
    // full expression.
    context.settings = &settings;
    // The nick is lowered before the lookup but the list is not, so callers must give blocked
    // nicks in lower case: "Ana" is blocked by "ana", while an entry "Ana" would match nobody.
    context.isBlocked = [blocked](const QString& nick) { return blocked.contains(nick.toLower()); };
    context.conferenceHost = kConference;
    context.webHost = kWeb;
    return reactToIncomingLine(message, context);
}

} // namespace

// Most tests come as a pair: Qt Test runs the slot ending in _data first to fill a table, then the
// slot of the same name once for each row. QFETCH and QTEST find columns by name and type, so a
// renamed or retyped column must be changed in both slots.
class TstChatEventDecisions : public QObject {
    Q_OBJECT

private slots:
    // --- the chain over one incoming line -------------------------------------------
    void incomingLine_data()
    {
        // The first seven columns are input, the last five the expected reaction. Values are
        // streamed by position, so a new column needs a value at the same place in every row.
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("conversation");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isSystem");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("switches");
        QTest::addColumn<QStringList>("blocked");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<bool>("addRecent");
        QTest::addColumn<QString>("sound");
        // Holds title, body and subtitle in that order; an empty list means that no notification
        // is shown.
        QTest::addColumn<QStringList>("notification");
        QTest::addColumn<QString>("unread");

        // Serves as the empty value for three list columns: no switches, nobody blocked, and no
        // notification.
        const QStringList none;
        // Do-not-disturb: only the recent list, even for a private line.
        QTest::newRow("do-not-disturb") << "ana"
                                        << "ana"
                                        << "hola" << false << "#sala"
                                        << QStringList { "dnd", "privateSound" } << none
                                        << "dnd" << true << "none" << none << "none";
        // A blocked sender changes nothing at all, not even the recents.
        QTest::newRow("blocked sender") << "Ana"
                                        << "ana"
                                        << "hola yo" << false << "#sala"
                                        << QStringList { "privateSound" } << QStringList { "ana" }
                                        << "blocked" << false << "none" << none << "none";
        // A muted channel: no sound, but the mention still notifies.
        QTest::newRow("mention, muted level") << "ana"
                                              << "#Sala"
                                              << "hola yo!" << false << "#otra"
                                              << QStringList { "mentionSound", "level=#sala:muted" } << none
                                              << "none" << true << "none"
                                              << QStringList { "Mencionado en #sala", "ana: hola yo!", "#sala" } << "+1";
        // No kind of sound is chosen here, so the default one plays. A nick followed by a colon
        // counts as a mention, and the body is the sender, ": " and the untouched text, which
        // gives "ana: yo: mira".
        QTest::newRow("mention, cuack") << "ana"
                                        << "#sala"
                                        << "yo: mira" << false << "#otra"
                                        << QStringList { "mentionSound" } << none
                                        << "none" << true << "cuack"
                                        << QStringList { "Mencionado en #sala", "ana: yo: mira", "#sala" } << "+1";
        // The own nick is "yo" and the text says "YO": mentions are found without regard to letter
        // case.
        QTest::newRow("mention, alert") << "ana"
                                        << "#sala"
                                        << "YO ven" << false << "#otra"
                                        << QStringList { "mentionSound", "mentionSound=alert" } << none
                                        << "none" << true << "alert"
                                        << QStringList { "Mencionado en #sala", "ana: YO ven", "#sala" } << "+1";
        // No channel level is set in this row, so the click can come only from the chosen mention
        // sound and not from the rule for all messages.
        QTest::newRow("mention, click") << "ana"
                                        << "#sala"
                                        << "hola yo" << false << "#otra"
                                        << QStringList { "mentionSound", "mentionSound=click" } << none
                                        << "none" << true << "click"
                                        << QStringList { "Mencionado en #sala", "ana: hola yo", "#sala" } << "+1";
        // Without its sound switch a mention falls through to the channel's click.
        QTest::newRow("mention, sound off, all messages") << "ana"
                                                          << "#sala"
                                                          << "hola yo" << false << "#otra"
                                                          << QStringList { "level=#sala:all" } << none
                                                          << "none" << true << "click"
                                                          << QStringList { "Mencionado en #sala", "ana: hola yo", "#sala" } << "+1";
        // The partner of the row above: without the "all" level there is no click to fall through
        // to. The notification is the same in both, since it does not depend on the sound.
        QTest::newRow("mention, sound off, default level") << "ana"
                                                           << "#sala"
                                                           << "hola yo" << false << "#otra"
                                                           << none << none
                                                           << "none" << true << "none"
                                                           << QStringList { "Mencionado en #sala", "ana: hola yo", "#sala" } << "+1";
        // "#SALA" and "#sala" are the same conversation. Being on screen removes the notification
        // and marks the line as read, but the mention sound still plays.
        QTest::newRow("mention on screen") << "ana"
                                           << "#sala"
                                           << "hola yo" << false << "#SALA"
                                           << QStringList { "mentionSound" } << none
                                           << "none" << true << "cuack" << none << "read";
        // Behind other windows the conversation on screen is not seen: its
        // mention notifies; its unread count still follows the screen.
        QTest::newRow("mention on screen, window behind") << "ana"
                                                          << "#sala"
                                                          << "hola yo" << false << "#SALA"
                                                          << QStringList { "mentionSound", "background" } << none
                                                          << "none" << true << "cuack"
                                                          << QStringList { "Mencionado en #sala", "ana: hola yo", "#sala" } << "read";
        // With another conversation on screen the window makes no difference: the mention notifies
        // and counts as unread just as it does with the window in front.
        QTest::newRow("mention elsewhere, window behind") << "ana"
                                                          << "#sala"
                                                          << "hola yo" << false << "#otra"
                                                          << QStringList { "background" } << none
                                                          << "none" << true << "none"
                                                          << QStringList { "Mencionado en #sala", "ana: hola yo", "#sala" } << "+1";
        // Having the window behind does not by itself cause a notification; a plain channel line
        // without a mention still shows none.
        QTest::newRow("channel line on screen, window behind") << "ana"
                                                               << "#sala"
                                                               << "buenas" << false << "#sala"
                                                               << QStringList { "background" } << none
                                                               << "none" << true << "none" << none << "read";
        // "hoyo" ends in "yo", but the nick must stand as a word of its own. The line still raises
        // the unread count like any channel line.
        QTest::newRow("nick inside a word is no mention") << "ana"
                                                          << "#sala"
                                                          << "hoyo" << false << "#otra"
                                                          << QStringList { "mentionSound" } << none
                                                          << "none" << true << "none" << none << "+1";
        // The empty name reaches the chain as no current conversation, so the line cannot be on
        // screen: it notifies and is counted.
        QTest::newRow("mention, no current conversation") << "ana"
                                                          << "#sala"
                                                          << "hola yo" << false << ""
                                                          << none << none
                                                          << "none" << true << "none"
                                                          << QStringList { "Mencionado en #sala", "ana: hola yo", "#sala" } << "+1";
        // Muting a sender takes away sound and notification but keeps the recent list and the
        // unread count, unlike blocking, which stops the chain. The entry "ana" also covers the
        // nick "Ana".
        QTest::newRow("mention, muted sender") << "Ana"
                                               << "#sala"
                                               << "hola yo" << false << "#otra"
                                               << QStringList { "mentionSound", "muted=ana" } << none
                                               << "none" << true << "none" << none << "+1";
        // Turning off desktop notifications removes only the notification; the mention sound and
        // the unread count are decided separately.
        QTest::newRow("mention, desktop notifications off") << "ana"
                                                            << "#sala"
                                                            << "hola yo" << false << "#otra"
                                                            << QStringList { "mentionSound", "noDesktop" } << none
                                                            << "none" << true << "cuack" << none << "+1";
        // A private conversation goes by the other person's nick and is also compared without
        // letter case, so "Ana" on screen matches "ana". The private sound plays even for a
        // conversation in view.
        QTest::newRow("private on screen") << "Ana"
                                           << "ana"
                                           << "hola" << false << "Ana"
                                           << QStringList { "privateSound" } << none
                                           << "none" << true << "alert" << none << "read";
        // The private counterpart of the mention with the window behind: the notification appears,
        // yet the line is marked as read because its conversation is the current one.
        QTest::newRow("private on screen, window behind") << "Ana"
                                                          << "ana"
                                                          << "hola" << false << "ana"
                                                          << QStringList { "privateSound", "background" } << none
                                                          << "none" << true << "alert"
                                                          << QStringList { "Mensaje privado", "Ana: hola", "ana" } << "read";
        // The body keeps the sender's nick as it was written, "Ana", while the subtitle is the
        // conversation's lower-case name, "ana".
        QTest::newRow("private in the background") << "Ana"
                                                   << "ana"
                                                   << "hola" << false << "#sala"
                                                   << QStringList { "privateSound" } << none
                                                   << "none" << true << "alert"
                                                   << QStringList { "Mensaje privado", "Ana: hola", "ana" } << "+1";
        // The sound switch for private lines governs the sound alone; the notification and the
        // unread count stay.
        QTest::newRow("private, sound off") << "ana"
                                            << "ana"
                                            << "hola" << false << "#sala"
                                            << none << none
                                            << "none" << true << "none"
                                            << QStringList { "Mensaje privado", "ana: hola", "ana" } << "+1";
        // Levels apply to private conversations too: "muted" wins over the private sound switch
        // but, as with a mention in a muted channel, does not hold back the notification.
        QTest::newRow("private, muted level") << "ana"
                                              << "ana"
                                              << "hola" << false << "#sala"
                                              << QStringList { "privateSound", "level=ana:muted" } << none
                                              << "none" << true << "none"
                                              << QStringList { "Mensaje privado", "ana: hola", "ana" } << "+1";
        // A gift line is told as the gift, never as the line that carries it.
        QTest::newRow("private gift in the background")
            << "Bea"
            << "bea"
            << QString(QChar(0x200B)) + "GIFT 🌹|Rosa|50|Bea|yo" + QChar(0x200B) << false << "#sala"
            << QStringList { "privateSound" } << none
            << "none" << true << "alert"
            << QStringList { "Mensaje privado", "Bea ha enviado un regalo a yo: 🌹 Rosa", "bea" } << "+1";
        // The "all" level gives every line of the channel a click, but a notification still needs
        // a mention or a private line.
        QTest::newRow("channel line, all messages") << "ana"
                                                    << "#sala"
                                                    << "buenas" << false << "#otra"
                                                    << QStringList { "level=#sala:all" } << none
                                                    << "none" << true << "click" << none << "+1";
        // The own line (local copy or echo) touches the recent list only.
        QTest::newRow("own private line") << "Yo"
                                          << "ana"
                                          << "hola" << false << "#sala"
                                          << QStringList { "privateSound" } << none
                                          << "own" << true << "none" << none << "none";
        // The text names the own nick and the level asks for a click, so either rule would make a
        // sound if the chain did not stop at the own line before reaching them.
        QTest::newRow("own channel line naming itself") << "yo"
                                                        << "#sala"
                                                        << "yo mismo" << false << "#otra"
                                                        << QStringList { "mentionSound", "level=#sala:all" } << none
                                                        << "own" << true << "none" << none << "none";
        // Being a system line is no exception to the own-line stop: the user's own join notice
        // makes no click and adds nothing to the unread count.
        QTest::newRow("own join notice") << "yo"
                                         << "#sala"
                                         << "se unió" << true << "#otra"
                                         << QStringList { "level=#sala:all" } << none
                                         << "own" << true << "none" << none << "none";
        // Someone else's system line counts like any other line.
        QTest::newRow("system line") << "bea"
                                     << "#sala"
                                     << "se unió" << true << "#otra"
                                     << QStringList { "level=#sala:all" } << none
                                     << "none" << true << "click" << none << "+1";
        // The same kind of line without a level set: it counts as unread but stays silent, so the
        // click in the row above comes from the level and not from the line being a system one.
        QTest::newRow("system line, default level") << "System"
                                                    << "#sala"
                                                    << "Modo +m" << true << "#otra"
                                                    << none << none
                                                    << "none" << true << "none" << none << "+1";
    }
    // Builds settings and message from the row, runs the chain once and compares each part of the
    // reaction on its own, so a failure names the part that differs.
    void incomingLine()
    {
        QFETCH(QString, nick);
        QFETCH(QString, conversation);
        QFETCH(QString, text);
        QFETCH(bool, isSystem);
        QFETCH(QString, current);
        QFETCH(QStringList, switches);
        QFETCH(QStringList, blocked);
        const NotificationSettings settings = settingsFrom(switches);
        const IRCMessage message(nick, conversation, text, 1000, { .isSystem = isSystem });
        // The "background" switch is read here because settingsFrom() skips it: the window's state
        // belongs to the context, not to the settings.
        const IncomingLineReaction r = react(message, current, settings, blocked,
                                             !switches.contains(QStringLiteral("background")));

        QTEST(stopName(r.stop), "stop");
        QTEST(r.addRecent, "addRecent");
        // The conversation is compared only when the line goes to the recent list; for a blocked
        // sender its content is left open. It must be in lower case, so "#Sala" is expected back
        // as "#sala".
        if (r.addRecent)
            QCOMPARE(r.conversation, conversation.toLower());
        QTEST(soundName(r.sound), "sound");
        // Flattens the optional notification into a list, so that one comparison covers both its
        // presence and its three texts.
        const QStringList shown = r.notification
            ? QStringList { r.notification->title, r.notification->body, r.notification->subtitle }
            : QStringList {};
        QTEST(shown, "notification");
        QTEST(unreadName(r.unread), "unread");
        // None of these rows contains an invitation phrase, so a call in the result would be a
        // false find.
        QVERIFY(r.calls.isEmpty());
    }

    // --- call invitations -----------------------------------------------------------
    void callInvitations_data()
    {
        // Each expected call is written as its kind, a blank and the link, the form callNames()
        // produces. An empty list means that the line offers nothing.
        QTest::addColumn<QString>("conversation");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("calls");

        // The plain form on the conferencing host, where the path names the room. The colon and
        // the blank after the phrase do not become part of the link.
        QTest::newRow("video, conference host")
            << "ana"
            << "Te invita a una videollamada: https://meet.orbelnet.net/sala1"
            << QStringList { "video https://meet.orbelnet.net/sala1" };
        // In this form the room is in the fragment, after "room=", and the path itself is only
        // "/".
        QTest::newRow("audio, room fragment")
            << "ana"
            << "Te invita a una audiollamada https://meet.orbelnet.net/#/video?room=abc"
            << QStringList { "audio https://meet.orbelnet.net/#/video?room=abc" };
        // One link serves both invitations, the video one first. The host is matched without
        // letter case, but the link is handed on exactly as it was written.
        QTest::newRow("both phrases start both")
            << "ana"
            << "Te invita a una videollamada / Te invita a una audiollamada https://MEET.orbelnet.net/s"
            << QStringList { "video https://MEET.orbelnet.net/s", "audio https://MEET.orbelnet.net/s" };
        QTest::newRow("another host") << "ana"
                                      << "Te invita a una videollamada https://evil.example/sala" << QStringList {};
        // A well-formed room fragment is not enough: the host has to be one of the configured ones
        // too.
        QTest::newRow("room fragment on another host")
            << "ana"
            << "Te invita a una videollamada https://evil.example/x#/video?room=abc" << QStringList {};
        // The host is compared whole. Here the configured name is only the beginning of a longer
        // host, so a test on how the link starts would wrongly accept it.
        QTest::newRow("look-alike host")
            << "ana"
            << "Te invita a una videollamada https://meet.orbelnet.net.evil.example/#/video?room=a" << QStringList {};
        // In a URL the part before "@" is user information, so the host of this link is the one
        // after it. The match must be made on the parsed host, not on the text.
        QTest::newRow("user name before another host")
            << "ana"
            << "Te invita a una videollamada https://meet.orbelnet.net@evil.example/#/video?room=a" << QStringList {};
        // The port belongs to the match: the configured host names none, so a link with an
        // explicit 8443 is refused although the host name is equal.
        QTest::newRow("other port")
            << "ana"
            << "Te invita a una videollamada https://meet.orbelnet.net:8443/#/video?room=a" << QStringList {};
        // A refused link does not end the search; the next one in the line is tried, and only that
        // one is offered.
        QTest::newRow("a foreign link before the real one")
            << "ana"
            << "Te invita a una videollamada https://evil.example/#/video?room=a o https://meet.orbelnet.net/b"
            << QStringList { "video https://meet.orbelnet.net/b" };
        // A room fragment with no scheme and host in front of it gives nothing to check against
        // the configured hosts, so it is not taken as a link.
        QTest::newRow("bare fragment, no link") << "ana"
                                                << "Te invita a una videollamada #/video?room=abc" << QStringList {};
        QTest::newRow("no link") << "ana"
                                 << "Te invita a una videollamada" << QStringList {};
        // The opposite of the row above: a link that would be accepted starts nothing unless the
        // invitation phrase is in the line as well.
        QTest::newRow("link without the phrase") << "ana"
                                                 << "mira https://meet.orbelnet.net/sala" << QStringList {};
        // The host is right but the path is only "/", so there is no room to join and no call is
        // offered.
        QTest::newRow("host without a room") << "ana"
                                             << "Te invita a una videollamada https://meet.orbelnet.net/" << QStringList {};
        // The control character \x02, bold in IRC, touches the link on both sides and must not end
        // up in it. A hex escape in C++ takes in all hex digits that follow; "h" is not one, but a
        // text starting with "a" to "f" would need the literal split.
        QTest::newRow("formatting marks end the link")
            << "ana"
            << "Te invita a una videollamada \x02https://meet.orbelnet.net/sala\x02"
            << QStringList { "video https://meet.orbelnet.net/sala" };
        // The web host is accepted in its guest form. The link comes back still encoded,
        // "%23a%26b" and not "#a&b", because it is the address to open and not the room's name.
        QTest::newRow("web host's guest link")
            << "ana"
            << "Te invita a una videollamada https://www.orbelnet.net/?guest=1#/video?room=%23a%26b"
            << QStringList { "video https://www.orbelnet.net/?guest=1#/video?room=%23a%26b" };
        // Here the query follows the host directly. An empty path counts like "/", and the host's
        // capital letters are kept in the result.
        QTest::newRow("web host's guest link, no slash before '?'")
            << "ana"
            << "Te invita a una audiollamada https://WWW.orbelnet.net?guest=1#/video?room=sala"
            << QStringList { "audio https://WWW.orbelnet.net?guest=1#/video?room=sala" };
        // On the web host only the root page takes guests, so the room fragment after another path
        // does not count.
        QTest::newRow("web host, another page")
            << "ana"
            << "Te invita a una videollamada https://www.orbelnet.net/foro#/video?room=sala" << QStringList {};
        // The value of the parameter matters, not just its presence: only guest=1 makes the link a
        // call.
        QTest::newRow("web host, not a guest")
            << "ana"
            << "Te invita a una videollamada https://www.orbelnet.net/?guest=0#/video?room=sala" << QStringList {};
        // A path is a room name on the conferencing host only; on the web host it is an ordinary
        // page.
        QTest::newRow("web host, a plain page") << "ana"
                                                << "Te invita a una videollamada https://www.orbelnet.net/sala"
                                                << QStringList {};
        QTest::newRow("guest form on another host")
            << "ana"
            << "Te invita a una videollamada https://evil.example/?guest=1#/video?room=sala" << QStringList {};
        // The same text and an accepted link, but in a channel: invitations count only in a
        // private conversation.
        QTest::newRow("only private lines") << "#sala"
                                            << "Te invita a una videollamada https://meet.orbelnet.net/s" << QStringList {};
    }
    // Runs with nothing on screen, nobody blocked and default switches, so the result depends only
    // on the conversation and the text of the row.
    void callInvitations()
    {
        QFETCH(QString, conversation);
        QFETCH(QString, text);
        const NotificationSettings settings = settingsFrom({});
        const IncomingLineReaction r = react(IRCMessage(QStringLiteral("ana"), conversation, text, 1), QString(), settings);
        QTEST(callNames(r.calls), "calls");
    }

    // Uses one invitation that would start a call for an ordinary sender and changes a single
    // condition at a time, so each empty result is due to that condition.
    void callsAreNotStartedByOwnOrMutedLines()
    {
        const QString invitation = QStringLiteral("Te invita a una videollamada https://meet.orbelnet.net/s");
        // Do-not-disturb and the own line (the outgoing invitation's copy).
        QVERIFY(react(IRCMessage(QStringLiteral("ana"), QStringLiteral("ana"), invitation, 1), QString(), settingsFrom({ "dnd" })).calls.isEmpty());
        QVERIFY(react(IRCMessage(QStringLiteral("yo"), QStringLiteral("ana"), invitation, 1), QString(), settingsFrom({})).calls.isEmpty());
        // The last argument is the list of blocked nicks, so this case is a blocked sender; no
        // "muted=" switch is involved.
        QVERIFY(react(IRCMessage(QStringLiteral("ana"), QStringLiteral("ana"), invitation, 1), QString(), settingsFrom({}), { "ana" }).calls.isEmpty());
        // No host configured: nothing is offered.
        QVERIFY(!findCallLink(invitation, QString()));
        // An empty web host given explicitly behaves like the one left out in the line above.
        QVERIFY(!findCallLink(invitation, QString(), QString()));
        // The web host alone still offers its guest links.
        const QString guest = QStringLiteral("https://www.orbelnet.net/?guest=1#/video?room=s");
        // With no conferencing host set, the search must still go on to the web host. value_or()
        // turns a missing link into an empty string, so a failure prints both values.
        QCOMPARE(findCallLink(QStringLiteral("Te invita a una videollamada ") + guest, QString(), kWeb).value_or(QString()),
                 guest);
    }

    // Covers reading the room's name back from a link, with the conferencing host as the host
    // whose paths are rooms.
    void roomOfALink_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("room"); // "" for none

        QTest::newRow("path") << "https://meet.orbelnet.net/sala1"
                              << "sala1";
        // Slashes around the name are dropped, so "//sala1/" and "/sala1" lead to the same room.
        QTest::newRow("path with slashes") << "https://meet.orbelnet.net//sala1/"
                                           << "sala1";
        // The path is decoded as UTF-8: %C3%A9 is the two-byte form of "é" and %20 is a blank.
        QTest::newRow("path, percent-encoded") << "https://meet.orbelnet.net/caf%C3%A9%20uno"
                                               << "café uno";
        QTest::newRow("fragment") << "https://meet.orbelnet.net/#/video?room=abc"
                                  << "abc";
        // The fragment form is read on a host other than the one passed in, so a room found here
        // does not mean that the host was accepted; findCallLink() makes that check. The value
        // ends at "&" and is decoded, giving "a b".
        QTest::newRow("fragment with more values") << "https://web.example/app#/video?room=a%20b&x=1"
                                                   << "a b";
        // An empty value is the same as no room, even though "room=" is present.
        QTest::newRow("fragment without a room") << "https://meet.orbelnet.net/#/video?room="
                                                 << "";
        QTest::newRow("host alone") << "https://meet.orbelnet.net/"
                                    << "";
        // Unlike the fragment form, a path counts as a room only on the host that is passed in.
        QTest::newRow("path on another host") << "https://other.example/sala"
                                              << "";
        QTest::newRow("not a link") << "sala"
                                    << "";
        // The host and path would fit, but the scheme is not the one of the conferencing host, so
        // there is no room.
        QTest::newRow("other scheme") << "ftp://meet.orbelnet.net/sala"
                                      << "";
        // "%zz" is not a valid percent escape. The whole name is given up rather than taken half
        // decoded or as it stands.
        QTest::newRow("broken encoding") << "https://meet.orbelnet.net/%zz"
                                         << "";
    }
    void roomOfALink()
    {
        QFETCH(QString, link);
        QFETCH(QString, room);
        // An absent room becomes an empty string here, so the table can write "" for none; an
        // empty room and a missing one look the same in this comparison.
        QCOMPARE(roomFromVideoUrl(link, kConference).value_or(QString()), room);
    }

    // The guest link names the room whatever it holds, and reads back to
    // it; it is offered as a call link of the web host.
    void guestLinkRoundTrip_data()
    {
        // The second column is the exact encoding expected in the link. Checking it as well as the
        // round trip catches an encoder and a decoder that agree with each other but not with the
        // URL form.
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("plain") << "orbelnet-private-1700000000000"
                               << "orbelnet-private-1700000000000";
        // Left as they are, "&" would end the room's value and "#" could be taken as the start of
        // a fragment, so they must become %26 and %23.
        QTest::newRow("# and &") << "#a&b"
                                 << "%23a%26b";
        // A blank is written as %20 and not as "+", and both kinds of quote are encoded too.
        QTest::newRow("quotes and blanks") << "sala \"uno\" 'dos'"
                                           << "sala%20%22uno%22%20%27dos%27";
        // Each character is encoded byte by byte from UTF-8: "ñ" takes two bytes, C3 B1, and the
        // headphones take four, F0 9F 8E A7.
        QTest::newRow("non-ASCII") << "café ñandú 🎧"
                                   << "caf%C3%A9%20%C3%B1and%C3%BA%20%F0%9F%8E%A7";
        // This room name looks like a query with a room of its own. With "?", "=" and "&" encoded,
        // the reader sees a single value and returns the full name instead of "y".
        QTest::newRow("a query of its own") << "x?room=y&z=1"
                                            << "x%3Froom%3Dy%26z%3D1";
        // The percent sign itself becomes %25; a bare one at the end would be a broken escape when
        // the link is read back.
        QTest::newRow("a percent sign") << "100%"
                                        << "100%25";
    }
    void guestLinkRoundTrip()
    {
        QFETCH(QString, room);
        QFETCH(QString, encoded);
        const QString link = getVideoRoomUrl(room, kWeb);
        QCOMPARE(link, kWeb + QStringLiteral("/?guest=1#/video?room=") + encoded);
        // The link is on the web host but is read with the conferencing host as the expected one,
        // and then with its own. Both must give the room, since the fragment form does not depend
        // on the host passed.
        QCOMPARE(roomFromVideoUrl(link, kConference).value_or(QString()), room);
        QCOMPARE(roomFromVideoUrl(link, kWeb).value_or(QString()), room);
        // In an invitation line the whole link is found, on the web host only.
        const QString line = QStringLiteral("Te invita a una videollamada ") + link + QStringLiteral(" ¡ven!");
        // Text follows the link after a blank, so the search has to stop there. The web host must
        // be passed in for the link to be found: the next check leaves it out and gets nothing.
        QCOMPARE(findCallLink(line, kConference, kWeb).value_or(QString()), link);
        QVERIFY(!findCallLink(line, kConference));
        // The conferencing host's own form reads the same way.
        QCOMPARE(roomFromVideoUrl(kConference + QStringLiteral("/#/video?room=") + encoded, kConference)
                     .value_or(QString()),
                 room);
    }

    // The question shows the host without its scheme, so the user can see where the call would
    // lead before joining. The flag selects the audio wording in both the title and the text.
    void callQuestionNamesSenderAndHost()
    {
        QCOMPARE(callQuestionTitle(false), QStringLiteral("Videollamada entrante"));
        QCOMPARE(callQuestionTitle(true), QStringLiteral("Audiollamada entrante"));
        QCOMPARE(callQuestionText(QStringLiteral("ana"), false, kConference),
                 QStringLiteral("ana te invita a una videollamada en meet.orbelnet.net. ¿Quieres unirte?"));
        QCOMPARE(callQuestionText(QStringLiteral("ana"), true, kConference),
                 QStringLiteral("ana te invita a una audiollamada en meet.orbelnet.net. ¿Quieres unirte?"));
    }

    // --- lines the engine passes again ---------------------------------------------
    void aLineIsNewOnlyOnce()
    {
        // isNew() both asks and remembers: a call that answers true also stores the id, so it
        // should be called once for each line that arrives.
        SeenLines seen;
        const IRCMessage line(QStringLiteral("ana"), QStringLiteral("#sala"), QStringLiteral("hola"), 1,
                              { .messageId = QStringLiteral("id1") });
        // The first sight of "id1"; the copies below keep this id, which is what makes them
        // repeats.
        QVERIFY(seen.isNew(line));
        // The same line again with a reaction or an edit.
        QVERIFY(!seen.isNew(line.copyWith({ .reactions = IRCMessage::ReactionCounts { { QStringLiteral("👍"), 1 } } })));
        // The text has changed and now even mentions the own nick, but the id decides alone, so an
        // edit is not announced a second time.
        QVERIFY(!seen.isNew(line.copyWith({ .message = QStringLiteral("hola yo"), .isEdited = true })));
        // Lines without an id are always new.
        const IRCMessage system(QStringLiteral("System"), QStringLiteral("#sala"), QStringLiteral("x"), 1, { .isSystem = true });
        // The second call with the very same object is true again: without an id there is nothing
        // to remember it by.
        QVERIFY(seen.isNew(system));
        QVERIFY(seen.isNew(system));
        // The memory is bounded: the oldest id is forgotten first.
        for (qsizetype i = 0; i < SeenLines::kRemembered; ++i)
            QVERIFY(seen.isNew(IRCMessage(QStringLiteral("ana"), QStringLiteral("#sala"), QString(), 1,
                                          { .messageId = QStringLiteral("n%1").arg(i) })));
        // The loop has filled the memory with other ids, so "id1" has dropped out and counts as
        // new. This call stores it again and may push out the oldest of the loop's ids.
        QVERIFY(seen.isNew(line));
        // Therefore the check uses the last id of the loop, the newest before "id1", which must
        // still be remembered. Testing the first one, "n0", would not be reliable here.
        QVERIFY(!seen.isNew(IRCMessage(QStringLiteral("ana"), QStringLiteral("#sala"), QString(), 1,
                                       { .messageId = QStringLiteral("n%1").arg(SeenLines::kRemembered - 1) })));
    }

    // --- gift lines --------------------------------------------------------------------
    void gifts_data()
    {
        // After "GIFT " the text holds emoji, name, price, sender and recipient, divided by "|".
        // The sender column is the nick that the line itself comes from, which is checked against
        // the one in the text.
        QTest::addColumn<QString>("sender"); // the line's IRC sender
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("own");
        QTest::addColumn<bool>("dnd");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<QStringList>("popup"); // emoji, name, sender; empty: nothing
        QTest::addColumn<int>("points");        // -1: none added

        // The zero-width space that can surround a gift line. Rows with and without it expect the
        // same reading, so the marks are optional.
        const QString zw = QStringLiteral("\u200B");
        const QStringList nothing;
        // The recipient is matched without letter case: the gift goes to "yo" and the own nick is
        // "Yo".
        QTest::newRow("for me") << "ana" << zw + "GIFT 🌹|Rosa|50|ana|yo" + zw << "Yo" << false << false
                                << QStringList { "🌹", "Rosa", "ana" } << 50;
        // With four fields there is no recipient, so the gift counts for whoever reads it, here
        // "bea".
        QTest::newRow("recipient missing: for everyone") << "ana" << zw + "GIFT 🌹|Rosa|50|ana" + zw << "bea" << false << false
                                                         << QStringList { "🌹", "Rosa", "ana" } << 50;
        // "mucho" is not a number, so the default points are used; a price that cannot be read
        // does not cancel the gift.
        QTest::newRow("price not a number") << "ana" << zw + "GIFT 🌹|Rosa|mucho|ana|bob" + zw << "Bob" << false << false
                                            << QStringList { "🌹", "Rosa", "ana" } << kDefaultGiftPoints;
        // Read as it stands: the points service refuses to lower the balance.
        QTest::newRow("negative price") << "ana"
                                        << "GIFT 🌹|Rosa|-500|ana|bob"
                                        << "bob" << false << false
                                        << QStringList { "🌹", "Rosa", "ana" } << -500;
        // 99999999999 is beyond the largest 32-bit int, 2147483647, so it is handled like a price
        // that is not a number and not cut to fit.
        QTest::newRow("price too large") << "ana"
                                         << "GIFT 🌹|Rosa|99999999999|ana|bob"
                                         << "bob" << false << false
                                         << QStringList { "🌹", "Rosa", "ana" } << kDefaultGiftPoints;
        // The own user sent this gift to somebody else: there is no popup, and the default for the
        // unreadable price is not given either.
        QTest::newRow("for someone else") << "ana" << zw + "GIFT 🌹|Rosa|mucho|ana|bob" + zw << "ana" << false << false
                                          << nothing << -1;
        // The sender test keeps letter case: "Bob" is not the own "bob".
        QTest::newRow("Bob to bob") << "Bob" << zw + "GIFT 🎈|Globo|10|Bob|bob" + zw << "bob" << false << false
                                    << QStringList { "🎈", "Globo", "Bob" } << 10;
        // Sender and own nick are equal down to the letter case, so the gift is shown but earns
        // nothing. The -1 here means a gift without points.
        QTest::newRow("own gift to me: popup, no points") << "bob" << zw + "GIFT 🎈|Globo|10|bob|bob" + zw << "bob" << false << false
                                                          << QStringList { "🎈", "Globo", "bob" } << -1;
        // "ANA" in the text is accepted for the sender "ana", and the popup shows the nick of the
        // line, not the one in the text. The empty last field works like a missing recipient.
        QTest::newRow("sender field in another case") << "ana"
                                                      << "GIFT 🎈|Globo|10|ANA|"
                                                      << "bob" << false << false
                                                      << QStringList { "🎈", "Globo", "ana" } << 10;
        // The text names "ana" but the line comes from "mallory". The two must agree, so neither
        // popup nor points result, although the recipient is the own user.
        QTest::newRow("forged sender") << "mallory" << zw + "GIFT 💎|Diamante|500|ana|bob" + zw << "bob" << false << false
                                       << nothing << -1;
        // An empty emoji field is replaced by a gift box, so the popup still has something to
        // show.
        QTest::newRow("empty emoji") << "ana"
                                     << "GIFT |Sorpresa|5|ana|bob"
                                     << "bob" << false << false
                                     << QStringList { "🎁", "Sorpresa", "ana" } << 5;
        QTest::newRow("extra fields ignored") << "ana"
                                              << "GIFT 🌹|Rosa|5|ana|bob|x|y"
                                              << "bob" << false << false
                                              << QStringList { "🌹", "Rosa", "ana" } << 5;
        // Do-not-disturb drops the gift as a whole, the points as well as the popup; the blocked
        // sender in the next row is treated the same way.
        QTest::newRow("do-not-disturb") << "ana"
                                        << "GIFT 🌹|Rosa|5|ana|bob"
                                        << "bob" << true << false << nothing << -1;
        QTest::newRow("blocked sender") << "ana"
                                        << "GIFT 🌹|Rosa|5|ana|bob"
                                        << "bob" << false << true << nothing << -1;
        // A gift without a recipient would be for everyone, but with no own nick known it is not
        // taken at all.
        QTest::newRow("own nick unknown") << "ana"
                                          << "GIFT 🌹|Rosa|5|ana"
                                          << "" << false << false << nothing << -1;
        // Four fields are the least a gift needs; without the sender field there is nothing to
        // compare with the line's own sender.
        QTest::newRow("three fields") << "ana" << zw + "GIFT 🌹|Rosa|5" + zw << "bob" << false << false << nothing << -1;
        // The prefix is matched with its letter case, unlike the nicks in the fields.
        QTest::newRow("lower-case prefix") << "ana"
                                           << "gift 🌹|Rosa|5|ana|bob"
                                           << "bob" << false << false << nothing << -1;
        QTest::newRow("no prefix") << "ana"
                                   << "🌹|Rosa|5|ana|bob"
                                   << "bob" << false << false << nothing << -1;
        // Several marks in front and no fields behind the prefix: the line must be refused without
        // reading fields that are not there.
        QTest::newRow("prefix alone") << "ana" << zw + zw + "GIFT" + zw << "bob" << false << false << nothing << -1;
        QTest::newRow("empty") << "ana"
                               << ""
                               << "bob" << false << false << nothing << -1;
    }
    void gifts()
    {
        QFETCH(QString, sender);
        QFETCH(QString, text);
        QFETCH(QString, own);
        QFETCH(bool, dnd);
        QFETCH(bool, blocked);
        GiftContext context;
        // An empty column stands for an unknown own nick, so the context's field stays unset
        // instead of holding an empty name.
        if (!own.isEmpty())
            context.ownNick = own;
        context.doNotDisturb = dnd;
        // The answer ignores the nick asked about: the row's flag alone decides whether the sender
        // is blocked.
        context.isBlocked = [blocked](const QString&) { return blocked; };
        const auto gift = receivedGift(IRCMessage(sender, QStringLiteral("#sala"), text, 1), context);
        const QStringList popup = gift ? QStringList { gift->emoji, gift->name, gift->sender } : QStringList {};
        // -1 covers both no gift and a gift without points; the popup column tells the two apart.
        // That is why the row with a negative price uses -500.
        const int points = gift && gift->points ? *gift->points : -1;
        QTEST(popup, "popup");
        QTEST(points, "points");
    }

    // --- join refusals --------------------------------------------------------------------
    void joinFailureTitles_data()
    {
        QTest::addColumn<QString>("numeric");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("asksForKey");
        QTest::newRow("404") << "404"
                             << "No puedes acceder al canal" << false;
        // 471 and 476 share the general title; what sets them apart for the user is the reason in
        // the text, tested further down.
        QTest::newRow("471 full") << "471"
                                  << "No puedes entrar al canal" << false;
        QTest::newRow("473 invite only") << "473"
                                         << "Canal solo por invitación" << false;
        QTest::newRow("474") << "474"
                             << "Baneado del canal" << false;
        // The one refusal in this table that asks for a key, since a new attempt with another key
        // can succeed.
        QTest::newRow("475") << "475"
                             << "Clave de canal incorrecta" << true;
        QTest::newRow("476") << "476"
                             << "No puedes entrar al canal" << false;
        QTest::newRow("477") << "477"
                             << "Nick registrado requerido" << false;
    }
    void joinFailureTitles()
    {
        QFETCH(QString, numeric);
        // The reason is the same for every row, so the title and the request for a key can depend
        // only on the numeric.
        const JoinFailureDialog dialog = joinFailureDialog(QStringLiteral("#sala"), QStringLiteral("Cannot join"), numeric);
        QTEST(dialog.title, "title");
        QTEST(dialog.asksForKey, "asksForKey");
    }

    // The reason is said in Spanish for every refusal the server names by
    // number, whatever the server wrote (its words are English); another
    // numeric keeps the server's text, or the title without one.
    void joinFailureReasons_data()
    {
        // The middle column is what the server wrote and the last is the sentence the dialog shows
        // for it.
        QTest::addColumn<QString>("numeric");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("shown");
        QTest::newRow("475, InspIRCd's words") << "475"
                                               << "Cannot join channel (incorrect channel key)"
                                               << "El canal tiene contraseña y la enviada no es correcta, o no se envió ninguna.";
        // A reason made of blanks changes nothing for a known numeric: the sentence comes from the
        // number.
        QTest::newRow("475 without words") << "475"
                                           << "  "
                                           << "El canal tiene contraseña y la enviada no es correcta, o no se envió ninguna.";
        QTest::newRow("471") << "471"
                             << "Cannot join channel (channel is full)"
                             << "El canal está lleno: ha llegado a su límite de usuarios.";
        QTest::newRow("473") << "473"
                             << "Cannot join channel (invite only)"
                             << "El canal es solo por invitación: alguien de dentro tiene que invitarte.";
        QTest::newRow("474") << "474"
                             << "Cannot join channel (you're banned)"
                             << "Tienes un ban en este canal.";
        QTest::newRow("477") << "477"
                             << "Cannot join channel (you must be logged into an account)"
                             << "El canal solo admite nicks registrados e identificados.";
        QTest::newRow("405") << "405"
                             << "You are on too many channels"
                             << "Estás en demasiados canales a la vez: sal de alguno para entrar en este.";
        QTest::newRow("476") << "476"
                             << "Invalid channel name"
                             << "El nombre del canal no es válido en esta red.";
        // The text handed in is already Spanish here and is still replaced, so the numeric decides
        // and not the language of the words.
        QTest::newRow("404") << "404"
                             << "No puedes acceder a este canal"
                             << "El canal no te deja entrar ni escribir ahora mismo.";
        QTest::newRow("another numeric keeps the server's text") << "489"
                                                                 << "Cannot join channel (SSL only)"
                                                                 << "Cannot join channel (SSL only)";
        // With neither a known number nor any words, the general title fills the place of the
        // reason, so the middle paragraph is never empty.
        QTest::newRow("another numeric without words") << "489"
                                                       << ""
                                                       << "No puedes entrar al canal";
    }
    void joinFailureReasons()
    {
        QFETCH(QString, numeric);
        QFETCH(QString, reason);
        QFETCH(QString, shown);
        const QString closing = QStringLiteral(
            "Solo afecta a este canal: puedes seguir en otros canales y hablar por privado con otros usuarios.");
        // The full text is compared, blank lines included: the channel's name first, then the
        // reason, then the closing that the rest of the chat still works.
        QCOMPARE(joinFailureDialog(QStringLiteral("#sala"), reason, numeric).text,
                 QStringLiteral("No puedes entrar en #sala.\n\n") + shown + QStringLiteral("\n\n") + closing);
    }

    void keyToRetryIsTrimmed()
    {
        // Blanks around the key are removed before the retry. A key of blanks alone gives no
        // value, so the caller can tell that there is nothing to retry with.
        QCOMPARE(keyToRetry(QStringLiteral("  clave ")), std::optional<QString>(QStringLiteral("clave")));
        QVERIFY(!keyToRetry(QStringLiteral("   ")));
    }

    // --- leaving a channel ------------------------------------------------------------------
    void channelAfterLeaving_data()
    {
        // "keys" are the open conversations in the order of the map, channels and private ones
        // mixed; "confirmed" are those the test reports as joined.
        QTest::addColumn<QString>("current"); // "" for none
        QTest::addColumn<QString>("left");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("confirmed");
        QTest::addColumn<QString>("next"); // "" for no change

        const QStringList keys { "#a", "bea", "#b", "#c" };
        // "#a" is still among the confirmed ones but is the channel being left, so it must be
        // skipped; "bea" is not a channel. The first that remains is "#b".
        QTest::newRow("next in map order") << "#a"
                                           << "#a" << keys << QStringList { "#a", "#b", "#c" } << "#b";
        // By name "#b" would come first; the expected "#z" shows that the order of the keys is
        // kept and not sorted.
        QTest::newRow("map order, not name order") << "#a"
                                                   << "#a" << QStringList { "#a", "#z", "#b" }
                                                   << QStringList { "#z", "#b" } << "#z";
        // The current name "#A" and the left "#a" are the same channel, so the screen does have to
        // move.
        QTest::newRow("letter case of the current name") << "#A"
                                                         << "#a" << keys << QStringList { "#b" } << "#b";
        // "#b" comes earlier in the keys but its join is not confirmed, so the choice passes over
        // it to "#c".
        QTest::newRow("only confirmed joins") << "#a"
                                              << "#a" << keys << QStringList { "#c" } << "#c";
        // "bea" is even listed as confirmed here, so it is its being a private conversation that
        // rules it out.
        QTest::newRow("private conversations are skipped") << "#a"
                                                           << "#a" << QStringList { "#a", "bea" }
                                                           << QStringList { "bea" } << "";
        // The channel left is not the one on screen, so the user stays in "#b" although other
        // joined channels are available.
        QTest::newRow("background channel left") << "#b"
                                                 << "#a" << keys << QStringList { "#b", "#c" } << "";
        QTest::newRow("no conversation on screen") << ""
                                                   << "#a" << keys << QStringList { "#b" } << "";
        // Without another joined channel there is no suggestion, and the decision of what to show
        // is left to the caller.
        QTest::newRow("nothing else joined") << "#a"
                                             << "#a" << keys << QStringList {} << "";
    }
    void channelAfterLeaving()
    {
        QFETCH(QString, current);
        QFETCH(QString, left);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, confirmed);
        // The namespace must be written out: inside the class the plain name finds this test slot
        // first and hides the function brought in by the using directive.
        const auto next = chat_events::channelAfterLeaving(current.isEmpty() ? std::nullopt : std::optional<QString>(current), left,
                                                           keys, [&](const QString& key) { return confirmed.contains(key); });
        QTEST(next.value_or(QString()), "next");
    }

    // --- received actions -------------------------------------------------------------------
    void actionLooks()
    {
        // Qualified for the same reason as channelAfterLeaving above: the slot has the function's
        // name.
        const auto& looks = chat_events::actionLooks();
        QStringList kinds;
        for (const auto& [kind, look] : looks)
            kinds << kind;
        // Fixes the order of the actions as well as their names. The parentheses around the list
        // are needed because the commas inside the braces would otherwise split it into several
        // macro arguments.
        QCOMPARE(kinds, (QStringList { "kiss", "poke", "slap", "hug", "highfive", "wave", "spray", "coffee", "beer", "fire", "money" }));

        const auto kiss = actionLookFor(QStringLiteral("kiss"));
        QVERIFY(kiss);
        QCOMPARE(kiss->text, QStringLiteral("te ha dado un beso"));
        // rgba() packs the colour as alpha, red, green, blue, so 0xFFFF4081 is fully opaque with
        // red FF, green 40 and blue 81.
        QCOMPARE(kiss->color.rgba(), 0xFFFF4081u);
        // The heart is U+2764 with the emoji presentation selector.
        QCOMPARE(kiss->particles.first(), QString::fromUtf16(u"\u2764\uFE0F"));
        QVERIFY(!kiss->shake);
        // The result is used without a check because the list of kinds compared above already
        // proves that these names exist; a failed QCOMPARE leaves the slot before this line.
        QVERIFY(actionLookFor(QStringLiteral("poke"))->shake);
        QVERIFY(actionLookFor(QStringLiteral("slap"))->shake);
        // The repeated banknote is intended data and not a set entry: both the order and the
        // repetition must survive.
        QCOMPARE(actionLookFor(QStringLiteral("money"))->particles,
                 (QStringList { "💶", "💶", "🤑", "✨" }));
        // An unknown kind has no look, so a caller has to test the result before using it. The
        // next line shows that names are matched with their letter case.
        QVERIFY(!actionLookFor(QStringLiteral("dance")));
        QVERIFY(!actionLookFor(QStringLiteral("KISS")));
    }
};

// The include that follows is required because a class with Q_OBJECT is defined in this .cpp and
// not in a header; without it the class's meta-object code would be missing at link time.
WL_TEST_GUILESS_MAIN(TstChatEventDecisions)
#include "tst_chat_event_decisions.moc"
