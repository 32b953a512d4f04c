// Channel moderation against a real InspIRCd with the founder, admin and
// halfop ranks: a moderator's engine gives and takes ranks, kicks, bans and
// unbans, sets a pasted topic and ignores a second client, who sees each
// effect on its own engine; a channel-service command reaches the client
// holding the service's nick.

#include "inspircd_fixture.h"
#include "manual_time_source.h"
#include "models/irc_channel.h"
#include "services/irc/irc_service.h"
#include "test_env.h"
#include "test_main.h"

#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace {

struct Client {
    ManualTimeSource clock;
    IRCService engine { clock };
    QStringList raw;
    QStringList heard; // "nick: text" of every chat message the engine keeps
    std::optional<std::optional<AsyncError>> registered;

    Client()
    {
        engine.addDebugLogListener([this](const QString& l) { raw << l; });
        engine.addMessageListener([this](const IRCMessage& m) { heard << m.nick() + QStringLiteral(": ") + m.message(); });
    }

    void start(const InspircdFixture& ircd, const QString& nick)
    {
        ircd.connectAndRegister(engine, nick, [this](std::optional<AsyncError> r) { registered = r; });
    }

    // A line from the server matching `pattern`, from line `from` on.
    bool sees(const QString& pattern, int from, int timeoutMs = 5000) const
    {
        const QRegularExpression re(pattern);
        return QTest::qWaitFor([&] {
            for (int i = from; i < raw.size(); ++i)
                if (re.match(raw.at(i)).hasMatch())
                    return true;
            return false;
        },
                               timeoutMs);
    }
    int countFrom(const QString& pattern, int from) const
    {
        const QRegularExpression re(pattern);
        int n = 0;
        for (int i = from; i < raw.size(); ++i)
            n += re.match(raw.at(i)).hasMatch() ? 1 : 0;
        return n;
    }

    bool join(const QString& channel)
    {
        const int from = raw.size();
        engine.joinChannel(channel);
        if (!sees(QStringLiteral(" 366 "), from))
            return false;
        clock.advance(IRCService::kJoinConfirmFallbackMs);
        return engine.conversations().isJoined(channel);
    }
};

const QString kChannel = QStringLiteral("#moderacion");

} // namespace

class TstIrcServiceModerationInspircd : public QObject {
    Q_OBJECT

    std::unique_ptr<InspircdFixture> _ircd;
    std::unique_ptr<Client> _mod;  // Ana, the channel's op
    std::unique_ptr<Client> _user; // Beto

    // Beto is in the channel with no rank.
    bool betoIsBackWithoutRank()
    {
        if (!_user->engine.conversations().isJoined(kChannel) && !_user->join(kChannel))
            return false;
        return QTest::qWaitFor([&] {
            const IRCChannel* c = _mod->engine.channel(kChannel);
            return c && c->hasUser(QStringLiteral("Beto")) && !c->getUserMode(QStringLiteral("Beto"));
        },
                               5000);
    }

private slots:
    void initTestCase()
    {
        _ircd = std::make_unique<InspircdFixture>(InspircdFixture::Flood::Relaxed, InspircdFixture::Prefixes::Extended);
        WL_REQUIRE_SERVICE(_ircd->start(), qPrintable(_ircd->errorString()));
        DeploymentSettings::setInstance(_ircd->deploymentSettings());
        _mod = std::make_unique<Client>();
        _user = std::make_unique<Client>();
        _mod->start(*_ircd, "Ana");
        _user->start(*_ircd, "Beto");
        QVERIFY(QTest::qWaitFor([&] { return _mod->registered && _user->registered; }, 15'000));
        QVERIFY(!_mod->registered->has_value() && !_user->registered->has_value());
        // The first to join holds the channel's op.
        QVERIFY(_mod->join(kChannel));
        QVERIFY(_user->join(kChannel));
        QVERIFY(QTest::qWaitFor([&] { return _mod->engine.channel(kChannel)->getUserMode("Ana") == QString("@"); }, 5000));
    }
    void cleanupTestCase()
    {
        _user.reset();
        _mod.reset();
        _ircd.reset();
    }

    // Each rank given and taken reaches the other client and both lists.
    void ranks_data()
    {
        QTest::addColumn<QString>("modes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("op") << "+o"
                            << "@";
        QTest::newRow("deop") << "-o"
                              << "";
        QTest::newRow("halfop") << "+h"
                                << "%";
        QTest::newRow("dehalfop") << "-h"
                                  << "";
        QTest::newRow("voice") << "+v"
                               << "+";
        QTest::newRow("devoice") << "-v"
                                 << "";
    }
    void ranks()
    {
        QFETCH(QString, modes);
        QFETCH(QString, shown);
        const int from = _user->raw.size();
        QVERIFY(_mod->engine.setChannelMode(kChannel, modes, QString("Beto")));
        QVERIFY(_user->sees(":Ana!\\S+ MODE " + kChannel + " \\" + modes + " :?Beto$", from));
        const auto shownIn = [&](const Client& c) { return c.engine.channel(kChannel)->getUserMode("beto").value_or(QString()); };
        QTRY_COMPARE(shownIn(*_user), shown);
        QTRY_COMPARE(shownIn(*_mod), shown);
    }

    void kick_data()
    {
        QTest::addColumn<QString>("reason"); // empty: none
        QTest::addColumn<QString>("line");
        QTest::newRow("without reason") << QString() << QString(":Ana!\\S+ KICK #moderacion Beto( :.*)?$");
        QTest::newRow("with reason") << QString("demasiado ruido")
                                     << QString(":Ana!\\S+ KICK #moderacion Beto :demasiado ruido$");
    }
    void kick()
    {
        QFETCH(QString, reason);
        QFETCH(QString, line);
        QVERIFY(betoIsBackWithoutRank());
        QStringList kickedFrom;
        QObject listening;
        _user->engine.addKickListener([&](const QString& channel, const QString&) { kickedFrom << channel; }, &listening);
        const int from = _user->raw.size();
        QVERIFY(_mod->engine.kickUser(kChannel, "Beto", reason.isEmpty() ? std::nullopt : std::optional(reason)));
        // Gone from the moderator's list before the server answers.
        QVERIFY(!_mod->engine.channel(kChannel)->hasUser("Beto"));
        QVERIFY(_user->sees(line, from));
        QTRY_COMPARE(kickedFrom, QStringList { kChannel });
        QVERIFY(!_user->engine.conversations().isJoined(kChannel));
    }

    // The ban list answer (367) lists the ban, and after the unban no
    // longer does; while banned, Beto's lines do not reach the channel.
    void banAndUnban()
    {
        QVERIFY(betoIsBackWithoutRank());
        int from = _user->raw.size();
        QVERIFY(_mod->engine.banUser(kChannel, "Beto"));
        QVERIFY(_user->sees(":Ana!\\S+ MODE #moderacion \\+b :?Beto!\\*@\\*$", from));
        from = _user->raw.size();
        const int modFrom = _mod->raw.size();
        QVERIFY(_user->engine.sendMessage(kChannel, "sigo aquí"));
        QVERIFY(_user->sees(" 404 Beto #moderacion ", from));
        QCOMPARE(_mod->countFrom("sigo aquí", modFrom), 0);

        from = _mod->raw.size();
        QVERIFY(_mod->engine.requestBanList(kChannel));
        QVERIFY(_mod->sees(" 368 ", from));
        QCOMPARE(_mod->countFrom(" 367 Ana #moderacion Beto!\\*@\\* ", from), 1);
        QTRY_COMPARE(_mod->engine.channel(kChannel)->bans().size(), 1);
        QCOMPARE(_mod->engine.channel(kChannel)->bans().first().mask(), QString("Beto!*@*"));

        from = _user->raw.size();
        // The ban list lifts the ban by the mask the server listed: this
        // server keeps a bare nick's ban as "nick!*@*" and matches a removal
        // by that text alone.
        QVERIFY(_mod->engine.unbanUser(kChannel, _mod->engine.channel(kChannel)->bans().first().mask()));
        QVERIFY(_user->sees(":Ana!\\S+ MODE #moderacion -b :?Beto!\\*@\\*$", from));
        from = _mod->raw.size();
        QVERIFY(_mod->engine.requestBanList(kChannel));
        QVERIFY(_mod->sees(" 368 ", from));
        QCOMPARE(_mod->countFrom(" 367 ", from), 0);
        QVERIFY(_mod->engine.channel(kChannel)->bans().isEmpty());
    }

    // A pasted line break travels as a space: one TOPIC, no stray command.
    void pastedTopicArrivesAsOneLine()
    {
        QVERIFY(betoIsBackWithoutRank());
        const int from = _user->raw.size();
        const int modFrom = _mod->raw.size();
        QVERIFY(_mod->engine.setChannelTopic(kChannel, "Bienvenidos\r\nQUIT :adiós\ncuidado"));
        QVERIFY(_user->sees(":Ana!\\S+ TOPIC #moderacion :Bienvenidos QUIT :adiós cuidado$", from));
        QTRY_COMPARE(_user->engine.channel(kChannel)->topic(), std::optional<QString>("Bienvenidos QUIT :adiós cuidado"));
        QVERIFY(_mod->engine.isConnected());
        QCOMPARE(_mod->countFrom(" 421 ", modFrom), 0); // no unknown command
    }

    // Beto's lines stop reaching the conversation while he is ignored.
    void ignoredLinesStopShowing()
    {
        QVERIFY(betoIsBackWithoutRank());
        const auto say = [&](const QString& text) {
            const int from = _mod->raw.size();
            return _user->engine.sendMessage(kChannel, text) && _mod->sees(" PRIVMSG #moderacion :" + text + "$", from);
        };
        QVERIFY(say("antes"));
        QVERIFY(_mod->engine.sendIgnore("Beto"));
        QVERIFY(say("durante"));
        QVERIFY(_mod->engine.sendUnignore("Beto"));
        QVERIFY(say("después"));
        QCOMPARE(_mod->heard.filter(QRegularExpression("^Beto: (antes|durante|después)$")),
                 QStringList({ "Beto: antes", "Beto: después" }));
        QVERIFY(_mod->engine.isConnected());
    }

    // A channel-service command reaches the client holding the service's
    // nick as one private message; parameters that would break the line
    // send nothing.
    void channelServiceCommandArrivesAsOnePrivateMessage()
    {
        Client service;
        service.start(*_ircd, "ChanServ");
        QVERIFY(QTest::qWaitFor([&] { return service.registered.has_value(); }, 15'000));
        QVERIFY(!service.registered->has_value());
        const int from = service.raw.size();
        QVERIFY(!_mod->engine.sendChanServCommand(kChannel, "FLAGS", "SET Beto +AOV\r\nQUIT :adiós"));
        QVERIFY(_mod->engine.sendChanServCommand(kChannel, "FLAGS", "SET Beto +AOV"));
        QVERIFY(service.sees(":Ana!\\S+ PRIVMSG ChanServ :FLAGS #moderacion SET Beto \\+AOV$", from));
        QCOMPARE(service.countFrom(" PRIVMSG ChanServ ", from), 1);
        QVERIFY(_mod->engine.isConnected());
    }
};

WL_TEST_GUILESS_MAIN(TstIrcServiceModerationInspircd)
#include "tst_irc_service_moderation_inspircd.moc"
