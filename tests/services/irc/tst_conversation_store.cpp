// The engine's conversation store as its readers see it: every server line
// announces exactly what it changed (and a line that changes nothing
// announces nothing), a known sender costs one message event, the
// message cap takes the pin of the message it pushes out, and the reply
// counts follow the messages however they come and go.

#include "../../providers/scope_fixture.h"
#include "message_list_model.h"
#include "providers/messages_provider.h"
#include "scripted_irc_server.h"
#include "services/irc/conversation_store.h"
#include "services/irc/irc_service.h"
#include "test_env.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QTest>

#include <optional>
#include <vector>

namespace {

QString kindName(ConversationChange::Kind kind)
{
    using K = ConversationChange::Kind;
    switch (kind) {
    case K::ConversationAdded: return "ConversationAdded";
    case K::ConversationRemoved: return "ConversationRemoved";
    case K::MessageAppended: return "MessageAppended";
    case K::MessageReplaced: return "MessageReplaced";
    case K::MessageRemoved: return "MessageRemoved";
    case K::MessagesReset: return "MessagesReset";
    case K::MemberAdded: return "MemberAdded";
    case K::MemberRemoved: return "MemberRemoved";
    case K::MemberChanged: return "MemberChanged";
    case K::MemberRenamed: return "MemberRenamed";
    case K::MembersReset: return "MembersReset";
    case K::TopicChanged: return "TopicChanged";
    case K::ModesChanged: return "ModesChanged";
    case K::BansChanged: return "BansChanged";
    case K::PinsChanged: return "PinsChanged";
    }
    return "?";
}

// "Kind key [nick[<-oldNick]]"
QString describe(const ConversationChange& c)
{
    QString out = kindName(c.kind) + ' ' + c.key;
    if (!c.nick.isEmpty())
        out += ' ' + c.nick;
    if (!c.oldNick.isEmpty())
        out += "<-" + c.oldNick;
    return out;
}

// The scope's engine registered as "yo" on a scripted server, with a
// recorder of the store's changes and of the user-list events. Server lines
// are handed to the engine's intake directly.
struct Live : ScopeFixture {
    ScriptedIrcServer server;
    std::vector<ConversationChange> changes;
    QStringList userListEvents;

    bool setUp()
    {
        if (!server.listen())
            return false;
        DeploymentSettings::setInstance(loopbackDeploymentSettings(server.address()));
        std::optional<std::optional<AsyncError>> result;
        engine().connect(server.host(), "yo", server.port(), false, std::nullopt,
                         [&](std::optional<AsyncError> e) { result = e; });
        if (!QTest::qWaitFor([&] { return result.has_value(); }, 5000) || result->has_value() || !server.waitForConnection())
            return false;
        server.send(":irc.test 001 yo :Bienvenido");
        if (!QTest::qWaitFor([&] { return engine().isRegistered(); }, 5000))
            return false;
        engine().conversations().addChangeListener([this](const ConversationChange& c) { changes.push_back(c); });
        engine().addUserListListener([this](const QString& key) { userListEvents << key; });
        return true;
    }

    void line(const QString& l) { engine().handleIncomingLine(l); }

    QStringList recorded() const
    {
        QStringList out;
        for (const ConversationChange& c : changes)
            out << describe(c);
        return out;
    }
    int count(ConversationChange::Kind kind) const
    {
        return int(std::count_if(changes.cbegin(), changes.cend(), [&](const ConversationChange& c) { return c.kind == kind; }));
    }
    void clear()
    {
        changes.clear();
        userListEvents.clear();
    }
};

// "#sala" joined, with the op Bea (host h.example) and carl in it.
bool inSala(Live& f)
{
    f.line(":yo!y@me.example JOIN #sala");
    f.line(":irc.test 353 yo = #sala :yo @Bea carl");
    f.line(":irc.test 366 yo #sala :End of /NAMES list.");
    f.line(":Bea!b@h.example PRIVMSG #sala :hola");
    const IRCChannel* sala = f.engine().channel("#sala");
    return sala && f.engine().conversations().isJoined("#sala") && sala->users() == QStringList({ "yo", "Bea", "carl" })
        && sala->userHost("bea") == std::optional<QString>("h.example");
}

} // namespace

class TstConversationStore : public QObject {
    Q_OBJECT

private slots:
    // A known member talking from the same host changes only the message
    // list, one row per line; a new host or a new member is one member
    // change.
    void knownSendersCostOneMessageEventEach()
    {
        Live f;
        QVERIFY(f.setUp());
        QVERIFY(inSala(f));
        MessagesNotifier& store = f.scope->read(messagesProvider);
        MessageListModel model(store);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy dataChanged(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        const qsizetype before = f.engine().channel("#sala")->messages().size();
        const int rowsBefore = model.rowCount();
        f.clear();

        for (int i = 0; i < 100; ++i)
            f.line(QStringLiteral(":Bea!b@h.example PRIVMSG #sala :mensaje %1").arg(i));

        QCOMPARE(int(f.changes.size()), 100);
        QCOMPARE(f.count(ConversationChange::Kind::MessageAppended), 100);
        for (int i = 0; i < 100; ++i) {
            QCOMPARE(f.changes[size_t(i)].key, QString("#sala"));
            QCOMPARE(f.changes[size_t(i)].index, before + i);
            QCOMPARE(f.changes[size_t(i)].dropped, qsizetype(0));
        }
        QVERIFY(f.userListEvents.isEmpty());
        QCOMPARE(inserted.count(), 100);
        for (int i = 0; i < 100; ++i) { // one row each, at the end
            QCOMPARE(inserted.at(i).at(1).toInt(), rowsBefore + i);
            QCOMPARE(inserted.at(i).at(2).toInt(), rowsBefore + i);
        }
        QCOMPARE(removed.count() + dataChanged.count() + reset.count(), 0);
        QCOMPARE(model.rowCount(), rowsBefore + 100);

        // A new host: one change of that member, and the line.
        f.clear();
        f.line(":Bea!b@otro.example PRIVMSG #sala :he cambiado de casa");
        QCOMPARE(f.recorded(), QStringList({ "MemberChanged #sala Bea", "MessageAppended #sala" }));
        QCOMPARE(f.engine().channel("#sala")->userHost("bea"), std::optional<QString>("otro.example"));
        QCOMPARE(f.userListEvents, QStringList { "#sala" });

        // A line without a host leaves the member as he was.
        f.clear();
        f.line(":Bea PRIVMSG #sala :sin máscara");
        QCOMPARE(f.recorded(), QStringList({ "MessageAppended #sala" }));

        // A sender not yet in the channel: one member added.
        f.clear();
        f.line(":Dani!d@h.example PRIVMSG #sala :hola a todos");
        QCOMPARE(f.recorded(), QStringList({ "MemberAdded #sala Dani", "MessageAppended #sala" }));
        QVERIFY(f.engine().channel("#sala")->hasUser("dani"));
        QCOMPARE(inserted.count(), 103);
        QCOMPARE(reset.count(), 0);
    }

    void serverLinesAnnounceWhatChanged_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("expected");

        const QString bea = ":Bea!b@h.example ";
        QTest::newRow("join of another user") << ":Dani!d@h.example JOIN #sala"
                                              << QStringList { "MemberAdded #sala Dani", "MessageAppended #sala" };
        QTest::newRow("join into a channel not known")
            << ":Dani!d@h.example JOIN #otra"
            << QStringList { "ConversationAdded #otra", "MemberAdded #otra Dani", "MessageAppended #otra" };
        QTest::newRow("part") << ":carl!c@h.example PART #sala :adiós"
                              << QStringList { "MemberRemoved #sala carl", "MessageAppended #sala" };
        QTest::newRow("part of someone not in it") << ":nadie!n@h.example PART #sala" << QStringList { "MessageAppended #sala" };
        QTest::newRow("part of a channel not known") << ":carl!c@h.example PART #nada" << QStringList {};
        QTest::newRow("kick") << bea + "KICK #sala carl :fuera"
                              << QStringList { "MemberRemoved #sala carl", "MessageAppended #sala" };
        QTest::newRow("quit") << ":carl!c@h.example QUIT :adiós" << QStringList { "MemberRemoved #sala carl", "MessageAppended #sala" };
        QTest::newRow("quit of someone in no channel") << ":nadie!n@h.example QUIT :adiós" << QStringList {};
        QTest::newRow("nick") << ":carl!c@h.example NICK :carlos"
                              << QStringList { "MemberRenamed #sala carlos<-carl", "MessageAppended #sala" };
        QTest::newRow("own nick") << ":yo!y@me.example NICK nuevo" << QStringList { "MemberRenamed #sala nuevo<-yo" };
        QTest::newRow("mode +o") << bea + "MODE #sala +o carl" << QStringList { "MemberChanged #sala carl" };
        QTest::newRow("mode +o of an op") << bea + "MODE #sala +o Bea" << QStringList {};
        QTest::newRow("mode -v of a member without it") << bea + "MODE #sala -v carl" << QStringList {};
        QTest::newRow("mode +ov") << bea + "MODE #sala +ov carl carl" << QStringList { "MemberChanged #sala carl" };
        QTest::newRow("mode +nt") << bea + "MODE #sala +nt" << QStringList { "ModesChanged #sala" };
        QTest::newRow("mode +k") << bea + "MODE #sala +k clave" << QStringList { "ModesChanged #sala" };
        QTest::newRow("mode +m and +v") << bea + "MODE #sala +mv carl"
                                        << QStringList { "MemberChanged #sala carl", "ModesChanged #sala" };
        QTest::newRow("ban mask then op") << bea + "MODE #sala +bo *!*@x carl" << QStringList { "MemberChanged #sala carl" };
        QTest::newRow("mode of a channel not known") << bea + "MODE #nada +o carl" << QStringList {};
        QTest::newRow("topic") << bea + "TOPIC #sala :Nuevo tema" << QStringList { "TopicChanged #sala", "MessageAppended #sala" };
        QTest::newRow("topic reply") << ":irc.test 332 yo #sala :Tema" << QStringList { "TopicChanged #sala" };
        QTest::newRow("topic reply of a channel not known") << ":irc.test 332 yo #nueva :Tema"
                                                            << QStringList { "ConversationAdded #nueva" };
        QTest::newRow("names already known") << ":irc.test 353 yo = #sala :yo @Bea carl" << QStringList {};
        QTest::newRow("names with a new prefix") << ":irc.test 353 yo = #sala :+carl" << QStringList { "MemberChanged #sala carl" };
        QTest::newRow("names with a new member") << ":irc.test 353 yo = #sala :Eva"
                                                 << QStringList { "MemberAdded #sala Eva" };
        QTest::newRow("channel modes reply") << ":irc.test 324 yo #sala +nt" << QStringList { "ModesChanged #sala" };
        QTest::newRow("ban list entry") << ":irc.test 367 yo #sala *!*@x Bea 1700000000" << QStringList { "BansChanged #sala" };
        QTest::newRow("private message from a new peer")
            << ":Eva!e@h.example PRIVMSG yo :hola" << QStringList { "ConversationAdded eva", "MessageAppended eva" };
        QTest::newRow("own part") << ":yo!y@me.example PART #sala"
                                  << QStringList { "MemberRemoved #sala yo", "MessageAppended #sala", "ConversationRemoved #sala" };
        QTest::newRow("own kick") << bea + "KICK #sala yo :fuera"
                                  << QStringList { "MemberRemoved #sala yo", "MessageAppended #sala", "ConversationRemoved #sala" };
    }

    void serverLinesAnnounceWhatChanged()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, expected);

        Live f;
        QVERIFY(f.setUp());
        QVERIFY(inSala(f));
        f.clear();
        f.line(line);
        // Known fault, kept in view until fixed: a ban-list letter marks the
        // channel modes changed, though MODE lines keep no ban list.
        QCOMPARE(f.recorded(), expected);
        // Every change already holds when it is announced: a removed
        // conversation is gone, an added one is there.
        for (const ConversationChange& c : f.changes) {
            if (c.kind == ConversationChange::Kind::ConversationRemoved)
                QVERIFY(!f.engine().conversations().contains(c.key));
            if (c.kind == ConversationChange::Kind::ConversationAdded)
                QVERIFY(f.engine().conversations().contains(c.key));
        }
    }

    // Beside the map, sorted by key, the store keeps the order the
    // conversations were opened in: traffic does not move one, leaving
    // drops it, coming back puts it last, a disconnect forgets them all.
    void openOrderFollowsTheConversationsOpened()
    {
        Live f;
        QVERIFY(f.setUp());
        const ConversationStore& store = f.engine().conversations();
        f.line(":yo!y@me.example JOIN #zeta");
        f.line(":Zoe!z@h.example PRIVMSG yo :hola");
        f.line(":yo!y@me.example JOIN #alfa");
        f.line(":Adan!a@h.example PRIVMSG yo :hola");
        QCOMPARE(store.keysInOpenOrder(), (QStringList { "#zeta", "zoe", "#alfa", "adan" }));
        QStringList sorted;
        for (const auto& [key, channel] : store.conversations())
            sorted << key;
        QCOMPARE(sorted, (QStringList { "#alfa", "#zeta", "adan", "zoe" }));

        f.line(":Zoe!z@h.example PRIVMSG yo :otra vez");
        f.line(":yo!y@me.example PART #zeta");
        QCOMPARE(store.keysInOpenOrder(), (QStringList { "zoe", "#alfa", "adan" }));
        f.line(":yo!y@me.example JOIN #zeta");
        QCOMPARE(store.keysInOpenOrder(), (QStringList { "zoe", "#alfa", "adan", "#zeta" }));

        f.engine().disconnect(QStringLiteral("adiós"));
        QTRY_COMPARE(store.size(), 0);
        QCOMPARE(store.keysInOpenOrder(), QStringList());
    }

    // A reply that repeats what is already known changes nothing and
    // tells nobody.
    void repeatedRepliesTellNobody()
    {
        Live f;
        QVERIFY(f.setUp());
        QVERIFY(inSala(f));
        f.line(":Bea!b@h.example MODE #sala +ntk clave");
        f.line(":irc.test 332 yo #sala :Tema");
        f.clear();
        f.line(":irc.test 332 yo #sala :Tema");
        f.line(":irc.test 353 yo = #sala :yo @Bea carl");
        f.line(":Bea!b@h.example MODE #sala +nt");
        QCOMPARE(f.recorded(), QStringList());
        // Known fault, kept in view until fixed: the modes reply clears the
        // held modes, key and limit before applying the listed ones, and
        // each step is announced.
        f.line(":irc.test 324 yo #sala +ntk clave");
        QCOMPARE(f.recorded(), QStringList());
        QCOMPARE(f.engine().channel("#sala")->modeString(), QString("+knt"));
        QCOMPARE(f.engine().channel("#sala")->key(), std::optional<QString>("clave"));
    }

    // The append that goes past the cap pushes the oldest message out and
    // says so; a pin of that message leaves with it, everywhere.
    void theCapDropsTheOldestMessageAndItsPin()
    {
        Live f;
        QVERIFY(f.setUp());
        f.line(":yo!y@me.example JOIN #sala"); // message 0: our join line
        f.line("@msgid=m0 :Bea!b@h.example PRIVMSG #sala :fíjame");
        QVERIFY(f.engine().pinMessage("#sala", "m0"));
        const IRCChannel* sala = f.engine().channel("#sala");
        const ConversationStore& store = f.engine().conversations();
        QCOMPARE(sala->pinnedMessageIds(), QStringList { "m0" });
        QVERIFY(store.pinnedIdsByConversation().value("#sala").contains("m0"));
        QVERIFY(store.pinnedMessagesById().contains("m0"));
        QCOMPARE(sala->messages().size(), 2);
        for (int i = sala->messages().size(); i < IRCChannel::kMaxMessages; ++i)
            f.line(QStringLiteral(":Bea!b@h.example PRIVMSG #sala :relleno %1").arg(i));
        QCOMPARE(sala->messages().size(), IRCChannel::kMaxMessages);

        // The join line leaves: nothing pinned goes with it.
        f.clear();
        f.line(":Bea!b@h.example PRIVMSG #sala :una más");
        QCOMPARE(f.recorded(), QStringList { "MessageAppended #sala" });
        QCOMPARE(f.changes[0].dropped, qsizetype(1));
        QCOMPARE(f.changes[0].index, qsizetype(IRCChannel::kMaxMessages - 1));
        QCOMPARE(sala->messages().size(), IRCChannel::kMaxMessages);
        QCOMPARE(sala->messages().first().messageId(), std::optional<QString>("m0"));
        QVERIFY(sala->messages().first().isPinned());
        QCOMPARE(sala->pinnedMessageIds(), QStringList { "m0" });
        QVERIFY(store.pinnedIdsByConversation().value("#sala").contains("m0"));

        // The pinned message leaves: its pin goes from the channel and from
        // the store's pin records, and the readers hear of it.
        f.clear();
        f.line(":Bea!b@h.example PRIVMSG #sala :y otra");
        QCOMPARE(f.recorded(), QStringList({ "MessageAppended #sala", "PinsChanged #sala" }));
        QCOMPARE(f.changes[0].dropped, qsizetype(1));
        QCOMPARE(f.changes[0].index, qsizetype(IRCChannel::kMaxMessages - 1));
        QCOMPARE(sala->messages().size(), IRCChannel::kMaxMessages);
        QVERIFY(!f.engine().getMessageById("#sala", "m0"));
        QVERIFY(sala->pinnedMessageIds().isEmpty());
        QVERIFY(!store.pinnedIdsByConversation().value("#sala").contains("m0"));
        QVERIFY(!store.isPinnedId("#sala", "m0"));
        QVERIFY(!store.pinnedMessagesById().contains("m0"));
    }

    // A temporary message that was pinned takes its pin with it when it
    // expires: nothing of it is left to apply to a later page of history.
    void anExpiredPinnedMessageLeavesNoPin()
    {
        Live f;
        QVERIFY(f.setUp());
        f.line(":yo!y@me.example JOIN #sala");
        f.line("@msgid=m0 :Bea!b@h.example PRIVMSG #sala :fíjame");
        QVERIFY(f.engine().pinMessage("#sala", "m0"));
        QVERIFY(f.engine().setMessageExpiration("#sala", "m0", 60'000));
        const ConversationStore& store = f.engine().conversations();
        QVERIFY(store.isPinnedId("#sala", "m0"));

        f.clock.advance(60'000);
        QVERIFY(!f.engine().getMessageById("#sala", "m0"));
        QVERIFY(f.engine().channel("#sala")->pinnedMessageIds().isEmpty());
        QVERIFY(!store.isPinnedId("#sala", "m0"));
        QVERIFY(!store.pinnedMessagesById().contains("m0"));
    }

    // The reply counts the store keeps answer what counting the held
    // messages answers, after every way a message comes or goes. Steps are
    // server lines, or "answer ID TEXT" (our own answer), "edit own TEXT"
    // (our newest line), "expire ID", "fill" (to the cap with plain lines)
    // and "part"/"join".
    void replyCountsFollowTheMessages_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("expected"); // "id=count ..." for m0, m1
        const QString root0 = "@msgid=m0 :Bea!b@h.example PRIVMSG #sala :raíz";
        const QString root1 = "@msgid=m1 :Bea!b@h.example PRIVMSG #sala :otra raíz";
        const auto reply = [](const QString& id, const QString& to, const QString& nick = "carl") {
            return QStringLiteral("@msgid=%1;+draft/reply-msgid=%2 :%3!c@h.example PRIVMSG #sala :respuesta %1")
                .arg(id, to, nick);
        };
        QTest::newRow("arriving replies") << QStringList { root0, root1, reply("r1", "m0"), reply("r2", "m0"), reply("r3", "m1") }
                                          << "m0=2 m1=1";
        QTest::newRow("a repeated id counts once")
            << QStringList { root0, reply("r1", "m0"), reply("r1", "m0") } << "m0=1 m1=0";
        QTest::newRow("a reply before its root") << QStringList { reply("r1", "m0"), root0 } << "m0=1 m1=0";
        QTest::newRow("an edited reply still counts once")
            << QStringList { root0, "answer m0 mía", "edit own cambiada" } << "m0=1 m1=0";
        QTest::newRow("an expired reply leaves")
            << QStringList { root0, reply("r1", "m0"), reply("r2", "m0"), "expire r1" } << "m0=1 m1=0";
        QTest::newRow("an expired root keeps its replies")
            << QStringList { root0, reply("r1", "m0"), "expire m0" } << "m0=1 m1=0";
        QTest::newRow("the cap pushes a reply out") << QStringList { root0, reply("r1", "m0"), "fill" } << "m0=0 m1=0";
        QTest::newRow("a history page adds its replies once")
            << QStringList { root0,
                             reply("r1", "m0"),
                             ":irc.test BATCH +h chathistory #sala",
                             "@batch=h;msgid=r1;+draft/reply-msgid=m0;time=2026-01-01T00:00:01.000Z :carl!c@h.example "
                             "PRIVMSG #sala :respuesta r1",
                             "@batch=h;msgid=r9;+draft/reply-msgid=m0;time=2026-01-01T00:00:02.000Z :carl!c@h.example "
                             "PRIVMSG #sala :vieja",
                             "@batch=h;msgid=r8;+draft/reply-msgid=m1;time=2026-01-01T00:00:03.000Z :carl!c@h.example "
                             "PRIVMSG #sala :vieja",
                             ":irc.test BATCH -h" }
            << "m0=2 m1=1";
        QTest::newRow("leaving forgets the counts")
            << QStringList { root0, reply("r1", "m0"), "part", "join" } << "m0=0 m1=0";
    }

    void replyCountsFollowTheMessages()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, expected);
        Live f;
        QVERIFY(f.setUp());
        QVERIFY(inSala(f));
        IRCService& e = f.engine();
        for (const QString& step : steps) {
            const QStringList words = step.split(' ');
            if (words[0] == "answer")
                QVERIFY(e.replyToMessage("#sala", words[1], words.mid(2).join(' ')));
            else if (words[0] == "edit") {
                const IRCMessage own = e.channel("#sala")->messages().constLast();
                QVERIFY(e.editMessage("#sala", own.messageId().value_or(QString()), words.mid(2).join(' ')));
            } else if (words[0] == "expire") {
                QVERIFY(e.setMessageExpiration("#sala", words[1], 1000));
                f.clock.advance(1000);
            } else if (step == "fill") {
                for (int i = 0; i < IRCChannel::kMaxMessages; ++i)
                    f.line(QStringLiteral(":Bea!b@h.example PRIVMSG #sala :relleno %1").arg(i));
            } else if (step == "part")
                f.line(":yo!y@me.example PART #sala");
            else if (step == "join")
                f.line(":yo!y@me.example JOIN #sala");
            else
                f.line(step);
        }
        QStringList counted;
        for (const QString id : { "m0", "m1" }) {
            counted << id + '=' + QString::number(e.getReplyCount("#sala", id));
            const IRCChannel* sala = e.channel("#sala");
            const int held = sala ? int(std::count_if(sala->messages().cbegin(), sala->messages().cend(),
                                                      [&](const IRCMessage& m) { return m.replyToMessageId() == id; }))
                                  : 0;
            QCOMPARE(e.getReplyCount("#sala", id), held);
            QCOMPARE(int(e.getReplies("#SALA", id).size()), held);
        }
        QCOMPARE(counted.join(' '), expected);
    }
};

WL_TEST_MAIN(TstConversationStore)
#include "tst_conversation_store.moc"
