// A message of the list to the roles its row is drawn from: display record
// (kept incrementally), row key, highlight, the tile (look and values, in
// the format the argument names), content plan and its StyledText
// pieces, with no cache, over a mix of typical lines: short text, IRC
// colours, a link, an emoji code and own lines in the own nick's letter
// colours. items_per_second is rows per second on one core.
//
// Run a Release build: bench_message_rows
#include "models/irc_message.h"
#include "screens/chat/timeline/message_display.h"
#include "screens/chat/timeline/message_row_roles.h"
#include "screens/chat/timeline/message_tile.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QVariant>

namespace {

const QString kChannel = QStringLiteral("#sala");
const QString kOwnNick = QStringLiteral("yo");
constexpr qint64 kStartMs = 1'700'000'000'000;

QList<IRCMessage> mixedLines()
{
    const QStringList texts {
        QStringLiteral("hola a todos, qué tal va la tarde?"),
        QStringLiteral("\x03") + QStringLiteral("04rojo\x03 y \x02negrita\x02 con \x03") + QStringLiteral("03,01verde"),
        QStringLiteral("mirad esto https://www.ejemplo.es/articulo?id=42 es muy bueno"),
        QStringLiteral("jajaja :joy: me muero"),
        QStringLiteral("vale, ahora vuelvo"),
        QStringLiteral("alguien sabe si yo ya ha llegado?"),
    };
    QList<IRCMessage> lines;
    for (int i = 0; i < 600; ++i) {
        const QString nick = i % 5 == 0 ? kOwnNick : QStringLiteral("usuario%1").arg(i % 7);
        lines << IRCMessage(nick, kChannel, texts.at(i % texts.size()), kStartMs + i * 20'000,
                            { .messageId = QStringLiteral("m%1").arg(i) });
    }
    return lines;
}

void BM_MessageToRoles(benchmark::State& state)
{
    const QList<IRCMessage> lines = mixedLines();
    message_rows::RowInputs inputs;
    inputs.content.nickLetterColors = true;
    inputs.content.currentNick = kOwnNick;
    inputs.content.textPrimary = inputs.theme.textPrimary();
    inputs.content.darkTheme = inputs.theme.isDark();
    inputs.tile.currentNick = kOwnNick;
    inputs.tile.format.channelFormat = MessageFormat(state.range(0));
    const std::optional<QString> nick = kOwnNick;
    message_display::DisplayRecords records;
    qsizetype next = 0;
    for (auto _ : state) {
        if (next == lines.size()) {
            state.PauseTiming();
            records.reset({});
            next = 0;
            state.ResumeTiming();
        }
        const IRCMessage& m = lines.at(next++);
        records.append(m);
        const QVariant record = QVariant::fromValue(message_rows::rowRecord(records.at(records.size() - 1)));
        const QString key = message_display::messageTileKey(m);
        const QString highlight
            = message_rows::highlightName(message_display::rowHighlight(m, std::nullopt, false, nick));
        message_tile::Sender sender;
        sender.color = 0xFF3366CC;
        const QVariant tile = QVariant::fromValue(
            message_tile::tileOf(m, records.at(records.size() - 1), sender, inputs.tile, {}, {}));
        const message_tile::TileKind kind = message_tile::decideKind(m, false, inputs.tile, {});
        const QVariant content = QVariant::fromValue(message_rows::contentPieces(
            message_rows::layoutPlan(m.message(), message_rows::isOwn(m, inputs), false, kind, inputs)));
        benchmark::DoNotOptimize(tile);
        benchmark::DoNotOptimize(record);
        benchmark::DoNotOptimize(key);
        benchmark::DoNotOptimize(highlight);
        benchmark::DoNotOptimize(content);
    }
    state.SetItemsProcessed(state.iterations());
}
// Bubble, plain and compact rows.
BENCHMARK(BM_MessageToRoles)->Arg(int(MessageFormat::bubble))->Arg(int(MessageFormat::plain))->Arg(int(MessageFormat::compact));

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
