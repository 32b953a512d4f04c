// Client tags (reactions, edits, pins, typing, replies, pokes) in both wire
// forms, received TAGMSG lines, pending copies and temporary messages.

#include "engine_harness.h"
#include "inspircd_fixture.h"
#include "test_main.h"
#include "unreachable_state.h"

#include "utils/time_source.h"

#include <QTest>

// Records are filled with designated initializers; omitted fields stay empty.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// Checks the IRC engine from both ends: a test calls an operation or feeds a server line, then
// compares the exact lines written, the stored messages and the listener notifications. Tests with
// a connection build a Tagged, whose setUp() must succeed first; it empties the record of written
// lines, so written() shows the test's own output. Stored messages are read as copies through
// message() and must be fetched again after a change. Other tests drive a bare IRCService with
// handleIncomingLine(), and the last one joins two engines through a real server. Engine timers
// run on a manual clock, so delays elapse when a test advances it.
const QChar kCtcp(0x01);

// A registered engine with a confirmed channel "#abcd" holding a message of
// "beto" (id "m1") and one of our own (id "e1"), and a private conversation
// with "beto" holding his message "p1".
struct Tagged : EngineHarness {
    // Typing notifications in order of arrival: conversation key, nick, and true for started or
    // false for stopped.
    QList<std::tuple<QString, QString, bool>> typing;
    // Reactions whose target message the engine does not hold: conversation key, message id,
    // emoji, nick, and whether it was added.
    QList<std::tuple<QString, QString, QString, QString, bool>> unresolved;

    // Must run once, before anything else, and its result must be checked: it stops at the first
    // step that fails and leaves the rest undone. Running it again on the same object would
    // register the listeners twice and double the records.
    bool setUp(bool clientTags)
    {
        // The capability list is the one difference between the two setups; with it empty, the
        // same operations must fall back to in-band text or write nothing.
        if (!registerAndJoin("#abcd", clientTags ? QStringList { "message-tags" } : QStringList {}))
            return false;
        // Our own line takes the server's id from its echo.
        if (!sendAndWait("@msgid=m1 :beto!b@h.example PRIVMSG #abcd :hola") || !engine->sendMessage("#abcd", "mio")
            || !sendAndWait("@msgid=e1 :ana!a@me.example PRIVMSG #abcd :mio")
            || !sendAndWait("@msgid=p1 :beto!b@h.example PRIVMSG ana :privado"))
            return false;
        // A size of 2 proves that the echo of "mio" was merged into our own copy. Had it been
        // stored as a second message, the channel would hold 3 and id "e1" might belong to the
        // wrong one.
        if (!engine->getMessageById("#abcd", "e1") || engine->channel("#abcd")->messages().size() != 2
            || !engine->getMessageById("beto", "p1"))
            return false;
        // Listeners are added after the starting messages are in place, so the lists hold what the
        // test itself causes.
        engine->addTypingListener([this](const QString& c, const QString& n, bool on) { typing.append({ c, n, on }); });
        engine->addUnresolvedReactionListener(
            [this](const QString& c, const QString& id, const QString& e, const QString& n, bool added) {
                unresolved.append({ c, id, e, n, added });
            });
        // Settle first, then clear. In the other order, lines of the setup still on their way
        // could turn up in the test's first written().
        settle();
        server.clearLines();
        return true;
    }

    // What the engine wrote since the last clearLines(), chat lines only.
    QStringList written()
    {
        // Output still under way must arrive before the record is read, or an expected line could
        // be missed. The record is not cleared here: a second call returns the earlier lines
        // again, which pendingEditWaitsForItsDelay relies on.
        settle();
        QStringList out;
        // Drops traffic such as the PART of the private poke case. TAGMSG is matched with a space
        // before it because tags precede it, while PRIVMSG may open the line.
        for (const QString& l : server.texts())
            if (l.contains(" TAGMSG ") || l.contains("PRIVMSG "))
                out << l;
        return out;
    }

    // Gives a default-constructed message when the id is unknown, so a test fails at its
    // comparison instead of dereferencing an empty optional.
    IRCMessage message(const QString& key, const QString& id)
    {
        const auto m = engine->getMessageById(key, id);
        return m ? *m : IRCMessage();
    }

    // Sends the lines and waits until the engine took them all.
    bool receive(const QStringList& lines)
    {
        // Waiting after each line keeps the order certain: a pin is applied before the unpin that
        // follows it.
        for (const QString& l : lines)
            if (!sendAndWait(l))
                return false;
        return true;
    }
};

// "emoji:nick,nick;emoji:nick" for a message's reaction users, with the
// counts checked against the sets.
QString reactionsOf(const IRCMessage& m)
{
    // An inconsistency is returned as text rather than asserted here, so the caller's QCOMPARE
    // prints it next to the expected value.
    QStringList parts;
    for (auto it = m.reactionUsers().cbegin(); it != m.reactionUsers().cend(); ++it) {
        // With beto and carla under 👍 the count must be 2. A missing count reads as 0 and is
        // reported the same way.
        if (m.reactions().value(it.key()) != it->size())
            return "bad count for " + it.key();
        parts << it.key() + ':' + it->join(',');
    }
    // The loop walks the users, so a count left behind for an emoji without users would slip past
    // it; the differing sizes reveal it. An emoji kept with an empty user set is caught here too,
    // since 0 equals 0 above.
    if (m.reactions().size() != m.reactionUsers().size())
        return "stray count";
    // Empty when there are no reactions, which the tests compare with QString().
    return parts.join(';');
}

} // namespace

// Qt Test runs the private slots one by one; a slot ending in _data supplies the rows for the slot
// of the same name, which then runs once per row and builds its state anew.
class TstIrcServiceTags : public QObject {
    Q_OBJECT

private slots:
    // The operation text is parsed by wireForms(): "typing " and "stop " are followed by the
    // target, and rows starting with "reply" get an extra count check, with the ending choosing
    // the conversation. The lines are the complete expected output in order, so an empty list
    // means nothing may be written.
    void wireForms_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("clientTags");
        QTest::addColumn<QStringList>("lines");
        // Opening half of a CTCP ACTION; a row must append the closing kCtcp itself.
        const QString a = kCtcp + QString("ACTION ");
        // The emoji and its target travel in two tags on a TAGMSG, which has no text.
        QTest::newRow("reaction") << "react" << true << QStringList { "@+reaction=👍;+draft/reply-msgid=m1 TAGMSG #abcd" };
        // Without tags the target id goes in brackets inside an ACTION, the form
        // tryHandleReactionFallback() reads back.
        QTest::newRow("reaction in-band") << "react" << false << QStringList { "PRIVMSG #abcd :" + a + "+👍 [m1]" + kCtcp };
        // Called with "abcd" and ":thumbsup:", so the channel prefix and the emoji must both be
        // resolved before writing.
        QTest::newRow("reaction by name") << "react by name" << true
                                          << QStringList { "@+reaction=👍;+draft/reply-msgid=m1 TAGMSG #abcd" };
        QTest::newRow("reaction private") << "react private" << true
                                          << QStringList { "@+reaction=❤️;+draft/reply-msgid=p1 TAGMSG beto" };
        // The second toggle takes the reaction back. Its tag holds emoji and id in one value
        // parted by a space, and a space inside a tag value is written as \s.
        QTest::newRow("toggle twice") << "react twice" << true
                                      << QStringList { "@+reaction=👍;+draft/reply-msgid=m1 TAGMSG #abcd",
                                                       "@+draft/unreact=👍\\sm1 TAGMSG #abcd" };
        // The removal has no in-band form: the second toggle succeeds and changes the local copy
        // but writes nothing.
        QTest::newRow("toggle twice in-band") << "react twice" << false
                                              << QStringList { "PRIVMSG #abcd :" + a + "+👍 [m1]" + kCtcp };
        QTest::newRow("edit escaped") << "edit" << true
                                      << QStringList { "@+orbelnet/edit=e1\\snuevo\\:\\sya\\\\ TAGMSG #abcd" };
        // No line goes out, yet the call must return true because the local copy is edited.
        QTest::newRow("edit in-band") << "edit" << false << QStringList {};
        QTest::newRow("pin") << "pin" << true << QStringList { "@+orbelnet/pin=m1 TAGMSG #abcd" };
        // Pinning a pinned message counts as success but is not announced a second time.
        QTest::newRow("pin twice") << "pin twice" << true << QStringList { "@+orbelnet/pin=m1 TAGMSG #abcd" };
        QTest::newRow("pin in-band") << "pin" << false << QStringList {};
        QTest::newRow("pin and unpin") << "pin unpin" << true
                                       << QStringList { "@+orbelnet/pin=m1 TAGMSG #abcd",
                                                        "@+orbelnet/unpin=m1 TAGMSG #abcd" };
        // Typing carries no message id, just a state: active here, done when it stops.
        QTest::newRow("typing channel") << "typing #abcd" << true << QStringList { "@+typing=active TAGMSG #abcd" };
        // In a channel the in-band form would be chat text for the whole room, so nothing is
        // expected; the private row below does expect a line.
        QTest::newRow("typing channel in-band") << "typing #abcd" << false << QStringList {};
        QTest::newRow("typing stop channel") << "stop #abcd" << true << QStringList { "@+typing=done TAGMSG #abcd" };
        // The target keeps the caller's spelling, "Beto", although the conversation is stored as
        // "beto".
        QTest::newRow("typing private") << "typing Beto" << true << QStringList { "@+typing=active TAGMSG Beto" };
        QTest::newRow("typing private in-band") << "typing Beto" << false
                                                << QStringList { QString("PRIVMSG Beto :") + kCtcp + "TYPING" + kCtcp };
        // The trailing 0 is what tells a stop from a start in the in-band form.
        QTest::newRow("typing stop private in-band")
            << "stop Beto" << false << QStringList { QString("PRIVMSG Beto :") + kCtcp + "TYPING 0" + kCtcp };
        // A poke is an ACTION even when tags are available. The call passes " Beto " with spaces,
        // which must be trimmed, and the line names the nick because the whole channel reads it.
        QTest::newRow("poke channel") << "poke #abcd" << true << QStringList { "PRIVMSG #abcd :" + a + "👊 Beto" + kCtcp };
        // With no channel in view the poke goes straight to the nick, so the text needs no name.
        QTest::newRow("poke private") << "poke private" << false << QStringList { "PRIVMSG Beto :" + a + "👊" + kCtcp };
        // A reply has text, so the tag rides on a PRIVMSG instead of a TAGMSG.
        QTest::newRow("reply private") << "reply private" << true << QStringList { "@+draft/reply-msgid=p1 PRIVMSG beto :sí" };
        // The same reply without tags carries the target id as a suffix of the visible text.
        QTest::newRow("reply private in-band") << "reply private" << false << QStringList { "PRIVMSG beto :sí [reply:p1]" };
        QTest::newRow("reply channel") << "reply #abcd" << true << QStringList { "@+draft/reply-msgid=m1 PRIVMSG #abcd :sí" };
        // Covers five refused calls in one row, including an edit of beto's message "m1"; ok ends
        // up true if each of them returned false.
        QTest::newRow("unknown id") << "unknown" << true << QStringList {};
    }
    // Compares three things per row: the result of the call, the exact lines on the wire, and for
    // replies the count kept on the answered message.
    void wireForms()
    {
        QFETCH(QString, operation);
        QFETCH(bool, clientTags);
        QFETCH(QStringList, lines);
        Tagged h;
        QVERIFY(h.setUp(clientTags));
        IRCService& e = *h.engine;
        // Stays true for typing, pokes and replies, whose calls give no result here; the written
        // lines alone judge them.
        bool ok = true;
        if (operation == "react")
            ok = e.toggleReaction("#abcd", "m1", "👍");
        else if (operation == "react by name")
            ok = e.toggleReaction("abcd", "m1", ":thumbsup:");
        else if (operation == "react private")
            ok = e.reactToMessage(h.message("beto", "p1"), "❤️");
        else if (operation == "react twice")
            ok = e.toggleReaction("#abcd", "m1", "👍") && e.toggleReaction("#abcd", "m1", "👍");
        else if (operation == "edit")
            ok = e.editMessage("#abcd", "e1", "nuevo; ya\\");
        else if (operation == "pin")
            ok = e.pinMessage("#abcd", "m1");
        else if (operation == "pin twice")
            ok = e.pinMessage("#abcd", "m1") && e.pinMessage("#abcd", "m1");
        else if (operation == "pin unpin")
            ok = e.pinMessage("#abcd", "m1") && e.unpinMessage("#abcd", "m1");
        else if (operation.startsWith("typing "))
            e.sendTyping(operation.mid(7));
        else if (operation.startsWith("stop "))
            e.sendTypingStop(operation.mid(5));
        else if (operation == "poke #abcd")
            e.sendPoke(" Beto ", QString("#abcd"));
        else if (operation == "poke private") {
            // No channel in view.
            e.partChannel("#abcd");
            // Precondition of this row: with a channel still current, the poke would not be forced
            // onto the private path.
            QVERIFY(!e.currentChannel());
            e.sendPoke("Beto");
        } else if (operation == "reply private")
            e.replyToMessage("beto", "p1", "sí");
        else if (operation == "reply #abcd")
            e.replyToMessage("#abcd", "m1", "sí");
        else if (operation == "unknown")
            ok = !e.editMessage("#abcd", "nope", "x") && !e.editMessage("#abcd", "m1", "not mine")
                && !e.unpinMessage("#abcd", "nope") && !e.markAsRead("#abcd", "nope", "beto")
                && !e.toggleReaction("#nada", "m1", "👍");
        QVERIFY(ok);
        QCOMPARE(h.written(), lines);
        // A reply must also raise the count on its target, from 0 to 1, whichever wire form it
        // took.
        if (operation.startsWith("reply"))
            QCOMPARE(e.getReplyCount(operation.endsWith("private") ? "beto" : "#abcd",
                                     operation.endsWith("private") ? "p1" : "m1"),
                     1);
        if (operation == "reply private")
            QVERIFY(!e.channel("#beto")); // never the channel path
    }

    // A piece that could never reach the wire (a line break in an emoji,
    // an id or a reader's nick) changes nothing and is reported as not done.
    void unwritablePiecesChangeNothing_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("piece");
        // Tails to be appended to a valid piece. The NUL one is built from a QChar because a
        // string literal would end at its first zero character.
        const std::pair<const char*, QString> bad[] = {
            { "CR", "\rQUIT :x" },
            { "LF", "\nQUIT :x" },
            { "CRLF", "\r\nQUIT :x" },
            { "NUL", QString(QChar(0)) + "x" },
        };
        // Four operations times four tails give 16 rows; the two blank rows below come on top.
        for (const char* operation : { "toggle emoji", "toggle id", "react emoji", "read nick" })
            for (const auto& [what, tail] : bad)
                QTest::addRow("%s, %s", operation, what) << operation << tail;
        // Blank pieces replace the nick or emoji entirely; appended to "carla" they would still
        // leave a usable name.
        QTest::newRow("read blank nick") << "read nick" << QString("   ");
        QTest::newRow("toggle blank emoji") << "toggle emoji" << QString(" ");
    }
    void unwritablePiecesChangeNothing()
    {
        QFETCH(QString, operation);
        QFETCH(QString, piece);
        Tagged h;
        QVERIFY(h.setUp(true));
        IRCService& e = *h.engine;
        // Taken before the call, as reactToMessage() works from a copy of the message and not from
        // an id.
        const IRCMessage before = h.message("#abcd", "m1");
        // Baseline for message notifications: a refused call must add none, the accepted one
        // exactly one.
        const qsizetype notified = h.messages.size();
        // The same call with a clean piece would be written.
        const auto run = [&](const QString& p) {
            // True for a piece of white space alone. An empty piece counts as not blank, so
            // run(QString()) uses the plain "👍", "m1" or "carla".
            const bool blank = !p.isEmpty() && p.trimmed().isEmpty();
            if (operation == "toggle emoji")
                return e.toggleReaction("#abcd", "m1", blank ? p : "👍" + p);
            if (operation == "toggle id")
                return e.toggleReaction("#abcd", "m1" + p, "👍");
            if (operation == "react emoji")
                return e.reactToMessage(before, "👍" + p);
            return e.markAsRead("#abcd", "m1", blank ? p : "carla" + p);
        };
        // The refusal has to show everywhere at once: false result, no line, no notification, no
        // reaction and no reader.
        QVERIFY(!run(piece));
        QCOMPARE(h.written(), QStringList());
        QCOMPARE(h.messages.size(), notified);
        QCOMPARE(reactionsOf(h.message("#abcd", "m1")), QString());
        QVERIFY(h.message("#abcd", "m1").readBy().isEmpty());

        // Control run: the same operation with nothing appended succeeds and notifies once, so the
        // refusal above was due to the piece and not to the setup.
        QVERIFY(run(QString()));
        QCOMPARE(h.messages.size(), notified + 1);
    }

    // Runs without client tags, where edits and pins write nothing, to show that the engine's own
    // copy changes regardless of what can be sent.
    void localChangesAreKept()
    {
        Tagged h;
        QVERIFY(h.setUp(false));
        IRCService& e = *h.engine;
        QVERIFY(e.toggleReaction("#abcd", "m1", "👍"));
        // The reaction is entered under our own nick at once, without waiting for the server.
        QCOMPARE(reactionsOf(h.message("#abcd", "m1")), QString("👍:ana"));
        QVERIFY(e.toggleReaction("#abcd", "m1", "👍"));
        QCOMPARE(reactionsOf(h.message("#abcd", "m1")), QString());

        QVERIFY(e.editMessage("#abcd", "e1", "cambiado"));
        QCOMPARE(h.message("#abcd", "e1").message(), QString("cambiado"));
        QVERIFY(h.message("#abcd", "e1").isEdited());

        QVERIFY(e.pinMessage("#abcd", "m1"));
        // A pin is recorded in three places: the channel's id list, the message itself and the
        // index over conversations. They must change together, so the unpin below is checked
        // against all three.
        QCOMPARE(e.channel("#abcd")->pinnedMessageIds(), QStringList { "m1" });
        QCOMPARE(h.message("#abcd", "m1").pinnedBy(), std::optional<QString>("ana"));
        QVERIFY(e.conversations().pinnedIdsByConversation().value("#abcd").contains("m1"));
        QVERIFY(e.unpinMessage("#abcd", "m1"));
        QVERIFY(!h.message("#abcd", "m1").isPinned());
        // The author and time of the pin must go with it; left behind, they would describe a pin
        // that no longer exists.
        QVERIFY(!h.message("#abcd", "m1").pinnedBy() && !h.message("#abcd", "m1").pinnedAt());
        QVERIFY(e.channel("#abcd")->pinnedMessageIds().isEmpty() && e.conversations().pinnedMessagesById().isEmpty());

        // An id-less message (a member's quit line) takes the id it is
        // pinned under.
        QVERIFY(h.receive({ ":carla!c@h.example JOIN #abcd", ":carla!c@h.example QUIT :adiós" }));
        // States the starting point: the quit line is the newest message and has no id, so "nuevo"
        // cannot be found by a lookup.
        QCOMPARE(e.channel("#abcd")->messages().last().messageId(), std::nullopt);
        QVERIFY(e.pinMessage("#abcd", "nuevo"));
        QVERIFY(h.message("#abcd", "nuevo").isPinned());
        QCOMPARE(h.message("#abcd", "nuevo").message(), e.channel("#abcd")->messages().last().message());

        // The value stored per reader is the time of reading. It can be compared exactly because
        // the manual clock does not move between the two calls.
        QVERIFY(e.markAsRead("#abcd", "m1", "carla"));
        QCOMPARE(h.message("#abcd", "m1").readBy().value("carla"), h.clock.nowMs());
    }

    // A message without an id takes a fresh one before a reaction or pin
    // is made with it, so the newest id-less line (here a quit line) is not
    // the one marked; a copy the engine does not hold changes nothing.
    void ensureMessageIdMarksThatMessage_data()
    {
        // The first four columns describe the copy handed to ensureMessageId(); offset is added to
        // the stored message's time. The rows differ from the stored message in one field at a
        // time.
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<bool>("system");
        QTest::addColumn<QString>("found"); // text of the marked message, "" for none
        QTest::newRow("older line") << "beto"
                                    << "antiguo" << qint64(0) << false << "antiguo";
        // Together with the next row this marks the edge of the time tolerance: 4999 ms still
        // matches, 5000 ms no longer does.
        QTest::newRow("time 4999 ms away") << "beto"
                                           << "antiguo" << qint64(-4999) << false << "antiguo";
        QTest::newRow("time 5 s away") << "beto"
                                       << "antiguo" << qint64(5000) << false << "";
        QTest::newRow("other sender") << "carla"
                                      << "antiguo" << qint64(0) << false << "";
        QTest::newRow("other text") << "beto"
                                    << "otro" << qint64(0) << false << "";
        QTest::newRow("system copy") << "beto"
                                     << "antiguo" << qint64(0) << true << "";
    }
    // The id-less copy must be matched by sender, text, time and kind, since there is no id to
    // look up.
    void ensureMessageIdMarksThatMessage()
    {
        QFETCH(QString, nick);
        QFETCH(QString, text);
        QFETCH(qint64, offset);
        QFETCH(bool, system);
        QFETCH(QString, found);
        Tagged h;
        QVERIFY(h.setUp(false));
        IRCService& e = *h.engine;
        // One minute back, so that "antiguo", "reciente" half a minute later and the quit line now
        // are three id-less candidates with distinct times.
        const qint64 t = h.clock.nowMs() - 60000;
        QVERIFY(unreachable_state::append(e, "#abcd", IRCMessage("beto", "#abcd", "antiguo", t)));
        QVERIFY(unreachable_state::append(e, "#abcd", IRCMessage("beto", "#abcd", "reciente", t + 30000)));
        QVERIFY(h.receive({ ":carla!c@h.example JOIN #abcd", ":carla!c@h.example QUIT :adiós" }));
        // Giving a message an id must not add or remove one.
        const qsizetype count = e.channel("#abcd")->messages().size();

        const std::optional<QString> id = e.ensureMessageId(IRCMessage(nick, "#abcd", text, t + offset, { .isSystem = system }));
        QCOMPARE(e.channel("#abcd")->messages().size(), count);
        if (found.isEmpty()) {
            QCOMPARE(id, std::nullopt);
            // A failed match must not leave an id behind on the message that nearly fitted.
            for (const IRCMessage& m : e.channel("#abcd")->messages())
                QVERIFY(m.message() != "antiguo" || !m.messageId());
            return;
        }
        // Ids made by the engine start with "msg_", which tells them from ids the server assigned;
        // the two-engine test checks the opposite.
        QVERIFY(id && id->startsWith("msg_"));
        QVERIFY(e.toggleReaction("#abcd", *id, "👍"));
        QVERIFY(e.pinMessage("#abcd", *id));
        // Fetched after both operations, so one copy shows the reaction and the pin together.
        const IRCMessage marked = h.message("#abcd", *id);
        QCOMPARE(marked.message(), found);
        QCOMPARE(reactionsOf(marked), QString("👍:ana"));
        QVERIFY(marked.isPinned());
        // Pinning by an unknown id would have attached that id to the quit line, as
        // localChangesAreKept shows. Its missing id proves the fresh one was found on the older
        // message.
        QCOMPARE(e.channel("#abcd")->messages().last().messageId(), std::nullopt); // the quit line
        QVERIFY(!e.channel("#abcd")->messages().last().isPinned());
        // A copy that has the id now finds the same message.
        QCOMPARE(e.ensureMessageId(marked), id);
    }

    // A row states the whole expected result for one message, so a case about reactions also fails
    // if the text, the pin or the typing state changes with it.
    void incomingTagmsg_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("reactions");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pinnedBy"); // "" = not pinned
        QTest::addColumn<QString>("typing");   // "nick:1;nick:0"
        // Builds a line as the server relays it; without further arguments it comes from beto and
        // goes to "#abcd".
        auto tag = [](const QString& tags, const QString& from = "beto", const QString& to = "#abcd") {
            return "@" + tags + " :" + from + "!u@h TAGMSG " + to;
        };
        QTest::newRow("reaction") << QStringList { tag("+reaction=👍;+draft/reply-msgid=m1") } << "#abcd"
                                  << "m1"
                                  << "👍:beto"
                                  << "hola"
                                  << ""
                                  << "";
        // The name ":thumbsup:" and the emoji itself are one reaction, so beto counts once
        // although he sent both. With carla the set is beto,carla and the count 2.
        QTest::newRow("reaction twice counts once")
            << QStringList { tag("+reaction=👍;+draft/reply-msgid=m1"), tag("+reaction=:thumbsup:;+draft/reply-msgid=m1"),
                             tag("+reaction=👍;+draft/reply-msgid=m1", "carla") }
            << "#abcd"
            << "m1"
            << "👍:beto,carla"
            << "hola"
            << ""
            << "";
        QTest::newRow("unreact") << QStringList { tag("+reaction=👍;+draft/reply-msgid=m1"), tag("+draft/unreact=👍\\sm1") }
                                 << "#abcd"
                                 << "m1"
                                 << ""
                                 << "hola"
                                 << ""
                                 << "";
        // A minus before the emoji is a second way to take a reaction back, equal in effect to the
        // unreact tag.
        QTest::newRow("minus reaction") << QStringList { tag("+reaction=👍;+draft/reply-msgid=m1"),
                                                         tag("+reaction=-👍;+draft/reply-msgid=m1") }
                                        << "#abcd"
                                        << "m1"
                                        << ""
                                        << "hola"
                                        << ""
                                        << "";
        // Removal concerns the sender's own entry; carla has none, so beto's must stay.
        QTest::newRow("unreact by non-reactor")
            << QStringList { tag("+reaction=👍;+draft/reply-msgid=m1"), tag("+draft/unreact=👍\\sm1", "carla") }
            << "#abcd"
            << "m1"
            << "👍:beto"
            << "hola"
            << ""
            << "";
        // "ANA" is our nick in other case, so the line is ours and belongs to the conversation
        // with its sender, keyed "beto". The reaction keeps the sender's spelling.
        QTest::newRow("private reaction") << QStringList { tag("+reaction=👍;+draft/reply-msgid=p1", "Beto", "ANA") }
                                          << "beto"
                                          << "p1"
                                          << "👍:Beto"
                                          << "privado"
                                          << ""
                                          << "";
        // The target is neither a channel nor our nick, so the line must not touch the
        // conversation with beto.
        QTest::newRow("private to another nick")
            << QStringList { tag("+reaction=👍;+draft/reply-msgid=p1", "beto", "carla") } << "beto"
            << "p1"
            << ""
            << "privado"
            << ""
            << "";
        // Lines from our own nick are ignored in any case spelling: our changes were already
        // applied when they were made, and applying the echo would repeat them.
        QTest::newRow("own nick") << QStringList { tag("+reaction=👍;+draft/reply-msgid=m1", "ANA"),
                                                   tag("+orbelnet/pin=m1", "ana") }
                                  << "#abcd"
                                  << "m1"
                                  << ""
                                  << "hola"
                                  << ""
                                  << "";
        // The value decodes to "m1 ya no; es así" and is cut at the first space: id "m1", text "ya
        // no; es así". The author is compared without regard to case, so BETO may edit beto's
        // message.
        QTest::newRow("edit by author") << QStringList { tag("+orbelnet/edit=m1\\sya\\sno\\:\\ses\\sasí", "BETO") }
                                        << "#abcd"
                                        << "m1"
                                        << ""
                                        << "ya no; es así"
                                        << ""
                                        << "";
        QTest::newRow("edit by other") << QStringList { tag("+orbelnet/edit=m1\\sfalso", "carla") } << "#abcd"
                                       << "m1"
                                       << ""
                                       << "hola"
                                       << ""
                                       << "";
        // Without a space there is an id but no new text, so the message must not be emptied.
        QTest::newRow("edit without space") << QStringList { tag("+orbelnet/edit=m1") } << "#abcd"
                                            << "m1"
                                            << ""
                                            << "hola"
                                            << ""
                                            << "";
        // Decodes to a space followed by "m1": the id part is empty and the edit is dropped.
        QTest::newRow("edit space first") << QStringList { tag("+orbelnet/edit=\\sm1") } << "#abcd"
                                          << "m1"
                                          << ""
                                          << "hola"
                                          << ""
                                          << "";
        QTest::newRow("edit unknown id") << QStringList { tag("+orbelnet/edit=zz\\sx") } << "#abcd"
                                         << "m1"
                                         << ""
                                         << "hola"
                                         << ""
                                         << "";
        // A backslash before an ordinary letter or at the end is dropped, so the edit reads "m1
        // hola". The typing value becomes empty, which counts as not typing and gives beto:0. The
        // reaction is left without an emoji and its id reads \m1, so nothing is added.
        QTest::newRow("bad escapes") << QStringList { tag("+orbelnet/edit=m1\\sho\\la\\"), tag("+typing=\\"),
                                                      tag("+reaction=\\;+draft/reply-msgid=\\\\m1\\") }
                                     << "#abcd"
                                     << "m1"
                                     << ""
                                     << "hola"
                                     << ""
                                     << "beto:0";
        // An edit takes the line over: the typing tag beside it is not reported, unlike the one
        // beside a reaction further down.
        QTest::newRow("edit and typing") << QStringList { tag("+orbelnet/edit=m1\\snuevo;+typing=active") } << "#abcd"
                                         << "m1"
                                         << ""
                                         << "nuevo"
                                         << ""
                                         << "";
        // The pin is stored under the name as it was sent, "Beto", not in lower case.
        QTest::newRow("pin keeps its author") << QStringList { tag("+orbelnet/pin=m1", "Beto") } << "#abcd"
                                              << "m1"
                                              << ""
                                              << "hola"
                                              << "Beto"
                                              << "";
        QTest::newRow("pin unknown id") << QStringList { tag("+orbelnet/pin=zz") } << "#abcd"
                                        << "m1"
                                        << ""
                                        << "hola"
                                        << ""
                                        << "";
        // Unpinning is not tied to who pinned: carla removes beto's pin.
        QTest::newRow("pin then unpin") << QStringList { tag("+orbelnet/pin=m1"), tag("+orbelnet/unpin=m1", "carla") }
                                        << "#abcd"
                                        << "m1"
                                        << ""
                                        << "hola"
                                        << ""
                                        << "";
        // Both tags take effect here, the reaction on the message and the typing state through the
        // listener.
        QTest::newRow("typing and reaction")
            << QStringList { tag("+typing=active;+reaction=🔥;+draft/reply-msgid=m1") } << "#abcd"
            << "m1"
            << "🔥:beto"
            << "hola"
            << ""
            << "beto:1";
        QTest::newRow("typing done") << QStringList { tag("+typing=done") } << "#abcd"
                                     << "m1"
                                     << ""
                                     << "hola"
                                     << ""
                                     << "beto:0";
        // A TAGMSG without a target has no conversation to belong to and is ignored.
        QTest::newRow("no target") << QStringList { "@+typing=active :beto!u@h TAGMSG" } << "#abcd"
                                   << "m1"
                                   << ""
                                   << "hola"
                                   << ""
                                   << "";
    }
    // Reads the message back once the last line has been handled, so rows with two lines are
    // judged by their final state.
    void incomingTagmsg()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, key);
        QFETCH(QString, id);
        QFETCH(QString, reactions);
        QFETCH(QString, text);
        QFETCH(QString, pinnedBy);
        QFETCH(QString, typing);
        Tagged h;
        QVERIFY(h.setUp(true));
        QVERIFY(h.receive(lines));
        const IRCMessage m = h.message(key, id);
        QCOMPARE(reactionsOf(m), reactions);
        QCOMPARE(m.message(), text);
        QCOMPARE(m.isPinned(), !pinnedBy.isEmpty());
        QCOMPARE(m.pinnedBy().value_or(QString()), pinnedBy);
        // The channel's pin list has to agree with the message's own flag.
        QCOMPARE(h.engine->channel(key)->pinnedMessageIds().contains(id), !pinnedBy.isEmpty());
        QStringList seen;
        // Flattens the notifications into the column's form, for example "beto:1"; a row that
        // expects none compares with an empty string.
        for (const auto& [c, n, on] : h.typing) {
            QCOMPARE(c, QString("#abcd"));
            seen << n + ':' + (on ? '1' : '0');
        }
        QCOMPARE(seen.join(';'), typing);
        // Nothing received is ever answered.
        QCOMPARE(h.written(), QStringList {});
        // Malformed lines must cost no more than themselves: the connection is still up.
        QVERIFY(h.engine->hasActiveConnection());
    }

    // A reaction may point at a message older than what the engine holds, so it goes to the
    // listener instead of being dropped. The listener gets the normalized key "#abcd" and the
    // emoji in place of its name.
    void unknownReactionTargetIsDelegated()
    {
        Tagged h;
        QVERIFY(h.setUp(true));
        QVERIFY(h.receive({ "@+reaction=:thumbsup:;+draft/reply-msgid=viejo :beto!u@h TAGMSG #ABCD" }));
        QCOMPARE(h.unresolved.size(), 1);
        QCOMPARE(h.unresolved[0], std::make_tuple(QString("#abcd"), QString("viejo"), QString("👍"), QString("beto"), true));
    }

    // These calls return whether the text was consumed as a control message; false leaves it to be
    // shown as ordinary chat.
    void inBandFallbacksAreConsumed()
    {
        Tagged h;
        QVERIFY(h.setUp(false));
        IRCService& e = *h.engine;
        const QString a = kCtcp + QString("ACTION ");
        // Extra spaces around the reaction are tolerated.
        QVERIFY(e.tryHandleReactionFallback("#abcd", "beto", a + " +👍 [m1] " + kCtcp));
        QVERIFY(e.tryHandleReactionFallback("#abcd", "ana", a + "+🔥 [m1]" + kCtcp)); // own: consumed only
        // Both parts are required: an ACTION without a bracketed id is ordinary text, and so is
        // the right wording outside an ACTION, as the next call shows.
        QVERIFY(!e.tryHandleReactionFallback("#abcd", "beto", a + "+👍 sin corchetes" + kCtcp));
        QVERIFY(!e.tryHandleReactionFallback("#abcd", "beto", "+👍 [m1]"));
        QCOMPARE(reactionsOf(h.message("#abcd", "m1")), QString("👍:beto"));

        // Of the six calls, the plain form reports a start and the one with 0 a stop. "TYPING 2",
        // the spelled-out "ctcp   typing" and a line from our own nick are consumed without a
        // notification, and "typing..." is left as chat.
        QVERIFY(e.tryHandleTypingFallback("beto", "Beto", kCtcp + QString("TYPING") + kCtcp));
        QVERIFY(e.tryHandleTypingFallback("beto", "Beto", kCtcp + QString("TYPING 0") + kCtcp));
        QVERIFY(e.tryHandleTypingFallback("beto", "Beto", kCtcp + QString("TYPING 2") + kCtcp));
        QVERIFY(e.tryHandleTypingFallback("beto", "Beto", "ctcp   typing"));
        QVERIFY(e.tryHandleTypingFallback("beto", "ana", kCtcp + QString("TYPING") + kCtcp));
        QVERIFY(!e.tryHandleTypingFallback("beto", "Beto", "typing..."));
        QCOMPARE(h.typing.size(), 2);
        QCOMPARE(h.typing[0], std::make_tuple(QString("beto"), QString("Beto"), true));
        QCOMPARE(h.typing[1], std::make_tuple(QString("beto"), QString("Beto"), false));
    }

    // Columns: text of our pending copy, text the server echoes, server id ("" for none), whether
    // the copy is confirmed, and the id it has afterwards. The copy starts with the id "local".
    void confirmPending_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("echo");
        QTest::addColumn<QString>("serverId");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QString>("id");
        // The server's id replaces "local", so later tags naming "srv1" find this message.
        QTest::newRow("server id") << "hola"
                                   << "hola"
                                   << "srv1" << true << "srv1";
        QTest::newRow("own id kept") << "hola"
                                     << "  hola "
                                     << "" << true << "local";
        // The echo has the character U+E000 where the stored text has its line break, since a raw
        // one cannot travel inside an IRC line; the two must compare as equal.
        QTest::newRow("line breaks") << "a\r\nb" << QString("a") + QChar(0xE000) + "b"
                                     << "" << true << "local";
        // An echo that begins with the stored text and goes on still confirms it.
        QTest::newRow("echo extends") << "hola"
                                      << "hola mundo"
                                      << "" << true << "local";
        QTest::newRow("other text") << "hola"
                                    << "adiós"
                                    << "" << false << "local";
        // An empty text must not count as a match, or a blank echo would confirm an unrelated
        // copy.
        QTest::newRow("empty echo") << "hola"
                                    << ""
                                    << "" << false << "local";
    }
    void confirmPending()
    {
        QFETCH(QString, stored);
        QFETCH(QString, echo);
        QFETCH(QString, serverId);
        QFETCH(bool, confirmed);
        QFETCH(QString, id);
        ManualTimeSource clock;
        IRCService e(clock);
        // The topic line gives the engine a "#abcd" to append to without a connection or a join.
        e.handleIncomingLine(":irc.test 332 ana #abcd :tema");
        QVERIFY(unreachable_state::append(e, "#abcd", IRCMessage("ana", "#abcd", stored, clock.nowMs(), { .isPending = true, .pendingId = QString("p"), .messageId = QString("local") })));
        // Called with "#ABCD" to check that the conversation is found in any case spelling.
        QCOMPARE(e.confirmPendingMessage("#ABCD", echo, serverId), confirmed);
        const IRCMessage m = e.channel("#abcd")->messages().at(0);
        QCOMPARE(m.isPending(), !confirmed);
        QCOMPARE(m.messageId(), std::optional<QString>(id));
    }

    // An edit during the delay must replace the text to be sent without restarting the delay, and
    // the old text must not go out.
    void pendingEditWaitsForItsDelay()
    {
        Tagged h;
        QVERIFY(h.setUp(true));
        IRCService& e = *h.engine;
        QVERIFY(unreachable_state::append(e, "#abcd", IRCMessage("ana", "#abcd", "hola", h.clock.nowMs(), { .isPending = true, .pendingId = QString("p1"), .delaySeconds = 5, .messageId = QString("x1") })));
        // A held-back copy: its delayed send is still registered.
        auto held = h.clock.createTimer();
        // The timer is fully set up and running before it is handed over; held is moved from by
        // holdBack() and must not be used afterwards.
        held->setSingleShot(true);
        held->setCallback([&e] { e.sendMessage("#abcd", "hola"); });
        held->start(5000);
        unreachable_state::holdBack(e, "p1", std::move(held));
        QList<std::pair<QString, QString>> removed;
        e.addPendingRemovalListener([&](const QString& k, const QString& p) { removed.append({ k, p }); });

        QVERIFY(e.editMessage("#abcd", "x1", "hola editado"));
        QCOMPARE(h.message("#abcd", "x1").message(), QString("hola editado"));
        QVERIFY(h.message("#abcd", "x1").isPending());
        // The edit came at time 0, so 4999 ms is one short of the original 5 seconds and the next
        // millisecond releases the line.
        h.clock.advance(4999);
        QCOMPARE(h.written(), QStringList {});
        h.clock.advance(1);
        QCOMPARE(h.written(), QStringList { "PRIVMSG #abcd :hola editado" });
        // Writing the line does not confirm it. No echo is sent here, so the copy stays pending
        // until the confirmation delay has passed too.
        QVERIFY(h.message("#abcd", "x1").isPending());
        h.clock.advance(IRCService::kPendingConfirmDelayMs);
        QVERIFY(!h.message("#abcd", "x1").isPending());
        QCOMPARE(h.written(), QStringList { "PRIVMSG #abcd :hola editado" }); // the old text never left

        // Removing: an unknown pendingId still cancels its delayed send.
        auto other = h.clock.createTimer();
        other->setSingleShot(true);
        other->setCallback([&e] { e.sendMessage("#abcd", "otro"); });
        other->start(1000);
        unreachable_state::holdBack(e, "otro", std::move(other));
        // The false result says that no stored message had this id. The line "otro" must still be
        // missing after its 1000 ms.
        QVERIFY(!e.removePendingMessage("#abcd", "otro"));
        h.clock.advance(1000);
        QCOMPARE(h.written(), QStringList { "PRIVMSG #abcd :hola editado" });
        QVERIFY(unreachable_state::append(e, "#abcd", IRCMessage("ana", "#abcd", "b", h.clock.nowMs(), { .isPending = true, .pendingId = QString("p2") })));
        // The channel is named without its prefix here, while the listener must receive the full
        // key "#abcd".
        QVERIFY(e.removePendingMessage("abcd", "p2"));
        // A single entry: cancelling "otro" removed no message and so was not reported.
        QCOMPARE(removed, (QList<std::pair<QString, QString>> { { "#abcd", "p2" } }));
        QVERIFY(!e.removePendingMessage("#abcd", "p2"));
    }

    // The later message is appended first, so its place in the list and its time disagree; the
    // choice must follow the time.
    void forceSendWritesTheNewestPending()
    {
        Tagged h;
        QVERIFY(h.setUp(false));
        IRCService& e = *h.engine;
        const qint64 t = h.clock.nowMs();
        QVERIFY(unreachable_state::append(e, "beto", IRCMessage("ana", "beto", "segundo", t + 1, { .isPending = true, .pendingId = QString("b") })));
        QVERIFY(unreachable_state::append(e, "beto", IRCMessage("ana", "beto", "primero", t, { .isPending = true, .pendingId = QString("a") })));
        // "Beto" finds the conversation, and the line is addressed to its stored key "beto".
        QVERIFY(e.forceSendPendingPrivateMessage("Beto"));
        QCOMPARE(h.written(), QStringList { "PRIVMSG beto :segundo" });
        // Index 0 is "privado" from the setup, so 1 is "segundo", now confirmed, and 2 is
        // "primero", still waiting.
        QVERIFY(!h.engine->channel("beto")->messages().at(1).isPending());
        QVERIFY(h.engine->channel("beto")->messages().at(2).isPending());
        QVERIFY(!e.forceSendPendingMessage("#abcd")); // none pending there
    }

    // Two pending copies, "a" older and "b" newer, stand in the conversation named by key; the
    // caller's spelling of that name is a separate column.
    void forceSendByIdWritesThatPending_data()
    {
        QTest::addColumn<QString>("conversation"); // as the caller names it
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<QString>("line");   // "" when nothing may be written
        QTest::addColumn<bool>("confirmed"); // the pressed copy stops being pending at once
        // In a channel the copy stays pending after the write, whereas in a private conversation,
        // as the third row shows, it is confirmed at once.
        QTest::newRow("channel: the older of two") << "#ABCD"
                                                   << "#abcd"
                                                   << "a"
                                                   << "PRIVMSG #abcd :primero" << false;
        QTest::newRow("channel: the newer of two") << "#abcd"
                                                   << "#abcd"
                                                   << "b"
                                                   << "PRIVMSG #abcd :segundo" << false;
        QTest::newRow("private: the older of two") << "Beto"
                                                   << "beto"
                                                   << "a"
                                                   << "PRIVMSG beto :primero" << true;
        QTest::newRow("unknown pending id") << "#abcd"
                                            << "#abcd"
                                            << "zz"
                                            << "" << false;
        // The id "a" exists, but in another conversation, so it must be neither sent nor released
        // from its delay.
        QTest::newRow("unknown conversation") << "#otra"
                                              << "#abcd"
                                              << "a"
                                              << "" << false;
    }
    void forceSendByIdWritesThatPending()
    {
        QFETCH(QString, conversation);
        QFETCH(QString, key);
        QFETCH(QString, pressed);
        QFETCH(QString, line);
        QFETCH(bool, confirmed);
        Tagged h;
        QVERIFY(h.setUp(false));
        IRCService& e = *h.engine;
        const qint64 t = h.clock.nowMs();
        // Index at which the first appended copy will stand: 2 in the channel, 1 in the private
        // conversation.
        const qsizetype before = e.channel(key)->messages().size();
        QVERIFY(unreachable_state::append(e, key, IRCMessage("ana", key, "primero", t, { .isPending = true, .pendingId = QString("a"), .delaySeconds = 30 })));
        QVERIFY(unreachable_state::append(e, key, IRCMessage("ana", key, "segundo", t + 1, { .isPending = true, .pendingId = QString("b"), .delaySeconds = 30 })));
        // Both are held back for their delay.
        for (const QString id : { "a", "b" }) {
            auto held = h.clock.createTimer();
            held->setSingleShot(true);
            // Key and id are captured by value because the loop variable is gone when the timer
            // fires. The text differs from the stored one, so a late line shows whose timer ran.
            held->setCallback([&e, key, id] { e.sendCommand("PRIVMSG " + key + " :tarde " + id); });
            held->start(30'000);
            unreachable_state::holdBack(e, id, std::move(held));
        }

        QCOMPARE(e.forceSendPendingMessageById(conversation, pressed), !line.isEmpty());
        QCOMPARE(h.written(), line.isEmpty() ? QStringList {} : QStringList { line });
        const auto& list = e.channel(key)->messages();
        QCOMPARE(list.size(), before + 2); // nothing removed, nothing moved
        QCOMPARE(list.at(before).pendingId(), std::optional<QString>("a"));
        QCOMPARE(list.at(before + 1).pendingId(), std::optional<QString>("b"));
        // For an unknown id this points at "a"; confirmed is false in those rows, and the check
        // after it covers "b".
        const qsizetype at = before + (pressed == "b" ? 1 : 0);
        QCOMPARE(!list.at(at).isPending(), confirmed);
        QVERIFY(list.at(pressed == "b" ? before : before + 1).isPending()); // the other one waits on

        // The pressed line's delayed send is over; the other one still runs.
        h.server.clearLines();
        h.clock.advance(30'000);
        QStringList late;
        // If nothing was forced, both delayed lines are expected; otherwise just the one not
        // pressed. A line for the pressed id would mean the message went out twice.
        for (const QString id : { "a", "b" })
            if (line.isEmpty() || id != pressed)
                late << "PRIVMSG " + key + " :tarde " + id;
        QCOMPARE(h.written(), late);
    }

    // First lets the periodic check find expired messages, then lets a timer do it, and counts the
    // notifications so that no removal is announced twice.
    void expiryRemovesTheMessage()
    {
        ManualTimeSource clock;
        IRCService e(clock);
        QList<IRCMessage> shown;
        QStringList userLists;
        e.addMessageListener([&](const IRCMessage& m) { shown << m; });
        e.addUserListListener([&](const QString& k) { userLists << k; });
        // The welcome line tells the engine its own nick without a connection.
        e.handleIncomingLine(":irc.test 001 ana :Bienvenido");
        e.handleIncomingLine("@msgid=m1 :beto!b@h.example PRIVMSG #abcd :se va");
        const IRCChannel* ch = e.channel("#abcd");
        QVERIFY(ch);
        const qint64 t = clock.nowMs();
        // Appended directly with an expiry time and no id, so setMessageExpiration() never saw it
        // and no timer belongs to it.
        QVERIFY(unreachable_state::append(e, "#abcd", IRCMessage("beto", "#abcd", "sin id", t, { .expiresAt = t + 60'000 })));
        e.handleIncomingLine("@msgid=m2 :beto!b@h.example PRIVMSG #abcd :queda");
        // Pinned so that its removal has a pin to clear from the channel's list as well.
        QVERIFY(e.pinMessage("#abcd", "m1", false));
        QVERIFY(e.setMessageExpiration("#abcd", "m1", 60'000));
        QCOMPARE(ch->messages().size(), 3);
        // Adding, pinning and setting the expiry notify too; clearing here leaves the removals to
        // be counted.
        shown.clear();
        userLists.clear();
        // The wall clock jumps past their time before any timer of theirs
        // ran (the id-less one has none): only the periodic check sees them.

        clock.setNowMs(t + 59'000);
        // One second early: nothing may go yet, even though the check runs.
        e._checkExpiredMessages();
        QCOMPARE(ch->messages().size(), 3);
        clock.setNowMs(t + 60'001);
        e._checkExpiredMessages();
        QCOMPARE(ch->messages().size(), 1);
        QCOMPARE(ch->messages().at(0).messageId(), std::optional<QString>("m2"));
        QVERIFY(ch->pinnedMessageIds().isEmpty());
        // One system line per removed message, and likewise one user list notification per removal
        // below.
        QCOMPARE(shown.size(), 2);
        for (const IRCMessage& m : shown) {
            QCOMPARE(m.message(), QString("Mensaje temporal eliminado"));
            QCOMPARE(m.nick(), QString("System"));
            QCOMPARE(m.channel(), QString("#abcd"));
            QVERIFY(m.isSystem());
        }
        QCOMPARE(userLists, (QStringList { "#abcd", "#abcd" }));

        // Its own timer; a second run after it finds nothing.
        shown.clear();
        // This call itself notifies with the changed copy, which is the first of the two entries
        // counted at the end.
        QVERIFY(e.setMessageExpiration("#abcd", "m2", 60'000));
        QVERIFY(ch->messages().at(0).expiresAt());
        clock.advance(59'999);
        QCOMPARE(ch->messages().size(), 1);
        clock.advance(1);
        QVERIFY(ch->messages().isEmpty());
        clock.advance(1);
        // The message is already gone, so the check must not announce its removal again.
        e._checkExpiredMessages();
        QCOMPARE(shown.size(), 2); // the changed copy, then the one system line
        // A message that has expired and a conversation that does not exist are both refused.
        QVERIFY(!e.setMessageExpiration("#abcd", "m2", 1000));
        QVERIFY(!e.setMessageExpiration("#nada", "m1", 1000));
    }

    // The expiry timer measures the duration: a wall clock set back keeps no
    // message; an expiry set again replaces the earlier one.
    void expiryTimerFollowsTheDurationNotTheWallClock()
    {
        ManualTimeSource clock;
        IRCService e(clock);
        e.handleIncomingLine("@msgid=m1 :beto!u@h PRIVMSG #abcd :uno");
        e.handleIncomingLine("@msgid=m2 :beto!u@h PRIVMSG #abcd :dos");
        QVERIFY(e.channel("#abcd") && e.channel("#abcd")->messages().size() == 2);
        const IRCChannel* ch = e.channel("#abcd");

        QVERIFY(e.setMessageExpiration("#abcd", "m1", 60'000));
        QVERIFY(e.setMessageExpiration("#abcd", "m2", 60'000));
        // If the first timer of "m2" survived this call, it would remove the message after 60
        // seconds and the size check below would find 0 instead of 1.
        QVERIFY(e.setMessageExpiration("#abcd", "m2", 120'000));
        // Ten minutes back: by the wall clock neither message is near its expiry, so a removal
        // that compared times would come far too late.
        clock.setNowMs(clock.nowMs() - 600'000);
        clock.advance(60'000);
        QCOMPARE(ch->messages().size(), 1);
        QCOMPARE(ch->messages().at(0).messageId(), std::optional<QString>("m2"));
        // Completes the 120 seconds of the second expiry set on "m2".
        clock.advance(60'000);
        QVERIFY(ch->messages().isEmpty());
    }

    // Two engines on a real server: what one sends lands on the server's id
    // of a message it sent, as the other stored it.
    void inspircdAppliesTagsBetweenEngines()
    {
        InspircdFixture ircd;
        WL_REQUIRE_SERVICE(ircd.start(), qPrintable(ircd.errorString()));
        // Set before the engines are created, so that they connect with the settings of this
        // server.
        DeploymentSettings::setInstance(ircd.deploymentSettings());
        struct Peer {
            // Declared before the engine, which refers to it: members are created in this order
            // and destroyed in reverse, so the clock outlives its user.
            ManualTimeSource clock;
            IRCService engine { clock };
            // The outer optional tells whether an answer has come, the inner one holds the error
            // or is empty on success.
            std::optional<std::optional<AsyncError>> registered;
            QList<std::tuple<QString, QString, bool>> typing;
        };
        Peer a, b;
        for (const auto& entry : { std::pair { &a, "Ana" }, std::pair { &b, "Beto" } }) {
            Peer* const peer = entry.first; // a named copy: lambdas capture it
            const char* const nick = entry.second;
            peer->engine.addTypingListener([peer](const QString& c, const QString& n, bool on) { peer->typing.append({ c, n, on }); });
            peer->engine.connect(ircd.host(), nick, IRCService::kTlsPort, true, std::nullopt,
                                 [peer](std::optional<AsyncError> e) {
                                     // A failed connection is recorded at once; otherwise the
                                     // result of the registration is. Either way the wait below
                                     // ends with a reason instead of a timeout.
                                     if (e)
                                         peer->registered = e;
                                     else
                                         peer->engine.waitForRegistration([peer](std::optional<AsyncError> r) { peer->registered = r; });
                                 });
        }
        QVERIFY(QTest::qWaitFor([&] { return a.registered && b.registered; }, 10'000));
        QVERIFY(!a.registered->has_value() && !b.registered->has_value());
        QVERIFY(a.engine.hasCap("message-tags") && b.engine.hasCap("message-tags"));
        a.engine.joinChannel("#tags");
        b.engine.joinChannel("#tags");
        // Ana must see Beto in the channel before she writes, or the message could pass before he
        // is there to store it.
        QVERIFY(QTest::qWaitFor([&] { return a.engine.channel("#tags") && a.engine.channel("#tags")->hasUser("Beto"); }, 5000));
        // The engines' timers do not follow real time, so waiting would not let the join delay
        // pass; both clocks are moved by hand.
        a.clock.advance(IRCService::kJoinConfirmFallbackMs);
        b.clock.advance(IRCService::kJoinConfirmFallbackMs);

        QVERIFY(a.engine.sendMessage("#tags", "mensaje original"));
        // The receiver stores it under the server's id; the sender's copy
        // takes that id from the echo.
        QString id;
        // Two conditions, as the copies settle separately: Beto has stored the text under some id,
        // and Ana's copy answers to the same id. Tags sent before that would name an id the other
        // side does not know.
        QVERIFY(QTest::qWaitFor([&] {
            const IRCChannel* ch = b.engine.channel("#tags");
            if (!ch)
                return false;
            for (const IRCMessage& m : ch->messages())
                if (m.nick() == "Ana" && m.message() == "mensaje original")
                    id = m.messageId().value_or(QString());
            return !id.isEmpty() && a.engine.getMessageById("#tags", id).has_value();
        },
                                5000));
        // An id made by either engine would have this prefix; without it the shared id must come
        // from the server.
        QVERIFY(!id.startsWith("msg_"));

        QVERIFY(a.engine.toggleReaction("#tags", id, "👍"));
        QVERIFY(a.engine.editMessage("#tags", id, "mensaje editado"));
        QVERIFY(a.engine.pinMessage("#tags", id));
        a.engine.sendTyping("#tags");
        a.engine.sendTypingStop("#tags");
        // The typing lines were sent last on the same connection, so once both have arrived, the
        // reaction, edit and pin before them have been handled as well.
        QVERIFY(QTest::qWaitFor([&] { return b.typing.size() == 2; }, 5000));
        QCOMPARE(b.typing[0], std::make_tuple(QString("#tags"), QString("Ana"), true));
        QCOMPARE(b.typing[1], std::make_tuple(QString("#tags"), QString("Ana"), false));
        const IRCMessage seen = *b.engine.getMessageById("#tags", id);
        QCOMPARE(reactionsOf(seen), QString("👍:Ana"));
        QCOMPARE(seen.message(), QString("mensaje editado"));
        QVERIFY(seen.isEdited());
        QVERIFY(seen.isPinned());
        QCOMPARE(seen.pinnedBy(), std::optional<QString>("Ana"));
        QCOMPARE(b.engine.channel("#tags")->pinnedMessageIds(), QStringList { id });
        // The sender's own lines came back to nobody twice.
        QCOMPARE(reactionsOf(*a.engine.getMessageById("#tags", id)), QString("👍:Ana"));
    }
};

// The moc file is included at the end because the Q_OBJECT class is defined in this source file
// and not in a header.
WL_TEST_GUILESS_MAIN(TstIrcServiceTags)
#include "tst_irc_service_tags.moc"
