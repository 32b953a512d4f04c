// Channel membership against a scripted server on a manual clock: joins,
// parts, kicks, quits, nick changes, names replies with every prefix form,
// MODE lines, topics, invitations, the mode operations and join refusals.

#include "engine_harness.h"
#include "inspircd_fixture.h"
#include "test_main.h"

#include <QTest>

namespace {

// A registered engine whose own nick is "Yo".
struct Session : EngineHarness {
    // One key per user-list call, in order of arrival. Tests clear it just before the step they
    // examine.
    QStringList userListEvents;

    // Runs the registration in its fixed order and gives up at the first step that fails:
    // connection, capabilities, welcome, server settings. The listener comes last, so user-list
    // calls made while registering are not recorded.
    bool setUp(const QStringList& caps = {}, const QString& isupport = {})
    {
        if (!connect(QStringLiteral("Yo")) || !server.waitForLineCount(3))
            return false;
        if (!enableCaps(caps))
            return false;
        if (!welcome(QStringLiteral("Yo")))
            return false;
        // Fed before any channel exists, so that a PREFIX given here already governs the first
        // names reply. Without it the engine's own default prefixes apply.
        if (!isupport.isEmpty() && !feed(QStringLiteral(":irc.test 005 Yo %1 :are supported").arg(isupport)))
            return false;
        engine->addUserListListener([this](const QString& c) { userListEvents << c; });
        return true;
    }

    bool feed(const QString& line) { return sendAndWait(line); }

    // A channel we are in, with the given names reply.
    bool inChannel(const QString& ch, const QString& names)
    {
        // The JOIN has to come first: a names reply for a channel we do not hold creates nothing,
        // as namesUpdatesAndChannelRules() checks.
        return feed(QStringLiteral(":Yo!y@me.example JOIN %1").arg(ch))
            && feed(QStringLiteral(":irc.test 353 Yo = %1 :%2").arg(ch, names));
    }

    // Settles before counting, so that lines still on their way fall before the mark and are not
    // later taken for an effect of the step under test.
    int mark()
    {
        settle();
        return int(clientLines().size());
    }
    // Settles again, so that what the last step or clock move made the engine write is included.
    // Several calls with one mark are cumulative: each returns everything since that mark.
    QStringList sentSince(int from)
    {
        settle();
        return clientLines().mid(from);
    }

    // The channel must exist, as the pointer is dereferenced at once. Where a channel may be gone,
    // the tests ask engine->channel() and compare with null.
    const IRCChannel& ch(const QString& key) { return *engine->channel(key); }

    // Reads the messages the harness collected, not the channel's own list, so the lines can still
    // be read after the channel itself was removed, as after our own kick. Each comes out as
    // "nick|text", and the key must equal the message's channel exactly.
    QStringList systemLines(const QString& key)
    {
        QStringList out;
        for (const IRCMessage& m : messages)
            if (m.isSystem() && m.channel() == key)
                out << m.nick() + QLatin1Char('|') + m.message();
        return out;
    }
};

using Prefixes = QMap<QString, QString>; // nick -> all prefixes held

} // namespace

// The tests that need an engine build their own Session, so no channel or clock carries over. The
// usual pattern is to feed server lines, then compare the channel, the listeners' calls and the
// lines the engine sent.
class TstIrcServiceMembership : public QObject {
    Q_OBJECT

private slots:
    // Someone else's JOIN opens the channel and lists the user, but does not make us a member of
    // it. It also shows that "#Canal" and "#canal" are one channel and that nicks keep their
    // spelling while being looked up in any case.
    void joinOfAnotherUser()
    {
        Session s;
        QVERIFY(s.setUp());
        // carl's WHOIS was answered: he signed on 10 s ago.
        QVERIFY(s.engine->sendWhois("carl"));
        // The sign-on time is in seconds since the epoch and has to come from the manual clock;
        // real time would give an age the engine's clock does not agree with.
        QVERIFY(s.feed(QStringLiteral(":irc.test 317 Yo carl 0 %1 :seconds idle, signon time").arg(s.clock.nowMs() / 1000 - 10)));
        QVERIFY(s.feed(":irc.test 318 Yo carl :End of /WHOIS list."));
        // Taken after carl's WHOIS went out, so that request is not counted among those the joins
        // cause.
        const int from = s.mark();
        QVERIFY(s.feed(":Bea!b@h.example JOIN #Canal"));
        QVERIFY(s.feed(":carl!c@h2 JOIN :#canal"));
        QVERIFY(s.engine->channel("#canal"));
        QCOMPARE(s.ch("#canal").users(), QStringList({ "Bea", "carl" }));
        QCOMPARE(s.ch("#canal").userHost("bea"), std::optional<QString>("h.example"));
        QCOMPARE(s.systemLines("#canal"), QStringList({ "Bea|→ se unió al canal", "carl|→ se unió al canal" }));
        const IRCMessage& line = s.ch("#canal").messages().first();
        QVERIFY(line.isSystem());
        // Join lines carry a message id, unlike the quit lines checked in
        // quitLeavesEveryChannel().
        QVERIFY(line.messageId() && !line.messageId()->isEmpty());
        QVERIFY(s.userListEvents.contains("#canal"));

        // Two joins within the refresh delay: one WHO; a WHOIS only for the
        // user without a fresh cached entry.
        s.clock.advance(2000);
        const QStringList sent = s.sentSince(from);
        QCOMPARE(sent.filter(QRegularExpression("^WHO #canal$")).size(), 1);
        QCOMPARE(sent.filter(QRegularExpression("^WHOIS ")), QStringList({ "WHOIS Bea" }));
        QVERIFY(!s.engine->conversations().isJoined("#canal"));
    }

    // A source that is a server name is not a user: the line is shown, but nobody is listed and
    // nobody is looked up.
    void joinFromAServerNameAddsOnlyTheLine()
    {
        Session s;
        QVERIFY(s.setUp());
        const int from = s.mark();
        QVERIFY(s.feed(":irc.orbelnet.net JOIN #canal"));
        QVERIFY(s.ch("#canal").users().isEmpty());
        QCOMPARE(s.systemLines("#canal"), QStringList({ "irc.orbelnet.net|→ se unió al canal" }));
        s.clock.advance(2000);
        // The pattern is open at its end, so it rules out WHO and WHOIS alike.
        QVERIFY(s.sentSince(from).filter(QRegularExpression("^WHO")).isEmpty());
    }

    void ownJoinConfirmsAndAsksForNamesAndTopic()
    {
        Session s;
        QVERIFY(s.setUp());
        int helpEvents = 0;
        // The comparison inside also fails the test if the later join of "#werewolf" is reported
        // here.
        s.engine->addHelpChannelJoinListener([&](const QString& c) {
            QCOMPARE(c, QString("#ayuda"));
            ++helpEvents;
        });
        // The name is put in lower case before it is sent, so the request and all later lookups
        // use "#ayuda".
        s.engine->joinChannel("#Ayuda");
        QVERIFY(s.server.waitForLine(QRegularExpression("^JOIN #ayuda$")));
        QVERIFY(s.engine->conversations().isPendingJoin("#ayuda"));
        // The server's JOIN line confirms at once, without the fallback.
        QVERIFY(s.feed(":Yo!y@me.example JOIN #ayuda"));
        QVERIFY(s.engine->conversations().isJoined("#ayuda"));
        QVERIFY(!s.engine->conversations().isPendingJoin("#ayuda"));
        QCOMPARE(s.engine->currentChannel(), std::optional<QString>("#ayuda"));
        QVERIFY(s.ch("#ayuda").hasUser("yo"));

        // A join the server made for us (no request of ours): NAMES and
        // TOPIC at once, after 0.5 s, 1.5 s and 3 s.
        const int from = s.mark();
        QVERIFY(s.feed(":Yo!y@me.example JOIN #werewolf"));
        int wolfEvents = 0;
        // Added after the JOIN was taken, yet in time: the event is due 500 ms later on the manual
        // clock, which has not moved.
        s.engine->addWerewolfChannelJoinListener([&](const QString&) { ++wolfEvents; });
        // One NAMES and one TOPIC, written without any move of the clock.
        QCOMPARE(s.sentSince(from).filter(QRegularExpression("^(NAMES|TOPIC) #werewolf$")).size(), 2);
        // The two steps pin the delay exactly: nothing at 499 ms, one call at 500 ms.
        s.clock.advance(499);
        QCOMPARE(wolfEvents, 0);
        s.clock.advance(1);
        QCOMPARE(wolfEvents, 1);
        // Brings the clock to 499 + 1 + 2500 = 3000 ms after the join, when the last requests fall
        // due.
        s.clock.advance(2500);
        // The later ones wait their turn in the paced follow-up queue, and
        // one still waiting is not queued twice: once it drained, three each.
        s.clock.advance(10'000);
        QCOMPARE(s.sentSince(from).filter(QRegularExpression("^NAMES #werewolf$")).size(), 3);
        QCOMPARE(s.sentSince(from).filter(QRegularExpression("^TOPIC #werewolf$")).size(), 3);
        QCOMPARE(helpEvents, 1);
        QCOMPARE(wolfEvents, 1);
    }

    // The users column is the complete list in order of arrival, with "Yo" first because the JOIN
    // came before the names reply. The two maps need not be complete: only the nicks they mention
    // are checked.
    void namesReplies_data()
    {
        QTest::addColumn<QStringList>("caps");
        QTest::addColumn<QString>("isupport");
        QTest::addColumn<QString>("names");
        QTest::addColumn<QStringList>("users");
        QTest::addColumn<Prefixes>("prefixes");
        QTest::addColumn<Prefixes>("hosts");

        QTest::newRow("one prefix each") << QStringList() << QString() << "@ana +bob ~carl %dan &eve hugo"
                                         << QStringList({ "Yo", "ana", "bob", "carl", "dan", "eve", "hugo" })
                                         << Prefixes({ { "ana", "@" }, { "bob", "+" }, { "carl", "~" }, { "dan", "%" }, { "eve", "&" }, { "hugo", "" } })
                                         << Prefixes();
        QTest::newRow("multi-prefix keeps every prefix")
            << QStringList({ "multi-prefix" }) << QString() << "@+ana ~@%+bob +carl"
            << QStringList({ "Yo", "ana", "bob", "carl" })
            << Prefixes({ { "ana", "@+" }, { "bob", "~@%+" }, { "carl", "+" } }) << Prefixes();
        // The leading "@+" are prefixes and the later "@" separates user and host. The colons of
        // an IPv6 address belong to the host, and our own entry gets its host too without being
        // listed twice.
        QTest::newRow("userhost-in-names records hosts")
            << QStringList({ "multi-prefix", "userhost-in-names" }) << QString()
            << "@+ana!a@h.example bob!b@2001:db8::1 Yo!y@me.example"
            << QStringList({ "Yo", "ana", "bob" }) << Prefixes({ { "ana", "@+" }, { "bob", "" } })
            << Prefixes({ { "ana", "h.example" }, { "bob", "2001:db8::1" }, { "Yo", "me.example" } });
        // The server's PREFIX replaces the default set: "!" now marks a member, while "~" and "%"
        // mean nothing, so "~carl" and "%dan" are not valid nicks and are left out.
        QTest::newRow("server prefix model") << QStringList() << "PREFIX=(Yov)!@+"
                                             << "!ana @+bob ~carl %dan"
                                             << QStringList({ "Yo", "ana", "bob" })
                                             << Prefixes({ { "ana", "!" }, { "bob", "@+" } }) << Prefixes();
        // Brackets, braces, bars, dashes, backticks and backslashes belong to nicks. A leading
        // digit, the dots of a server name and a "#" do not, so the last three words add nobody.
        QTest::newRow("every nick character") << QStringList() << QString()
                                              << "[Bot] a_b^c {x}|y -dash `q\\w 9lives irc.orbelnet.net #chan"
                                              << QStringList({ "Yo", "[Bot]", "a_b^c", "{x}|y", "-dash", "`q\\w" })
                                              << Prefixes({ { "[Bot]", "" } }) << Prefixes();
    }

    void namesReplies()
    {
        QFETCH(QStringList, caps);
        QFETCH(QString, isupport);
        QFETCH(QString, names);
        QFETCH(QStringList, users);
        QFETCH(Prefixes, prefixes);
        QFETCH(Prefixes, hosts);

        Session s;
        QVERIFY(s.setUp(caps, isupport));
        QVERIFY(s.feed(":Yo JOIN #c"));
        // Drops what the JOIN told, so the last comparison shows that one names reply leads to one
        // call, however many nicks it holds.
        s.userListEvents.clear();
        QVERIFY(s.feed(":irc.test 353 Yo = #c :" + names));
        const IRCChannel& c = s.ch("#c");
        QCOMPARE(c.users(), users);
        for (auto it = prefixes.cbegin(); it != prefixes.cend(); ++it) {
            QCOMPARE(c.userPrefixes(it.key()), it.value());
            // The mode shown is the first of the prefixes held, the highest: "~@%+" shows "~", and
            // a member without prefixes shows none rather than an empty string.
            const std::optional<QString> shown = it.value().isEmpty() ? std::nullopt : std::optional<QString>(it.value().left(1));
            QCOMPARE(c.getUserMode(it.key()), shown);
        }
        for (auto it = hosts.cbegin(); it != hosts.cend(); ++it)
            QCOMPARE(c.userHost(it.key()), std::optional<QString>(it.value()));
        QCOMPARE(s.userListEvents, QStringList({ "#c" }));
    }

    void namesUpdatesAndChannelRules()
    {
        Session s;
        QVERIFY(s.setUp({ "multi-prefix" }));
        QVERIFY(s.inChannel("#c", "@+bob carl"));
        // A later plain name keeps the member's prefixes.
        QVERIFY(s.feed(":irc.test 353 Yo = #c :bob %carl"));
        // A plain "bob" does not take away the "@+" known before, while the "%" in the same reply
        // is new for carl and is recorded.
        QCOMPARE(s.ch("#c").userPrefixes("bob"), QString("@+"));
        QCOMPARE(s.ch("#c").userPrefixes("carl"), QString("%"));
        // Names replies never create channels, nor one named like our nick.
        QVERIFY(s.feed(":irc.test 353 Yo = #otro :ana"));
        QVERIFY(s.feed(":irc.test 353 Yo = #yo :ana"));
        QVERIFY(!s.engine->channel("#otro"));
        QVERIFY(!s.engine->channel("#yo"));

        // End of names with our nick listed confirms the join; WHO 0.5 s later.
        s.engine->joinChannel("#d");
        QVERIFY(s.server.waitForLine(QRegularExpression("^JOIN #d$")));
        QVERIFY(s.engine->conversations().isPendingJoin("#d"));
        // The source is the server and not our nick, so this is no JOIN of ours. That leaves the
        // confirmation to the end of the names list below.
        QVERIFY(s.feed(":irc.test JOIN #d"));
        QVERIFY(s.feed(":irc.test 331 Yo #d :No topic is set"));
        QVERIFY(s.feed(":irc.test 353 Yo = #d :@Yo ana"));
        const int from = s.mark();
        QVERIFY(s.feed(":irc.test 366 Yo #d :End of /NAMES list."));
        QVERIFY(s.engine->conversations().isJoined("#d"));
        QVERIFY(!s.engine->conversations().isPendingJoin("#d"));
        // Nothing before the clock moves, then exactly one WHO at 500 ms; both checks count from
        // the same mark.
        QVERIFY(s.sentSince(from).filter(QRegularExpression("^WHO #d$")).isEmpty());
        s.clock.advance(500);
        QCOMPARE(s.sentSince(from).filter(QRegularExpression("^WHO #d$")).size(), 1);
    }

    // The prefixes column holds what the named members must have after the MODE line, starting
    // from the names reply in the second column.
    void modeLines_data()
    {
        QTest::addColumn<QString>("isupport");
        QTest::addColumn<QString>("names");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<Prefixes>("prefixes");

        QTest::newRow("+o-v") << QString() << "ana +bob"
                              << "+o-v ana bob" << Prefixes({ { "ana", "@" }, { "bob", "" } });
        // Taking "@" from "@+bob" has to leave "+". This works only if all prefixes are held and
        // not just the highest.
        QTest::newRow("-o keeps voice") << QString() << "@+bob"
                                        << "-o bob" << Prefixes({ { "bob", "+" } });
        QTest::newRow("-v of a non-voiced op") << QString() << "@bob"
                                               << "-v bob" << Prefixes({ { "bob", "@" } });
        // The nick arrives as a trailing argument and in other case. The result is "@+" and not
        // "+@": prefixes are held in order of rank, not of arrival.
        QTest::newRow("+o adds to voice") << QString() << "+bob"
                                          << "+o :Bob" << Prefixes({ { "bob", "@+" } });
        // The letter b takes the mask as its argument, which leaves "ana" for o. If b took none, o
        // would be applied to the mask and ana would stay without "@".
        QTest::newRow("+bo mask then nick") << QString() << "ana"
                                            << "+bo *!*@x ana" << Prefixes({ { "ana", "@" } });
        // Arguments are handed out letter by letter: "secreto" to k, "10" to l, "ana" to o.
        QTest::newRow("+kl then nick") << QString() << "ana"
                                       << "+klo secreto 10 ana" << Prefixes({ { "ana", "@" } });
        // This server ranks only o and v. The h still uses up "ana" without giving her a prefix,
        // so that v reaches "bob".
        QTest::newRow("unranked letter keeps arguments aligned")
            << "PREFIX=(ov)@+"
            << "ana bob"
            << "+hv ana bob" << Prefixes({ { "ana", "" }, { "bob", "+" } });
        QTest::newRow("unknown nick") << QString() << "ana"
                                      << "+o nadie" << Prefixes({ { "ana", "" } });
    }

    void modeLines()
    {
        QFETCH(QString, isupport);
        QFETCH(QString, names);
        QFETCH(QString, mode);
        QFETCH(Prefixes, prefixes);

        Session s;
        QVERIFY(s.setUp({ "multi-prefix" }, isupport));
        QVERIFY(s.inChannel("#c", names));
        // The prefixes are read after feed() has returned, so the engine has had its chance to
        // apply the whole line.
        QVERIFY(s.feed(":op!o@h MODE #c " + mode));
        for (auto it = prefixes.cbegin(); it != prefixes.cend(); ++it)
            QCOMPARE(s.ch("#c").userPrefixes(it.key()), it.value());
    }

    // Rows for applyChannelModeString() on a bare channel with the member "ana" and no engine. The
    // result says whether anything changed at all; the last two columns separate whose prefixes
    // changed from changes to the channel's modes.
    void modeStrings_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("modes");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("limit");           // -1: none
        QTest::addColumn<QStringList>("members"); // whose prefixes changed
        QTest::addColumn<bool>("modesChanged");   // anything but prefixes

        const QStringList none;
        QTest::newRow("+k stores the key") << ""
                                           << "+k" << QStringList({ "secreto" }) << true << "+k"
                                           << "secreto" << -1 << none << true;
        // Asterisks stand for a key the server does not show. They must not replace the real key
        // held, so "viejo" stays and the modes count as unchanged.
        QTest::newRow("+k shown hidden keeps the held key") << "+k"
                                                            << "+k" << QStringList({ "********" }) << true << "+k"
                                                            << "viejo" << -1 << none << false;
        // With no key held, the mode k is set but the asterisks are not stored as its key. The
        // leading colon of a trailing argument does not hide them.
        QTest::newRow("+k shown hidden, none held") << ""
                                                    << "+k" << QStringList({ ":***" }) << true << "+k"
                                                    << "" << -1 << none << true;
        QTest::newRow("-k clears it") << "+k"
                                      << "-k" << QStringList({ "secreto" }) << true << ""
                                      << "" << -1 << none << true;
        QTest::newRow("-k without argument clears it") << "+k"
                                                       << "-k" << QStringList() << true << ""
                                                       << "" << -1 << none << true;
        // The leading colon is taken off before the number is read: ":25" gives 25.
        QTest::newRow("+l stores the limit") << ""
                                             << "+l" << QStringList({ ":25" }) << true << "+l"
                                             << "" << 25 << none << true;
        // The letter is set all the same, only without a value, since the server did say that a
        // limit is in force.
        QTest::newRow("+l not a number") << ""
                                         << "+l" << QStringList({ "mucho" }) << true << "+l"
                                         << "" << -1 << none << true;
        // Only +l takes an argument, so "x" falls to the k. The limit goes together with its
        // letter, and t is untouched.
        QTest::newRow("-l takes no argument") << "+lt"
                                              << "-lk" << QStringList({ "x" }) << true << "+t"
                                              << "" << -1 << none << true;
        // The letters j, f and L use up one argument each and s none. The mode string comes out
        // sorted by character code, which puts the capital L first.
        QTest::newRow("+j +f +L take one each") << ""
                                                << "+jfLs" << QStringList({ "3:5", "x", "#f" }) << true << "+Lfjs"
                                                << "" << -1 << none << true;
        // Setting what is already set reports no change, which is what lets the engine stay silent
        // on a repeated MODE line.
        QTest::newRow("flags already set") << "+nt"
                                           << "+nt" << QStringList() << false << "+nt"
                                           << "" << -1 << none << false;
        QTest::newRow("-n when set") << "+nt"
                                     << "-n" << QStringList() << true << "+t"
                                     << "" << -1 << none << true;
        QTest::newRow("+o without argument") << ""
                                             << "+o" << QStringList() << false << ""
                                             << "" << -1 << none << false;
        QTest::newRow("ban list entries change nothing") << ""
                                                         << "+b-e" << QStringList({ "*!*@a", "*!*@b" }) << false << ""
                                                         << "" << -1 << none << false;
        // "Ana" in the argument finds the member "ana", who is reported as the channel spells her.
        // The mode string stays empty, as o is a member's prefix and not a channel mode.
        QTest::newRow("+o of a member is a member change only")
            << ""
            << "+o" << QStringList({ "Ana" }) << true << ""
            << "" << -1 << QStringList({ "ana" }) << false;
        // The arguments pair up as +o ana, -o nadie, +v ana. The stranger in the middle is passed
        // over but still uses up an argument, and ana appears once although she changed twice.
        QTest::newRow("a member changed twice is named once")
            << ""
            << "+o-o+v" << QStringList({ "ana", "nadie", "ana" }) << true << ""
            << "" << -1 << QStringList({ "ana" }) << false;
        QTest::newRow("ban entry then op is a member change only")
            << ""
            << "+bo" << QStringList({ "*!*@x", "ana" }) << true << ""
            << "" << -1 << QStringList({ "ana" }) << false;
        QTest::newRow("+mv member and mode") << ""
                                             << "+mv" << QStringList({ "ana" }) << true << "+m"
                                             << "" << -1
                                             << QStringList({ "ana" }) << true;
    }

    void modeStrings()
    {
        QFETCH(QString, before);
        QFETCH(QString, modes);
        QFETCH(QStringList, args);
        QFETCH(bool, changed);
        QFETCH(QString, after);
        QFETCH(QString, key);
        QFETCH(int, limit);
        QFETCH(QStringList, members);
        QFETCH(bool, modesChanged);

        IRCChannel c("#c");
        c.addUser("ana");
        // Skips the leading "+", so that "+lt" sets l and t; an empty string sets nothing.
        for (const QChar letter : before.mid(1))
            c.addChannelMode(QString(letter));
        // The letter and its value are held apart, so a row that starts with k or l also gets an
        // old key or limit. That shows whether the mode string replaced, kept or cleared it.
        if (before.contains('k'))
            c.setKey(QString("viejo"));
        if (before.contains('l'))
            c.setLimit(5);
        QStringList changedMembers;
        bool changedModes = !modesChanged; // must be written either way
        QCOMPARE(IRCService::applyChannelModeString(c, modes, args, &changedMembers, &changedModes), changed);
        QCOMPARE(c.modeString(), after);
        // No key reads as an empty string here, and no limit as -1 below, matching the columns.
        QCOMPARE(c.key().value_or(QString()), key);
        QCOMPARE(c.limit().value_or(-1), limit);
        QCOMPARE(changedMembers, members);
        // Known fault, kept in view until fixed: a ban-list letter marks the
        // modes changed, though MODE lines keep no ban list.
        QCOMPARE(changedModes, modesChanged);
    }

    // Three lines that change nothing must cause no call: flags already set, a mode of our own
    // user, and a channel we do not hold. Only the -t after them causes one.
    void modeLineNotifiesOnlyOnChange()
    {
        Session s;
        QVERIFY(s.setUp());
        QVERIFY(s.inChannel("#c", "ana"));
        QVERIFY(s.feed(":op!o@h MODE #c :+nt"));
        QCOMPARE(s.ch("#c").modeString(), QString("+nt"));
        s.userListEvents.clear();
        QVERIFY(s.feed(":op!o@h MODE #c +nt"));
        QVERIFY(s.feed(":op!o@h MODE Yo +i"));
        QVERIFY(s.feed(":op!o@h MODE #nada +o ana"));
        QVERIFY(s.userListEvents.isEmpty());
        QVERIFY(s.feed(":op!o@h MODE #c -t"));
        QCOMPARE(s.userListEvents, QStringList({ "#c" }));
    }

    // Another user's PART takes one name off the list, while ours removes the channel itself
    // together with its joined and session entries. What remains is the note that we left it
    // ourselves.
    void partsOfOthersAndOurOwn()
    {
        Session s;
        QVERIFY(s.setUp());
        // Asking through the engine is what puts the channel among the session channels;
        // inChannel() alone feeds only the server's side.
        s.engine->joinChannel("#orbelnet");
        QVERIFY(s.inChannel("#orbelnet", "Yo ana"));
        QVERIFY(s.engine->conversations().sessionChannels().contains("#orbelnet"));
        QVERIFY(s.feed(":ana!a@h PART #orbelnet :adios"));
        QCOMPARE(s.ch("#orbelnet").users(), QStringList({ "Yo" }));
        QCOMPARE(s.systemLines("#orbelnet").last(), QString("ana|← dejó el canal"));

        QVERIFY(s.feed(":Yo!y@me.example PART #Orbelnet"));
        QVERIFY(!s.engine->channel("#orbelnet"));
        QVERIFY(!s.engine->conversations().isJoined("#orbelnet"));
        QVERIFY(!s.engine->conversations().sessionChannels().contains("#orbelnet"));
        QVERIFY(s.engine->userPartedChannels().contains("#orbelnet"));
        // Unknown channel: nothing.
        QVERIFY(s.feed(":ana!a@h PART #nada"));
        QVERIFY(!s.engine->channel("#nada"));
    }

    // Each text is the line shown, as "nick|text". The dash and the reason appear only if the
    // server gave a reason.
    void kicks_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("own");
        QTest::addColumn<QString>("reason");

        QTest::newRow("another user, reason") << ":op!o@h KICK #c ana :fuera de aquí"
                                              << "op|⊘ expulsó a ana — fuera de aquí" << false << "fuera de aquí";
        QTest::newRow("another user, no reason") << ":op!o@h KICK #c ana"
                                                 << "op|⊘ expulsó a ana" << false << "";
        // Our nick and the channel are recognised in any case. The shown line keeps "yo" as the
        // server wrote it, while the listeners get the channel as "#c".
        QTest::newRow("us, other case") << ":op!o@h KICK #C yo :fuera"
                                        << "op|⊘ expulsó a yo — fuera" << true << "fuera";
        QTest::newRow("us, no reason") << ":op!o@h KICK #c Yo"
                                       << "op|⊘ expulsó a Yo" << true << "";
    }

    void kicks()
    {
        QFETCH(QString, line);
        QFETCH(QString, text);
        QFETCH(bool, own);
        QFETCH(QString, reason);

        Session s;
        QVERIFY(s.setUp());
        s.engine->joinChannel("#c");
        QVERIFY(s.inChannel("#c", "Yo ana"));
        QList<QStringList> kicked;
        s.engine->addKickListener([&](const QString& c, const QString& r) { kicked << QStringList { c, r }; });
        // Throws between two listeners that record the kick. The one after it must still be
        // called, hence the two equal entries expected at the end.
        s.engine->addKickListener([&](const QString&, const QString&) { throw std::runtime_error("roto"); });
        s.engine->addKickListener([&](const QString& c, const QString& r) { kicked << QStringList { c, r }; });
        QVERIFY(s.feed(line));
        QCOMPARE(s.systemLines("#c").last(), text);
        // When somebody else is kicked, the member goes, the channel stays, and the kick listeners
        // hear nothing, as they are told only of our own kicks.
        if (!own) {
            QCOMPARE(s.ch("#c").users(), QStringList({ "Yo" }));
            QVERIFY(kicked.isEmpty());
            return;
        }
        QVERIFY(!s.engine->channel("#c"));
        QVERIFY(!s.engine->conversations().isJoined("#c"));
        QVERIFY(!s.engine->conversations().isPendingJoin("#c"));
        QVERIFY(!s.engine->conversations().sessionChannels().contains("#c"));
        QCOMPARE(s.engine->currentChannel(), std::nullopt);
        QCOMPARE(kicked, QList<QStringList>({ { "#c", reason }, { "#c", reason } }));
    }

    // One QUIT reaches every channel that lists the nick, whatever its case, and no other: "#z"
    // gets neither a line nor a user-list call.
    void quitLeavesEveryChannel()
    {
        Session s;
        QVERIFY(s.setUp());
        QVERIFY(s.inChannel("#a", "Yo Bea"));
        QVERIFY(s.inChannel("#b", "Yo bea carl"));
        QVERIFY(s.inChannel("#z", "Yo carl"));
        QStringList offline;
        s.engine->addOfflineNickListener([&](const QString& n) { offline << n; });
        s.userListEvents.clear();
        QVERIFY(s.feed(":Bea!b@h QUIT :adios"));
        QCOMPARE(s.ch("#a").users(), QStringList({ "Yo" }));
        QCOMPARE(s.ch("#b").users(), QStringList({ "Yo", "carl" }));
        QCOMPARE(s.systemLines("#a").last(), QString("Bea|✕ salió del canal (desconectado)"));
        // The line uses the spelling held in each channel, so the same person is "Bea" in "#a" and
        // "bea" in "#b".
        QCOMPARE(s.systemLines("#b").last(), QString("bea|✕ salió del canal (desconectado)"));
        QCOMPARE(s.ch("#b").messages().last().messageId(), std::nullopt);
        QCOMPARE(s.systemLines("#z").filter("salió").size(), 0);
        QCOMPARE(s.userListEvents, QStringList({ "#a", "#b" }));
        QVERIFY(s.feed(":nadie!n@h QUIT :x"));
        // Told once per QUIT and not once per channel, and also for a nick that was in none of
        // them.
        QCOMPARE(offline, QStringList({ "Bea", "nadie" }));
    }

    // First another user's change of nick, then our own, and last a lost connection to see which
    // nick the engine registers with.
    void nickChanges()
    {
        Session s;
        QVERIFY(s.setUp({ "userhost-in-names" }));
        QVERIFY(s.inChannel("#a", "Yo @bob!b@h.example carl"));
        QVERIFY(s.inChannel("#b", "Yo carl"));
        QVERIFY(s.feed(":bob!b@h.example PRIVMSG Yo :hola"));
        // Whether the private message opened a conversation under "bob" is only noted here. What
        // the test requires is that the new nick neither removes an existing one nor opens one
        // under "robert".
        const bool hasPrivate = s.engine->channel("bob") != nullptr;

        QVERIFY(s.feed(":bob!b@h.example NICK :robert"));
        // The new nick goes to the end of the list, behind carl, and takes the prefix and the host
        // of the old one with it.
        QCOMPARE(s.ch("#a").users(), QStringList({ "Yo", "carl", "robert" }));
        QCOMPARE(s.ch("#a").getUserMode("robert"), std::optional<QString>("@"));
        QCOMPARE(s.ch("#a").userHost("robert"), std::optional<QString>("h.example"));
        QCOMPARE(s.systemLines("#a").last(), QString("bob|ahora es robert"));
        QVERIFY(s.systemLines("#b").filter("ahora es").isEmpty());
        if (hasPrivate)
            QVERIFY(s.engine->channel("bob"));
        QVERIFY(!s.engine->channel("robert"));

        QStringList newNicks;
        s.engine->addNickChangeListener([&](const QString& n) { newNicks << n; });
        const int linesBefore = int(s.messages.size());
        // The source is written "yo" and still counts as us. The change is told to the nick
        // listeners and shown in the lists, but adds no line to any channel.
        QVERIFY(s.feed(":yo!y@me.example NICK Nuevo"));
        QCOMPARE(s.engine->currentNick(), std::optional<QString>("Nuevo"));
        QCOMPARE(newNicks, QStringList({ "Nuevo" }));
        QCOMPARE(s.ch("#a").users().last(), QString("Nuevo"));
        QCOMPARE(s.ch("#b").users(), QStringList({ "carl", "Nuevo" }));
        QCOMPARE(s.messages.size(), linesBefore);

        // The new nick is the one a reconnect registers with.
        s.server.closeConnection();
        // The socket closes in real time, so this has to wait. The reconnect delay runs on the
        // manual clock instead and passes only with the advance that follows.
        QTRY_VERIFY(!s.engine->isConnected());
        s.clock.advance(IRCService::kReconnectFirstDelayMs);
        QVERIFY(s.server.waitForConnection(2));
        const auto nick = s.server.waitForLine(QRegularExpression("^NICK "));
        QVERIFY(nick);
        QCOMPARE(nick->text, QString("NICK Nuevo"));
    }

    void topics()
    {
        Session s;
        QVERIFY(s.setUp());
        QStringList topicEvents;
        s.engine->addTopicListener([&](const QString& c) { topicEvents << c; });
        QVERIFY(s.inChannel("#c", "Yo"));
        // Bold codes and the space at the end are removed, while the two spaces inside the topic
        // stay.
        QVERIFY(s.feed(":ana!a@h TOPIC #c :\x02Hola\x02  a todos "));
        QCOMPARE(s.ch("#c").topic(), std::optional<QString>("Hola  a todos"));
        QCOMPARE(s.systemLines("#c").last(), QString("ana|Topic: Hola  a todos"));
        // A topic cleared by someone is held as an empty string and not as no topic at all, and it
        // still adds its line.
        QVERIFY(s.feed(":ana!a@h TOPIC #c :"));
        QCOMPARE(s.ch("#c").topic(), std::optional<QString>(""));
        QCOMPARE(s.systemLines("#c").last(), QString("ana|Topic: "));
        QVERIFY(s.feed(":ana!a@h TOPIC #nada :x"));
        QVERIFY(!s.engine->channel("#nada"));

        // 332: sets the topic, creates an unknown channel, adds no line.
        const int lines = int(s.messages.size());
        // The literal is split because a hex escape takes in all hex digits that follow: in one
        // piece, the "4" and the "B" would become part of \x03. The colour number is removed along
        // with its code.
        QVERIFY(s.feed(":irc.test 332 Yo #c :\x03"
                       "4Bienvenidos\x0f"));
        QCOMPARE(s.ch("#c").topic(), std::optional<QString>("Bienvenidos"));
        QVERIFY(s.feed(":irc.test 332 Yo #nuevo :"));
        QCOMPARE(s.ch("#nuevo").topic(), std::optional<QString>(""));
        QCOMPARE(s.messages.size(), lines);
        // One call for each of the two TOPIC lines and the two 332 replies that were taken; the
        // TOPIC for "#nada" caused none.
        QCOMPARE(topicEvents, QStringList({ "#c", "#c", "#c", "#nuevo" }));
    }

    // An expected pair is the inviting nick and the channel in lower case; an empty list means
    // that the listener must not be called.
    void invitations_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("to us") << ":bob!b@h INVITE Yo :#Sala" << QStringList({ "bob", "#sala" });
        QTest::newRow("to us, other case") << ":bob!b@h INVITE yo #sala" << QStringList({ "bob", "#sala" });
        // With invite-notify the server also reports invitations meant for others, so the engine
        // has to compare the nick invited with its own.
        QTest::newRow("to someone else (invite-notify)") << ":bob!b@h INVITE carl :#sala" << QStringList();
        QTest::newRow("no channel") << ":bob!b@h INVITE Yo :" << QStringList();
    }

    void invitations()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, expected);
        Session s;
        QVERIFY(s.setUp({ "invite-notify" }));
        QStringList got;
        s.engine->addInviteListener([&](const QString& from, const QString& c) { got << from << c; });
        QVERIFY(s.feed(line));
        QCOMPARE(got, expected);
    }

    // Checks the exact lines written and their order, and that limit and key change in the channel
    // at once, with no MODE line from the server in between.
    void modeOperations()
    {
        Session s;
        QVERIFY(s.setUp());
        QVERIFY(s.inChannel("#c", "@Yo"));
        // Gives requestBanList() an entry to drop further down.
        QVERIFY(s.feed(":irc.test 367 Yo #c *!*@x op 1"));
        QCOMPARE(s.ch("#c").bans().size(), 1);
        const int from = s.mark();
        // A name without "#" is completed: "C" is asked for as "#c".
        s.engine->requestChannelModes("C");
        s.engine->toggleChannelMode("#c", "m", true);
        s.engine->toggleChannelMode("#c", "m", false);
        // A limit of 0 means no limit and is sent as -l without an argument.
        s.engine->setChannelLimit("#c", 0);
        QCOMPARE(s.ch("#c").limit(), std::nullopt);
        s.engine->setChannelLimit("#c", 12);
        QCOMPARE(s.ch("#c").limit(), std::optional<int>(12));
        // An empty key removes the key. None is held at this point, so -k goes out bare; the
        // removal after "secreto" was set sends the held key along.
        s.engine->setChannelKey("#c", QString());
        s.engine->setChannelKey("#c", QString("secreto"));
        QCOMPARE(s.ch("#c").key(), std::optional<QString>("secreto"));
        s.engine->setChannelKey("#c", std::nullopt);
        QCOMPARE(s.ch("#c").key(), std::nullopt);
        s.userListEvents.clear();
        // The list is emptied as soon as it is asked for, so that the entries of the answer do not
        // join old ones. The user-list listeners are told once of the empty list.
        s.engine->requestBanList("#C");
        QVERIFY(s.ch("#c").bans().isEmpty());
        QCOMPARE(s.userListEvents, QStringList({ "#c" }));
        QCOMPARE(s.sentSince(from).filter(QRegularExpression("^MODE ")),
                 QStringList({ "MODE #c", "MODE #c +m", "MODE #c -m", "MODE #c -l", "MODE #c +l 12", "MODE #c -k",
                               "MODE #c +k secreto", "MODE #c -k secreto", "MODE #c +b" }));
    }

    // 473, 474, 475 and 477 have titles that name the reason, while 471 and 476 share the general
    // one.
    void joinRejectTitles_data()
    {
        QTest::addColumn<QString>("numeric");
        QTest::addColumn<QString>("title");
        QTest::newRow("404") << "404"
                             << "No puedes acceder al canal";
        QTest::newRow("471") << "471"
                             << "No puedes entrar al canal";
        QTest::newRow("473") << "473"
                             << "Canal solo por invitación";
        QTest::newRow("474") << "474"
                             << "Baneado del canal";
        QTest::newRow("475") << "475"
                             << "Clave de canal incorrecta";
        QTest::newRow("476") << "476"
                             << "No puedes entrar al canal";
        QTest::newRow("477") << "477"
                             << "Nick registrado requerido";
    }

    void joinRejectTitles()
    {
        QFETCH(QString, numeric);
        QFETCH(QString, title);
        QCOMPARE(IRCService::joinRejectTitle(numeric), title);
    }

    void joinRefusalLeavesACleanState()
    {
        Session s;
        QVERIFY(s.setUp());
        s.engine->joinChannel("#Privado");
        QVERIFY(s.server.waitForLine(QRegularExpression("^JOIN #privado$")));
        // The channel exists from the request on, before any answer. That is what the refusal has
        // to undo, along with the pending, session and current-channel entries.
        QVERIFY(s.engine->channel("#privado"));
        QList<QStringList> failures;
        // Throws ahead of the recording listener, which must be called all the same.
        s.engine->addJoinFailListener([&](const QString&, const QString&, const QString&) { throw std::runtime_error("x"); });
        s.engine->addJoinFailListener([&](const QString& c, const QString& t, const QString& n) { failures << QStringList { c, t, n }; });
        QVERIFY(s.feed(":irc.test 473 Yo #Privado :Canal solo por invitación"));
        QVERIFY(!s.engine->channel("#privado"));
        QVERIFY(!s.engine->conversations().isPendingJoin("#privado"));
        QVERIFY(!s.engine->conversations().isJoined("#privado"));
        QVERIFY(!s.engine->conversations().sessionChannels().contains("#privado"));
        QCOMPARE(s.engine->currentChannel(), std::nullopt);
        QCOMPARE(failures, QList<QStringList>({ { "#privado", "Canal solo por invitación", "473" } }));
        // The join-confirm fallback must not bring it back.
        s.clock.advance(IRCService::kJoinConfirmFallbackMs);
        QVERIFY(!s.engine->conversations().isJoined("#privado"));
    }
};

namespace {

// One engine against the real server; its timers run on a manual clock, so
// nothing here is confirmed by the engine's own fallbacks.
struct Client {
    // Members are constructed in the order they are declared, so the clock has to stand before the
    // engine that is built on it.
    ManualTimeSource clock;
    IRCService engine { clock };
    // The outer optional is empty until the server's answer comes. After that, the inner one holds
    // the error, or nothing if registration succeeded.
    std::optional<std::optional<AsyncError>> registered;
    QList<IRCMessage> messages;

    Client()
    {
        // The listener captures this, so a Client has to stay where it was constructed and may not
        // be copied or moved.
        engine.addMessageListener([this](const IRCMessage& m) { messages << m; });
    }

    // Returns without waiting for the result, so that two clients can register side by side; the
    // test then waits for `registered` in both.
    void start(const InspircdFixture& ircd, const QString& nick)
    {
        ircd.connectAndRegister(engine, nick, [this](std::optional<AsyncError> r) { registered = r; });
    }

    // Null while this client does not hold the channel, so a wait that may start too early has to
    // test the pointer first.
    const IRCChannel* sala() const { return engine.channel("#sala"); }
};

} // namespace

// The same membership rules against a real InspIRCd (PREFIX=(ov)@+).
class TstIrcServiceMembershipInspircd : public QObject {
    Q_OBJECT

    std::unique_ptr<InspircdFixture> _ircd;

private slots:
    // The settings come from the fixture and can be installed only once it has started. Both have
    // to happen before a Client connects.
    void initTestCase()
    {
        _ircd = std::make_unique<InspircdFixture>();
        WL_REQUIRE_SERVICE(_ircd->start(), qPrintable(_ircd->errorString()));
        DeploymentSettings::setInstance(_ircd->deploymentSettings());
    }
    void cleanupTestCase() { _ircd.reset(); }

    // Two clients watch the same events from both sides. Each has its own connection, so a change
    // seen by one says nothing about the other, and most checks wait separately.
    void joinNamesModeAndKick()
    {
        Client a, b;
        a.start(*_ircd, "Ana");
        b.start(*_ircd, "Beto");
        QVERIFY(QTest::qWaitFor([&] { return a.registered && b.registered; }, 10'000));
        QVERIFY(!a.registered->has_value() && !b.registered->has_value());

        // Confirmed by the server's JOIN line (the clock never moves).
        a.engine.joinChannel("#Sala");
        // Either state is accepted, as this check does not depend on how quickly the answer comes.
        QVERIFY(a.engine.conversations().isPendingJoin("#sala") || a.engine.conversations().isJoined("#sala"));
        QTRY_VERIFY_WITH_TIMEOUT(a.engine.conversations().isJoined("#sala"), 5000);
        QVERIFY(!a.engine.conversations().isPendingJoin("#sala"));

        // Beto asks only once Ana's join is confirmed, so that she is the one who creates the
        // channel and holds "@".
        b.engine.joinChannel("#sala");
        QTRY_VERIFY_WITH_TIMEOUT(b.engine.conversations().isJoined("#sala"), 5000);
        // The names list gives the channel's creator her "@".
        QTRY_VERIFY_WITH_TIMEOUT(b.sala() && b.sala()->getUserMode("ana") == std::optional<QString>("@"), 5000);
        QVERIFY(b.sala()->hasUser("Beto"));
        // The capability depends on the server, so hosts are required only if it was agreed on.
        if (b.engine.hasCap("userhost-in-names"))
            QVERIFY(b.sala()->userHost("Ana").has_value());
        QTRY_VERIFY_WITH_TIMEOUT(a.sala()->hasUser("Beto"), 5000);

        // Each letter takes its own argument, hence the nick twice. The v is given first, yet the
        // result is "@+", in order of rank.
        a.engine.sendRaw("MODE #sala +vo Beto Beto");
        QTRY_COMPARE_WITH_TIMEOUT(b.sala()->userPrefixes("Beto"), QString("@+"), 5000);
        QCOMPARE(b.sala()->getUserMode("beto"), std::optional<QString>("@"));
        a.engine.sendRaw("MODE #sala -o Beto");
        // With "@" taken away the voice must remain, in Beto's own view first and then in Ana's.
        QTRY_COMPARE_WITH_TIMEOUT(b.sala()->userPrefixes("Beto"), QString("+"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(a.sala()->userPrefixes("Beto"), QString("+"), 5000);

        QStringList kicked;
        b.engine.addKickListener([&](const QString& c, const QString& r) { kicked << c << r; });
        a.engine.sendRaw("KICK #sala Beto :fuera");
        QTRY_COMPARE_WITH_TIMEOUT(kicked, QStringList({ "#sala", "fuera" }), 5000);
        // Needs no wait of its own: once the kick has been told, the channel must already be gone.
        QVERIFY(!b.sala());
        QVERIFY(!b.engine.conversations().isJoined("#sala"));
        // Ana gets the KICK on her own connection, possibly later than Beto does. Her channel
        // stays, with the line about it as the last message.
        QTRY_VERIFY_WITH_TIMEOUT(!a.sala()->hasUser("Beto"), 5000);
        QCOMPARE(a.sala()->messages().last().message(), QString("⊘ expulsó a Beto — fuera"));
    }
};

// The scripted tests and the real-server class are two executables of this
// one file; the latter needs InspIRCd.
#ifdef WL_MEMBERSHIP_WITH_INSPIRCD
WL_TEST_GUILESS_MAIN(TstIrcServiceMembershipInspircd)
#else
WL_TEST_GUILESS_MAIN(TstIrcServiceMembership)
#endif
#include "tst_irc_service_membership.moc"
