// The NAMES window of a crowded channel; registered into
// bench_moderation_lists.
//
// BM_NamesWindowOpen: what opening the window costs for a channel of 5,000
// users, a fifth of them holding a prefix: the rows taken from the channel
// once, the model built over them, and every row's roles read once (more
// than a view reads, which asks only for the rows it shows).

#include "models/irc_channel.h"
#include "screens/moderation/results/result_models.h"

#include <benchmark/benchmark.h>

namespace {

IRCChannel crowdedChannel(int users)
{
    static const QString prefixes[] = { QStringLiteral("@"), QStringLiteral("+"), QStringLiteral("%"),
                                        QStringLiteral("&"), QStringLiteral("~") };
    IRCChannel::Options options;
    options.users.reserve(users);
    for (int i = 0; i < users; ++i) {
        const QString nick = QStringLiteral("usuario_%1").arg(i);
        options.users.append(nick);
        if (i % 5 == 0)
            options.userModes.insert(nick, prefixes[(i / 5) % 5]);
    }
    return IRCChannel(QStringLiteral("#multitud"), options);
}

void BM_NamesWindowOpen(benchmark::State& state)
{
    const IRCChannel channel = crowdedChannel(int(state.range(0)));
    for (auto _ : state) {
        NamesResultsModel model(NamesResultsModel::rowsOf(channel));
        int badges = 0;
        for (int r = 0; r < model.rowCount(); ++r) {
            const QModelIndex i = model.index(r, 0);
            benchmark::DoNotOptimize(model.data(i, NamesResultsModel::NickRole));
            benchmark::DoNotOptimize(model.data(i, NamesResultsModel::PrefixRole));
            badges += model.data(i, NamesResultsModel::BadgeKindRole).toInt();
        }
        benchmark::DoNotOptimize(badges);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_NamesWindowOpen)->Arg(5000)->Unit(benchmark::kMillisecond);
