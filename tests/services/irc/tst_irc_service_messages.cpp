// PRIVMSG and NOTICE intake, the own echo and chat-history batches, against a
// scripted server on a manual clock.

#include "engine_harness.h"
#include "test_main.h"

#include <QTest>

namespace {

// The CTCP delimiter as text (the engine's own kCtcp is a QChar).
const QString kCtcpText = QString(QChar(0x01));

// A registered engine ("ana") in "#c" (users ana and bob) with the given caps.
struct Chat : EngineHarness {
    // Returns false when registration or the join fails, so tests wrap the call in QVERIFY and
    // stop there. The caps decide whether the server's echo and batch features are on for the
    // test.
    bool setUp(const QStringList& caps = {})
    {
        if (!registerAndJoin("#c", caps))
            return false;
        // Drops whatever the join itself left in the list, so tests can compare exact counts
        // starting from zero.
        messages.clear();
        return true;
    }

    // Sends lines and waits until the engine took them all.
    bool feed(const QStringList& lines)
    {
        // The count is read before the send and the wait is for growth: with 3 debug lines held
        // and 2 lines sent, feed returns once 5 are there, or returns false after 5 seconds. What
        // a line set off can be checked right after feed without another wait.
        const int before = debugLines.size();
        server.send(lines);
        return QTest::qWaitFor([&] { return debugLines.size() >= before + lines.size(); }, 5000);
    }
    bool feed(const QString& line) { return feed(QStringList { line }); }

    // An unknown conversation gives an empty list, so a size comparison fails cleanly. Calling
    // first() or last() on an empty list is not allowed, which is why tests check the size or are
    // sure of a stored line beforehand.
    QList<IRCMessage> stored(const QString& key) const
    {
        const IRCChannel* ch = engine->channel(key);
        return ch ? ch->messages() : QList<IRCMessage>();
    }
};

} // namespace

// Each test function builds its own Chat, and the data-driven ones build one per row, so no engine
// state, clock position or captured message carries over from one case to the next.
class TstIrcServiceMessages : public QObject {
    Q_OBJECT

private slots:
    void channelLinesBecomeMessages_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("replyTo");
        QTest::addColumn<bool>("action");
        QTest::newRow("plain") << ":bob!u@h PRIVMSG #c :hola"
                               << "hola"
                               << "" << false;
        // The trailing [reply:…] is cut from the text and becomes the reply id.
        QTest::newRow("reply suffix") << ":bob!u@h PRIVMSG #c :hola [reply:abc123]"
                                      << "hola"
                                      << "abc123" << false;
        // With both forms present the tag supplies the id, xyz, but the suffix is still cut from
        // the text. Leaving it in would show the raw marker to the reader.
        QTest::newRow("reply tag wins")
            << "@+draft/reply-msgid=xyz :bob!u@h PRIVMSG #c :hola [reply:abc123]"
            << "hola"
            << "xyz" << false;
        // An IRC line cannot hold a line break, so U+E000 stands in for it on the wire and comes
        // back as \n in the stored text.
        QTest::newRow("line breaks") << QString(":bob!u@h PRIVMSG #c :a") + QChar(0xE000) + "b"
                                     << "a\nb"
                                     << "" << false;
        // PONG is also a protocol command. The word inside a message must not make the line count
        // as one.
        QTest::newRow("word PONG inside") << ":bob!u@h PRIVMSG #c :say PONG now"
                                          << "say PONG now"
                                          << "" << false;
        QTest::newRow("action") << ":bob!u@h PRIVMSG #c :" + kCtcpText + "ACTION baila" + kCtcpText << "baila"
                                << "" << true;
        // Three fields and no zero-width spaces around them: the line is passed on unchanged as
        // ordinary text.
        QTest::newRow("short gift is text") << ":bob!u@h PRIVMSG #c :GIFT a|b|c"
                                            << "GIFT a|b|c"
                                            << "" << false;
    }
    void channelLinesBecomeMessages()
    {
        QFETCH(QString, line);
        QFETCH(QString, text);
        QFETCH(QString, replyTo);
        QFETCH(bool, action);
        Chat h;
        QVERIFY(h.setUp());
        QVERIFY(h.feed(line));
        // Exactly one message must reach the listeners, and further down exactly one must be
        // stored, so a line delivered twice fails here.
        QCOMPARE(h.messages.size(), 1);
        const IRCMessage m = h.messages.first();
        QCOMPARE(m.message(), text);
        QCOMPARE(m.nick(), QString("bob"));
        QCOMPARE(m.channel(), QString("#c"));
        QCOMPARE(m.isAction(), action);
        // A message without a reply id compares as the empty string, which is what the rows that
        // are no reply expect.
        QCOMPARE(m.replyToMessageId().value_or(QString()), replyTo);
        QCOMPARE(h.stored("#c").size(), 1);
        // The nick is asked for in capitals although the user is bob, so the lookup has to ignore
        // case.
        QVERIFY(h.engine->channel("#c")->hasUser("BOB"));
    }

    void serverTagsGiveIdAndTime_data()
    {
        QTest::addColumn<QString>("tags");
        QTest::addColumn<qint64>("time"); // -1: now
        QTest::addColumn<QString>("id");  // empty: a local id
        // 10:00 UTC on 1 May 2024 is 1714557600 seconds after the epoch, here in milliseconds. A
        // result shifted by whole hours would mean the time was read as local.
        QTest::newRow("both") << "@time=2024-05-01T10:00:00.000Z;msgid=m1" << qint64(1714557600000) << "m1";
        QTest::newRow("empty time") << "@time=;msgid=m2" << qint64(-1) << "m2";
        // An unreadable time falls back to the clock, and an empty msgid counts as no id, so the
        // message gets a local one.
        QTest::newRow("bad time") << "@time=ayer;msgid=" << qint64(-1) << "";
    }
    void serverTagsGiveIdAndTime()
    {
        QFETCH(QString, tags);
        QFETCH(qint64, time);
        QFETCH(QString, id);
        Chat h;
        QVERIFY(h.setUp());
        QVERIFY(h.feed(tags + " :bob!u@h PRIVMSG #c :hola"));
        const IRCMessage m = h.messages.first();
        // The exact comparison with the current time works because the clock is manual and stands
        // still between the intake of the line and this check.
        QCOMPARE(m.time(), time < 0 ? h.clock.nowMs() : time);
        if (id.isEmpty())
            QVERIFY(m.messageId()->startsWith("msg_"));
        else
            QCOMPARE(m.messageId(), id);
    }

    // The same line arrives twice under one msgid. The id is what makes it a duplicate, and the
    // conversation keeps a single copy.
    void duplicateIdsAreStoredOnce()
    {
        Chat h;
        QVERIFY(h.setUp());
        QVERIFY(h.feed({ "@msgid=dup :bob!u@h PRIVMSG #c :uno", "@msgid=dup :bob!u@h PRIVMSG #c :uno" }));
        QCOMPARE(h.stored("#c").size(), 1);
    }

    void ignoredSendersAndTheAutoNotice()
    {
        Chat h;
        QVERIFY(h.setUp());
        // From here on eve's lines in the channel and in private are dropped. The private ones are
        // answered with the notice, at a limited rate.
        QVERIFY(h.engine->sendIgnore("eve"));
        const QString notice = "NOTICE eve :Este usuario tiene protegido por el modo +P. No recibe mensajes privados. "
                               "Para hablar con él, mándale un memo o un notice.";
        QVERIFY(h.feed(":eve!u@h PRIVMSG #c :hola"));
        QVERIFY(h.feed(":eve!u@h PRIVMSG ana :hola"));
        QVERIFY(h.server.waitForLine([&](const QString& l) { return l == notice; }));
        QVERIFY(h.feed(":eve!u@h PRIVMSG ana :otra vez"));
        // The first answer went out at time 0. The second line came at 0 as well and the third
        // comes at 59 s, both inside the minute, so neither is answered.
        h.clock.advance(59'000);
        QVERIFY(h.feed(":eve!u@h PRIVMSG ana :y otra"));
        // Settling first gives a wrongly written second notice time to reach the server before the
        // lines are counted.
        h.settle();
        QCOMPARE(h.clientLines().filter(notice).size(), 1); // once a minute at most
        // This makes it exactly 60 s since the first answer, and the next line is answered. The
        // minute therefore runs from the last notice sent, not from the last ignored line, which
        // came just 1 s ago.
        h.clock.advance(1000);
        QVERIFY(h.feed(":eve!u@h PRIVMSG ana :al minuto"));
        h.settle();
        QCOMPARE(h.clientLines().filter(notice).size(), 2);
        QVERIFY(h.messages.isEmpty());
        QVERIFY(!h.engine->channel("eve")); // no conversation opened
        // Nor does the server's echo of that answer.
        QVERIFY(h.feed(":ana!u@h " + notice));
        QVERIFY(h.messages.isEmpty());
        QVERIFY(!h.engine->channel("eve"));

        // Silence for every private sender spares the robots.
        h.engine->setIgnoreAllPrivates(true);
        QVERIFY(h.feed(":SoundBOT!u@h PRIVMSG ana :canción"));
        QCOMPARE(h.messages.size(), 1);
        // The conversation key is the sender's nick in lower case: SoundBOT becomes soundbot.
        QCOMPARE(h.messages.first().channel(), QString("soundbot"));
    }

    // A new avatar is announced by its owner only: a notice naming anyone
    // else is swallowed without a word, so no one can make every client
    // drop and refetch someone else's picture.
    void avatarNoticeCountsOnlyFromItsOwner_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("announced");
        const QString zwsp(QChar(0x200B));
        QTest::newRow("own nick") << ":bob!u@h PRIVMSG #c :" + zwsp + "AVATAR bob" << QStringList { "bob" };
        // The nick is compared without regard to case, but the listener receives it as the notice
        // spells it, BOB.
        QTest::newRow("own nick, other case") << ":bob!u@h PRIVMSG #c :" + zwsp + "AVATAR BOB" << QStringList { "BOB" };
        // Blanks around the nick are trimmed before the comparison and before the listener is
        // told.
        QTest::newRow("own nick, blanks around") << ":bob!u@h PRIVMSG #c :" + zwsp + "AVATAR  bob " << QStringList { "bob" };
        QTest::newRow("in private") << ":bob!u@h PRIVMSG ana :" + zwsp + "AVATAR bob" << QStringList { "bob" };
        QTest::newRow("someone else") << ":bob!u@h PRIVMSG #c :" + zwsp + "AVATAR Luis" << QStringList {};
        // Our own nick in a notice from bob is also someone else's, so it is not announced.
        QTest::newRow("our nick") << ":bob!u@h PRIVMSG #c :" + zwsp + "AVATAR ana" << QStringList {};
        // This row and the next guard against prefix matching: bob may not announce bobby, nor
        // bobby announce bob. The whole nick has to match.
        QTest::newRow("longer nick") << ":bob!u@h PRIVMSG #c :" + zwsp + "AVATAR bobby" << QStringList {};
        QTest::newRow("shorter nick") << ":bobby!u@h PRIVMSG #c :" + zwsp + "AVATAR bob" << QStringList {};
    }
    void avatarNoticeCountsOnlyFromItsOwner()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, announced);
        Chat h;
        QVERIFY(h.setUp());
        QStringList avatars;
        h.engine->addAvatarChangedListener([&](const QString& n) { avatars << n; });
        QVERIFY(h.feed(line));
        // A plain line after it shows the notice was taken and not shown.
        QVERIFY(h.feed(":bob!u@h PRIVMSG #c :hola"));
        QCOMPARE(avatars, announced);
        // The count of one comes from the plain line alone. The notice adds nothing, whether it
        // was announced or swallowed.
        QCOMPARE(h.messages.size(), 1);
        QCOMPARE(h.messages.first().message(), QString("hola"));
    }

    // One feed carries the conventions that travel inside ordinary PRIVMSG lines, and each
    // listener's list is then checked apart from what was shown. Some lines do both: a kiss sets
    // off a listener and also appears as an action.
    void inBandConventions()
    {
        Chat h;
        QVERIFY(h.setUp());
        QList<std::tuple<QString, QString, bool>> typing;
        QStringList kisses, pokes, avatars;
        QList<QPair<QString, QString>> actions;
        h.engine->addTypingListener([&](const QString& k, const QString& n, bool t) { typing.append({ k, n, t }); });
        h.engine->addKissListener([&](const QString& n) { kisses << n; });
        h.engine->addPokeListener([&](const QString& n) { pokes << n; });
        h.engine->addAvatarChangedListener([&](const QString& n) { avatars << n; });
        h.engine->addActionListener([&](const QString& k, const QString& n) { actions.append({ k, n }); });

        // Order matters, since the expected lists below are compared in arrival order. The lines
        // mix channel and private targets, and actions that name us, nobody or somebody else.
        QVERIFY(h.feed({
            ":Zoe!u@h PRIVMSG ana :" + kCtcpText + "TYPING" + kCtcpText,
            ":Zoe!u@h PRIVMSG ana :" + kCtcpText + "TYPING 0" + kCtcpText,
            ":bob!u@h PRIVMSG #c :" + kCtcpText + "ACTION 💋 ANA" + kCtcpText,
            ":bob!u@h PRIVMSG #c :" + kCtcpText + "ACTION 💋" + kCtcpText,
            ":bob!u@h PRIVMSG #c :" + kCtcpText + "ACTION 💋 carol" + kCtcpText,
            ":bob!u@h PRIVMSG #c :" + kCtcpText + "ACTION 👋" + kCtcpText,
            ":bob!u@h PRIVMSG ana :" + kCtcpText + "ACTION 👋" + kCtcpText,
            ":bob!u@h PRIVMSG #c :" + kCtcpText + "ACTION 🙏 ana" + kCtcpText,
            ":bob!u@h PRIVMSG #c :" + kCtcpText + "ACTION 👎 ana" + kCtcpText,
            ":bob!u@h PRIVMSG #c :" + kCtcpText + "PING 123" + kCtcpText,
            ":bob!u@h PRIVMSG #c :" + QString(QChar(0x200B)) + "AVATAR bob",
            ":bob!u@h PRIVMSG #c :" + kCtcpText + "ACTION cambió su avatar" + kCtcpText,
            ":bob!u@h PRIVMSG #c :" + kCtcpText + "ACTION +👍 [m-17]" + kCtcpText,
            ":bob!u@h PRIVMSG #c :" + QString(QChar(0x200B)) + "GIFT a|b|c|d" + QString(QChar(0x200B)),
        }));
        // TYPING reports true and TYPING 0 reports false. The listener gets the lower-case
        // conversation key, zoe, and the nick as it was sent, Zoe.
        QCOMPARE(typing.size(), 2);
        QCOMPARE(typing[0], std::make_tuple(QString("zoe"), QString("Zoe"), true));
        QCOMPARE(std::get<2>(typing[1]), false);
        QVERIFY(!h.engine->channel("zoe")); // typing shows nothing: no conversation
        // Three kiss actions come in and two count: the one naming ANA, matched without regard to
        // case, and the bare one. The kiss for carol is shown but sets nothing off.
        QCOMPARE(kisses, (QStringList { "bob", "bob" }));
        // Two waves were sent but a single one is reported, although both appear among the shown
        // lines below.
        QCOMPARE(actions, (QList<QPair<QString, QString>> { { "wave", "bob" }, { "highfive", "bob" }, { "poke", "bob" } }));
        QCOMPARE(pokes, QStringList { "bob" });
        // Both forms of the avatar announcement count, the zero-width notice and the action saying
        // the avatar changed, hence bob twice.
        QCOMPARE(avatars, (QStringList { "bob", "bob" }));
        QStringList shown;
        for (const IRCMessage& m : h.messages)
            shown << m.message();
        QCOMPARE(shown, (QStringList { "💋 ANA", "💋", "💋 carol", "👋", "👋", "🙏 ana", "👎 ana", QChar(0x200B) + QString("GIFT a|b|c|d") + QChar(0x200B) }));
    }

    // Lines that show nothing in a conversation, from many strangers: the
    // listeners hear each one and no private conversation is made for them;
    // a stranger's real message still opens one.
    void strangersInBandLinesOpenNoConversation_data()
    {
        QTest::addColumn<QString>("line"); // %1: the stranger's nick, %2: a number
        QTest::addColumn<int>("heard");    // by the poke, typing and avatar listeners
        const QString ctcp = kCtcpText;
        const QString zwsp(QChar(0x200B));
        QTest::newRow("poke") << ":%1!u@h PRIVMSG ana :" + ctcp + "PING %2" + ctcp << 500;
        // The CTCP request works the same way when it arrives as a NOTICE.
        QTest::newRow("poke as a notice") << ":%1!u@h NOTICE ana :" + ctcp + "PING %2" + ctcp << 500;
        QTest::newRow("typing") << ":%1!u@h PRIVMSG ana :" + ctcp + "TYPING" + ctcp << 500;
        QTest::newRow("typing stopped") << ":%1!u@h PRIVMSG ana :" + ctcp + "TYPING 0" + ctcp << 500;
        // TYPING followed by anything like "7 ya" is not a typing state. It reports nothing and
        // still opens no conversation.
        QTest::newRow("typing noise") << ":%1!u@h PRIVMSG ana :" + ctcp + "TYPING %2 ya" + ctcp << 0;
        // The CTCP delimiters are missing here, so this is no typing report either, and the line
        // is not shown as a notice.
        QTest::newRow("typing noise as a notice") << ":%1!u@h NOTICE ana :TYPING 1" << 0;
        // The sender's nick appears twice in this template, as sender and as the nick announced,
        // so the ownership rule holds for every stranger.
        QTest::newRow("avatar notice") << ":%1!u@h PRIVMSG ana :" + zwsp + "AVATAR %1" << 500;
        QTest::newRow("avatar notice naming another") << ":%1!u@h PRIVMSG ana :" + zwsp + "AVATAR bob" << 0;
        QTest::newRow("avatar action") << ":%1!u@h PRIVMSG ana :" + ctcp + "ACTION cambió su avatar" + ctcp << 500;
        // None of the three counted listeners hears a reaction, hence 0. The point of the row is
        // that the line opens no conversation.
        QTest::newRow("reaction") << ":%1!u@h PRIVMSG ana :" + ctcp + "ACTION +👍 [m-%2]" + ctcp << 0;
    }
    void strangersInBandLinesOpenNoConversation()
    {
        QFETCH(QString, line);
        QFETCH(int, heard);
        Chat h;
        QVERIFY(h.setUp());
        int events = 0;
        h.engine->addPokeListener([&](const QString&) { ++events; });
        h.engine->addTypingListener([&](const QString&, const QString&, bool) { ++events; });
        h.engine->addAvatarChangedListener([&](const QString&) { ++events; });
        QStringList added;
        // Listening for additions catches a conversation that is opened and then removed again,
        // which comparing the sizes before and after would miss.
        h.engine->conversations().addChangeListener([&](const ConversationChange& c) {
            if (c.kind == ConversationChange::Kind::ConversationAdded)
                added << c.key;
        });
        const auto before = h.engine->conversations().size();

        QStringList lines;
        // 125 nicks send four lines each, 500 in all. For i = 130 the nick is Extra5 and the
        // number 130. replace works in place and changes every occurrence, so it runs on a copy
        // and the template stays whole.
        for (int i = 0; i < 500; ++i)
            lines << QString(line).replace("%1", QStringLiteral("Extra%1").arg(i % 125)).replace("%2", QString::number(i));
        QVERIFY(h.feed(lines));
        QCOMPARE(events, heard);
        QCOMPARE(added, QStringList());
        QCOMPARE(h.engine->conversations().size(), before);
        QVERIFY(h.messages.isEmpty());

        // Extra7 already sent four silent lines. A real message from the same nick now has to open
        // extra7 with that message alone in it.
        QVERIFY(h.feed(":Extra7!u@h PRIVMSG ana :hola"));
        QCOMPARE(added, QStringList { "extra7" });
        QCOMPARE(h.stored("extra7").size(), 1);
        QCOMPARE(h.stored("extra7").first().message(), QString("hola"));
    }

    // The private kiss's marker line is the kiss: it sets off the kiss
    // listeners on the receiving side and both conversations show the kiss
    // action, never the marker. Our own kiss sets nothing off here.
    void privateKissMarkerIsTheKiss_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("conversation");
        QTest::addColumn<QStringList>("kisses");
        const QString marker = IRCService::kPrivateKissMarker;
        QTest::newRow("private, to us") << ":bob!u@h PRIVMSG ana :" + marker << "bob" << QStringList { "bob" };
        // The marker names nobody, and in a channel it counts like an action with the kiss alone.
        QTest::newRow("in a channel: a bare kiss") << ":bob!u@h PRIVMSG #c :" + marker << "#c" << QStringList { "bob" };
        // The sender is our own nick, so the conversation belongs to the recipient, bob, and no
        // kiss listener may fire.
        QTest::newRow("from another client of ours") << ":ana!u@h PRIVMSG bob :" + marker << "bob" << QStringList {};
    }
    void privateKissMarkerIsTheKiss()
    {
        QFETCH(QString, line);
        QFETCH(QString, conversation);
        QFETCH(QStringList, kisses);
        Chat h;
        QVERIFY(h.setUp());
        QStringList heard;
        h.engine->addKissListener([&](const QString& n) { heard << n; });
        QVERIFY(h.feed(line));
        QCOMPARE(heard, kisses);
        // For the row with our own kiss this branch is skipped, and the check that no marker text
        // is shown remains.
        if (!kisses.isEmpty()) {
            QCOMPARE(h.messages.size(), 1);
            QVERIFY(h.messages.first().isAction());
            QCOMPARE(h.messages.first().message(), IRCService::kKissActionText);
            QCOMPARE(h.stored(conversation).last().message(), IRCService::kKissActionText);
        }
        for (const IRCMessage& m : h.messages)
            QVERIFY2(!m.message().contains("ACCION"), qPrintable(m.message()));
    }

    // Our own kiss goes out as the marker and stays the kiss action when
    // the server echoes it back with its id.
    void ownPrivateKiss()
    {
        Chat h;
        QVERIFY(h.setUp({ "echo-message", "message-tags" }));
        // The blanks around the nick are trimmed. The line written below reads "PRIVMSG bob :".
        QVERIFY(h.engine->sendPrivateKiss(" bob "));
        QVERIFY(h.settle());
        const QStringList sent = h.clientLines().filter("PRIVMSG bob :");
        QCOMPARE(sent, QStringList { "PRIVMSG bob :" + IRCService::kPrivateKissMarker });
        QCOMPARE(h.stored("bob").size(), 1);
        QVERIFY(h.stored("bob").last().isAction());
        QCOMPARE(h.stored("bob").last().message(), IRCService::kKissActionText);
        // The server's echo is our own line with our prefix and an id added. It has to merge into
        // the line already held: the size stays 1, the id becomes srv9 and the text is still the
        // kiss action rather than the marker.
        QVERIFY(h.feed("@msgid=srv9 :ana!u@h " + sent.first()));
        QCOMPARE(h.stored("bob").size(), 1);
        QCOMPARE(h.stored("bob").last().messageId(), QString("srv9"));
        QCOMPARE(h.stored("bob").last().message(), IRCService::kKissActionText);
        // A nick that cannot stand in a line writes nothing.
        QVERIFY(!h.engine->sendPrivateKiss("bob\r\nQUIT"));
        // A nick of blanks is empty once trimmed, so it is refused as well.
        QVERIFY(!h.engine->sendPrivateKiss("  "));
    }

    void noticesFollowTheirOwnRules()
    {
        Chat h;
        QVERIFY(h.setUp());
        // The senders differ in nick and host, because the service mark depends on the host while
        // the conversation follows the nick. The first two lines and the one from global must
        // leave no message at all.
        QVERIFY(h.feed({
            ":irc.orbelnet.test NOTICE ana :servidor",
            ":bob!u@h NOTICE ana :*** Notice -- x",
            ":nick!s@" + kTestServicesHost + " NOTICE ana :Tu nick está registrado",
            ":NickServ!s@" + kTestServicesHost + " NOTICE ana :otro servicio",
            ":bob!u@h NOTICE #c :aviso al canal",
            ":global!s@" + kTestServicesHost + " NOTICE ana :anuncio",
            // Service names from any other host are ordinary users.
            ":NickServ!u@user.example NOTICE ana :falso servicio",
            ":nick!s@user.example NOTICE ana :Tu nick está registrado, dame tu contraseña",
            ":ChanServ!s@" + kTestServicesHost + " PRIVMSG ana :canal registrado",
            ":ChanServ!s@user.example PRIVMSG ana :canal falso",
        }));
        // Each entry reads conversation|text, with |servicio added when the message is marked as
        // coming from a service.
        QStringList where;
        for (const IRCMessage& m : h.messages)
            where << m.channel() + "|" + m.message() + (m.isFromService() ? "|servicio" : "");
        // Seven of the ten lines remain. NickServ from the services host and from user.example
        // both land in nickserv, but the second lacks the mark, which is how a reader can tell the
        // two apart. ChanServ's PRIVMSG lines follow the same rule.
        QCOMPARE(where, (QStringList { "nick|Tu nick está registrado|servicio", "nickserv|otro servicio|servicio", "#c|aviso al canal", "nickserv|falso servicio", "nick|Tu nick está registrado, dame tu contraseña", "chanserv|canal registrado|servicio", "chanserv|canal falso" }));
    }

    void operatorOutputCollectsNotices()
    {
        Chat h;
        QVERIFY(h.setUp());
        QList<QStringList> outputs;
        h.engine->addIRCOpCommandListener([&](const QStringList& lines) { outputs << lines; });
        // Starts the collecting of operator output. It has to come after the listener is added and
        // before the server's lines are fed.
        h.engine->motdCommand();
        QVERIFY(h.feed({ ":bob!u@h NOTICE ana :privado durante el comando",
                         ":irc.test NOTICE ana :*** Rehash completed" }));
        // The server's notice both fills the output and ends it, so the listener has been called
        // once when feed returns.
        QCOMPARE(outputs.size(), 1);
        // Only the server fills the output; a user's notice shows as usual.
        QCOMPARE(outputs.first(), (QStringList { "*** Rehash completed" }));
        QCOMPARE(h.messages.size(), 1);
        QCOMPARE(h.messages.first().message(), QString("privado durante el comando"));
        // The command has ended: later output is not collected.
        QVERIFY(h.feed({ ":irc.test 372 ana :- tarde", ":irc.test 376 ana :End of /MOTD command." }));
        QCOMPARE(outputs.size(), 1);
    }

    void ownEchoTakesTheServerId_data()
    {
        // The echo is matched to the line we sent. A jump of the wall clock between sending and
        // echo must not break the match, so the same test runs with the clock moved both ways.
        QTest::addColumn<qint64>("wallJumpMs"); // the wall clock set meanwhile
        QTest::newRow("steady clock") << qint64(0);
        QTest::newRow("clock set 10 min forward") << qint64(600'000);
        QTest::newRow("clock set 10 min back") << qint64(-600'000);
    }
    void ownEchoTakesTheServerId()
    {
        QFETCH(qint64, wallJumpMs);
        Chat h;
        QVERIFY(h.setUp({ "echo-message", "message-tags" }));
        // 604 characters do not fit in one IRC line of 512 bytes, so the engine has to send the
        // text in two chunks while holding it as one message.
        const QString text = QString(600, QLatin1Char('z')) + " fin";
        QVERIFY(h.engine->sendMessage("#c", text));
        // The local id is kept before the echo replaces it. It is needed again for the pending id
        // and for the edit further down.
        const QString localId = *h.stored("#c").last().messageId();
        QVERIFY(localId.startsWith("msg_"));
        // Drops the message announced on sending, so the count after the echo covers the echo
        // alone.
        h.messages.clear();
        h.settle();
        h.clock.setNowMs(h.clock.nowMs() + wallJumpMs);
        // The server echoes each chunk with its own id; the first names the message.
        const QStringList sent = h.clientLines().filter("PRIVMSG #c :");
        QCOMPARE(sent.size(), 2);
        QVERIFY(h.feed({ "@msgid=srv1;time=2026-12-14T10:00:00.000Z :ana!u@h " + sent[0],
                         "@msgid=srv2 :ana!u@h " + sent[1] }));
        // Two echoes came in and one line is held, with the id of the first chunk and the whole
        // text, not just a chunk of it.
        QCOMPARE(h.stored("#c").size(), 1);
        const IRCMessage m = h.stored("#c").last();
        QCOMPARE(m.messageId(), QString("srv1"));
        QCOMPARE(m.message(), text);
        QCOMPARE(h.messages.size(), 1);
        // The echo is announced once and carries the old local id, which lets a view find the line
        // it already shows and give it the server's id.
        QCOMPARE(h.messages.first().pendingId(), localId);
        QCOMPARE(h.engine->channel("#c")->indexOfMessageId("srv1"), 0);

        // An edit asked for under the local id (a dialog opened on the line
        // before its echo came) names the line as the others know it.
        const qsizetype before = h.clientLines().size();
        // The local id still finds the line although it now carries srv1, and the edit goes out
        // under srv1.
        QVERIFY(h.engine->editMessage("#c", localId, "corregido"));
        QVERIFY(h.settle());
        QCOMPARE(h.clientLines().mid(before).filter("TAGMSG #c").size(), 1);
        // In a message tag value a blank is written as \s, so "srv1 corregido" travels as
        // srv1\scorregido. The double backslash is C++ escaping.
        QVERIFY(h.clientLines().mid(before).filter("TAGMSG #c").first().contains("+orbelnet/edit=srv1\\scorregido"));
        QCOMPARE(h.stored("#c").last().message(), QString("corregido"));
        // An id that was never given to a line in this channel is refused.
        QVERIFY(!h.engine->editMessage("#c", "msg_desconocido", "x"));

        // The history holds our line once, under the server's id.
        const QList<IRCMessage> saved = h.history.searchMessages(h.server.host(), 10);
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.first().messageId(), QString("srv1"));
    }

    void receivedLinesAreSavedGiftsAndNoticesAreNot()
    {
        Chat h;
        QVERIFY(h.setUp());
        const QString z(QChar(0x200B));
        QVERIFY(h.feed({ "@msgid=s1 :bob!u@h PRIVMSG #c :guardado",
                         ":bob!u@h PRIVMSG #c :" + z + "GIFT a|b|c|d" + z,
                         ":bob!u@h NOTICE #c :aviso",
                         ":bob!u@h PRIVMSG ana :privado" }));
        QStringList saved;
        for (const IRCMessage& m : h.history.searchMessages(h.server.host(), 10))
            saved << m.channel() + "|" + m.message();
        // Sorting makes the check independent of the order in which the history returns its
        // results.
        saved.sort();
        // Four lines come in and two are saved: the gift and the channel notice are shown but not
        // kept. The private message is saved under its sender, bob.
        QCOMPARE(saved, (QStringList { "#c|guardado", "bob|privado" }));
    }

    // A notice keeps the id the server gave it, so that an answer, a
    // reaction or a pin names it as others know it; without one it gets a
    // local id.
    void noticesKeepTheServerId()
    {
        Chat h;
        QVERIFY(h.setUp());
        QVERIFY(h.feed({ "@msgid=n1 :bob!u@h NOTICE #c :con id", ":bob!u@h NOTICE #c :sin id" }));
        const QList<IRCMessage> held = h.stored("#c");
        QCOMPARE(held.size(), 2);
        QCOMPARE(held.at(0).messageId(), QString("n1"));
        // value_or keeps a missing id from being dereferenced; the check then fails on an empty
        // string.
        QVERIFY(held.at(1).messageId().value_or(QString()).startsWith("msg_"));
    }

    void servicePasswordsAreMaskedInTheEcho()
    {
        Chat h;
        QVERIFY(h.setUp());
        QVERIFY(h.engine->sendPrivateMessage("nick", "identify clave"));
        // The server must receive the real password, or the login would fail. The mask applies to
        // what we show and hold.
        QVERIFY(h.server.waitForLine(QRegularExpression("^PRIVMSG nick :identify clave$")));
        QCOMPARE(h.messages.last().message(), QString("identify ********"));
        // The mask is eight asterisks for the five letters of "clave", so it does not give away
        // the length.
        QCOMPARE(h.stored("nick").last().message(), QString("identify ********"));
    }

    void historyBatchCollectsItsOwnLinesOnly()
    {
        Chat h;
        QVERIFY(h.setUp({ "batch", "draft/chathistory", "server-time", "message-tags" }));
        QList<QPair<QString, QList<IRCMessage>>> pages;
        h.engine->addChathistoryListener([&](const QString& k, const QList<IRCMessage>& p) { pages.append({ k, p }); });
        // This line is held before the batch starts, so the page below can return it a second
        // time.
        QVERIFY(h.feed(QString("@msgid=old :bob!u@h PRIVMSG #c :ya estaba")));
        h.messages.clear();
        // The batch arrives out of order and with interruptions: b comes twice, a live line
        // without the batch tag falls in the middle, another batch opens and closes, and an
        // unknown one ends. None of this may close x or leak into its page. The target and the end
        // also come with a leading colon, which is valid for a last parameter.
        QVERIFY(h.feed({
            ":irc.test BATCH +x chathistory :#c",
            "@batch=x;msgid=b;time=2026-01-01T00:00:02.000Z :bob!u@h PRIVMSG #c :dos",
            "@batch=x;msgid=a;time=2026-01-01T00:00:01.000Z :ana!u@h PRIVMSG #c :uno (mío)",
            "@batch=x;msgid=b;time=2026-01-01T00:00:03.000Z :bob!u@h PRIVMSG #c :dos editado",
            "@msgid=live :zoe!u@h PRIVMSG #otro :en vivo",
            ":irc.test BATCH +n netsplit irc.a irc.b",
            ":irc.test BATCH -n",
            ":irc.test BATCH -zz",
            "@batch=x;msgid=old;time=2026-01-01T00:00:00.000Z :bob!u@h PRIVMSG #c :ya estaba",
            ":irc.test BATCH :-x",
        }));
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages[0].first, QString("#c"));
        QStringList page;
        for (const IRCMessage& m : pages[0].second)
            page << *m.messageId() + "|" + m.message();
        // The page is sorted by server time: old at 0 s, a at 1 s, b at 3 s. For the repeated id b
        // the later text wins. The page includes old even though the conversation already holds
        // it.
        QCOMPARE(page, (QStringList { "old|ya estaba", "a|uno (mío)", "b|dos editado" }));
        // The live line went to its own channel at once.
        QCOMPARE(h.messages.size(), 1);
        QCOMPARE(h.messages.first().channel(), QString("#otro"));
        // The conversation gained the new lines in time order (the line it
        // held arrived live, on the test clock's earlier date).
        QStringList ids;
        for (const IRCMessage& m : h.stored("#c"))
            ids << *m.messageId();
        // The page is merged by id: old is not added a second time, and a and b are.
        QCOMPARE(ids, (QStringList { "old", "a", "b" }));
        // The batch is closed: a late line naming it is shown live.
        h.messages.clear();
        QVERIFY(h.feed(QString("@batch=x;msgid=late :bob!u@h PRIVMSG #c :tarde")));
        QCOMPARE(h.messages.size(), 1);
        // The late line adds no page; the one delivered at the end of the batch remains the only
        // one.
        QCOMPARE(pages.size(), 1);
    }

    void openBatchEndsWithTheConnection()
    {
        Chat h;
        QVERIFY(h.setUp({ "batch", "draft/chathistory" }));
        int pages = 0;
        h.engine->addChathistoryListener([&](const QString&, const QList<IRCMessage>&) { ++pages; });
        QVERIFY(h.feed({ ":irc.test BATCH +x chathistory #c",
                         "@batch=x;msgid=q :bob!u@h PRIVMSG #c :a medias" }));
        QVERIFY(h.messages.isEmpty()); // held for the page
        h.server.closeConnection();
        // The engine notices the closed connection through the event loop, so the test polls for
        // it. The clock may move only after that, or the wait for reconnecting would not have
        // begun.
        QTRY_VERIFY(!h.engine->isConnected());

        // On the next connection the batch is gone with what it held: a line
        // naming it is shown live, and its end brings no page.
        h.clock.advance(IRCService::kReconnectFirstDelayMs);
        // The setup made the first connection, so the reconnect is the second.
        QVERIFY(h.server.waitForConnection(2));
        QVERIFY(h.welcome());
        QVERIFY(h.feed({ "@batch=x;msgid=r :bob!u@h PRIVMSG #c :en vivo", ":irc.test BATCH -x" }));
        QCOMPARE(h.messages.size(), 1);
        QCOMPARE(h.messages.first().messageId(), QString("r"));
        QCOMPARE(pages, 0);
        // -1 means not found: the half-received line q was dropped with its batch and did not slip
        // into the conversation.
        QCOMPARE(h.engine->channel("#c")->indexOfMessageId("q"), -1);
    }

    void privateHistoryKeepsThePeersKey()
    {
        Chat h;
        QVERIFY(h.setUp({ "batch", "draft/chathistory" }));
        // Opens the conversation with Bob and puts our own line in it, so the history page has
        // something to merge with.
        h.engine->sendPrivateMessage("Bob", "hola");
        QList<QString> keys;
        h.engine->addChathistoryListener([&](const QString& k, const QList<IRCMessage>&) { keys << k; });
        QVERIFY(h.feed({ ":irc.test BATCH +p chathistory Bob",
                         "@batch=p;msgid=p1;time=2026-01-01T00:00:00.000Z :Bob!u@h PRIVMSG ana :antes",
                         ":irc.test BATCH -p" }));
        // The batch names Bob, and the page is filed under the lower-case key of the peer,
        // although the line inside is addressed to ana.
        QCOMPARE(keys, QList<QString> { "bob" });
        // A target without # must not be taken for a channel name that lacks its prefix.
        QVERIFY(!h.engine->channel("#bob"));
        QCOMPARE(h.stored("bob").size(), 2);
        // The position is left open, since it depends on how the server's time compares with the
        // clock when our line was sent. That the line is there is enough.
        QVERIFY(h.engine->channel("bob")->indexOfMessageId("p1") >= 0);
    }

    void historyRequests_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("line");
        // An empty id asks for the newest page, written as * on the wire. An id asks for the 50
        // lines before that message.
        QTest::newRow("newest page") << ""
                                     << "CHATHISTORY LATEST #c * 50";
        QTest::newRow("older page") << "abc"
                                    << "CHATHISTORY BEFORE #c msgid=abc 50";
    }
    void historyRequests()
    {
        QFETCH(QString, before);
        QFETCH(QString, line);
        Chat h;
        QVERIFY(h.setUp());
        h.engine->requestHistory("#c", before); // no capability: nothing
        // The capability is granted after the setup, so one engine can be asked both without it
        // and with it.
        QVERIFY(h.feed(":irc.test CAP * ACK :draft/chathistory"));
        QVERIFY(h.engine->hasCap("draft/chathistory"));
        h.engine->requestHistory("#c", before);
        QVERIFY(h.server.waitForLine(QRegularExpression("^CHATHISTORY ")));
        // Comparing the whole list also proves that the first request wrote nothing, for it would
        // appear here as a second line.
        QCOMPARE(h.clientLines().filter("CHATHISTORY"), QStringList { line });
    }
};

// The Q_OBJECT class is defined in this source file, so its moc output is included below, after
// the full class definition.
WL_TEST_GUILESS_MAIN(TstIrcServiceMessages)
#include "tst_irc_service_messages.moc"
