#pragma once

// The engine on a manual clock against a scripted server, with the lag
// ping answered on demand and the avatar poll counted: the harness of the
// connection-life tests.

#include "engine_harness.h"
#include "test_ca.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QTest>

#include <algorithm>

namespace life {

inline const QRegularExpression kPingLine(QStringLiteral("^PING (\\d{13})$"));

// Nothing answers here: a poll that no test asked for fails at once instead
// of reaching out to the network.
inline const QString kDeadAvatarHost = QStringLiteral("http://127.0.0.1:9");

struct Life : EngineHarness {
    int disconnects = 0;
    QList<qint64> lags;

    Life()
    {
        engine->addDisconnectionListener([this] { ++disconnects; });
        engine->addLagListener([this](qint64 ms) { lags << ms; });
    }

    // Every connection, the first and each reconnect, is welcomed.
    void autoWelcome(const QString& nick = QStringLiteral("ana"))
    {
        server.onLine(QRegularExpression(QStringLiteral("^USER ")),
                      { QStringLiteral(":irc.test 001 %1 :Bienvenido").arg(nick) });
    }

    // Connects, plain or over TLS trusting the test CA, with the avatar host
    // pointed at `avatarHost`.
    bool open(ScriptedIrcServer::Mode mode = ScriptedIrcServer::Mode::Plain, const QString& avatarHost = kDeadAvatarHost)
    {
        if (!server.isListening() && !server.listen(mode))
            return false;
        DeploymentSettings settings = loopbackDeploymentSettings(server.address(), TestCa::instance().caCertPath());
        settings.set(QStringLiteral("hosts/avatar"), avatarHost);
        DeploymentSettings::setInstance(settings);
        engine->connect(server.host(), QStringLiteral("ana"), server.port(), mode == ScriptedIrcServer::Mode::Tls,
                        std::nullopt, [this](std::optional<AsyncError> e) { connectResult = e; });
        return QTest::qWaitFor([this] { return connectResult.has_value(); }, 5000) && !connectResult->has_value()
            && server.waitForConnection();
    }

    // Connects over TLS to a server that is not the scripted one.
    bool openTls(const QHostAddress& address)
    {
        DeploymentSettings settings = loopbackDeploymentSettings(address, TestCa::instance().caCertPath());
        settings.set(QStringLiteral("hosts/avatar"), kDeadAvatarHost);
        DeploymentSettings::setInstance(settings);
        engine->connect(address.toString(), QStringLiteral("ana"), IRCService::kTlsPort, true, std::nullopt,
                        [this](std::optional<AsyncError> e) { connectResult = e; });
        return QTest::qWaitFor([this] { return connectResult.has_value(); }, 5000) && !connectResult->has_value();
    }

    bool registered()
    {
        return QTest::qWaitFor([this] { return engine->isRegistered(); }, 5000);
    }

    // Moves the clock with a server that answers the lag pings, waiting for
    // each answer before moving on, so the heartbeat sees a live server.
    void advanceAnswered(qint64 ms)
    {
        static const QRegularExpression anyPing(QStringLiteral("^PING \\d+$"));
        for (qint64 done = 0; done < ms; done += kStepMs) {
            const qsizetype answered = lags.size();
            const int pings = count(anyPing);
            clock.advance(std::min(kStepMs, ms - done));
            settle();
            if (count(anyPing) > pings)
                QVERIFY(QTest::qWaitFor([&] { return lags.size() > answered; }, 5000));
        }
    }
    static constexpr qint64 kStepMs = 5000;

    void answerPings()
    {
        server.onLine(QRegularExpression(QStringLiteral("^PING (\\d+)$")), { QStringLiteral(":irc.test PONG irc.test :\\1") });
    }

    int count(const QRegularExpression& re, int connection = -1) const
    {
        return int(server.texts(connection).filter(re).size());
    }

    // Joins `channel` with `nicks` listed in it.
    bool joinWith(const QString& channel, const QString& nicks)
    {
        return sendAndWait(QStringLiteral(":ana!a@me.example JOIN ") + channel)
            && sendAndWait(QStringLiteral(":irc.test 353 ana = %1 :ana %2").arg(channel, nicks));
    }

    // Moves the clock to the first avatar poll and from then on counts the
    // answers the engine has read or dropped: the manager it polls with is
    // made by that poll, before any answer can come.
    void firstAvatarPoll()
    {
        advanceAnswered(IRCService::kAvatarFirstPollMs - 1);
        clock.advance(1);
        auto* http = engine->findChild<QNetworkAccessManager*>();
        QVERIFY(http);
        QObject::connect(http, &QNetworkAccessManager::finished, http, [this] { ++avatarAnswers; });
    }
    bool waitForAvatarAnswers(int count)
    {
        // An answer of a megabyte over TLS on a busy machine takes a while.
        return QTest::qWaitFor([&] { return avatarAnswers >= count; }, 15000);
    }
    int avatarAnswers = 0;
};

inline QString avatarHash(const QString& nick)
{
    return QString::fromLatin1(QCryptographicHash::hash(nick.toUtf8(), QCryptographicHash::Md5).toHex());
}

} // namespace life
