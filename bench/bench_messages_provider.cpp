// The message store: restoring the stored list (one conversation of 500
// messages, and a full list of 20 conversations), one incoming line into a
// full store (also with the radio's live-DJ holder looking at every line),
// and writing the stored form.
#include "immediate_time.h"
#include "platform/preference_store.h"
#include "platform/secure_store.h"
#include "providers/irc_provider.h"
#include "providers/messages_provider.h"
#include "providers/tessaly_radio_dj_provider.h"
#include "utils/time_source.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <memory>

namespace {

QList<IRCMessage> sampleMessages(int conversations, int perConversation)
{
    QList<IRCMessage> out;
    qint64 t = 1'700'000'000'000;
    for (int i = 0; i < perConversation; ++i)
        for (int c = 0; c < conversations; ++c)
            out << IRCMessage(QStringLiteral("nick%1").arg(i % 13), QStringLiteral("#canal%1").arg(c),
                              QStringLiteral("un mensaje corriente de una conversación, número %1").arg(i), t++,
                              { .messageId = QStringLiteral("srv-%1-%2").arg(c).arg(i) });
    return out;
}

struct Store {
    MemoryPreferenceStore prefs;
    MemorySecureStore secrets;
    ImmediateTime time;
    ProviderScope scope { prefs, secrets, time };
    MessagesNotifier& store = scope.read(messagesProvider);
};

void BM_LoadStoredList(benchmark::State& state)
{
    Store s;
    const QByteArray stored = MessagesNotifier::encodeStoredList(sampleMessages(int(state.range(0)), int(state.range(1))));
    s.prefs.setString(MessagesNotifier::kPreferenceKey, QString::fromUtf8(stored));
    for (auto _ : state) {
        s.store.loadHistory(); // runs at once on this clock
        benchmark::DoNotOptimize(s.store.state().size());
    }
    state.counters["messages"] = double(s.store.state().size());
}
// One conversation of 500 (the stored form keeps 100 per conversation,
// so the 500 come from one list written without that cut), and 20 x 100.
BENCHMARK(BM_LoadStoredList)->Args({ 1, 100 })->Args({ 20, 100 })->Unit(benchmark::kMillisecond);

void BM_LoadConversationOf500(benchmark::State& state)
{
    Store s;
    const QList<IRCMessage> list = sampleMessages(1, 500);
    QByteArray stored = "[";
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i)
            stored += ',';
        list[i].toJson().writeTo(stored);
    }
    stored += ']';
    s.prefs.setString(MessagesNotifier::kPreferenceKey, QString::fromUtf8(stored));
    for (auto _ : state) {
        s.store.loadHistory();
        benchmark::DoNotOptimize(s.store.state().size());
    }
    state.counters["messages"] = double(s.store.state().size());
}
BENCHMARK(BM_LoadConversationOf500)->Unit(benchmark::kMillisecond);

void BM_IncomingLineIntoFullStore(benchmark::State& state)
{
    Store s;
    s.store._updateStateAndSave(sampleMessages(20, 100));
    qint64 n = 0;
    const QString nick = QStringLiteral("beto");
    const QString chan = QStringLiteral("#canal3");
    const QString text = QStringLiteral("hola a todos");
    for (auto _ : state) {
        // What the engine hands the store for each incoming line.
        s.store._onMessage(IRCMessage(nick, chan, text, 1'800'000'000'000 + n, { .messageId = QStringLiteral("in-%1").arg(n) }));
        ++n;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IncomingLineIntoFullStore);

// Ordinary lines of the radio channel's listeners into a full store, without
// (0) and with (1) the live-DJ holder installed: the holder must cost
// nothing measurable for a line that is not the DJ robot's.
void BM_OrdinaryLineDjHolder(benchmark::State& state)
{
    Store s;
    if (state.range(0))
        s.scope.read(dirudozEvuzeLiveDjProvider);
    s.store._updateStateAndSave(sampleMessages(20, 100));
    const QString nicks[] = { QStringLiteral("beto"), QStringLiteral("Quillona"), QStringLiteral("ana") };
    const QString chan = QStringLiteral("#tessalyradio");
    const QString text = QStringLiteral("EN VIVO: qué buena canción, DJ, está al aire de maravilla");
    qint64 n = 0;
    for (auto _ : state) {
        s.store._onMessage(IRCMessage(nicks[n % 3], chan, text, 1'800'000'000'000 + n, { .messageId = QStringLiteral("in-%1").arg(n) }));
        ++n;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OrdinaryLineDjHolder)->ArgName("dj_holder")->Arg(0)->Arg(1);

void BM_EncodeStoredForm(benchmark::State& state)
{
    const QList<IRCMessage> list = sampleMessages(20, 100);
    for (auto _ : state)
        benchmark::DoNotOptimize(MessagesNotifier::encodeStoredList(list));
}
BENCHMARK(BM_EncodeStoredForm)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
