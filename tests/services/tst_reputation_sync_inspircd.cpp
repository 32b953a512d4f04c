// A reputation walk over a crowded channel against an InspIRCd with its
// default flood limits: one WHOIS per user must not get the client thrown
// off the server.

#include "../harness/raw_line_client.h"
#include "inspircd_fixture.h"
#include "services/irc/irc_service.h"
#include "services/local_services.h"
#include "services/reputation_sync.h"
#include "test_env.h"
#include "test_main.h"
#include "utils/time_source.h"

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const QString kChannel = QStringLiteral("#gente");
constexpr int kPeers = 49; // with us, 50 users

} // namespace

class TstReputationSyncInspircd : public QObject {
    Q_OBJECT

    std::unique_ptr<InspircdFixture> _ircd;

private slots:
    void initTestCase()
    {
        _ircd = std::make_unique<InspircdFixture>(InspircdFixture::Flood::Default);
        WL_REQUIRE_SERVICE(_ircd->start(), qPrintable(_ircd->errorString()));
        DeploymentSettings::setInstance(_ircd->deploymentSettings());
    }
    void cleanupTestCase() { _ircd.reset(); }

    void aWalkOverFiftyUsersKeepsTheConnection()
    {
        // The others register side by side (InspIRCd greets each about 1 s
        // after it registers), then join before us.
        std::vector<std::unique_ptr<RawLineClient>> peers;
        for (int i = 0; i < kPeers; ++i) {
            auto peer = std::make_unique<RawLineClient>();
            peer->connectPlain(_ircd->host(), InspircdFixture::kPlainPort);
            peer->registerAs(QStringLiteral("gente%1").arg(i));
            peers.push_back(std::move(peer));
        }
        for (auto& peer : peers) {
            QVERIFY(peer->waitFor(QStringLiteral(" 001 "), 15'000));
            peer->join(kChannel);
        }
        for (auto& peer : peers)
            QVERIFY(peer->waitFor(QStringLiteral(" 366 "), 10'000));

        IRCService engine(TimeSource::system());
        QStringList raw;
        engine.addDebugLogListener([&](const QString& l) { raw << l; });
        std::optional<std::optional<AsyncError>> registered;
        _ircd->connectAndRegister(engine, QStringLiteral("Rep"), [&](std::optional<AsyncError> e) { registered = e; });
        QVERIFY(QTest::qWaitFor([&] { return registered.has_value(); }, 15'000));
        // The description is evaluated even when the check holds: read the
        // error only when there is one.
        QVERIFY2(!registered->has_value(), qPrintable(registered->has_value() ? (*registered)->message : QString()));
        engine.joinChannel(kChannel);
        QVERIFY(QTest::qWaitFor([&] {
            const IRCChannel* record = engine.channel(kChannel);
            return record && record->users().size() == kPeers + 1 && engine.currentChannel();
        },
                                10'000));
        // The deployment's own channel, joined after registration, may have
        // become the current conversation; the walk must go over ours.
        QTest::qWait(2000);
        engine.joinChannel(kChannel);
        QVERIFY(QTest::qWaitFor([&] { return engine.currentChannel() == kChannel; }, 5000));

        // At 0.6 s per WHOIS, well faster than the server's allowance (the
        // app walks at 2.1 s): the server lags us, but never drops us.
        UnrealIRCdReputationSync sync(engine, VideoDatabaseService::instance(), TimeSource::system());
        sync.setWhoisSpacingMs(600);
        bool ended = false;
        QElapsedTimer walk;
        walk.start();
        sync.syncAllUsers([&] { ended = true; });
        QVERIFY(sync.isSyncing());
        QVERIFY(QTest::qWaitFor([&] { return ended; }, 45'000));
        qInfo("the walk over %d users took %lld ms", kPeers + 1, qint64(walk.elapsed()));
        QVERIFY(walk.elapsed() >= (kPeers + 1) * 600 - 600);

        // The server may hold our lines back (its fake lag), but it throws
        // nobody off: a while after the walk we are still on and served.
        QTest::qWait(5000);
        const QRegularExpression whoisEnd(QStringLiteral("^(@\\S+ )?:\\S+ 318 Rep (\\S+) "));
        QSet<QString> answered;
        for (const QString& l : raw)
            if (const auto m = whoisEnd.match(l); m.hasMatch())
                answered.insert(m.captured(2).toLower());
        qInfo("%lld of %d WHOIS answered 5 s after the walk", qint64(answered.size()), kPeers + 1);
        QVERIFY(!answered.isEmpty());
        const QStringList errors = raw.filter(QRegularExpression("^ERROR|Excess Flood|RecvQ exceeded"));
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        QVERIFY(engine.isConnected());
        QVERIFY(engine.isRegistered());
        QVERIFY(engine.hasActiveConnection());
    }
};

WL_TEST_GUILESS_MAIN(TstReputationSyncInspircd)
#include "tst_reputation_sync_inspircd.moc"
