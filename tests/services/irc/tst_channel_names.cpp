// Which names are channels: the server's CHANTYPES decides, with "#&"
// until it names them and whenever what it names is unusable.

#include "engine_harness.h"
#include "test_main.h"
#include "utils/channel_names.h"

#include <QTest>

// Pins the rule that a name is a channel when its first character is in a given prefix set, first
// on the plain functions in `irc`, then on a live engine. The table-driven slots pass the prefix
// set in by hand and need no connection. The engine slots each build their own harness, connect,
// register and only then send a 005 line, so no prefix set carries over from one test to the next.
// They then check the outcome both in the engine's state and in the JOIN and PART lines the server
// receives.
class TstChannelNames : public QObject {
    Q_OBJECT

    // A registered engine that has taken the given ISUPPORT tokens.
    static bool announce(EngineHarness& h, const QString& tokens)
    {
        // True means only that the engine logged something after the line went out, not that it
        // accepted the tokens, so callers check the resulting prefixes themselves. The nick in the
        // line is the one the harness registers by default.
        return h.sendAndWait(QStringLiteral(":irc.test 005 ana %1 :are supported by this server").arg(tokens));
    }

private slots:
    // Qt Test runs `rule` once for each row here; the column names and types must match its QFETCH
    // lines.
    void rule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("chanTypes");
        QTest::addColumn<bool>("channel");
        QTest::newRow("hash, default") << "#canal"
                                       << "#&" << true;
        QTest::newRow("ampersand, default") << "&local"
                                            << "#&" << true;
        QTest::newRow("bang, default") << "!canal"
                                       << "#&" << false;
        // Same name as the row before: only the prefix set differs, so the answer has to come from
        // the argument and not from a fixed list.
        QTest::newRow("bang, announced") << "!canal"
                                         << "#&!" << true;
        QTest::newRow("ampersand, hash only") << "&foo"
                                              << "#" << false;
        QTest::newRow("nick") << "ana"
                              << "#&!" << false;
        // Only the first character counts; a search for a prefix anywhere in the name would fail
        // here.
        QTest::newRow("prefix inside") << "a#b"
                                       << "#" << false;
        QTest::newRow("empty name") << ""
                                    << "#&" << false;
        // An empty set matches nothing, not even "#": this function does not fall back to "#&" by
        // itself.
        QTest::newRow("no prefixes") << "#canal"
                                     << "" << false;
    }
    void rule()
    {
        QFETCH(QString, name);
        QFETCH(QString, chanTypes);
        QFETCH(bool, channel);
        QCOMPARE(irc::isChannelName(name, chanTypes), channel);
    }

    // What a typed name becomes: the prefix put in front, a doubled one cut,
    // all of them taken off, by the server's prefixes.
    void typedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("chanTypes");
        QTest::addColumn<QString>("prefixed");
        QTest::addColumn<QString>("single");
        QTest::addColumn<QString>("bare");
        QTest::newRow("channel") << "#sala"
                                 << "#&"
                                 << "#sala"
                                 << "#sala"
                                 << "sala";
        // The prefix put in front is the first of the set: "#&" gives "#sala", not "&sala".
        QTest::newRow("no prefix") << "sala"
                                   << "#&"
                                   << "#sala"
                                   << "sala"
                                   << "sala";
        // Adding a prefix does not tidy up: a name that already starts with one comes back as it
        // was, doubled or not.
        QTest::newRow("doubled hash") << "##sala"
                                      << "#&"
                                      << "##sala"
                                      << "#sala"
                                      << "sala";
        QTest::newRow("tripled hash") << "###sala"
                                      << "#"
                                      << "###sala"
                                      << "#sala"
                                      << "sala";
        // Two prefixes that differ are not a doubling, so the single form keeps both, while the
        // bare form takes off each leading character found in the set.
        QTest::newRow("two different prefixes") << "#&sala"
                                                << "#&"
                                                << "#&sala"
                                                << "#&sala"
                                                << "sala";
        // "&" is an ordinary character to this server, so "#" goes in front of it and the other
        // two functions leave it alone.
        QTest::newRow("ampersand on a hash-only server") << "&sala"
                                                         << "#"
                                                         << "#&sala"
                                                         << "&sala"
                                                         << "&sala";
        QTest::newRow("bang server without hash") << "sala"
                                                  << "!"
                                                  << "!sala"
                                                  << "sala"
                                                  << "sala";
        // A name made of prefixes alone ends up empty in the bare form, so callers can get "" from
        // input that was not empty.
        QTest::newRow("prefix alone") << "##"
                                      << "#"
                                      << "##"
                                      << "#"
                                      << "";
        QTest::newRow("empty") << ""
                               << "#"
                               << "#"
                               << ""
                               << "";
    }
    void typedNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, chanTypes);
        QFETCH(QString, prefixed);
        QFETCH(QString, single);
        QFETCH(QString, bare);
        QCOMPARE(irc::withChannelPrefix(name, chanTypes), prefixed);
        QCOMPARE(irc::withSinglePrefix(name, chanTypes), single);
        QCOMPARE(irc::withoutChannelPrefixes(name, chanTypes), bare);
    }

    void announcedValue_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("taken"); // "" = unusable
        QTest::newRow("usual") << "#&"
                               << "#&";
        QTest::newRow("four") << "#&!+"
                              << "#&!+";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("two hundred") << QString(200, u'#') << "";
        // All nine characters differ, so this is refused even without a repeat; the row with four
        // shows that a shorter set passes.
        QTest::newRow("nine") << "#&!+%$*=~"
                              << "";
        QTest::newRow("space") << "# &"
                               << "";
        // A comma separates the channels in a JOIN, so it cannot also begin a name.
        QTest::newRow("comma") << "#,&"
                               << "";
        QTest::newRow("control byte") << QStringLiteral("#\x01") << "";
        QTest::newRow("non-ASCII") << QStringLiteral("#é") << "";
    }
    void announcedValue()
    {
        QFETCH(QString, value);
        QFETCH(QString, taken);
        // An unusable value comes back as an empty optional; the null string put in its place
        // compares equal to the "" in the table.
        QCOMPARE(irc::parseChanTypes(value).value_or(QString()), taken);
    }

    // The engine reads CHANTYPES: a "!" channel joins, parts and takes
    // lines as a channel; the prefixes end with the connection.
    void engineFollowsTheServer()
    {
        EngineHarness h;
        QVERIFY(h.connect());
        QVERIFY(h.welcome());
        QCOMPARE(h.engine->chanTypes(), QString("#&"));
        QVERIFY(!h.engine->isChannelName(u"!canal"));
        QVERIFY(announce(h, "CHANTYPES=#&! PREFIX=(ov)@+"));
        QVERIFY(h.engine->isChannelName(u"!canal"));

        // Typed with a capital, yet the JOIN expected on the wire is in lower case.
        QVERIFY(h.engine->joinChannel("!Canal"));
        QVERIFY(h.server.waitForLine(QRegularExpression("^JOIN !canal$")));
        // The server's echo of the join has to be taken in before `isJoined` is asked below.
        QVERIFY(h.sendAndWait(":ana!u@h JOIN !canal"));
        QVERIFY(h.sendAndWait(":bob!u@h PRIVMSG !canal :hola"));
        QVERIFY(h.engine->conversations().isJoined("!canal"));
        // Had "!" not counted as a prefix, "#" could have been put in front and a second
        // conversation opened under that name.
        QVERIFY(!h.engine->conversations().contains("#!canal"));
        QVERIFY(!h.engine->openPrivateConversation("!canal"));
        QVERIFY(h.engine->partChannel("!canal"));
        // The pattern is open at its end, so text after the channel name is accepted.
        QVERIFY(h.server.waitForLine(QRegularExpression("^PART !canal")));
    }

    // A server with "#" only: "&foo" is a nick, a private conversation.
    void hashOnlyServerMakesAmpersandANick()
    {
        EngineHarness h;
        QVERIFY(h.connect());
        QVERIFY(h.welcome());
        QVERIFY(announce(h, "CHANTYPES=#"));
        QVERIFY(!h.engine->isChannelName(u"&foo"));
        // The opposite of the "!canal" case above: here the name is no channel, so a private
        // conversation may be opened under it.
        QVERIFY(h.engine->openPrivateConversation("&foo"));
        QVERIFY(h.sendAndWait(":&foo!u@h PRIVMSG ana :hola"));
        QVERIFY(!h.engine->conversations().isJoined("&foo"));
    }

    // Unusable values keep what the server had; nothing breaks.
    void absurdValuesKeepThePrefixes_data()
    {
        QTest::addColumn<QString>("token");
        QTest::newRow("empty") << "CHANTYPES=";
        QTest::newRow("two hundred") << "CHANTYPES=" + QString(200, u'!');
        // The value is refused whole: dropping just the comma would leave "#!" and fail the
        // comparison with "#&".
        QTest::newRow("comma") << "CHANTYPES=#,!";
        QTest::newRow("control byte") << QStringLiteral("CHANTYPES=#\x02");
    }
    void absurdValuesKeepThePrefixes()
    {
        QFETCH(QString, token);
        EngineHarness h;
        QVERIFY(h.connect());
        QVERIFY(h.welcome());
        QVERIFY(announce(h, token));
        // Nothing usable was announced before, so what is kept here is the default. The wait in
        // `announce` matters: without it this could pass before the line had arrived.
        QCOMPARE(h.engine->chanTypes(), QString("#&"));
        QVERIFY(h.engine->isChannelName(u"#canal"));
        QVERIFY(h.engine->joinChannel("#canal"));
        QVERIFY(h.server.waitForLine(QRegularExpression("^JOIN #canal$")));
    }
};

WL_TEST_GUILESS_MAIN(TstChannelNames)
#include "tst_channel_names.moc"
