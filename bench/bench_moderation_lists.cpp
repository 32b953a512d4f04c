// The moderation lists at network scale: the channel browser over a LIST
// answer of many channels, and the NAMES window of a crowded channel (its
// cases live in bench_names_window.cpp, linked into this program).
//
// BM_ChannelListKeep/<n>: the browser keeps an answer of n channels (the
// validity rule, the lower-cased search texts, the first sort by users) in
// one pass.
// BM_ChannelListKeystroke/<n>: one search keystroke over it, filter and
// sort, typing the first letter of a search and taking it back, so that
// nearly every channel is matched and sorted each time (the heaviest
// keystroke there is). Target: 10 ms in a Release build.
// Run: bench_moderation_lists (a Release build); scripts/bench reports both.

#include "platform/preference_store.h"
#include "platform/secure_store.h"
#include "providers/provider_scope.h"
#include "screens/moderation/channel_list/channel_list_dialog_state.h"
#include "utils/time_source.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QRandomGenerator>

namespace {

// The engine's objects want an application; the benchmark's own main makes
// none.
void ensureApplication()
{
    static int argc = 1;
    static char name[] = "bench_moderation_lists";
    static char* argv[] = { name, nullptr };
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// A LIST answer as a big network sends it: channel names of a few words,
// most with a topic of several words, counts from 1 to a few thousand, and
// a few entries the browser drops.
QList<ChannelListEntry> networkAnswer(int n)
{
    static const QStringList words { QStringLiteral("Charla"), QStringLiteral("música"), QStringLiteral("Amigos"),
                                     QStringLiteral("ayuda"), QStringLiteral("Juegos"), QStringLiteral("cine"),
                                     QStringLiteral("Programación"), QStringLiteral("fútbol"), QStringLiteral("libros"),
                                     QStringLiteral("Noche"), QStringLiteral("viajes"), QStringLiteral("España") };
    QRandomGenerator rng(42);
    const auto word = [&] { return words.at(int(rng.bounded(quint32(words.size())))); };
    QList<ChannelListEntry> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        ChannelListEntry e;
        e.channel = i % 500 == 499 ? QStringLiteral("*") : QStringLiteral("#%1-%2%3").arg(word(), word()).arg(i);
        e.users = int(rng.bounded(1, 3000));
        if (i % 5 != 0)
            e.topic = QStringLiteral("Bienvenidos a %1: %2, %3 y %4").arg(e.channel, word(), word(), word());
        out.append(std::move(e));
    }
    return out;
}

struct Browser {
    MemoryPreferenceStore prefs;
    MemorySecureStore secrets;
    ProviderScope scope { prefs, secrets, TimeSource::system() };
    ChannelListDialogState state { scope };
};

void BM_ChannelListKeep(benchmark::State& st)
{
    ensureApplication();
    const QList<ChannelListEntry> answer = networkAnswer(int(st.range(0)));
    Browser b;
    for (auto _ : st) {
        b.state._showAnswer(answer);
        benchmark::DoNotOptimize(b.state.count());
    }
    st.counters["shown"] = b.state.count();
}
BENCHMARK(BM_ChannelListKeep)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_ChannelListKeystroke(benchmark::State& st)
{
    ensureApplication();
    Browser b;
    b.state._showAnswer(networkAnswer(int(st.range(0))));
    bool typed = false;
    for (auto _ : st) {
        typed = !typed;
        b.state.setSearchText(typed ? QStringLiteral("a") : QString());
        benchmark::DoNotOptimize(b.state.count());
    }
    st.counters["shown"] = b.state.count();
}
BENCHMARK(BM_ChannelListKeystroke)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
