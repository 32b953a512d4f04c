// What a reputation walk costs the user's own lines: against a loopback
// InspIRCd with its default flood limits and a crowded channel, the time
// from our PRIVMSG leaving to another member receiving it, without a walk
// and while a walk runs over every member.
//
//   bench_reputation_sync [--users N] [--samples K] [--quick]
//
// --quick checks that the program still works, not the figure: the server's
// flood limits are lifted (its fake lag after our join alone lasts about
// half a minute) and one undelayed line ends the warm-up.
//
// Needs InspIRCd and WYRMLIGHT_SOURCE_DIR (scripts/localnet), as the tests
// that start one. Prints one JSON object:
//   {"users":N,"baseline_ms":median,"during_walk_ms":median,"added_ms":difference}
// Exit status 0 only when every sample arrived and the client stayed on.

#include "../tests/harness/raw_line_client.h"
#include "inspircd_fixture.h"
#include "services/irc/irc_service.h"
#include "services/local_services.h"
#include "services/reputation_sync.h"
#include "utils/time_source.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const QString kChannel = QStringLiteral("#medida");
const QString kOwnNick = QStringLiteral("medidor");
constexpr int kLineBoundMs = 120'000;
constexpr qint64 kSampleGapMs = 1500;
// The timed lines during a walk are spread over at most this much of it.
constexpr qint64 kSampleWindowMs = 30'000;
constexpr double kQuietMs = 500;
constexpr int kWarmUpTries = 40;
constexpr int kQuietInARow = 3;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

int fail(const char* why)
{
    std::fprintf(stderr, "bench_reputation_sync: %s\n", why);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption usersOption(QStringLiteral("users"), QStringLiteral("members, us included"),
                                         QStringLiteral("N"), QStringLiteral("50"));
    const QCommandLineOption samplesOption(QStringLiteral("samples"), QStringLiteral("lines timed per phase"),
                                           QStringLiteral("K"), QStringLiteral("10"));
    const QCommandLineOption quickOption(QStringLiteral("quick"), QStringLiteral("no flood limits, short warm-up: checks the program"));
    parser.addOptions({ usersOption, samplesOption, quickOption });
    parser.process(app);
    const int users = std::max(2, parser.value(usersOption).toInt());
    const int samples = std::max(1, parser.value(samplesOption).toInt());
    const bool quick = parser.isSet(quickOption);
    const int quietInARow = quick ? 1 : kQuietInARow;

    InspircdFixture ircd(quick ? InspircdFixture::Flood::Relaxed : InspircdFixture::Flood::Default);
    if (!ircd.start())
        return fail(qPrintable(ircd.errorString()));
    DeploymentSettings::setInstance(ircd.deploymentSettings());

    std::vector<std::unique_ptr<RawLineClient>> peers;
    for (int i = 0; i < users - 1; ++i) {
        auto peer = std::make_unique<RawLineClient>();
        peer->connectPlain(ircd.host(), InspircdFixture::kPlainPort);
        peer->registerAs(QStringLiteral("miembro%1").arg(i));
        peers.push_back(std::move(peer));
    }
    for (auto& peer : peers) {
        if (!peer->waitFor(QStringLiteral(" 001 "), 20'000))
            return fail("a member did not register");
        peer->join(kChannel);
    }
    for (auto& peer : peers)
        if (!peer->waitFor(QStringLiteral(" 366 "), 10'000))
            return fail("a member did not join");

    IRCService engine(TimeSource::system());
    std::optional<std::optional<AsyncError>> registered;
    ircd.connectAndRegister(engine, kOwnNick, [&](std::optional<AsyncError> e) { registered = e; });
    if (!QTest::qWaitFor([&] { return registered.has_value(); }, 20'000) || registered->has_value())
        return fail("our client did not register");
    engine.joinChannel(kChannel);
    if (!QTest::qWaitFor([&] {
            const IRCChannel* record = engine.channel(kChannel);
            return record && record->users().size() == users && engine.currentChannel();
        },
                         10'000))
        return fail("our client did not join");
    // The deployment's own channel is joined after registration and becomes
    // the current conversation; the walk must go over ours.
    QTest::qWait(2000);
    engine.joinChannel(kChannel);
    if (!QTest::qWaitFor([&] { return engine.currentChannel() == kChannel; }, 5000))
        return fail("our channel did not become the current conversation");

    RawLineClient& receiver = *peers.front();
    int serial = 0;
    // One line of ours, timed until the receiver has it; < 0 when lost.
    auto timeOne = [&]() -> double {
        const QString text = QStringLiteral("medida %1").arg(++serial);
        const int from = receiver.mark();
        QElapsedTimer t;
        t.start();
        if (!engine.sendMessage(kChannel, text))
            return -1;
        const int at = receiver.waitForLine([&](const QString& l) { return l.endsWith(QStringLiteral(" :") + text); },
                                            kLineBoundMs, from);
        return at < 0 ? -1 : double(t.nsecsElapsed()) / 1e6;
    };

    // The join's own queries cost us the server's fake lag for a while:
    // timing starts once lines of ours go through at once again.
    int quiet = 0;
    for (int i = 0; i < kWarmUpTries && quiet < quietInARow; ++i) {
        const double ms = timeOne();
        if (ms < 0)
            return fail("a line of ours did not arrive (warming up)");
        quiet = ms < kQuietMs ? quiet + 1 : 0;
        QTest::qWait(int(kSampleGapMs));
    }
    if (quiet < quietInARow)
        return fail("the server kept delaying our lines before any walk");

    // Lines spaced within the server's allowance, so they add no lag of
    // their own.
    std::vector<double> baseline;
    for (int i = 0; i < samples; ++i) {
        const double ms = timeOne();
        if (ms < 0)
            return fail("a line of ours did not arrive (no walk)");
        baseline.push_back(ms);
        QTest::qWait(int(kSampleGapMs));
    }

    // The walk at the app's own pace; the timed lines are spread over its
    // first half minute (a whole walk over 50 users lasts minutes), then the
    // walk is stopped.
    UnrealIRCdReputationSync sync(engine, VideoDatabaseService::instance(), TimeSource::system());
    bool ended = false;
    QElapsedTimer walk;
    walk.start();
    sync.syncAllUsers([&] { ended = true; });
    const qint64 walkMs = qint64(users) * sync.whoisSpacingMs();
    const qint64 window = std::min<qint64>(walkMs, kSampleWindowMs);
    const qint64 spacing = window / (samples + 1);
    std::vector<double> during;
    for (int i = 0; i < samples && !ended; ++i) {
        const qint64 next = spacing * (i + 1);
        if (walk.elapsed() < next)
            QTest::qWait(int(next - walk.elapsed()));
        const double ms = timeOne();
        if (ms < 0)
            return fail("a line of ours did not arrive (during the walk)");
        during.push_back(ms);
    }
    const qint64 walkTook = walk.elapsed();
    sync.dispose();
    if (during.empty())
        return fail("the walk ended before a line was timed");
    if (!engine.isConnected() || !engine.hasActiveConnection())
        return fail("our client lost its connection");

    std::fprintf(stderr, "timed over the first %lld ms of the walk\n", walkTook);
    const double base = median(baseline);
    const double busy = median(during);
    std::printf("{\"users\":%d,\"baseline_ms\":%.3f,\"during_walk_ms\":%.3f,\"added_ms\":%.3f}\n", users, base, busy,
                busy - base);
    return 0;
}
