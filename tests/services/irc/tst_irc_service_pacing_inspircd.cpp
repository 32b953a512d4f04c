// An engine joining several channels at once against an InspIRCd with its
// default flood limits: the follow-up queries of the joins must not get it
// thrown off the server.

#include "inspircd_fixture.h"
#include "manual_time_source.h"
#include "services/irc/irc_service.h"
#include "test_env.h"
#include "test_main.h"

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>

#include <memory>

class TstIrcServicePacingInspircd : public QObject {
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

    void joiningManyChannelsAtDefaultFloodLimitsKeepsTheConnection()
    {
        ManualTimeSource clock;
        IRCService engine { clock };
        QStringList raw;
        engine.addDebugLogListener([&](const QString& l) { raw << l; });
        std::optional<std::optional<AsyncError>> registered;
        engine.connect(_ircd->host(), "Pace", IRCService::kTlsPort, true, std::nullopt,
                       [&](std::optional<AsyncError> e) {
                           if (e) {
                               registered = e;
                               return;
                           }
                           engine.waitForRegistration([&](std::optional<AsyncError> r) { registered = r; });
                       });
        QVERIFY(QTest::qWaitFor([&] { return registered.has_value(); }, 10'000));
        // The description is evaluated even when the check holds: read the
        // error only when there is one.
        QVERIFY2(!registered->has_value(), qPrintable(registered->has_value() ? (*registered)->message : QString()));

        QStringList names;
        for (int i = 0; i < 8; ++i)
            names << QStringLiteral("#pace%1").arg(i);
        for (const QString& n : names)
            engine.joinChannel(n);

        // Every follow-up of the joins (the last at 3 s after a JOIN, then the
        // WHOs and WHOIS) has left; real time passes alongside so the
        // server's throttle sees the real spacing.
        auto echoed = [&](const QString& n) {
            const QRegularExpression re(QStringLiteral("^(@\\S+ )?:Pace!\\S+ JOIN :?%1( |$)").arg(QRegularExpression::escape(n)));
            return std::any_of(raw.cbegin(), raw.cend(), [&](const QString& l) { return re.match(l).hasMatch(); });
        };
        auto hasError = [&] {
            return std::any_of(raw.cbegin(), raw.cend(), [](const QString& l) { return l.startsWith(QLatin1String("ERROR")); });
        };
        auto namesEnded = [&](const QString& n) {
            return !raw.filter(QRegularExpression(QStringLiteral(" 366 Pace %1 ").arg(QRegularExpression::escape(n)))).isEmpty();
        };
        std::optional<qint64> allJoinedAt;
        QElapsedTimer real;
        real.start();
        while (real.elapsed() < 40'000 && !hasError()) {
            clock.advance(100);
            QTest::qWait(100);
            if (!allJoinedAt && std::all_of(names.cbegin(), names.cend(), echoed)
                && std::all_of(names.cbegin(), names.cend(), namesEnded))
                allJoinedAt = clock.elapsedMs();
            const qint64 lastFollowUp = IRCService::kNamesTopicThirdMs + IRCService::kNewUserWhoisDelayMs;
            if (allJoinedAt && clock.elapsedMs() > *allJoinedAt + lastFollowUp && engine._followUps().queuedCount() == 0)
                break;
        }
        qInfo("joins answered after %lld ms, follow-ups done after %lld ms",
              allJoinedAt.value_or(-1), qint64(clock.elapsedMs()));

        const QStringList errors = raw.filter(QRegularExpression("^ERROR|Excess Flood|RecvQ exceeded"));
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        QVERIFY(engine.isRegistered());
        QVERIFY(engine.hasActiveConnection());
        for (const QString& n : names) {
            QVERIFY2(echoed(n), qPrintable(n + " not joined:\n" + raw.mid(std::max<qsizetype>(0, raw.size() - 60)).join('\n')));
            QVERIFY2(engine.isListedInChannelUsers(n), qPrintable(n));
        }

        // The server still serves us (after a throttle delay: its default
        // allowance refills more slowly than the joins and their follow-ups
        // use it).
        const qsizetype before = raw.size();
        QElapsedTimer answer;
        answer.start();
        engine.sendNames("#pace7");
        QVERIFY(QTest::qWaitFor([&] {
            for (qsizetype i = before; i < raw.size(); ++i)
                if (raw[i].contains(QLatin1String(" 366 Pace #pace7 ")))
                    return true;
            return false;
        },
                                40'000));
        qInfo("a NAMES of ours was answered after %lld ms", qint64(answer.elapsed()));
        QVERIFY(engine.isRegistered());
    }
};

WL_TEST_GUILESS_MAIN(TstIrcServicePacingInspircd)
#include "tst_irc_service_pacing_inspircd.moc"
