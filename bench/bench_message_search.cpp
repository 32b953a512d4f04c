// The search dialog's query over a full history: 100 conversations of 500
// stored messages each, plus the live store. The budget is 30 ms once the
// history files are in memory; the first query, which reads every file, is
// printed separately.
#include "models/irc_message.h"
#include "services/chat_history_service.h"
#include "services/search_service.h"
#include "utils/time_source.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <utility>

namespace {

constexpr int kConversations = 100;
constexpr int kPerConversation = 500;
constexpr double kBudgetMs = 30.0;
const QString kServer = QStringLiteral("irc.orbelnet.test");

QString conversationName(int c)
{
    // Channels and private conversations, as a real history has both.
    return c % 4 == 3 ? QStringLiteral("persona%1").arg(c) : QStringLiteral("#canal%1").arg(c);
}

IRCMessage sample(int c, int i)
{
    static const QStringList words { QStringLiteral("hola"), QStringLiteral("radio"), QStringLiteral("música"),
                                     QStringLiteral("mañana"), QStringLiteral("canción"), QStringLiteral("noticias") };
    return IRCMessage(QStringLiteral("nick%1").arg(i % 37), conversationName(c),
                      QStringLiteral("un mensaje corriente sobre %1 y %2, número %3")
                          .arg(words[i % words.size()], words[(i * 7 + c) % words.size()])
                          .arg(i),
                      1'700'000'000'000 + qint64(i) * 1000 + c, { .messageId = QStringLiteral("srv-%1-%2").arg(c).arg(i) });
}

// The history folder, written once for every benchmark of the run.
struct History {
    QTemporaryDir dir;
    History()
    {
        ChatHistoryService writer(dir.path(), TimeSource::system());
        for (int c = 0; c < kConversations; ++c)
            for (int i = 0; i < kPerConversation; ++i)
                writer.saveMessage(sample(c, i), kServer);
        writer.flushAll();
    }
};

History& history()
{
    static History h;
    return h;
}

QList<IRCMessage> liveMessages()
{
    QList<IRCMessage> live;
    for (int c = 0; c < 20; ++c)
        for (int i = kPerConversation - 50; i < kPerConversation; ++i)
            live << sample(c, i);
    return live;
}

SearchService::Criteria criteria()
{
    return { .query = QStringLiteral("Canción"), .start = std::nullopt, .end = std::nullopt, .nick = std::nullopt };
}

void BM_SearchCachedHistory(benchmark::State& state)
{
    ChatHistoryService service(history().dir.path(), TimeSource::system());
    const QList<IRCMessage> live = liveMessages();

    QElapsedTimer cold;
    cold.start();
    SearchService::Results first = SearchService::search(live, kServer, service, criteria());
    const double coldMs = cold.nsecsElapsed() / 1e6;
    static bool printed = false;
    if (!std::exchange(printed, true))
        std::printf("first query (reads %d files): %.1f ms, %lld hits\n", kConversations, coldMs,
                    static_cast<long long>(first.messages.size()));

    double worstMs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        SearchService::Results r = SearchService::search(live, kServer, service, criteria());
        benchmark::DoNotOptimize(r);
        worstMs = std::max(worstMs, t.nsecsElapsed() / 1e6);
    }
    state.counters["worst_ms"] = worstMs;
    state.counters["cold_ms"] = coldMs;
    // Over budget is a figure to report (scripts/bench judges it against
    // the target), not a failed run.
    if (worstMs > kBudgetMs)
        state.SetLabel("a cached query took longer than 30 ms");
}
BENCHMARK(BM_SearchCachedHistory)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
