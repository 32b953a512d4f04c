// The chat screen's visible message list following the message store. The
// store is full (2,000 lines; every 500 more lines it drops the oldest 500)
// and a steady stream of lines comes in, <share> % of them (and of the
// stored ones) for the channel on screen, so the list holds about <share> %
// of 1,500 to 2,000 rows, plus <preloaded> preloaded rows.
//
//   BM_Stream/<share>/<preloaded>   one incoming line, store and list together
//   BM_StoreOnly/<share>            the same stream with no list following it
//   BM_SentLineAndEcho/<share>      a sent line of the channel on screen, then
//                                   the server's copy that takes its place
//
// The list's own cost per line of its channel is (BM_Stream - BM_StoreOnly)
// / share: it must not grow with the rows shown (share 5 against 100).
// Run a Release build: bench_visible_messages --benchmark_counters_tabular=true
#include "immediate_time.h"
#include "platform/preference_store.h"
#include "platform/secure_store.h"
#include "providers/irc_provider.h"
#include "providers/messages_provider.h"
#include "screens/chat/timeline/visible_messages_model.h"
#include "services/nick_service_lines.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSet>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

const QString kShown = QStringLiteral("#sala");
const QString kOther = QStringLiteral("#otra");
const QString kText = QStringLiteral("un mensaje corriente de una conversación de canal, con sus palabras y "
                                     "su puntuación de siempre!!");

struct Screen {
    MemoryPreferenceStore prefs;
    MemorySecureStore secrets;
    ImmediateTime time;
    ProviderScope scope { prefs, secrets, time };
    MessagesNotifier& store = scope.read(messagesProvider);
    QSet<QString> blocked { QStringLiteral("pesado") };
    std::unique_ptr<VisibleMessagesModel> model;
    qint64 next = 0;

    // A full store, `share` % of it in the channel on screen.
    Screen(int share, int preloadedRows, bool withModel)
    {
        QList<IRCMessage> lines;
        for (int i = 0; i < MessagesNotifier::kMaxMessages; ++i)
            lines << IRCMessage(QStringLiteral("usuario%1").arg(i % 50), onScreen(i, share) ? kShown : kOther,
                                kText, ImmediateTime::kNowMs - 3'600'000 + i, { .messageId = QStringLiteral("st%1").arg(i) });
        store._updateStateAndSave(lines);
        if (!withModel)
            return;
        QList<IRCMessage> preloaded;
        for (const IRCMessage& m : std::as_const(lines))
            if (m.channel() == kShown)
                preloaded << m;
        preloaded = preloaded.mid(std::max<qsizetype>(0, preloaded.size() - preloadedRows));
        model = std::make_unique<VisibleMessagesModel>();
        model->setSources(
            &store, &time, [this](const QString& nick) { return blocked.contains(nick); }, isNickRegistrationMessage);
        model->setConversation(kShown, preloaded);
    }

    // The stream: line i is the channel's when the share's count moves on.
    static bool onScreen(qint64 i, int share) { return (i * share / 100) != ((i + 1) * share / 100); }

    std::vector<IRCMessage> stream(int share, int count)
    {
        std::vector<IRCMessage> lines;
        lines.reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            ++next;
            lines.emplace_back(QStringLiteral("usuario%1").arg(next % 50), onScreen(next, share) ? kShown : kOther, kText,
                               ImmediateTime::kNowMs + next, IRCMessage::Options { .messageId = QStringLiteral("in%1").arg(next) });
        }
        return lines;
    }
};

void perLine(benchmark::State& state, const Screen& screen)
{
    state.SetItemsProcessed(state.iterations());
    state.counters["per_line_us"] = benchmark::Counter(double(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                       benchmark::Counter::kIs1000);
    state.counters["rows"] = screen.model ? double(screen.model->rowCount()) : 0.0;
}

void BM_Stream(benchmark::State& state)
{
    const int share = int(state.range(0));
    Screen screen(share, int(state.range(1)), true);
    // The lines are made before timing: the engine's work, not ours.
    const std::vector<IRCMessage> lines = screen.stream(share, 100'000);
    size_t i = 0;
    for (auto _ : state)
        screen.store._onMessage(lines[i++ % lines.size()]);
    perLine(state, screen);
}
BENCHMARK(BM_Stream)
    ->ArgNames({ "share", "preloaded" })
    ->Args({ 5, 0 })
    ->Args({ 25, 0 })
    ->Args({ 100, 0 })
    ->Args({ 5, 200 })
    ->Args({ 100, 200 })
    ->Iterations(100'000)
    ->Unit(benchmark::kMicrosecond);

void BM_StoreOnly(benchmark::State& state)
{
    const int share = int(state.range(0));
    Screen screen(share, 0, false);
    const std::vector<IRCMessage> lines = screen.stream(share, 100'000);
    size_t i = 0;
    for (auto _ : state)
        screen.store._onMessage(lines[i++ % lines.size()]);
    perLine(state, screen);
}
BENCHMARK(BM_StoreOnly)->ArgNames({ "share" })->Arg(5)->Arg(25)->Arg(100)->Iterations(100'000)->Unit(benchmark::kMicrosecond);

void BM_SentLineAndEcho(benchmark::State& state)
{
    Screen screen(int(state.range(0)), 200, true);
    std::vector<std::pair<IRCMessage, IRCMessage>> pairs;
    for (qint64 n = 1; n <= 20'000; ++n) {
        const QString local = QStringLiteral("msg_%1").arg(n);
        pairs.emplace_back(IRCMessage(QStringLiteral("yo"), kShown, kText, ImmediateTime::kNowMs + n, { .messageId = local }),
                           IRCMessage(QStringLiteral("yo"), kShown, kText, ImmediateTime::kNowMs + n,
                                      { .pendingId = local, .messageId = QStringLiteral("srv%1").arg(n) }));
    }
    size_t i = 0;
    for (auto _ : state) {
        const auto& [sent, echo] = pairs[i++ % pairs.size()];
        screen.store._onMessage(sent);
        screen.store._onMessage(echo);
    }
    perLine(state, screen);
}
BENCHMARK(BM_SentLineAndEcho)->ArgNames({ "share" })->Arg(5)->Arg(100)->Iterations(20'000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
