// Query replies (WHOIS, LIST, WHO, modes, bans, operator output), the error
// numerics and the small commands, against a scripted server on a manual
// clock; plus one check against a real InspIRCd.

#include "engine_harness.h"
#include "test_main.h"
#include "unreachable_state.h"

#include "inspircd_fixture.h"
#include "test_ca.h"

#include <QTest>

namespace {

// A registered engine; `feed` hands the server's lines over and waits until
// the engine has taken them all.
struct Registered : EngineHarness {
    // The && chain stops at the first step that fails, so the QVERIFY around a call catches a
    // failed connect, a missing client line and a failed welcome alike. A test that needs another
    // kind of server leaves this out and connects the engine itself, as sessionIdentifyPassword
    // does.
    bool setUp()
    {
        return connect() && server.waitForLineCount(3) && welcome();
    }

    // Relies on the engine adding a debug line for each server line it takes. The count is read
    // before the first send, so no line can slip in uncounted: with 40 debug lines and two fed,
    // the wait ends at 42. Returns false after five seconds, and an empty list returns at once.
    bool feed(const QStringList& lines)
    {
        const int before = debugLines.size();
        for (const QString& l : lines)
            server.send(l);
        return QTest::qWaitFor([&] { return debugLines.size() >= before + lines.size(); }, 5000);
    }

    // A conversation for `name` as a JOIN creates it (not confirmed).
    bool withChannel(const QString& name)
    {
        // The lookup goes through the normalised name, so a test may pass a name in another case
        // or without its '#'. No JOIN reply is fed here; tests that need a joined channel feed one
        // themselves.
        engine->joinChannel(name);
        return engine->channel(IRCService::normalizeChannelName(name)) != nullptr;
    }

    // What the engine wrote while `action` ran (up to a marker line).
    QStringList linesWrittenBy(const std::function<void()>& action)
    {
        // Settles before counting, so that lines still on their way from earlier steps fall below
        // `from` and are not blamed on the action.
        settle();
        const int from = clientLines().size();
        action();
        // Client lines arrive in the order they were written, so once the marker is there,
        // whatever the action wrote is there too. It also gives an action that writes nothing a
        // definite end: the result is then an empty list and not a timeout.
        engine->sendCommand("PING :marca");
        // Searches from `from` on, since an earlier call on the same harness has left its own
        // marker further up. If the marker never comes, the result is a text no test expects, so a
        // comparison with an empty list fails as well.
        if (!QTest::qWaitFor([&] { return clientLines().mid(from).contains("PING :marca"); }, 5000))
            return { "<sin marca>" };
        const QStringList written = clientLines().mid(from);
        // Cuts the marker off together with anything after it: { "MOTD", "PING :marca" } gives {
        // "MOTD" }.
        return written.mid(0, written.lastIndexOf("PING :marca"));
    }

    // Moves the clock in steps with the server answering the lag pings, so
    // the heartbeat keeps the link.
    void advanceAlive(qint64 ms)
    {
        // The answering rule is installed on the first call and stays for the life of the harness;
        // the flag keeps later calls from adding it again. It matches pings that carry digits
        // only, so the marker of linesWrittenBy gets no reply from it.
        if (!answeringPings) {
            server.onLine(QRegularExpression(QStringLiteral("^PING (\\d+)$")), { QStringLiteral(":srv PONG srv :\\1") });
            answeringPings = true;
        }
        // 12000 ms become steps of 5000, 5000 and 2000: std::min trims the last one, so the clock
        // moves by exactly `ms`. The settle after each step lets ping and reply cross the socket
        // before time moves on; one big jump would leave the lag pings unanswered. Zero moves
        // nothing.
        for (qint64 done = 0; done < ms; done += kStepMs) {
            clock.advance(std::min(kStepMs, ms - done));
            settle();
        }
    }
    // The longest stretch the clock moves without giving the server a chance to answer a ping.
    static constexpr qint64 kStepMs = 5000;
    bool answeringPings = false;

    // The WHOIS lines written from client line `from` on.
    QStringList whoisSince(int from) const
    {
        // `from` is a client line count taken earlier by the caller. Lines are picked by their
        // "WHOIS " start, so the pings written meanwhile do not disturb the comparison.
        return clientLines().mid(from).filter(QRegularExpression(QStringLiteral("^WHOIS ")));
    }

    // Loses the link and lets the first reconnect attempt reach the server;
    // true once the new connection is there.
    bool reconnect()
    {
        // The engine has to notice the loss before the clock moves, because the first attempt is
        // timed by the manual clock and starts only when the test advances it.
        server.closeConnection();
        if (!QTest::qWaitFor([&] { return !engine->isConnected(); }, 5000))
            return false;
        // Counted after the loss and before the clock moves, so that one more than this is the
        // connection of the reconnect itself.
        const int connections = server.connectionCount();
        clock.advance(IRCService::kReconnectFirstDelayMs);
        return server.waitForConnection(connections + 1);
    }
};

// A value that is present but empty shows as an empty text and a missing one as "-", which lets
// the expected strings tell the two apart.
QString show(const std::optional<QString>& v) { return v ? *v : QStringLiteral("-"); }
QString show(const std::optional<qint64>& v) { return v ? QString::number(*v) : QStringLiteral("-"); }

// Every field of a WHOIS answer on one line, "-" for none.
QString describe(const WhoisInfo& w)
{
    // The order is fixed and the data rows spell it out by position: nick, user, host, real name,
    // server, server info, idle, sign-on, channels, away, away text, staff, role, tls. Channels
    // are a plain list and have no "-", so a bare answer shows "||" before "here". A new field has
    // to be added to every expected string.
    return QStringList {
        w.nick(),
        show(w.username()),
        show(w.host()),
        show(w.realName()),
        show(w.server()),
        show(w.serverInfo()),
        show(w.idleSeconds()),
        show(w.signonTime()),
        w.channels().join(','),
        w.isAway() ? "away" : "here",
        show(w.awayMessage()),
        w.isStaff() ? "staff" : "user",
        show(w.staffRole()),
        w.isSecureConnection() ? "tls" : "plain",
    }
        .join('|');
}

QString describe(const ChannelListEntry& e)
{
    // A missing topic reads "(none)", so it cannot be mistaken for an empty one, which leaves
    // nothing after "topic=".
    return QStringList { "channel=" + e.channel, "topic=" + e.topic.value_or("(none)"),
                         "users=" + QString::number(e.users) }
        .join(' ');
}

QString describe(const WhoEntry& e)
{
    // Labelled because several of the texts may be empty; an entry without a real name reads
    // "realname= server=..." and still shows which field is the empty one.
    return QStringList { "channel=" + e.channel, "host=" + e.host, "nick=" + e.nick, "realname=" + e.realname,
                         "server=" + e.server, "status=" + e.status, "username=" + e.username }
        .join(' ');
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with a `_data` twin once per row of that
// twin. Apart from the real-server test, each slot builds its own Registered, so no engine, clock
// or connection carries over from one row to the next. The deployment settings are the exception:
// they are a shared instance that two of the tests replace before they connect.
class TstIrcServiceQueries : public QObject {
    Q_OBJECT

private slots:
    // --- WHOIS --------------------------------------------------------------

    void whoisIsAssembledAndAnnouncedOnce_data()
    {
        // `lines` is what the server answers, `nick` is both what is asked for and the spelling
        // the server uses, and `expected` is the describe() text.
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("expected");
        // One line of each kind. The sign-on arrives in seconds and is kept in milliseconds,
        // 1700000000 becoming 1700000000000, while idle stays in seconds. The channels are split
        // on any run of blanks and keep their prefixes: "@#c  +#d" gives "@#c,+#d".
        QTest::newRow("full answer") << QStringList {
            ":srv 311 ana Bea bea h1 * :Bea García",
            ":srv 312 ana Bea irc.test :Servidor de pruebas",
            ":srv 313 ana Bea :is an IRC Operator",
            ":srv 317 ana Bea 35 1700000000 :seconds idle, signon time",
            ":srv 319 ana Bea :@#c  +#d",
            ":srv 671 ana Bea :is using a secure connection",
            ":srv 318 ana Bea :End of /WHOIS list.",
        } << "Bea"
                                     << "Bea|bea|h1|Bea García|irc.test|Servidor de pruebas|35|1700000000000|@#c,+#d|here|-|staff|is an IRC Operator|tls";
        // The end line alone completes an answer: the nick comes from the 318 and all the rest is
        // absent.
        QTest::newRow("end without earlier numerics") << QStringList { ":srv 318 ana Nadie :End of /WHOIS list." }
                                                      << "Nadie"
                                                      << "Nadie|-|-|-|-|-|-|-||here|-|user|-|plain";
        // The 313 line itself makes the user staff. An empty text does not undo that; the role
        // then falls back to the built-in wording.
        QTest::newRow("empty operator role") << QStringList { ":srv 313 ana Bea :", ":srv 318 ana Bea :End" }
                                             << "Bea"
                                             << "Bea|-|-|-|-|-|-|-||here|-|staff|Operador IRC|plain";
        QTest::newRow("non-numeric idle and sign-on") << QStringList { ":srv 317 ana Bea x y :idle", ":srv 318 ana Bea :End" }
                                                      << "Bea"
                                                      << "Bea|-|-|-|-|-|-|-||here|-|user|-|plain";
        // Times the server sends count only within the calendar's range;
        // anything beyond is absent rather than overflowing.
        QTest::newRow("sign-on beyond any date") << QStringList { ":srv 317 ana Bea 35 9223372036854775807 :idle", ":srv 318 ana Bea :End" }
                                                 << "Bea"
                                                 << "Bea|-|-|-|-|-|35|-||here|-|user|-|plain";
        QTest::newRow("negative idle and sign-on") << QStringList { ":srv 317 ana Bea -5 -9223372036854775807 :idle", ":srv 318 ana Bea :End" }
                                                   << "Bea"
                                                   << "Bea|-|-|-|-|-|-|-||here|-|user|-|plain";
        // The last second accepted: 253402300799 is kept as 253402300799000 ms, and banListEntries
        // has the next second refused. An idle time of 0 is a real value and shows as "0", not
        // "-".
        QTest::newRow("sign-on at the end of year 9999") << QStringList { ":srv 317 ana Bea 0 253402300799 :idle", ":srv 318 ana Bea :End" }
                                                         << "Bea"
                                                         << "Bea|-|-|-|-|-|0|253402300799000||here|-|user|-|plain";
        // A 311 that ends at the "*" still gives user and host. One parameter less and the line is
        // ignored, as the last 311 of "short lines add nothing" shows.
        QTest::newRow("user line without real name") << QStringList { ":srv 311 ana Bea bea h1 *", ":srv 318 ana Bea :End" }
                                                     << "Bea"
                                                     << "Bea|bea|h1|-|-|-|-|-||here|-|user|-|plain";
        // The 311 clears what was gathered before it, so the server name from the earlier 312 must
        // not turn up in the result.
        QTest::newRow("user line starts the answer anew")
            << QStringList { ":srv 312 ana Bea viejo :x", ":srv 311 ana Bea bea h1 * :Bea", ":srv 318 ana Bea :End" }
            << "Bea"
            << "Bea|bea|h1|Bea|-|-|-|-||here|-|user|-|plain";
        // Each line is one parameter short of being usable. The 317 has a valid idle of 5 but no
        // sign-on, and even the 5 is not taken.
        QTest::newRow("short lines add nothing")
            << QStringList { ":srv 312 ana Bea", ":srv 317 ana Bea 5", ":srv 319 ana Bea", ":srv 311 ana Bea bea h1", ":srv 318 ana Bea :End" }
            << "Bea"
            << "Bea|-|-|-|-|-|-|-||here|-|user|-|plain";
        // The answer shows the nick as the server spelled it, while the cache is asked for "bea"
        // in the test body.
        QTest::newRow("nick as sent, cached lower-cased")
            << QStringList { ":srv 671 ana BEA :secure", ":srv 318 ana BEA :End" }
            << "BEA"
            << "BEA|-|-|-|-|-|-|-||here|-|user|-|tls";
    }
    void whoisIsAssembledAndAnnouncedOnce()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, nick);
        QFETCH(QString, expected);
        Registered h;
        QVERIFY(h.setUp());
        QStringList announced;
        // Described at the moment of the call, so the text shows what a listener saw then and not
        // what the cache holds later.
        h.engine->addWhoisListener([&](const WhoisInfo& w) { announced << describe(w); });
        QVERIFY(h.engine->sendWhois(nick));
        QVERIFY(h.feed(lines));
        // Compares the whole list, so a second announcement for one answer fails here as much as a
        // wrong field does.
        QCOMPARE(announced, QStringList { expected });
        QCOMPARE(describe(*h.engine->getWhoisInfo(nick.toLower())), expected);
        // Nothing of it is left for the next answer.
        QVERIFY(h.engine->sendWhois(nick));
        // An end line alone must now give a bare answer. Had the lines gathered for the first
        // answer survived its 318, the old user, host or channels would show up again.
        QVERIFY(h.feed({ ":srv 318 ana " + nick + " :End" }));
        QCOMPARE(announced.size(), 2);
        QCOMPARE(announced[1], nick + "|-|-|-|-|-|-|-||here|-|user|-|plain");
    }

    // An answer (an end line or an away reply) keeps a member's WHOIS fresh
    // for the away refresh, counted from when it came; a refused WHOIS (401)
    // and one never answered are asked again at the next refresh.
    void answeredWhoisIsFreshForTheAwayRefresh()
    {
        Registered h;
        QVERIFY(h.setUp());
        QVERIFY(h.withChannel("#c"));
        // Four other members, one for each way a WHOIS can end: Bea gets a full answer, Dani an
        // away reply without an end line, Eva a refusal and Cris no reply.
        QVERIFY(h.feed({ ":srv 353 ana = #c :ana Bea Cris Dani Eva" }));
        h.advanceAlive(5000); // the newcomers' own WHOIS went out
        QVERIFY(h.feed({ ":srv 311 ana BEA bea h1 * :Bea", ":srv 318 ana BEA :End", ":srv 301 ana Dani :fuera",
                         ":srv 401 ana Eva :No such nick/channel" }));
        // Read from the monotonic clock, and later subtracted from the refresh interval to find
        // how long is left until the refresh. This works because that clock counts from the
        // connect.
        const qint64 answeredAt = h.clock.monotonicMs();
        const int mark = h.clientLines().size();

        // The refresh runs every two minutes from the connect.
        h.advanceAlive(IRCService::kAwayRefreshIntervalMs - answeredAt - 1);
        QVERIFY(h.whoisSince(mark).isEmpty());
        // The first millisecond reaches the refresh. The four spacings after it leave room for
        // each of the four members to be asked, so the absence of Bea and Dani means they were
        // skipped and not merely still queued.
        h.advanceAlive(1 + IRCService::kWhoisRefreshSpacingMs * 4);
        QStringList asked = h.whoisSince(mark);
        // Sorted because the order in which members are asked is not part of the rule.
        asked.sort();
        QCOMPARE(asked, QStringList({ "WHOIS Cris", "WHOIS Eva" }));

        // Two minutes later the answers are too old.
        const int second = h.clientLines().size();
        h.advanceAlive(IRCService::kAwayRefreshIntervalMs);
        // By the second refresh, at 240 s, answers from 5 s are 235 s old. Only the presence of
        // Bea and Dani is checked, since the other members may be asked in the same round.
        asked = h.whoisSince(second);
        QVERIFY2(asked.contains("WHOIS Bea") && asked.contains("WHOIS Dani"), qPrintable(asked.join(", ")));
    }

    void whoisUserLineRecordsHostInEveryConversation()
    {
        Registered h;
        QVERIFY(h.setUp());
        QVERIFY(h.withChannel("#uno"));
        QVERIFY(h.withChannel("#dos"));
        // The nick is spelled differently in each channel, and differently again in the 311, so
        // the host must be matched to the member without regard to case.
        QVERIFY(h.feed({ ":srv 353 ana = #uno :Bea", ":srv 353 ana = #dos :bea" }));
        QStringList notified;
        h.engine->addUserListListener([&](const QString& c) {
            notified << c;
            // Listeners see every conversation already updated.
            QCOMPARE(show(h.engine->channel("#uno")->userHost("bea")), QString("h9"));
            QCOMPARE(show(h.engine->channel("#dos")->userHost("bea")), QString("h9"));
        });
        QVERIFY(h.engine->sendWhois("bea"));
        // No 318 follows: the host is recorded from the user line itself, without waiting for the
        // end of the answer.
        QVERIFY(h.feed({ ":srv 311 ana BEA bea h9 * :Bea" }));
        notified.sort();
        QCOMPARE(notified, QStringList({ "#dos", "#uno" }));
        // The spelling of the member stays as NAMES gave it; "BEA" from the 311 neither renames it
        // nor adds a second one.
        QCOMPARE(h.engine->channel("#uno")->users(), QStringList { "Bea" });
    }

    void awayReplyUpdatesCacheAtOnce()
    {
        Registered h;
        QVERIFY(h.setUp());
        QVERIFY(h.engine->sendWhois("Bea"));
        // This first answer fills the cache before the listener is added, so it is not among the
        // announcements counted below.
        QVERIFY(h.feed({ ":srv 311 ana Bea bea h1 * :Bea", ":srv 318 ana Bea :End" }));
        QList<WhoisInfo> announced;
        h.engine->addWhoisListener([&](const WhoisInfo& w) { announced << w; });
        h.clock.advance(5000);
        // The away reply of a second WHOIS comes before its end.
        QVERIFY(h.engine->sendWhois("Bea"));
        // The away reply is laid over the cached entry and announced straight away, which is why
        // user, host and real name of the first answer are still in the text.
        QVERIFY(h.feed({ ":srv 301 ana Bea :comiendo fuera" }));
        QCOMPARE(announced.size(), 1);
        QCOMPARE(describe(announced[0]), QString("Bea|bea|h1|Bea|-|-|-|-||away|comiendo fuera|user|-|plain"));
        QCOMPARE(describe(*h.engine->getWhoisInfo("bea")), describe(announced[0]));
        // The away state also went into the answer being assembled.
        QVERIFY(h.feed({ ":srv 318 ana Bea :End" }));
        // The second answer had no 311, so just its away part is compared here. It would read
        // "here" if the 301 had changed the cache alone.
        QCOMPARE(announced.size(), 2);
        QVERIFY(announced[1].isAway());
        QCOMPARE(show(announced[1].awayMessage()), QString("comiendo fuera"));
    }

    void operatorStatus()
    {
        // Only the 381 counts as having become an operator. The 491 is a refusal, and the 313 is a
        // WHOIS line: it names our own nick, in other case, and must still not raise the event.
        Registered h;
        QVERIFY(h.setUp());
        int identified = 0;
        h.engine->addIRCOpListener([&] { ++identified; });
        QVERIFY(h.feed({ ":srv 491 ana :No O-lines for your host" }));
        QVERIFY(h.feed({ ":srv 313 ana ANA :is an IRC Operator" }));
        QCOMPARE(identified, 0);
        QVERIFY(h.feed({ ":srv 381 ana :You are now an IRC operator" }));
        QCOMPARE(identified, 1);
    }

    // --- LIST and WHO ----------------------------------------------------------

    void listIsCollectedUntilItsEnd()
    {
        Registered h;
        QVERIFY(h.setUp());
        QList<QStringList> answers;
        // Each announcement is kept as its own list, so the test can tell one answer of three
        // entries from three announcements of one.
        h.engine->addListListener([&](const QList<ChannelListEntry>& entries) {
            QStringList d;
            for (const auto& e : entries)
                d << describe(e);
            answers << d;
        });
        // The entries get shorter line by line. A count that is no number becomes 0, a missing
        // topic is absent, and the #f line without a count is left out of the answer altogether.
        QVERIFY(h.feed({
            ":srv 321 ana Channel :Users  Name",
            ":srv 322 ana #c 12 :[+nt] Bienvenidos",
            ":srv 322 ana #d x :t",
            ":srv 322 ana #e 3",
            ":srv 322 ana #f",
        }));
        // Entries are held back until the 323; a listener never gets a part of this list.
        QVERIFY(answers.isEmpty());
        QVERIFY(h.feed({ ":srv 323 ana :End of /LIST" }));
        const QStringList expected { "channel=#c topic=[+nt] Bienvenidos users=12", "channel=#d topic=t users=0",
                                     "channel=#e topic=(none) users=3" };
        QCOMPARE(answers, QList<QStringList> { expected });
        // The next 321 starts an empty list.
        QVERIFY(h.feed({ ":srv 321 ana Channel :Users  Name", ":srv 322 ana #g 1 :x", ":srv 323 ana :End" }));
        QCOMPARE(answers.size(), 2);
        QCOMPARE(answers[1], QStringList { "channel=#g topic=x users=1" });
    }

    void whoCollectsEntriesAndMembership()
    {
        Registered h;
        QVERIFY(h.setUp());
        QVERIFY(h.withChannel("#c"));
        QList<WhoAnswer> answers;
        // Declared before the listener because the lambda captures it by reference: the handle is
        // known only once addWhoListener has returned, and the lambda reads it when the answer
        // comes.
        ListenerHandle self = 0;
        self = h.engine->addWhoListener([&](const WhoAnswer& answer) {
            answers << answer;
            h.engine->removeWhoListener(self); // a window that closes itself
        });
        QStringList later;
        // Added after the listener that removes itself. If removing a listener during the
        // announcement upset the loop, this one would be skipped, and its "4" below would be
        // missing.
        h.engine->addWhoListener([&](const WhoAnswer& answer) { later << QString::number(answer.entries.size()); });
        // The last parameter is hop count and real name in one text. ":0 Ana García" gives "Ana
        // García", while a bare ":0" and no such parameter at all both give an empty name. The
        // line for Cris spells the channel "#C" and still belongs to the same answer.
        QVERIFY(h.feed({
            ":srv 352 ana #c ana h1 s1 Ana H@ :0 Ana García",
            ":srv 352 ana #c beto h2 s1 Beto G*~ :3 Beto",
            ":srv 352 ana #C cris h3 s1 Cris H :0",
            ":srv 352 ana #c dani h4 s1 Dani H",
            ":srv 315 ana #c :End of /WHO list.",
        }));
        QCOMPARE(answers.size(), 1);
        QCOMPARE(later, QStringList { "4" });
        QCOMPARE(answers[0].mask, QString("#c"));
        // The mask is compared without outer blanks and case, but as a whole: "#cc" is no match
        // for "#c".
        QVERIFY(answers[0].answers(" #C "));
        QVERIFY(!answers[0].answers("#cc"));
        const QList<WhoEntry>& entries = answers[0].entries;
        QCOMPARE(describe(entries[0]), QString("channel=#c host=h1 nick=Ana realname=Ana García server=s1 status=H@ username=ana"));
        // The entry keeps the channel as the server wrote it, whereas the membership checked below
        // ends up in the one conversation "#c".
        QCOMPARE(entries[2].channel, QString("#C"));
        QCOMPARE(entries[2].realname, QString());
        QCOMPARE(entries[3].realname, QString());
        const IRCChannel* ch = h.engine->channel("#c");
        // None of the four was known before: the WHO lines add members on their own, each with its
        // mode and host.
        QCOMPARE(ch->users(), QStringList({ "Ana", "Beto", "Cris", "Dani" }));
        QCOMPARE(show(ch->getUserMode("ANA")), QString("@"));
        QCOMPARE(show(ch->getUserMode("beto")), QString("~"));
        QCOMPARE(show(ch->getUserMode("cris")), QString("-"));
        QCOMPARE(show(ch->userHost("dani")), QString("h4"));
        // The next answer starts empty.
        QVERIFY(h.feed({ ":srv 352 ana #x eva h5 s1 Eva H :0 Eva", ":srv 315 ana #x :End" }));
        // The first listener is gone by now. The second hears of one entry, which shows that the
        // four earlier ones were dropped with their answer.
        QCOMPARE(later, QStringList({ "4", "1" }));
        // WHO lines for a channel without a conversation are reported to the listeners but do not
        // open one.
        QVERIFY(!h.engine->channel("#x"));
    }

    void whoStatusMapsThroughServerPrefixes_data()
    {
        // `prefix` is the server's PREFIX value, or empty to feed none; `prefixes` is what the
        // status should yield, empty when it holds no usable prefix.
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("prefixes");
        QTest::newRow("op") << ""
                            << "H@"
                            << "@";
        // The result follows the rank of the prefixes and not the order in the status: "H+@" gives
        // "@+".
        QTest::newRow("all prefixes kept") << ""
                                           << "H+@"
                                           << "@+";
        QTest::newRow("ircop star is no prefix") << ""
                                                 << "G*%"
                                                 << "%";
        QTest::newRow("none") << ""
                              << "H"
                              << "";
        QTest::newRow("server's own prefix") << "(Yov)!@+"
                                             << "H!"
                                             << "!";
        // This server declares just "@" and "+", so the "~" means nothing and Eva keeps her "+"
        // from NAMES. Without such a line, whoCollectsEntriesAndMembership has "~" accepted.
        QTest::newRow("prefix unknown to server") << "(ov)@+"
                                                  << "H~"
                                                  << "";
    }
    void whoStatusMapsThroughServerPrefixes()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, status);
        QFETCH(QString, prefixes);
        Registered h;
        QVERIFY(h.setUp());
        // Fed before any member arrives, because NAMES and WHO are read against the prefixes known
        // at that time.
        if (!prefix.isEmpty())
            QVERIFY(h.feed({ ":srv 005 ana PREFIX=" + prefix + " :are supported by this server" }));
        QVERIFY(h.withChannel("#c"));
        // Gives Eva a "+" beforehand, so that a status without a prefix can be seen to leave it
        // alone and not clear it.
        QVERIFY(h.feed({ ":srv 353 ana = #c :+Eva" }));
        QVERIFY(h.feed({ ":srv 352 ana #c eva h5 s1 Eva " + status + " :0 Eva" }));
        // No prefix in the status leaves what was known.
        QCOMPARE(h.engine->channel("#c")->userPrefixes("eva"), prefixes.isEmpty() ? QString("+") : prefixes);
        // The parser on its own reports absence, shown as "-", where the conversation above falls
        // back to the earlier "+".
        QCOMPARE(show(h.engine->parseWhoChannelStatus(status)), prefixes.isEmpty() ? QString("-") : prefixes);
    }

    // --- modes and bans ----------------------------------------------------------

    void channelModeReplyReplacesTheModes()
    {
        Registered h;
        QVERIFY(h.setUp());
        QVERIFY(h.withChannel("#c"));
        // Starts with a mode and a limit that the later reply does not mention; both have to
        // disappear with it.
        QVERIFY(h.feed({ ":op!o@h MODE #c +ml 10" }));
        const IRCChannel* ch = h.engine->channel("#c");
        QVERIFY(ch->hasChannelMode("m") && ch->limit() == 10);
        int notified = 0;
        h.engine->addUserListListener([&](const QString&) { ++notified; });
        // A 324 states the complete set of modes, unlike a MODE line, which changes the set: n, t
        // and the key come in, m and the limit go, and listeners hear of it once.
        QVERIFY(h.feed({ ":srv 324 ana #c +ntk :secreto" }));
        ch = h.engine->channel("#c");
        QVERIFY(ch->hasChannelMode("n") && ch->hasChannelMode("t") && !ch->hasChannelMode("m"));
        QCOMPARE(show(ch->key()), QString("secreto"));
        QVERIFY(!ch->limit());
        QCOMPARE(notified, 1);
        // Just the first line has an effect: a lone "+" means no modes and clears the key too. The
        // others name a channel without a conversation, a name without its "#", and no modes at
        // all. The name "c" is not completed to "#c" here, or the +s would have stuck.
        QVERIFY(h.feed({ ":srv 324 ana #c +", ":srv 324 ana #nadie +s", ":srv 324 ana c +s", ":srv 324 ana #c" }));
        QVERIFY(ch->channelModes().isEmpty());
        QVERIFY(!ch->key());
        QCOMPARE(notified, 2); // the old modes went away
    }

    void banListEntries_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        // A time of 0 means no time and shows as absent, not as the start of 1970.
        QTest::newRow("time 0") << ":srv 367 ana #c *!*@h2 op 0"
                                << "*!*@h2|op|-";
        QTest::newRow("epoch seconds") << ":srv 367 ana #c *!*@h2 op 1700000000"
                                       << "*!*@h2|op|1700000000000";
        // A colon in front of any of the words is dropped, and "#C" finds the conversation "#c".
        QTest::newRow("colon words") << ":srv 367 ana #C :*!*@h2 :op :1700000000"
                                     << "*!*@h2|op|1700000000000";
        QTest::newRow("time beyond any date") << ":srv 367 ana #c *!*@h2 op 9223372036854775807"
                                              << "*!*@h2|op|-";
        // One second past the last that the WHOIS rows accept, so both ends of the limit are
        // covered. The ban itself stays; it is only without a time.
        QTest::newRow("time just after year 9999") << ":srv 367 ana #c *!*@h2 op 253402300800"
                                                   << "*!*@h2|op|-";
        // The setter is a plain text and ends up empty, the time is optional and ends up absent,
        // hence "||-".
        QTest::newRow("no setter") << ":srv 367 ana #c *!*@h2"
                                   << "*!*@h2||-";
        QTest::newRow("bad time") << ":srv 367 ana #c *!*@h2 op ayer"
                                  << "*!*@h2|op|-";
        QTest::newRow("unknown channel") << ":srv 367 ana #otro *!*@h2 op 5"
                                         << "";
        QTest::newRow("too short") << ":srv 367 ana #c"
                                   << "";
    }
    void banListEntries()
    {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        Registered h;
        QVERIFY(h.setUp());
        QVERIFY(h.withChannel("#c"));
        // The end line goes along with the entry, so the bans are read after the list is complete.
        // For the rows that expect nothing it also shows that an end without entries leaves the
        // list empty.
        QVERIFY(h.feed({ line, ":srv 368 ana #c :End of channel ban list" }));
        QStringList bans;
        for (const ChannelBan& b : h.engine->channel("#c")->bans())
            bans << b.mask() + '|' + b.setBy() + '|' + show(b.setAt());
        QCOMPARE(bans, expected.isEmpty() ? QStringList() : QStringList { expected });
    }

    // --- operator command output ----------------------------------------------------

    void operatorOutputIsCollectedUntilItsEnd()
    {
        Registered h;
        QVERIFY(h.setUp());
        QList<QStringList> outputs;
        h.engine->addIRCOpCommandListener([&](const QStringList& l) { outputs << l; });
        // Without a running command the output numerics change nothing.
        QVERIFY(h.feed({ ":srv 372 ana :- suelto", ":srv 376 ana :End of /MOTD command." }));
        QVERIFY(outputs.isEmpty());

        // Starts the command and checks its line in one go; the output lines only count from here
        // on.
        QCOMPARE(h.linesWrittenBy([&] { h.engine->motdCommand(); }), QStringList { "MOTD" });
        // Both texts are kept with their inner blanks. The 372 with an empty text and the one
        // without parameters add no line, so two remain of four.
        QVERIFY(h.feed({ ":srv 375 ana :- srv Message of the Day -", ":srv 372 ana :- Hola  mundo", ":srv 372 ana :",
                         ":srv 372", ":srv 376 ana :End of /MOTD command." }));
        // Nothing from before the command.
        const QStringList motd { "- srv Message of the Day -", "- Hola  mundo" };
        QCOMPARE(outputs, QList<QStringList> { motd });
        // The command has ended: later output is not collected.
        QVERIFY(h.feed({ ":srv 372 ana :- tarde", ":srv 376 ana :End of /MOTD command." }));
        QCOMPARE(outputs.size(), 1);

        // Any end numeric ends whichever command runs.
        QCOMPARE(h.linesWrittenBy([&] { h.engine->timeCommand(); }), QStringList { "TIME" });
        // The end line belongs to another command's report and still closes this one, with what
        // was gathered so far as its output.
        QVERIFY(h.feed({ ":srv 371 ana :hora uno", ":srv 219 ana T :End of /STATS report" }));
        QCOMPARE(outputs.size(), 2);
        QCOMPARE(outputs[1], QStringList { "hora uno" });
        // Its timer runs out without a second answer.
        h.clock.advance(IRCService::kIRCOpCommandTimeoutMs);
        QCOMPARE(outputs.size(), 2);
    }

    void operatorCommandTimesOut()
    {
        Registered h;
        QVERIFY(h.setUp());
        QList<QStringList> outputs;
        h.engine->addIRCOpCommandListener([&](const QStringList& l) { outputs << l; });
        h.engine->timeCommand();
        QVERIFY(h.feed({ ":srv 371 ana :primera" }));
        // One millisecond before the limit nothing is announced; at the limit the partial output
        // is handed over, not thrown away.
        h.clock.advance(IRCService::kIRCOpCommandTimeoutMs - 1);
        QVERIFY(outputs.isEmpty());
        h.clock.advance(1);
        QCOMPARE(outputs, QList<QStringList> { QStringList { "primera" } });
        // Ended: no output is collected any more and nothing fires again.
        QVERIFY(h.feed({ ":srv 371 ana :tarde", ":srv 219 ana T :End" }));
        h.clock.advance(IRCService::kIRCOpCommandTimeoutMs);
        QCOMPARE(outputs.size(), 1);

        // Starting the command again replaces the running timer.
        h.engine->timeCommand();
        h.clock.advance(2000);
        h.engine->timeCommand();
        QVERIFY(h.feed({ ":srv 371 ana :segunda" }));
        h.clock.advance(1500);
        QCOMPARE(outputs.size(), 1);
        h.clock.advance(1500);
        QCOMPARE(outputs.size(), 2);
        QCOMPARE(outputs[1], QStringList { "segunda" });

        // A timer that finds another command current does nothing.
        h.engine->timeCommand();
        // An end without any output is announced too, as an empty list: this is the third output.
        // It also leaves the timer of TIME running with its command already over.
        QVERIFY(h.feed({ ":srv 219 ana T :End" }));
        h.engine->motdCommand();
        // The timer left behind by TIME runs out while MOTD is current. The count staying at 3
        // shows that it ends nothing, and that MOTD is not cut off within this time either.
        h.clock.advance(IRCService::kIRCOpCommandTimeoutMs);
        QCOMPARE(outputs.size(), 3);
        // MOTD still runs and collects its output.
        QVERIFY(h.feed({ ":srv 372 ana :- hoy", ":srv 376 ana :End" }));
        QCOMPARE(outputs.size(), 4);
        QCOMPARE(outputs[3], QStringList { "- hoy" });
    }

    // --- error numerics ---------------------------------------------------------------

    void noSuchNick_data()
    {
        // How long before the refusal we last wrote to Bob. The window is open at its far end:
        // 29.9 s still counts as recent, exactly 30 s no longer does.
        QTest::addColumn<qint64>("sentAgoMs"); // -1: never written to
        QTest::addColumn<bool>("offline");
        QTest::newRow("10 s after a private message") << qint64(10'000) << true;
        QTest::newRow("29.9 s") << qint64(29'900) << true;
        QTest::newRow("30 s") << qint64(30'000) << false;
        QTest::newRow("31 s") << qint64(31'000) << false;
        QTest::newRow("never written to") << qint64(-1) << false;
    }
    void noSuchNick()
    {
        QFETCH(qint64, sentAgoMs);
        QFETCH(bool, offline);
        Registered h;
        QVERIFY(h.setUp());
        // Either branch leaves a conversation with Bob, which the lookups of "bob" below depend
        // on.
        if (sentAgoMs < 0) {
            QVERIFY(h.feed({ ":Bob!bob@h1 PRIVMSG ana :hola" })); // a conversation we never wrote in
        } else {
            QVERIFY(h.engine->sendPrivateMessage("Bob", "hola"));
            // Goes through advanceAlive because up to 31 s pass, and unanswered pings would cost
            // the connection before the 401 is fed.
            h.advanceAlive(sentAgoMs);
        }
        QVERIFY(h.engine->sendWhois("Bob"));
        // Leaves a WHOIS half gathered on purpose, with user, host and real name but no end, to
        // see what the refusal does to it.
        QVERIFY(h.feed({ ":srv 311 ana Bob bob h1 * :Bob" }));
        QStringList whois, gone;
        h.engine->addWhoisListener([&](const WhoisInfo& w) { whois << describe(w); });
        h.engine->addOfflineNickListener([&](const QString& n) { gone << n; });
        // Drops what arrived so far, such as the message from Bob, so that any message counted
        // below comes from the refusals.
        h.messages.clear();
        const qsizetype stored = h.engine->channel("bob")->messages().size();

        // The refusal comes twice and once without a nick. Both complete lines announce a bare
        // WHOIS, but the offline notice and its event are given once, since the first uses up the
        // memory of our message. The short line does nothing.
        QVERIFY(h.feed({ ":srv 401 ana Bob :No such nick/channel", ":srv 401 ana Bob :No such nick/channel", ":srv 401 ana" }));
        const QString bare = "Bob|-|-|-|-|-|-|-||here|-|user|-|plain";
        QCOMPARE(whois, QStringList({ bare, bare }));
        // The refusal replaces the cached entry: nothing from the 311 may remain in it.
        QCOMPARE(describe(*h.engine->getWhoisInfo("bob")), bare);
        QCOMPARE(gone, offline ? QStringList { "Bob" } : QStringList());
        QCOMPARE(h.messages.size(), offline ? 1 : 0);
        if (offline) {
            const IRCMessage& m = h.messages[0];
            QCOMPARE(m.nick(), QString("System"));
            QCOMPARE(m.channel(), QString("bob"));
            QCOMPARE(m.message(), QString("El usuario Bob ya no está conectado"));
            QVERIFY(m.isSystem());
        }
        // The notice reaches the message listeners but is not added to the stored conversation,
        // whose length is the same as before.
        QCOMPARE(h.engine->channel("bob")->messages().size(), stored);
        // The WHOIS begun by the 311 was dropped with the refusal.
        QVERIFY(h.feed({ ":srv 318 ana Bob :End" }));
        QCOMPARE(whois.last(), bare);
    }

    void cannotSendToChannel()
    {
        Registered h;
        QVERIFY(h.setUp());
        QVERIFY(h.withChannel("#c"));
        QVERIFY(h.feed({ ":ana!a@h JOIN #c" }));
        QVERIFY(h.engine->conversations().isJoined("#c"));
        // Puts two unconfirmed messages of ours straight into the conversation, so that the test
        // controls their ids and their order: p1 is the older one, p2 the newer.
        for (const QString id : { "p1", "p2" })
            QVERIFY(unreachable_state::append(*h.engine, "#c",
                                              IRCMessage("ana", "#c", "hola " + id, h.clock.nowMs(), { .isPending = true, .pendingId = id })));
        QStringList removed, failed;
        h.engine->addPendingRemovalListener([&](const QString& c, const QString& id) { removed << c + ' ' + id; });
        h.engine->addJoinFailListener([&](const QString& c, const QString& t, const QString& n) { failed << c + '|' + t + '|' + n; });
        // In a joined channel a 404 means that a message was refused. It does not say which, so
        // the newest pending one goes. The line is accepted although it is addressed to "otro" and
        // spells the channel "#C".
        QVERIFY(h.feed({ ":srv 404 otro #C :Cannot send to channel" }));
        QCOMPARE(removed, QStringList { "#c p2" });
        const QList<IRCMessage>& left = h.engine->channel("#c")->messages();
        QCOMPARE(left.size(), 2); // our join line and p1
        QCOMPARE(left.last().pendingId(), std::optional<QString>("p1"));
        // The same numeric has two meanings, and a refused message must not be reported as a
        // refused join as well.
        QVERIFY(failed.isEmpty());

        // Not joined: a refused join.
        QVERIFY(h.withChannel("#d"));
        // "#d" gets the text of the server. "#e" has no conversation and no text and is still
        // reported, with the built-in wording; the 404 without a channel is ignored.
        QVERIFY(h.feed({ ":srv 404 ana #d :Cannot send to channel", ":srv 404 ana #e", ":srv 404 ana" }));
        QCOMPARE(failed, QStringList({ "#d|Cannot send to channel|404", "#e|No puedes acceder a este canal|404" }));
        QVERIFY(!h.engine->channel("#d"));
    }

    void joinRefusals_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("failure"); // "" when ignored
        // An empty text is replaced by wording chosen for the numeric, and the channel is reported
        // in its normalised form, "#c" for "#C".
        QTest::newRow("banned, no text") << ":srv 474 ana #C :"
                                         << "#c|Baneado del canal|474";
        QTest::newRow("full") << ":srv 471 ana #c :Cannot join channel (+l)"
                              << "#c|Cannot join channel (+l)|471";
        QTest::newRow("invite only, no text") << ":srv 473 ana #c"
                                              << "#c|Canal solo por invitación|473";
        QTest::newRow("too many channels") << ":srv 405 ana #c :You have joined too many channels"
                                           << "#c|You have joined too many channels|405";
        // The addressee is compared without regard to case, so "ANA" is us; "otro" further down is
        // not, and that line is ignored.
        QTest::newRow("bad key") << ":srv 475 ANA #c :Cannot join channel (+k)"
                                 << "#c|Cannot join channel (+k)|475";
        // The server sends the name back without a "#". It is completed before the lookup, so the
        // right conversation is closed.
        QTest::newRow("bad mask") << ":srv 476 ana c :Bad Channel Mask"
                                  << "#c|Bad Channel Mask|476";
        QTest::newRow("registered only") << ":srv 477 ana #c :Necesitas un nick registrado"
                                         << "#c|Necesitas un nick registrado|477";
        QTest::newRow("other addressee") << ":srv 474 otro #c :Cannot join channel (+b)"
                                         << "";
        QTest::newRow("too short") << ":srv 474 ana"
                                   << "";
    }
    void joinRefusals()
    {
        QFETCH(QString, line);
        QFETCH(QString, failure);
        Registered h;
        QVERIFY(h.setUp());
        QVERIFY(h.withChannel("#c"));
        QStringList failed;
        h.engine->addJoinFailListener([&](const QString& c, const QString& t, const QString& n) { failed << c + '|' + t + '|' + n; });
        QVERIFY(h.feed({ line }));
        QCOMPARE(failed, failure.isEmpty() ? QStringList() : QStringList { failure });
        // The two go together: a reported refusal removes the conversation, and an ignored line
        // leaves it in place.
        QCOMPARE(h.engine->channel("#c") == nullptr, !failure.isEmpty());
    }

    // --- simple commands --------------------------------------------------------------

    // Each sender writes its line and says so; one that writes nothing
    // says that too.
    void commandLines_data()
    {
        // `op` names an entry of the table in the test body, `lines` is exactly what must reach
        // the server. An empty list means that the call has to return false.
        QTest::addColumn<QString>("op");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("whois as given") << "whois" << QStringList { "WHOIS Bea" };
        // The test passes "Sala": channel names are lower-cased and given their "#" before they go
        // out.
        QTest::newRow("names") << "names" << QStringList { "NAMES #sala" };
        QTest::newRow("list") << "list" << QStringList { "LIST" };
        QTest::newRow("list filtered") << "list filtered" << QStringList { "LIST >5" };
        QTest::newRow("who") << "who" << QStringList { "WHO #sala" };
        QTest::newRow("back") << "back" << QStringList { "AWAY" };
        // The blanks around the service name are removed, while the text keeps its two inner
        // blanks.
        QTest::newRow("service message") << "service" << QStringList { "PRIVMSG NickServ :help  me" };
        QTest::newRow("nick change") << "nick" << QStringList { "NICK Nuevo" };
        QTest::newRow("same nick") << "same nick" << QStringList();
        QTest::newRow("blank nick") << "blank nick" << QStringList();
        QTest::newRow("nick with line break") << "nick injected" << QStringList();
        QTest::newRow("part") << "part" << QStringList { "PART #sala" };
        QTest::newRow("status") << "status" << QStringList { "PRIVMSG nick :STATUS Bea" };
        QTest::newRow("chanserv") << "chanserv" << QStringList { "PRIVMSG ChanServ :OP #sala Bea" };
        QTest::newRow("chanserv no parameters") << "chanserv bare" << QStringList { "PRIVMSG ChanServ :INFO #sala" };
        // A line break in an argument stops the whole command. Sending the part before it would
        // pass for the command that was asked for, and sending all of it would make the server
        // read "QUIT" as a line of its own.
        QTest::newRow("whois injected") << "whois injected" << QStringList();
        QTest::newRow("service injected") << "service injected" << QStringList();
        QTest::newRow("status injected") << "status injected" << QStringList();
        QTest::newRow("modes") << "modes" << QStringList { "MODE #sala" };
        QTest::newRow("mode on") << "mode on" << QStringList { "MODE #sala +m" };
        QTest::newRow("mode injected") << "mode injected" << QStringList();
        QTest::newRow("limit") << "limit" << QStringList { "MODE #sala +l 5" };
        QTest::newRow("no limit") << "no limit" << QStringList { "MODE #sala -l" };
        QTest::newRow("key") << "key" << QStringList { "MODE #sala +k clave" };
        QTest::newRow("key injected") << "key injected" << QStringList();
        QTest::newRow("ban list") << "ban list" << QStringList { "MODE #sala +b" };
        QTest::newRow("ban list injected") << "ban list injected" << QStringList();
        QTest::newRow("time") << "time" << QStringList { "TIME" };
        QTest::newRow("motd") << "motd" << QStringList { "MOTD" };
        QTest::newRow("history without the capability") << "history" << QStringList();
        // The harness connects without TLS, and identifyNick then writes nothing.
        // sessionIdentifyPassword has the encrypted case.
        QTest::newRow("identify over plain text") << "identify" << QStringList();
    }
    void commandLines()
    {
        QFETCH(QString, op);
        QFETCH(QStringList, lines);
        Registered h;
        QVERIFY(h.setUp());
        IRCService& e = *h.engine;
        // Calls are stored and not made here, so building the table writes nothing and one row
        // runs one command.
        const QHash<QString, std::function<bool()>> ops {
            { "whois", [&] { return e.sendWhois("Bea"); } },
            { "whois injected", [&] { return e.sendWhois("Bea\r\nQUIT"); } },
            { "names", [&] { return e.sendNames("Sala"); } },
            { "list", [&] { return e.sendList(""); } },
            { "list filtered", [&] { return e.sendList(">5"); } },
            { "who", [&] { return e.sendWho("#SALA"); } },
            { "back", [&] { return e.sendBack(); } },
            { "service", [&] { return e.sendServiceMessage(" NickServ ", "help  me"); } },
            { "service injected", [&] { return e.sendServiceMessage("NickServ", "help\nQUIT"); } },
            { "nick", [&] { return e.changeNick("  Nuevo "); } },
            { "same nick", [&] { return e.changeNick("ana"); } },
            { "blank nick", [&] { return e.changeNick("   "); } },
            { "nick injected", [&] { return e.changeNick("a\nQUIT"); } },
            { "part", [&] { return e.partChannel("sala"); } },
            { "status", [&] { return !e.checkNickStatus("Bea").isCompleted(); } },
            { "status injected", [&] { return !e.checkNickStatus("Bea\rQUIT").isCompleted(); } },
            { "chanserv", [&] { return e.sendChanServCommand("Sala", "OP", "Bea"); } },
            { "chanserv bare", [&] { return e.sendChanServCommand("#sala", "INFO"); } },
            { "modes", [&] { return e.requestChannelModes("sala"); } },
            { "mode on", [&] { return e.toggleChannelMode("#sala", "m", true); } },
            { "mode injected", [&] { return e.toggleChannelMode("#sala", "m\r\nQUIT", true); } },
            { "limit", [&] { return e.setChannelLimit("#sala", 5); } },
            { "no limit", [&] { return e.setChannelLimit("#sala", std::nullopt); } },
            { "key", [&] { return e.setChannelKey("#sala", QString("clave")); } },
            { "key injected", [&] { return e.setChannelKey("#sala", QString("a\nQUIT")); } },
            { "ban list", [&] { return e.requestBanList("#sala"); } },
            { "ban list injected", [&] { return e.requestBanList("#sala\nQUIT"); } },
            { "time", [&] { return e.timeCommand(); } },
            { "motd", [&] { return e.motdCommand(); } },
            { "history", [&] { return e.requestHistory("#sala"); } },
            { "identify", [&] { return e.identifyNick("clave"); } },
        };
        // A row without an entry would get an empty std::function from value(), and calling that
        // throws; this check turns the mistake into a readable failure.
        QVERIFY(ops.contains(op));
        bool written = false;
        QCOMPARE(h.linesWrittenBy([&] { written = ops.value(op)(); }), lines);
        QCOMPARE(written, !lines.isEmpty());
        // Guards the rows with "QUIT" in them: had it reached the server as a command, the
        // connection might be gone.
        QVERIFY(e.hasActiveConnection());
    }

    // The nick asked for is the one a reconnect registers with, even before
    // the server confirmed it; a refused or empty change keeps the old one.
    void changedNickIsUsedForReconnect_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("nickLine");
        QTest::newRow("new nick") << "  Nuevo "
                                  << "NICK Nuevo";
        QTest::newRow("same nick") << "ana"
                                   << "NICK ana";
        QTest::newRow("blank") << "   "
                               << "NICK ana";
        QTest::newRow("line break") << "a\nQUIT"
                                    << "NICK ana";
    }
    void changedNickIsUsedForReconnect()
    {
        QFETCH(QString, nick);
        QFETCH(QString, nickLine);
        Registered h;
        QVERIFY(h.setUp());
        // The result is not checked, because three of the four rows are changes that are refused
        // or make no difference. What matters is the nick used after the link is lost.
        h.engine->changeNick(nick);
        QVERIFY(h.reconnect());
        const auto line = h.server.waitForLine(QRegularExpression("^NICK "));
        QVERIFY(line);
        QCOMPARE(line->text, nickLine);
    }

    void commandsWithoutConnectionSendNothing()
    {
        Registered h;
        QVERIFY(h.setUp());
        h.server.closeConnection();
        // Waits for the engine to notice the loss. Until then it may still treat the connection as
        // usable, and the count below would prove nothing.
        QVERIFY(QTest::qWaitFor([&] { return !h.engine->hasActiveConnection(); }, 5000));
        const int before = h.clientLines().size();
        h.engine->changeNick("Nuevo");
        h.engine->sendChanServCommand("#sala", "OP", "Bea");
        h.engine->sendWhois("Bea");
        h.settle();
        QCOMPARE(h.clientLines().size(), before);
        // A command that could not be sent must not leave an empty conversation with the service
        // behind.
        QVERIFY(!h.engine->channel("chanserv"));
        // The nick change that could not leave is not the reconnect's nick.
        h.clock.advance(IRCService::kReconnectFirstDelayMs);
        QVERIFY(h.server.waitForConnection(2));
        const auto line = h.server.waitForLine(QRegularExpression("^NICK "));
        QVERIFY(line);
        QCOMPARE(line->text, QString("NICK ana"));
    }

    void sendAway_data()
    {
        // `text` is what the caller passes, with no value meaning "no longer away". `line`, `away`
        // and `message` are what the server and the listeners must then get.
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<QString>("defaultMessage");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("away");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing") << std::optional<QString>() << "Ocupado"
                                 << "AWAY" << false << "-";
        // An empty text is a request to be away with the default message. Without a default, as in
        // the next row, it turns into a plain AWAY, which in IRC ends the away state.
        QTest::newRow("empty with default") << std::optional<QString>("") << "Ocupado"
                                            << "AWAY :Ocupado" << true << "Ocupado";
        QTest::newRow("empty without default") << std::optional<QString>("") << ""
                                               << "AWAY" << false << "-";
        // The blanks belong to the message: they go out, to the listeners and into the cache
        // unchanged.
        QTest::newRow("text not trimmed") << std::optional<QString>(" comiendo ") << "Ocupado"
                                          << "AWAY : comiendo " << true << " comiendo ";
    }
    void sendAway()
    {
        QFETCH(std::optional<QString>, text);
        QFETCH(QString, defaultMessage);
        QFETCH(QString, line);
        QFETCH(bool, away);
        QFETCH(QString, message);
        Registered h;
        QVERIFY(h.setUp());
        // The row without a default relies on a new engine having none.
        if (!defaultMessage.isEmpty())
            h.engine->setDefaultAwayMessage(defaultMessage);
        QStringList status;
        QList<WhoisInfo> whois;
        // Flag and text are joined into one string, "1Ocupado" for away and "0-" for back.
        h.engine->addAwayStatusListener([&](bool a, const std::optional<QString>& m) { status << QString::number(a) + show(m); });
        h.engine->addWhoisListener([&](const WhoisInfo& w) { whois << w; });
        QCOMPARE(h.linesWrittenBy([&] { h.engine->sendAway(text); }), QStringList { line });
        QCOMPARE(status, QStringList { QString::number(away) + message });
        // No WHOIS was answered here: sendAway itself updates our own cached entry and announces
        // it, so views that show WHOIS data follow along.
        QCOMPARE(whois.size(), 1);
        QCOMPARE(whois[0].nick(), QString("ana"));
        QCOMPARE(whois[0].isAway(), away);
        QCOMPARE(show(whois[0].awayMessage()), message);
        QCOMPARE(describe(*h.engine->getWhoisInfo("ANA")), describe(whois[0]));
    }

    void awayKeepsCachedOwnEntryAndBackTellsNobody()
    {
        Registered h;
        QVERIFY(h.setUp());
        QVERIFY(h.engine->sendWhois("ana"));
        QVERIFY(h.feed({ ":srv 311 ana ana u h * :Ana", ":srv 318 ana ana :End" }));
        int heard = 0;
        h.engine->addAwayStatusListener([&](bool, const std::optional<QString>&) { ++heard; });
        h.engine->addWhoisListener([&](const WhoisInfo&) { ++heard; });
        h.engine->sendAway(QString("fuera"));
        // One call from the away listener and one from the WHOIS listener.
        QCOMPARE(heard, 2);
        // Only the away fields change; user, host and real name from the answered WHOIS are kept.
        QCOMPARE(describe(*h.engine->getWhoisInfo("ana")), QString("ana|u|h|Ana|-|-|-|-||away|fuera|user|-|plain"));
        // sendBack writes the same line as sendAway without a value, but tells no listener and
        // leaves the cached entry away. Callers that need the change announced have to use
        // sendAway.
        QCOMPARE(h.linesWrittenBy([&] { h.engine->sendBack(); }), QStringList { "AWAY" });
        QCOMPARE(heard, 2);
        QVERIFY(h.engine->getWhoisInfo("ana")->isAway());
    }

    // An away line that could not be written changes nothing: nobody is
    // told the user is away, since the server was not.
    void awayNotWrittenTellsNobody()
    {
        // setUp is left out on purpose, so the engine has never connected.
        Registered h;
        h.engine->setDefaultAwayMessage(QStringLiteral("Ocupado"));
        int heard = 0;
        h.engine->addAwayStatusListener([&](bool, const std::optional<QString>&) { ++heard; });
        h.engine->addWhoisListener([&](const WhoisInfo&) { ++heard; });
        QVERIFY(!h.engine->sendAway(QString("fuera")));
        // A null QString still makes an optional that holds a value, so this is the "use the
        // default message" case and not the "back" one.
        QVERIFY(!h.engine->sendAway(QString()));
        QCOMPARE(heard, 0);
    }

    // Private conversations opened and closed by hand stay local: nothing
    // goes out, the user-list listeners hear of each change, and a channel
    // or a name that could never be a target is refused.
    void privateConversationsByHand_data()
    {
        // `key` is the name the conversation is stored under; a null one marks a row that must be
        // refused.
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("key");
        QTest::newRow("typed case") << "Bea"
                                    << "bea";
        QTest::newRow("blanks around") << "  Bea "
                                       << "bea";
        // Only letters are lower-cased. Brackets, caret and bar stay as they are, so "[" and "{"
        // remain different characters in a key.
        QTest::newRow("odd nick") << "[Zed]^`{}|"
                                  << "[zed]^`{}|";
        QTest::newRow("blank") << "   " << QString();
        QTest::newRow("channel") << "#sala" << QString();
        QTest::newRow("line break") << "bea\r\nQUIT" << QString();
        QTest::newRow("inner blank") << "be a" << QString();
    }
    void privateConversationsByHand()
    {
        QFETCH(QString, nick);
        QFETCH(QString, key);
        Registered h;
        QVERIFY(h.setUp());
        QVERIFY(h.withChannel("#sala"));
        QStringList notified;
        h.engine->addUserListListener([&](const QString& c) { notified << c; });
        bool opened = false;
        QCOMPARE(h.linesWrittenBy([&] { opened = h.engine->openPrivateConversation(nick); }), QStringList {});
        QCOMPARE(opened, !key.isEmpty());
        // In the refused rows the one conversation left is "#sala". Closing by hand is refused for
        // it too: a channel has to be left with partChannel.
        if (key.isEmpty()) {
            QCOMPARE(notified, QStringList {});
            QCOMPARE(h.engine->conversations().size(), 1);
            QVERIFY(!h.engine->removePrivateConversation("#sala"));
            QVERIFY(h.engine->channel("#sala"));
            return;
        }
        QVERIFY(h.engine->channel(key));
        QVERIFY(h.engine->channel(key)->messages().isEmpty());
        // Opening it again keeps the one conversation.
        QVERIFY(h.engine->openPrivateConversation(nick));
        QCOMPARE(h.engine->conversations().size(), 2);
        QCOMPARE(notified, QStringList { key });

        bool closed = false;
        // Closed by the nick as typed.
        QCOMPARE(h.linesWrittenBy([&] { closed = h.engine->removePrivateConversation(nick.trimmed()); }), QStringList {});
        QVERIFY(closed);
        QVERIFY(!h.engine->channel(key));
        // Nothing is left to close: the call reports false and, as the next line shows, notifies
        // nobody.
        QVERIFY(!h.engine->removePrivateConversation(key));
        QCOMPARE(notified, (QStringList { key, key }));
    }

    void partChannel_data()
    {
        // `remembered` tells whether leaving by hand is noted in userPartedChannels. Of these rows
        // that happens for the main channel alone.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isCurrent");
        QTest::addColumn<bool>("remembered");
        QTest::newRow("main channel") << "#Orbelnet" << false << true;
        QTest::newRow("other channel") << "#sala" << false << false;
        QTest::newRow("current channel") << "sala" << true << false;
    }
    void partChannel()
    {
        QFETCH(QString, name);
        QFETCH(bool, isCurrent);
        QFETCH(bool, remembered);
        Registered h;
        QVERIFY(h.setUp());
        const QString key = IRCService::normalizeChannelName(name);
        QVERIFY(h.withChannel(key));
        QVERIFY(h.withChannel("#otra"));
        // The channel our last JOIN entered is the current one.
        QVERIFY(h.feed({ ":ana!a@h JOIN " + key }));
        // Entering a second channel moves the current one away from the channel that is about to
        // be left.
        if (!isCurrent)
            QVERIFY(h.feed({ ":ana!a@h JOIN #otra" }));
        QCOMPARE(h.engine->currentChannel(), std::optional<QString>(isCurrent ? key : QString("#otra")));
        // Checked beforehand so that the negative checks after the part really show a removal.
        QVERIFY(h.engine->conversations().sessionChannels().contains(key));
        QVERIFY(h.engine->isChannelJoined(name));
        QStringList notified;
        h.engine->addUserListListener([&](const QString& c) { notified << c; });
        // The conversation goes as soon as the line is written; no PART from the server is fed
        // before the checks below.
        QCOMPARE(h.linesWrittenBy([&] { h.engine->partChannel(name); }), QStringList { "PART " + key });
        QCOMPARE(notified, QStringList { key });
        QVERIFY(!h.engine->channel(key));
        QVERIFY(!h.engine->isChannelJoined(key));
        QVERIFY(!h.engine->conversations().isPendingJoin(key));
        QVERIFY(!h.engine->conversations().sessionChannels().contains(key));
        // Leaving the current channel leaves none current, with no switch to "#otra" although that
        // is still open. Leaving another one does not touch the current channel.
        QCOMPARE(h.engine->currentChannel().has_value(), !isCurrent);
        QCOMPARE(h.engine->userPartedChannels().contains(key), remembered);
    }

    void whoRefreshIsDebounced_data()
    {
        QTest::addColumn<bool>("dropped");
        QTest::newRow("connected") << false;
        QTest::newRow("connection dropped") << true;
    }
    void whoRefreshIsDebounced()
    {
        QFETCH(bool, dropped);
        Registered h;
        QVERIFY(h.setUp());
        QVERIFY(h.withChannel("#c"));
        // The first join starts the wait. The two that follow 500 ms later fall inside it, one of
        // them with a colon before the channel.
        QVERIFY(h.feed({ ":bea!b@h JOIN #c" }));
        h.clock.advance(500);
        QVERIFY(h.feed({ ":cris!c@h JOIN #c", ":dani!d@h JOIN :#c" }));
        if (dropped) {
            h.server.closeConnection();
            QVERIFY(QTest::qWaitFor([&] { return !h.engine->isConnected(); }, 5000));
        }
        // On every connection, the first one and any reconnect.
        auto whoLines = [&] {
            QStringList out;
            for (int c = 0; c < h.server.connectionCount(); ++c)
                out << h.server.texts(c).filter(QRegularExpression("^WHO "));
            return out;
        };
        // 500 ms have passed since the first join, so this reaches one millisecond before the
        // delay is over, and nothing may have been written.
        h.clock.advance(IRCService::kWhoRefreshDelayMs - 501);
        h.settle();
        QCOMPARE(whoLines().size(), 0);
        h.clock.advance(1);
        // Leaves ample time, whichever of the three joins the delay is counted from, and for a
        // second refresh if one were wrongly queued. One WHO for three joins is what must come
        // out; after a lost link it is none.
        h.clock.advance(IRCService::kWhoRefreshDelayMs * 2);
        h.settle();
        QCOMPARE(whoLines(), dropped ? QStringList() : QStringList { "WHO #c" });
        if (dropped)
            return;
        // The refresh done, a later join asks again.
        QVERIFY(h.feed({ ":eva!e@h JOIN #c" }));
        h.clock.advance(IRCService::kWhoRefreshDelayMs);
        h.settle();
        QCOMPARE(whoLines(), QStringList({ "WHO #c", "WHO #c" }));
    }

    void nickStatus()
    {
        Registered h;
        QVERIFY(h.setUp());
        std::vector<std::optional<int>> results;
        // Unanswered: nothing after 10 s.
        h.engine->checkNickStatus("Bea").wait([&](std::optional<int> v) { results.push_back(v); });
        // The time limit is exact: still open one millisecond before it, completed without a value
        // at it.
        h.clock.advance(IRCService::kNickStatusTimeoutMs - 1);
        QVERIFY(results.empty());
        h.clock.advance(1);
        QCOMPARE(results, std::vector<std::optional<int>> { std::nullopt });

        // Two overlapping checks: the answer completes the later one, the
        // earlier ends with nothing at its own 10 s.
        results.clear();
        // The two callbacks write different values so that the results show who was called: the
        // earlier check would give 103 for an answer of 3 and gives -1 for none, the later one
        // gives the plain number.
        h.engine->checkNickStatus(" bea ").wait([&](std::optional<int> v) { results.push_back(v ? *v + 100 : -1); });
        h.clock.advance(1000);
        auto later = h.engine->checkNickStatus("BEA");
        later.wait([&](std::optional<int> v) { results.push_back(v); });
        // The sender has to have both the nick of the service and the services' host;
        // nickStatusOnlyFromTheService covers what happens otherwise.
        const QString service = ":" + deployment().nickServiceNick() + "!s@" + kTestServicesHost + " NOTICE ana :STATUS ";
        QVERIFY(h.feed({ service + "Bea 3" }));
        QCOMPARE(results, std::vector<std::optional<int>> { 3 });
        QVERIFY(later.isCompleted());
        // The earlier check gets its own end after the answer went to the later one. The later one
        // is already completed and must not report again when its own limit passes.
        h.clock.advance(IRCService::kNickStatusTimeoutMs);
        QCOMPARE(results, (std::vector<std::optional<int>> { 3, -1 }));
        // Nothing is waiting any more: a late answer completes nothing.
        QVERIFY(h.feed({ service + "Bea 1" }));
        QCOMPARE(results, (std::vector<std::optional<int>> { 3, -1 }));

        // The nick service's answer completes the query at once.
        results.clear();
        h.engine->checkNickStatus("Bea").wait([&](std::optional<int> v) { results.push_back(v); });
        QVERIFY(h.feed({ service + "Bea 3" }));
        QCOMPARE(results, std::vector<std::optional<int>> { 3 });
    }

    // Only the nick service itself answers STATUS. A sender that merely
    // takes one of its names, or its host under another nick, is not
    // believed: its line stays an ordinary line, and the service's own
    // answer (either of its names, from the services' host) still
    // completes the question.
    void nickStatusOnlyFromTheService_data()
    {
        // `impostor` is a complete line that must not be believed, `service` the nick under which
        // the real answer comes afterwards.
        QTest::addColumn<QString>("impostor");
        QTest::addColumn<QString>("service");
        const QString status = QStringLiteral("STATUS Judgetester 3");
        QTest::newRow("NickServ from a user's host")
            << ":NickServ!judge@user.example NOTICE ana :" + status << "nick";
        QTest::newRow("NickServ in a private message")
            << ":NickServ!judge@user.example PRIVMSG ana :" + status << "NickServ";
        QTest::newRow("the service's nick while the services are away")
            << ":nick!services@user.example NOTICE ana :" + status << "nick";
        // The host must match as a whole, so the services' host followed by more labels is a
        // different host.
        QTest::newRow("a host that only begins like the services'")
            << ":NickServ!services@" + kTestServicesHost + ".user.example NOTICE ana :" + status << "nick";
        // The host is what follows the "@"; the same text before it is just a user name.
        QTest::newRow("the services' host as the user name")
            << ":NickServ!" + kTestServicesHost + "@user.example NOTICE ana :" + status << "nick";
        QTest::newRow("another nick from the services' host")
            << ":Judgetester!services@" + kTestServicesHost + " NOTICE ana :" + status << "nick";
        QTest::newRow("a bare name, no host") << ":NickServ NOTICE ana :" + status << "nick";
    }
    void nickStatusOnlyFromTheService()
    {
        QFETCH(QString, impostor);
        QFETCH(QString, service);
        Registered h;
        QVERIFY(h.setUp());
        std::vector<std::optional<int>> results;
        h.engine->checkNickStatus("Judgetester").wait([&](std::optional<int> v) { results.push_back(v); });
        QVERIFY(h.feed({ impostor }));
        QVERIFY(results.empty());
        // The line is not swallowed either: it is shown like any other message and not marked as
        // coming from a service.
        QCOMPARE(h.messages.size(), 1);
        QCOMPARE(h.messages.first().message(), QStringLiteral("STATUS Judgetester 3"));
        QVERIFY(!h.messages.first().isFromService());

        // The real answer carries 1 where the impostor said 3, so the result shows which line was
        // used. The host is in upper case and still matches, and the answer itself is not shown as
        // a message.
        QVERIFY(h.feed({ ":" + service + "!services@" + kTestServicesHost.toUpper() + " NOTICE ana :STATUS Judgetester 1" }));
        QCOMPARE(results, std::vector<std::optional<int>> { 1 });
        QCOMPARE(h.messages.size(), 1);
    }

    // A command to a network service is one line or nothing: the service
    // runs each message as one command, so a text cut in two would run its
    // tail as a second command. A refused command writes nothing, leaves no
    // conversation behind and gives its Spanish reason.
    void serviceCommandsAreNeverSplit_data()
    {
        // The short rows matter as much as the long ones: they show that a command of more than
        // 300 characters still passes, unchanged and in one line.
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("line"); // "" when refused
        QTest::newRow("ChanServ SET of 600 characters") << "chanserv long" << QString();
        QTest::newRow("ChanServ SET that fits one line")
            << "chanserv fits"
            << "PRIVMSG ChanServ :SET #sala DESC " + QString(300, u'x');
        QTest::newRow("nick service, 600 characters") << "nick long" << QString();
        QTest::newRow("HostServ, 600 characters") << "hostserv long" << QString();
        QTest::newRow("vhost robot, 600 characters") << "robot long" << QString();
        // The limit is counted in bytes. 250 times "ñ" is 500 bytes in UTF-8, and with the 19 of
        // "PRIVMSG nick :INFO " that makes 519, over the 512 an IRC line may have. The 300 plain
        // letters below come to 319.
        QTest::newRow("nick service, 250 characters of two bytes") << "nick wide" << QString();
        QTest::newRow("nick service that fits") << "nick fits"
                                                << "PRIVMSG nick :INFO " + QString(300, u'x');
    }
    void serviceCommandsAreNeverSplit()
    {
        QFETCH(QString, op);
        QFETCH(QString, line);
        Registered h;
        QVERIFY(h.setUp());
        IRCService& e = *h.engine;
        const QString longText(600, u'x');
        // Filled by the engine when it refuses. It has to stay empty when the command goes out,
        // which the last comparison checks for the rows that fit.
        QString refusal;
        const QHash<QString, std::function<bool()>> ops {
            { "chanserv long", [&] { return e.sendChanServCommand("#sala", "SET", "DESC " + longText, &refusal); } },
            { "chanserv fits", [&] { return e.sendChanServCommand("#sala", "SET", "DESC " + QString(300, u'x'), &refusal); } },
            { "nick long", [&] { return e.sendServiceMessage(deployment().nickServiceNick(), "INFO " + longText, &refusal); } },
            { "nick wide", [&] { return e.sendServiceMessage(deployment().nickServiceNick(), "INFO " + QString(250, u'ñ'), &refusal); } },
            { "nick fits", [&] { return e.sendServiceMessage(deployment().nickServiceNick(), "INFO " + QString(300, u'x'), &refusal); } },
            { "hostserv long", [&] { return e.sendServiceMessage("HostServ", "REQUEST " + longText, &refusal); } },
            { "robot long", [&] { return e.sendServiceMessage(deployment().vhostBotNick(), "REQUEST " + longText, &refusal); } },
        };
        bool sent = false;
        QCOMPARE(h.linesWrittenBy([&] { sent = ops.value(op)(); }), line.isEmpty() ? QStringList() : QStringList { line });
        QCOMPARE(sent, !line.isEmpty());
        QCOMPARE(refusal, line.isEmpty() ? IRCService::kServiceCommandTooLongText : QString());
        if (line.isEmpty())
            QVERIFY(!e.channel("chanserv"));
    }

    void ignoreList()
    {
        Registered h;
        QVERIFY(h.setUp());
        // Nicks are ignored without regard to case. The switch for all private messages is
        // separate from this list and is tested on its own below.
        QVERIFY(h.engine->sendIgnore("molesto"));
        QVERIFY(h.engine->isUserIgnored("Molesto"));
        QVERIFY(h.engine->isUserIgnored("MOLESTO"));
        QVERIFY(!h.engine->isUserIgnored("otro"));
        h.engine->setIgnoreAllPrivates(true);
        QVERIFY(h.engine->ignoresAllPrivates());
        h.engine->setIgnoreAllPrivates(false);
        QVERIFY(!h.engine->ignoresAllPrivates());
    }

    // The password marked for the session identifies the nick again after
    // a reconnect; a blank one forgets it.
    void sessionIdentifyPassword_data()
    {
        QTest::addColumn<QString>("marked");
        QTest::addColumn<QStringList>("identify");
        // "%1" stands for the nick of the service and is filled in at the comparison, since it
        // comes from the deployment settings.
        QTest::newRow("trimmed") << "  secreto " << QStringList { "PRIVMSG %1 :identify secreto" };
        QTest::newRow("blank forgets") << "   " << QStringList();
    }
    void sessionIdentifyPassword()
    {
        QFETCH(QString, marked);
        QFETCH(QStringList, identify);
        Registered h;
        // Does not go through setUp, because the password is sent over TLS only and the usual
        // harness connects in plain text. The settings must name the test CA before the engine
        // connects, or the server's certificate would not be accepted.
        QVERIFY(h.server.listen(ScriptedIrcServer::Mode::Tls));
        DeploymentSettings::setInstance(loopbackDeploymentSettings(h.server.address(), TestCa::instance().caCertPath()));
        // The rule stays in place for the second connection, so the reconnect registers without
        // further help from the test.
        h.server.onLine(QRegularExpression("^USER "), { ":srv 001 ana :Hola" });
        h.engine->connect(h.server.host(), "ana", h.server.port(), true, std::nullopt,
                          [&](std::optional<AsyncError> e) { h.connectResult = e; });
        QTRY_VERIFY(h.engine->isRegistered());
        // A first password that the second call has to replace, or forget if blank. If it
        // survived, "identify antigua" would appear among the lines below.
        h.engine->markSessionIdentifyPassword("antigua");
        h.engine->markSessionIdentifyPassword(marked);

        QVERIFY(h.reconnect());
        // Waits for both, since the password is sent as part of restoring the session, a fixed
        // delay after the reconnect; the clock may move only once that is under way.
        QTRY_VERIFY(h.engine->isRegistered() && !h.engine->isReconnecting());
        h.clock.advance(IRCService::kRestoreIdentifyDelayMs);
        h.settle();
        QCOMPARE(h.clientLines().filter(QRegularExpression(" :identify ")), identify.replaceInStrings("%1", deployment().nickServiceNick()));
    }

    // --- a real server ------------------------------------------------------------------

    void againstInspircd()
    {
        InspircdFixture ircd;
        WL_REQUIRE_SERVICE(ircd.start(), qPrintable(ircd.errorString()));
        DeploymentSettings::setInstance(ircd.deploymentSettings());
        struct Client {
            // Declared before the engine, which is constructed with it and needs it for as long as
            // it lives. Nothing in this test moves the clock; all progress comes from the server's
            // lines.
            ManualTimeSource clock;
            IRCService engine { clock };
            // Two layers: the outer one is empty while the outcome is still open, the inner one is
            // empty when registration went well and holds the error otherwise.
            std::optional<std::optional<AsyncError>> registered;
            void start(const InspircdFixture& s, const QString& nick)
            {
                // A failed connect is recorded as the outcome at once. After a good one the client
                // still has to wait for registration, and commands sent before that would be too
                // early.
                engine.connect(s.host(), nick, IRCService::kTlsPort, true, std::nullopt, [this](std::optional<AsyncError> e) {
                    if (e)
                        registered = e;
                    else
                        engine.waitForRegistration([this](std::optional<AsyncError> r) { registered = r; });
                });
            }
        } a, b;
        a.start(ircd, "Ana");
        b.start(ircd, "Beto");
        QVERIFY(QTest::qWaitFor([&] { return a.registered && b.registered; }, 10'000));
        QVERIFY(!a.registered->has_value() && !b.registered->has_value());
        // Ana enters first and alone, which makes her the channel operator; the "@" checked near
        // the end depends on this order.
        a.engine.joinChannel("#Prueba");
        QVERIFY(QTest::qWaitFor([&] { return a.engine.channel("#prueba") && a.engine.channel("#prueba")->hasUser("Ana"); }, 5000));
        b.engine.joinChannel("#prueba");
        QVERIFY(QTest::qWaitFor([&] { return a.engine.channel("#prueba")->hasUser("Beto"); }, 5000));

        std::optional<WhoisInfo> whois;
        // Filters by nick, because other WHOIS answers, such as those the engine asks for itself,
        // reach the same listener.
        a.engine.addWhoisListener([&](const WhoisInfo& w) { if (w.nick() == "Beto") whois = w; });
        a.engine.sendWhois("Beto");
        QVERIFY(QTest::qWaitFor([&] { return whois.has_value(); }, 5000));
        QVERIFY(whois->host() && !whois->host()->isEmpty());
        QVERIFY(whois->channels().join(' ').contains("#prueba"));

        std::optional<QList<ChannelListEntry>> list;
        a.engine.addListListener([&](const QList<ChannelListEntry>& l) { list = l; });
        a.engine.sendList();
        QVERIFY(QTest::qWaitFor([&] { return list.has_value(); }, 5000));
        QStringList listed;
        for (const auto& e : *list)
            listed << e.channel + ' ' + QString::number(e.users);
        // Looks for the entry and not for an exact list, so other channels on the server do not
        // matter. The 2 counts both clients.
        QVERIFY2(listed.contains("#prueba 2"), qPrintable(listed.join(", ")));

        std::optional<WhoAnswer> who;
        a.engine.addWhoListener([&](const WhoAnswer& l) { who = l; });
        a.engine.sendWho("#prueba");
        QVERIFY(QTest::qWaitFor([&] { return who.has_value(); }, 5000));
        QStringList nicks;
        QCOMPARE(who->mask, QString("#prueba"));
        for (const auto& e : who->entries)
            nicks << e.nick;
        // The order of a WHO answer is up to the server.
        nicks.sort();
        QCOMPARE(nicks, QStringList({ "Ana", "Beto" }));
        QCOMPARE(show(a.engine.channel("#prueba")->getUserMode("Ana")), QString("@"));
        QVERIFY(a.engine.channel("#prueba")->userHost("Beto").has_value());
    }
};

// The include after this line is needed because the class with Q_OBJECT is defined in a .cpp file:
// without it the code generated by moc would not be compiled in, and linking would fail.
WL_TEST_GUILESS_MAIN(TstIrcServiceQueries)
#include "tst_irc_service_queries.moc"
