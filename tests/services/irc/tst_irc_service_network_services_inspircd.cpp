// The engine against real network services (Anope linked to InspIRCd, all
// over TLS): registering a nick with the nick service, its STATUS answers
// before and after identifying on a new connection, a wrong password, a
// user who takes a service's name and is not taken for it, RECOVER taking
// the nick back from another client, a vhost request that waits at HostServ
// while a client holding the vhost bot's nick gets the follow-up line, and
// a private keyed room an invitee can join and nobody else can see or
// enter. The services answer in Spanish; the texts below are theirs, word
// for word. Their database is new for each run.

#include "inspircd_fixture.h"
#include "manual_time_source.h"
#include "services/irc/irc_service.h"
#include "services/irc/query_answers.h"
#include "test_env.h"
#include "test_main.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace {

// The nick service's answers (Anope 2.0 with its Spanish messages); \x02
// turns bold on and off.
const QString kRegistered = QStringLiteral("Nick \x02%1\x02 registrado.");
const QString kOwnedNick = QStringLiteral("Este nick es propiedad de alguien. Por favor, escoge otro.");
const QString kIdentified = QStringLiteral("Contraseña aceptada - Has sido reconocido.");
const QString kWrongPassword = QStringLiteral("Contraseña incorrecta.");
// RECOVER's answer to a wrong password.
const QString kAccessDenied = QStringLiteral("Acceso denegado.");
// This one has no Spanish translation in Anope 2.0.
const QString kRecovered = QStringLiteral("You have regained control of \x02%1\x02.");
const QString kVhostRequested = QStringLiteral("Tu vHost ha sido solicitado.");

const QString kVhostBot = QStringLiteral("host");

struct Client {
    ManualTimeSource clock;
    IRCService engine { clock };
    QStringList raw;
    QStringList heard; // "nick: text" of every message the engine hands on
    QStringList invitedTo;
    QList<ChannelListEntry> listed;
    bool listEnded = false;
    QStringList joinFailures; // "channel numeric"
    std::optional<std::optional<AsyncError>> registered;

    Client()
    {
        engine.addDebugLogListener([this](const QString& l) { raw << l; });
        engine.addMessageListener([this](const IRCMessage& m) { heard << m.nick() + QStringLiteral(": ") + m.message(); });
        engine.addInviteListener([this](const QString&, const QString& channel) { invitedTo << channel; });
        engine.addListListener([this](const QList<ChannelListEntry>& entries) {
            listed = entries;
            listEnded = true;
        });
        engine.addJoinFailListener([this](const QString& channel, const QString&, const QString& numeric) {
            joinFailures << channel + QLatin1Char(' ') + numeric;
        });
    }

    void start(const InspircdFixture& ircd, const QString& nick)
    {
        registered.reset();
        ircd.connectAndRegister(engine, nick, [this](std::optional<AsyncError> r) { registered = r; });
    }
    bool waitRegistered() const
    {
        return QTest::qWaitFor([&] { return registered.has_value(); }, 15'000) && !registered->has_value();
    }
    // QUIT, and the server has closed the connection (the nick is free).
    bool quit()
    {
        bool gone = false;
        engine.disconnect(QStringLiteral("hasta luego"), [&](std::optional<AsyncError>) { gone = true; });
        // The engine lets the QUIT go out before it closes the socket.
        clock.advance(IRCService::kQuitFlushMs);
        return QTest::qWaitFor([&] { return gone; }, 5000);
    }
    bool reconnect(const InspircdFixture& ircd, const QString& nick)
    {
        if (!quit())
            return false;
        start(ircd, nick);
        return waitRegistered();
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
    // A NOTICE with exactly `text` from the service `service` to us.
    bool hearsFrom(const QString& service, const QString& text, int from, int timeoutMs = 5000) const
    {
        return sees(QStringLiteral("^(@\\S+ )?:%1!\\S+ NOTICE \\S+ :%2$")
                        .arg(QRegularExpression::escape(service), QRegularExpression::escape(text)),
                    from, timeoutMs);
    }

    // Asks STATUS through the engine and waits for its answer (the
    // engine's own bound runs on the manual clock: it never ends the wait
    // here, so a missing answer shows as -1, never as a code).
    std::optional<int> status(const QString& nick)
    {
        std::optional<std::optional<int>> answer;
        engine.checkNickStatus(nick).wait([&](std::optional<int> v) { answer = v; });
        if (!QTest::qWaitFor([&] { return answer.has_value(); }, 5000))
            return -1;
        return *answer;
    }

    bool join(const QString& channel, const std::optional<QString>& key = std::nullopt)
    {
        const int from = raw.size();
        if (!engine.joinChannel(channel, key) || !sees(QStringLiteral(" 366 "), from))
            return false;
        clock.advance(IRCService::kJoinConfirmFallbackMs);
        return engine.conversations().isJoined(channel);
    }
};

bool isZombie(const QString& pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype end = text.lastIndexOf(')');
    return end >= 0 && text.mid(end + 2, 1) == "Z";
}

QString freshPassword()
{
    return QStringLiteral("clave") + QString::number(QRandomGenerator::global()->generate64(), 36);
}

} // namespace

class TstIrcServiceNetworkServicesInspircd : public QObject {
    Q_OBJECT

    std::unique_ptr<InspircdFixture> _ircd;

    // `client` registers as `nick` on the network, then registers the nick
    // with the nick service under `password`.
    bool registerNick(Client& client, const QString& nick, const QString& password)
    {
        client.start(*_ircd, nick);
        if (!client.waitRegistered())
            return false;
        const int from = client.raw.size();
        return client.engine.sendServiceMessage(_ircd->nickServiceNick(),
                                                QStringLiteral("REGISTER %1 %2@orbelnet.test").arg(password, nick.toLower()))
            && client.hearsFrom(_ircd->nickServiceNick(), kRegistered.arg(nick), from);
    }

private slots:
    void initTestCase()
    {
        _ircd = std::make_unique<InspircdFixture>(InspircdFixture::Flood::Relaxed, InspircdFixture::Prefixes::Standard,
                                                  InspircdFixture::Services::Anope);
        WL_REQUIRE_SERVICE(_ircd->start(), qPrintable(_ircd->errorString()));
        DeploymentSettings::setInstance(_ircd->deploymentSettings());
        // The engine asks the deployment's nick service, which must be the
        // nick the services answer as.
        QCOMPARE(DeploymentSettings::instance().nickServiceNick(), _ircd->nickServiceNick());
    }
    void cleanupTestCase() { _ircd.reset(); }

    // Registering gives STATUS 3 at once; a new connection under the nick
    // is asked to identify and has STATUS 1; a wrong password gets the
    // service's refusal and changes nothing; the right one its acceptance
    // and STATUS 3. The service's lines reach the engine's listeners as
    // messages from the nick service, and once the user closed that
    // conversation, a later STATUS question does not open it again.
    void registerThenIdentifyAfterReconnect()
    {
        Client carla;
        const QString nick = QStringLiteral("Carla");
        const QString password = freshPassword();
        QVERIFY(registerNick(carla, nick, password));
        QCOMPARE(carla.status(nick), std::optional<int>(3));

        int from = carla.raw.size();
        QVERIFY(carla.reconnect(*_ircd, nick));
        QVERIFY(carla.hearsFrom(_ircd->nickServiceNick(), kOwnedNick, from));
        QCOMPARE(carla.status(nick), std::optional<int>(1));

        from = carla.raw.size();
        QVERIFY(carla.engine.identifyNick(password + QStringLiteral("x")));
        QVERIFY(carla.hearsFrom(_ircd->nickServiceNick(), kWrongPassword, from));
        QCOMPARE(carla.status(nick), std::optional<int>(1));

        from = carla.raw.size();
        QVERIFY(carla.engine.identifyNick(password));
        QVERIFY(carla.hearsFrom(_ircd->nickServiceNick(), kIdentified, from));
        QCOMPARE(carla.status(nick), std::optional<int>(3));
        QVERIFY(carla.heard.contains(_ircd->nickServiceNick() + QStringLiteral(": ") + kIdentified));
        QVERIFY(carla.heard.contains(_ircd->nickServiceNick() + QStringLiteral(": ") + kWrongPassword));

        QVERIFY(carla.engine.removePrivateConversation(_ircd->nickServiceNick()));
        QCOMPARE(carla.status(nick), std::optional<int>(3));
        QVERIFY(!carla.engine.conversations().contains(_ircd->nickServiceNick()));
    }

    // Only the services' own clients speak for them: a user who takes the
    // name "NickServ" (free here, where the nick service is "nick") stays an
    // ordinary user, while the nick service's lines come from the services'
    // host as the deployment names it, and its STATUS answer is believed.
    void aUserNamedLikeAServiceIsNotTheService()
    {
        Client judge;
        Client impostor;
        judge.start(*_ircd, QStringLiteral("Judgetester"));
        impostor.start(*_ircd, QStringLiteral("NickServ"));
        QVERIFY(judge.waitRegistered());
        QVERIFY(impostor.waitRegistered());
        QCOMPARE(impostor.engine.currentNick(), std::optional<QString>(QStringLiteral("NickServ")));
        QList<IRCMessage> got;
        judge.engine.addMessageListener([&](const IRCMessage& m) { got << m; });
        const auto from = [&](const QString& nick) -> std::optional<IRCMessage> {
            for (const IRCMessage& m : got)
                if (m.nick().compare(nick, Qt::CaseInsensitive) == 0)
                    return m;
            return std::nullopt;
        };

        QVERIFY(impostor.engine.sendPrivateNotice(QStringLiteral("Judgetester"), QStringLiteral("Este nick está registrado y protegido.")));
        QVERIFY(QTest::qWaitFor([&] { return from(QStringLiteral("NickServ")).has_value(); }, 5000));
        QVERIFY(!from(QStringLiteral("NickServ"))->isFromService());

        QCOMPARE(judge.status(QStringLiteral("Judgetester")), std::optional<int>(0));
        QVERIFY(judge.engine.sendServiceMessage(_ircd->nickServiceNick(), QStringLiteral("INFO Judgetester")));
        QVERIFY(QTest::qWaitFor([&] { return from(_ircd->nickServiceNick()).has_value(); }, 5000));
        QVERIFY(from(_ircd->nickServiceNick())->isFromService());
    }

    // The service's STATUS answer for nicks nobody registered, for one
    // another client holds and for a nick nobody uses.
    void statusOfOtherNicks()
    {
        Client dora;
        Client other;
        const QString holder = QStringLiteral("Otro");
        dora.start(*_ircd, QStringLiteral("Dora"));
        other.start(*_ircd, holder);
        QVERIFY(dora.waitRegistered());
        QVERIFY(other.waitRegistered());
        QCOMPARE(dora.status(holder), std::optional<int>(0));
        QCOMPARE(dora.status(QStringLiteral("Nadie")), std::optional<int>(0));
    }

    // RECOVER with the password renames the client holding the nick to a
    // guest nick, which that client's engine follows, and gives the nick
    // to the one who asked.
    void recoverRenamesTheHolder()
    {
        const QString nick = QStringLiteral("Elena");
        const QString password = freshPassword();
        {
            Client owner;
            QVERIFY(registerNick(owner, nick, password));
            QVERIFY(owner.quit());
        }
        Client holder;
        Client owner;
        holder.start(*_ircd, nick);
        owner.start(*_ircd, nick + QStringLiteral("_"));
        QVERIFY(holder.waitRegistered());
        QVERIFY(owner.waitRegistered());
        QCOMPARE(holder.engine.currentNick(), std::optional<QString>(nick));

        const int from = owner.raw.size();
        QVERIFY(owner.engine.sendServiceMessage(_ircd->nickServiceNick(), QStringLiteral("recover %1 %2").arg(nick, password)));
        QVERIFY(owner.hearsFrom(_ircd->nickServiceNick(), kRecovered.arg(nick), from));
        QTRY_VERIFY_WITH_TIMEOUT(holder.engine.currentNick() && *holder.engine.currentNick() != nick, 5000);
        QVERIFY2(holder.engine.currentNick()->startsWith(QLatin1String("Invitado")), qPrintable(*holder.engine.currentNick()));
        QTRY_COMPARE_WITH_TIMEOUT(owner.engine.currentNick(), std::optional<QString>(nick), 5000);
    }

    // A wrong password recovers nothing: the holder keeps the nick.
    void recoverWithWrongPasswordKeepsTheHolder()
    {
        const QString nick = QStringLiteral("Flor");
        const QString password = freshPassword();
        {
            Client owner;
            QVERIFY(registerNick(owner, nick, password));
            QVERIFY(owner.quit());
        }
        Client holder;
        Client owner;
        holder.start(*_ircd, nick);
        owner.start(*_ircd, nick + QStringLiteral("_"));
        QVERIFY(holder.waitRegistered());
        QVERIFY(owner.waitRegistered());

        const int from = owner.raw.size();
        QVERIFY(owner.engine.sendServiceMessage(_ircd->nickServiceNick(), QStringLiteral("recover %1 otra%2").arg(nick, password)));
        QVERIFY(owner.hearsFrom(_ircd->nickServiceNick(), kAccessDenied, from));
        QCOMPARE(holder.engine.currentNick(), std::optional<QString>(nick));
    }

    // A vhost REQUEST from an identified nick is accepted and waits for a
    // services operator: it is in HostServ's WAITING list and the user's
    // host has not changed. The same line sent to the vhost bot reaches
    // the client holding the bot's nick.
    void vhostRequestWaitsForApproval()
    {
        Client gala;
        Client bot;
        Client oper;
        const QString nick = QStringLiteral("Gala");
        const QString vhost = nick.toLower() + QStringLiteral(".orbelnet.test");
        QVERIFY(registerNick(gala, nick, freshPassword()));
        bot.start(*_ircd, kVhostBot);
        // The services operator: the account named like the IRC operator,
        // with the IRC-operator rank.
        QVERIFY(registerNick(oper, _ircd->operName(), freshPassword()));
        QVERIFY(bot.waitRegistered());

        int from = gala.raw.size();
        const int botFrom = bot.raw.size();
        QVERIFY(gala.engine.sendServiceMessage(_ircd->hostServiceNick(), QStringLiteral("REQUEST ") + vhost));
        QVERIFY(gala.hearsFrom(_ircd->hostServiceNick(), kVhostRequested, from));
        QVERIFY(gala.engine.sendServiceMessage(kVhostBot, QStringLiteral("REQUEST ") + vhost));
        QVERIFY(bot.sees(QStringLiteral("^(@\\S+ )?:%1!\\S+ PRIVMSG %2 :REQUEST %3$")
                             .arg(nick, kVhostBot, QRegularExpression::escape(vhost)),
                         botFrom));
        QTRY_VERIFY(bot.heard.contains(nick + QStringLiteral(": REQUEST ") + vhost));

        from = oper.raw.size();
        QVERIFY(oper.engine.sendRaw(QStringLiteral("OPER %1 %2").arg(_ircd->operName(), _ircd->operPassword())));
        QVERIFY(oper.sees(QStringLiteral(" 381 "), from));
        from = oper.raw.size();
        QVERIFY(oper.engine.sendServiceMessage(_ircd->hostServiceNick(), QStringLiteral("WAITING")));
        QVERIFY(oper.sees(QStringLiteral("^(@\\S+ )?:HostServ!\\S+ NOTICE \\S+ :.*\\b%1\\b.*\\b%2\\b")
                              .arg(nick, QRegularExpression::escape(vhost)),
                          from));

        // Not active: a WHOIS still shows the connection's own host.
        from = gala.raw.size();
        QVERIFY(gala.engine.sendWhois(nick));
        QVERIFY(gala.sees(QStringLiteral(" 311 \\S+ %1 \\S+ (\\S+) ").arg(nick), from));
        QVERIFY(!gala.sees(QStringLiteral(" 311 \\S+ %1 \\S+ %2 ").arg(nick, QRegularExpression::escape(vhost)), from, 0));
    }

    // A room made as the multi-room dialog makes it (JOIN, MODE +k, MODE +s,
    // one INVITE per nick): the invitee is invited and joins with the key;
    // a third client neither finds it in LIST nor joins without the key.
    void privateKeyedRoom()
    {
        Client host;
        Client guest;
        Client stranger;
        const QString room = QStringLiteral("#sala-secreta");
        const QString key = QString::number(QRandomGenerator::global()->generate64(), 36);
        const QString guestNick = QStringLiteral("Hugo");
        host.start(*_ircd, QStringLiteral("Ines"));
        guest.start(*_ircd, guestNick);
        stranger.start(*_ircd, QStringLiteral("Juan"));
        QVERIFY(host.waitRegistered());
        QVERIFY(guest.waitRegistered());
        QVERIFY(stranger.waitRegistered());

        QVERIFY(host.join(room));
        int from = host.raw.size();
        QVERIFY(host.engine.setChannelMode(room, QStringLiteral("+k"), key));
        QVERIFY(host.engine.setChannelMode(room, QStringLiteral("+s")));
        QVERIFY(host.sees(QStringLiteral(" MODE %1 :?\\+s$").arg(room), from));
        QVERIFY(host.engine.sendRaw(QStringLiteral("INVITE %1 %2").arg(guestNick, room)));
        QTRY_COMPARE(guest.invitedTo, QStringList { room });
        QVERIFY(guest.join(room, key));

        QVERIFY(stranger.engine.sendList());
        QTRY_VERIFY(stranger.listEnded);
        for (const ChannelListEntry& e : std::as_const(stranger.listed))
            QVERIFY2(e.channel.compare(room, Qt::CaseInsensitive) != 0, qPrintable(e.channel));

        from = stranger.raw.size();
        QVERIFY(stranger.engine.joinChannel(room));
        QVERIFY(stranger.sees(QStringLiteral(" 475 \\S+ %1 ").arg(room), from));
        QTRY_VERIFY(!stranger.joinFailures.isEmpty());
        QVERIFY(!stranger.engine.conversations().isJoined(room));
    }

    // A restart brings the services back linked, with the nicks registered
    // before it: the nick's owner is asked to identify and STATUS is 1
    // (registered, not identified). A stop ends the services too.
    // Last: it restarts and then stops the network.
    void restartKeepsRegistrationsAndStopEndsServices()
    {
        const QString nick = QStringLiteral("Kiko");
        {
            Client kiko;
            QVERIFY(registerNick(kiko, nick, freshPassword()));
            QVERIFY(kiko.quit());
        }
        QVERIFY2(_ircd->restart(), qPrintable(_ircd->errorString()));
        Client kiko;
        kiko.start(*_ircd, nick);
        QVERIFY(kiko.waitRegistered());
        QVERIFY(kiko.hearsFrom(_ircd->nickServiceNick(), kOwnedNick, 0));
        QCOMPARE(kiko.status(nick), std::optional<int>(1));

        QFile pidFile(_ircd->dir() + QStringLiteral("/anope.pid"));
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        const QString pid = QString::fromLatin1(pidFile.readAll()).trimmed();
        QVERIFY(!pid.isEmpty());
        QVERIFY(QFileInfo::exists(QStringLiteral("/proc/") + pid));
        QVERIFY(kiko.quit());
        _ircd->stop();
        // Gone, or at most a zombie its parent has yet to reap.
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(QStringLiteral("/proc/") + pid) || isZombie(pid), 5000);
    }
};

WL_TEST_GUILESS_MAIN(TstIrcServiceNetworkServicesInspircd)
#include "tst_irc_service_network_services_inspircd.moc"
