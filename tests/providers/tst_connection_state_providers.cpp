// The connection state entries: conversations, connection flag, unread
// counts, typing expiry, lag and WHOIS answers.

#include "manual_time_source.h"
#include "platform/preference_store.h"
#include "platform/secure_store.h"
#include "providers/connection_state_providers.h"
#include "providers/irc_provider.h"
#include "providers/messages_provider.h"
#include "providers/provider_scope.h"
#include "scope_fixture.h"
#include "scripted_irc_server.h"
#include "services/chat_history_service.h"
#include "services/irc/irc_service.h"
#include "test_env.h"
#include "test_main.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

namespace {

// Connects the scope's engine to `server` (listening first when needed) and
// waits until the socket is open.
bool connectToScripted(IRCService& engine, ScriptedIrcServer& server, const QString& nick = QStringLiteral("yo"))
{
    if (!server.isListening() && !server.listen())
        return false;
    DeploymentSettings::setInstance(loopbackDeploymentSettings(server.address()));
    std::optional<std::optional<AsyncError>> result;
    engine.connect(server.host(), nick, server.port(), false, std::nullopt,
                   [&](std::optional<AsyncError> e) { result = e; });
    return QTest::qWaitFor([&] { return result.has_value(); }, 5000) && !result->has_value() && server.waitForConnection();
}

// The WHOIS answer of a server to the engine's WHOIS: 311 (user, host,
// real name), then 318.
void feedWhois(IRCService& engine, const QString& nick, const QString& host, const QString& realName = QStringLiteral("-"))
{
    engine.noteWhoisAsked(QStringLiteral("WHOIS ") + nick);
    engine.handleIncomingLine(QStringLiteral(":irc.test 311 yo %1 u %2 * :%3").arg(nick, host, realName));
    engine.handleIncomingLine(QStringLiteral(":irc.test 318 yo %1 :End of /WHOIS list.").arg(nick));
}

} // namespace

class TstConnectionStateProviders : public QObject {
    Q_OBJECT

private slots:
    void unreadCounting_data()
    {
        QTest::addColumn<QStringList>("ops"); // "+name" increments, "-name" marks read
        QTest::addColumn<QVariantMap>("expected");
        QTest::addColumn<int>("notifications");

        QTest::newRow("same channel in two spellings") << QStringList { "+#Sala", "+#sala" } << QVariantMap { { "#sala", 2 } } << 2;
        QTest::newRow("private peer lower-cased") << QStringList { "+Ana", "+#b" } << QVariantMap { { "ana", 1 }, { "#b", 1 } } << 2;
        QTest::newRow("mark read removes the key") << QStringList { "+#a", "+#a", "-#A" } << QVariantMap {} << 3;
        QTest::newRow("mark read without a count tells nobody") << QStringList { "+#a", "-#b", "-#c" } << QVariantMap { { "#a", 1 } } << 1;
        QTest::newRow("count starts again after read") << QStringList { "+#a", "-#a", "+#A" } << QVariantMap { { "#a", 1 } } << 3;
    }

    void unreadCounting()
    {
        QFETCH(QStringList, ops);
        QFETCH(QVariantMap, expected);
        QFETCH(int, notifications);

        ScopeFixture f;
        UnreadMessagesNotifier& unread = f.scope->read(unreadMessagesProvider);
        QSignalSpy changed(&unread, &NotifierBase::changed);
        for (const QString& op : ops) {
            if (op.startsWith('+'))
                unread.incrementUnread(op.mid(1));
            else
                unread.markAsRead(op.mid(1));
        }
        QVariantMap got;
        for (auto it = unread.state().cbegin(); it != unread.state().cend(); ++it)
            got.insert(it.key(), it.value());
        QCOMPARE(got, expected);
        QCOMPARE(changed.count(), notifications);
    }

    void typingExpiresAfterThreeSeconds()
    {
        ScopeFixture f;
        TypingIndicatorNotifier& typing = f.scope->read(typingIndicatorProvider);
        const auto nickAt = [&](const QString& key) { return typing.state().value(key, QStringLiteral("<absent>")); };

        // One mark lives exactly 3 s.
        typing.setTyping(QStringLiteral("#Sala"), QStringLiteral("Ana"));
        QCOMPARE(nickAt("#sala"), std::optional<QString>("Ana"));
        f.clock.advance(2999);
        QCOMPARE(nickAt("#sala"), std::optional<QString>("Ana"));
        QSignalSpy changed(&typing, &NotifierBase::changed);
        f.clock.advance(1);
        QVERIFY(typing.state().contains("#sala"));
        QCOMPARE(nickAt("#sala"), std::nullopt);
        QCOMPARE(changed.count(), 1);

        // A second nick 2 s later restarts the 3 s; only the latest expires.
        typing.setTyping(QStringLiteral("#sala"), QStringLiteral("Ana"));
        f.clock.advance(2000);
        typing.setTyping(QStringLiteral("#SALA"), QStringLiteral("Bea"));
        f.clock.advance(1000); // 3 s after Ana
        QCOMPARE(nickAt("#sala"), std::optional<QString>("Bea"));
        f.clock.advance(2000); // 3 s after Bea
        QCOMPARE(nickAt("#sala"), std::nullopt);

        // None keeps the key with none and cancels the timer; conversations
        // expire independently.
        typing.setTyping(QStringLiteral("#sala"), QStringLiteral("Ana"));
        typing.setTyping(QStringLiteral("Carla"), QStringLiteral("Carla"));
        f.clock.advance(1000);
        typing.setTyping(QStringLiteral("#sala"), std::nullopt);
        QCOMPARE(nickAt("#sala"), std::nullopt);
        typing.setTyping(QStringLiteral("#sala"), QStringLiteral("Dani"));
        f.clock.advance(2000); // Carla's 3 s: Dani stays
        QCOMPARE(nickAt("carla"), std::nullopt);
        QCOMPARE(nickAt("#sala"), std::optional<QString>("Dani"));
        f.clock.advance(1000);
        QCOMPARE(nickAt("#sala"), std::nullopt);
        QCOMPARE(f.clock.pendingCount(), 0);
    }

    void typingTimersEndWithTheHolder()
    {
        ManualTimeSource clock;
        {
            TypingIndicatorNotifier typing(clock);
            typing.setTyping(QStringLiteral("#a"), QStringLiteral("Ana"));
        }
        clock.advance(5000); // no callback into a dead holder
        QCOMPARE(clock.pendingCount(), 0);
    }

    void lag_data()
    {
        QTest::addColumn<qint64>("measured");
        QTest::addColumn<std::optional<qint64>>("expected");
        QTest::newRow("zero clears") << qint64(0) << std::optional<qint64>();
        QTest::newRow("value kept") << qint64(120) << std::optional<qint64>(120);
    }

    void lag()
    {
        QFETCH(qint64, measured);
        QFETCH(std::optional<qint64>, expected);
        ScopeFixture f;
        LagNotifier& lag = f.scope->read(lagProvider);
        QCOMPARE(lag.state(), std::nullopt);
        lag.updateLag(999);
        lag.updateLag(measured);
        QCOMPARE(lag.state(), expected);
    }

    void whoisAnswersLandInTheMapByLowerCasedNick()
    {
        ScopeFixture f;
        WhoisNotifier& whois = f.scope->read(whoisProvider);
        QCOMPARE(whois._irc, &f.engine());
        feedWhois(f.engine(), QStringLiteral("Ana"), QStringLiteral("h1"));
        feedWhois(f.engine(), QStringLiteral("ANA"), QStringLiteral("h2"));
        QCOMPARE(whois.state().size(), 1);
        QCOMPARE(whois.state().value("ana").host(), std::optional<QString>("h2"));
    }

    // The holder keeps no more answers than the engine: past a quarter more
    // than its bound, those the engine no longer holds go.
    void whoisAnswersStayWithinTheEnginesBound()
    {
        ManualTimeSource clock;
        IRCService engine(clock);
        WhoisNotifier whois(&engine);
        const int answers = int(IRCService::kMaxWhoisAnswers) * 2;
        for (int i = 0; i < answers; ++i)
            feedWhois(engine, QStringLiteral("n%1").arg(i), QStringLiteral("h"));
        QVERIFY2(whois.state().size() <= IRCService::kMaxWhoisAnswers + IRCService::kMaxWhoisAnswers / 4,
                 qPrintable(QString::number(whois.state().size())));
        QVERIFY(!whois.state().contains("n0"));
        QVERIFY(whois.state().contains(QStringLiteral("n%1").arg(answers - 1)));
    }

    void whoisListenerDiesWithItsHolder()
    {
        ManualTimeSource clock;
        IRCService engine(clock);
        {
            WhoisNotifier whois(&engine);
            feedWhois(engine, QStringLiteral("ana"), QStringLiteral("h0"));
            QCOMPARE(whois.state().value("ana").host(), std::optional<QString>("h0"));
        }
        // An answer after the holder died must not reach it; a holder made
        // later gets only what comes after it.
        feedWhois(engine, QStringLiteral("ana"), QStringLiteral("h1"));
        WhoisNotifier later(&engine);
        QVERIFY(later.state().isEmpty());
        feedWhois(engine, QStringLiteral("bea"), QStringLiteral("h2"));
        QCOMPARE(later.state().keys(), QStringList { "bea" });
    }

    void requestWhoisUsesTheCacheBeforeTheWire()
    {
        ScopeFixture f;
        ScriptedIrcServer server;
        IRCService& engine = f.engine();
        QVERIFY(connectToScripted(engine, server));
        server.send(QStringLiteral(":irc.test 001 yo :Bienvenido"));
        QVERIFY(QTest::qWaitFor([&] { return engine.isRegistered(); }, 5000));

        // An earlier answer sits in the engine's cache, unseen by the holder
        // made after it.
        QVERIFY(engine.sendWhois(QStringLiteral("Ana")));
        server.send({ QStringLiteral(":irc.test 311 yo Ana u h * :Ana R"), QStringLiteral(":irc.test 318 yo Ana :End of /WHOIS list.") });
        QVERIFY(QTest::qWaitFor([&] { return engine.getWhoisInfo(QStringLiteral("ana")).has_value(); }, 5000));
        WhoisNotifier& whois = f.scope->read(whoisProvider);
        QVERIFY(!whois.state().contains("ana"));
        const auto whoisLines = [&] { return server.texts().filter(QRegularExpression("^WHOIS ")); };

        whois.requestWhois(QStringLiteral("ANA"));
        QCOMPARE(whois.state().value("ana").realName(), std::optional<QString>("Ana R"));
        whois.requestWhois(QStringLiteral("Bea"));
        // Everything written before the barrier line has arrived with it.
        engine.sendRaw(ScriptedIrcServer::kSyncPrefix + QStringLiteral("whois"));
        QVERIFY(server.waitForSync(QStringLiteral("whois")));
        QCOMPARE(whoisLines(), QStringList({ "WHOIS Ana", "WHOIS Bea" }));
        QVERIFY(!whois.state().contains("bea"));
    }

    void channelsAreTheEnginesAndFollowEachChange()
    {
        ScopeFixture f;
        IRCService& engine = f.engine();
        const auto line = [&](const QString& l) { engine.handleIncomingLine(l); };
        line(":irc.test 001 yo :Bienvenido");
        line(":Bea!b@h.example JOIN #sala");
        line(":ana!a@h.example PRIVMSG yo :hola");

        ChannelsNotifier& channels = f.scope->read(channelsProvider);
        // No copies: readers see the engine's own records.
        QCOMPARE(&channels.state(), &engine.conversations().conversations());
        QCOMPARE(channels.state().size(), size_t(2));
        QVERIFY(channels.state().count("ana"));
        QSignalSpy changed(&channels, &NotifierBase::changed);
        QSignalSpy which(&channels, &ChannelsNotifier::channelChanged);
        const auto touched = [&] {
            QStringList keys;
            for (const QList<QVariant>& args : which)
                keys << args.at(0).toString();
            which.clear();
            return keys;
        };

        // What changes nothing tells nobody: a user-list event, a known
        // member talking from the same host, names and modes already known,
        // a message in a private conversation.
        int userListEvents = 0;
        engine.addUserListListener([&](const QString&) { ++userListEvents; }, &channels);
        engine.noteWhoisAsked(QStringLiteral("WHOIS Bea"));
        line(":irc.test 311 yo Bea b h.example * :Bea"); // a WHOIS answer repeating the known host
        QCOMPARE(userListEvents, 1);
        line(":Bea!b@h.example PRIVMSG #sala :hola");
        line(":irc.test 353 yo = #sala :Bea");
        line(":op!o@h MODE #sala -o Bea");
        line(":ana!a@h.example PRIVMSG yo :¿sigues?");
        QCOMPARE(changed.count(), 0);
        QCOMPARE(touched(), QStringList());

        // A change reaches only the conversation it touched, once, and the
        // readers see it at once.
        line(":op!o@h MODE #sala +o Bea");
        QCOMPARE(touched(), QStringList { "#sala" });
        QCOMPARE(changed.count(), 1);
        QCOMPARE(channels.state().at("#sala").getUserMode("bea"), std::optional<QString>("@"));

        // A mode change alone is a change too.
        line(":op!o@h MODE #sala -o Bea");
        QCOMPARE(touched(), QStringList { "#sala" });
        QCOMPARE(changed.count(), 2);
        QCOMPARE(channels.state().at("#sala").getUserMode("bea"), std::nullopt);

        // A new host of a known member is a change of that conversation.
        line(":Bea!b@otro.example PRIVMSG #sala :he vuelto");
        QCOMPARE(touched(), QStringList { "#sala" });
        QCOMPARE(channels.state().at("#sala").userHost("bea"), std::optional<QString>("otro.example"));
        changed.clear();

        // A conversation the engine made arrives; one it dropped leaves.
        line(":irc.test 332 yo #nueva :tema");
        QCOMPARE(touched(), QStringList { "#nueva" });
        QVERIFY(channels.state().count("#nueva"));
        engine.abandonLocalChannel("#sala");
        QCOMPARE(touched(), QStringList { "#sala" });
        QVERIFY(!channels.state().count("#sala"));
        QCOMPARE(changed.count(), 2);

        // updateChannels always notifies, the whole state, naming no one.
        channels.updateChannels();
        channels.updateChannels();
        QCOMPARE(changed.count(), 4);
        QCOMPARE(touched(), QStringList());
        QCOMPARE(channels.state().size(), engine.conversations().conversations().size());
    }

    // A long names reply that comes through the connection is passed on
    // once per slice of it the engine takes, not once per member.
    void longMemberListIsToldPerSlice()
    {
        ScopeFixture f;
        ScriptedIrcServer server;
        IRCService& engine = f.engine();
        QVERIFY(connectToScripted(engine, server));
        server.send(QStringLiteral(":irc.test 001 yo :Bienvenido"));
        server.send(QStringLiteral(":yo!y@h.example JOIN #sala"));
        QVERIFY(QTest::qWaitFor([&] { return engine.isRegistered() && engine.channel("#sala"); }, 5000));
        ChannelsNotifier& channels = f.scope->read(channelsProvider);
        QSignalSpy changed(&channels, &NotifierBase::changed);
        QSignalSpy which(&channels, &ChannelsNotifier::channelChanged);
        int batches = 0;
        int added = 0;
        engine.conversations().addBatchEndListener([&] { ++batches; });
        engine.conversations().addChangeListener([&](const ConversationChange& c) {
            added += c.kind == ConversationChange::Kind::MemberAdded;
        });

        constexpr int kMembers = 4000;
        QByteArray bytes;
        for (int i = 0; i < kMembers; i += 40) {
            bytes += ":irc.test 353 yo = #sala :";
            for (int j = i; j < i + 40; ++j)
                bytes += "m" + QByteArray::number(j) + ' ';
            bytes += "\r\n";
        }
        server.sendRaw(bytes + ":irc.test 366 yo #sala :End of /NAMES list.\r\nPING :fin\r\n");
        QVERIFY(server.waitForLine(QRegularExpression("^PONG :fin$"), 30'000));
        QCOMPARE(added, kMembers);
        QCOMPARE(channels.state().at("#sala").users().size(), kMembers + 1);
        QVERIFY(changed.count() >= 1);
        QVERIFY2(changed.count() <= batches, qPrintable(QStringLiteral("%1 in %2").arg(changed.count()).arg(batches)));
        QVERIFY(which.count() <= batches);
        for (const QList<QVariant>& args : which)
            QCOMPARE(args.at(0).toString(), QString("#sala"));
    }

    void connectionStatusFollowsTheEngine()
    {
        ScopeFixture f;
        IRCService& engine = f.engine();
        ConnectionStatusNotifier& status = f.scope->read(connectionStatusProvider);
        QCOMPARE(status.state(), false);
        HistoryLoadingNotifier& loading = f.scope->read(historyLoadingProvider);
        loading.mark(QStringLiteral("#sala"));
        QVERIFY(!loading.state().isEmpty());

        ScriptedIrcServer server;
        QVERIFY(connectToScripted(engine, server));
        QCOMPARE(status.state(), true);
        QVERIFY(loading.state().isEmpty()); // a new connection forgets running history fetches
        // The server drops the link.
        server.closeConnection();
        QTRY_COMPARE_WITH_TIMEOUT(status.state(), false, 5000);
        QVERIFY(!engine.isConnected());
    }
};

WL_TEST_GUILESS_MAIN(TstConnectionStateProviders)
#include "tst_connection_state_providers.moc"
