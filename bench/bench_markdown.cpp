// Markdown message text to blocks, as a chat full of formatted messages asks
// for it: typical messages (what makes the content chain pick Markdown:
// inline code, a short fence, a heading, bold, a list, a quote) built from
// scratch, and the same messages found again in the cache. The budget is
// 20,000 messages a second on one core for the uncached build.
#include "screens/chat/content/markdown_blocks.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

namespace {

constexpr double kBudgetPerSecond = 20000;
constexpr QRgb kPrimary = 0xFF6200EE;

const QStringList& typicalMessages()
{
    static const QStringList messages {
        QStringLiteral("prueba con `git rebase -i HEAD~3` y luego `git push --force-with-lease`"),
        QStringLiteral("**ojo**: el servidor se reinicia a las 22:00, guardad lo que tengáis abierto"),
        QStringLiteral("```python\ndef saludo(nombre):\n    return f\"hola {nombre}\"\n\nprint(saludo(\"mundo\"))\n```"),
        QStringLiteral("# Normas del canal\nSed amables y *no* hagáis flood."),
        QStringLiteral("- pan\n- leche\n- huevos\n- café"),
        QStringLiteral("> lo que dijo ayer\nno estoy de acuerdo, mira [esto](https://ejemplo.com/articulo)"),
        QStringLiteral("1. instalar\n2. configurar `~/.config/app.ini`\n3. reiniciar"),
        QStringLiteral("el fallo está en `main.cpp` línea 42, **no** en el parser"),
        QStringLiteral("```\n$ make -j4\nerror: undefined reference to `foo'\n```"),
        QStringLiteral("## Resumen\n- **rápido**\n- ~~caro~~ barato\n- ver www.ejemplo.com"),
        QStringLiteral("| cmd | qué hace |\n|---|---|\n| `ls` | lista |\n| `cd` | cambia |"),
        QStringLiteral("usa `Ctrl+F` para buscar y `Esc` para cerrar, **fácil**"),
    };
    return messages;
}

message_content::TextStyle baseStyle()
{
    message_content::TextStyle style;
    style.color = 0xFF1A1A1A;
    style.pixelSize = 15;
    return style;
}

void BM_MarkdownToBlocks(benchmark::State& state)
{
    const QStringList& messages = typicalMessages();
    const message_content::TextStyle base = baseStyle();
    qsizetype built = 0;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        for (const QString& text : messages) {
            auto document = message_content::buildMarkdownBlocks(text, true, base, kPrimary);
            benchmark::DoNotOptimize(document);
        }
        built += messages.size();
    }
    const double perSecond = built / (timer.nsecsElapsed() / 1e9);
    state.SetItemsProcessed(built);
    state.counters["messages_per_s"] = perSecond;
    if (perSecond < kBudgetPerSecond)
        state.SkipWithError("fewer than 20,000 messages a second");
}
BENCHMARK(BM_MarkdownToBlocks)->Unit(benchmark::kMicrosecond);

// A row shown again: the blocks come from the cache.
void BM_MarkdownCacheHit(benchmark::State& state)
{
    const QStringList& messages = typicalMessages();
    const message_content::TextStyle base = baseStyle();
    message_content::MarkdownBlockCache cache;
    QStringList ids;
    for (qsizetype i = 0; i < messages.size(); ++i)
        ids << QStringLiteral("srv-%1").arg(i);
    for (qsizetype i = 0; i < messages.size(); ++i)
        cache.blocks(ids[i], messages[i], true, base, kPrimary);
    for (auto _ : state) {
        for (qsizetype i = 0; i < messages.size(); ++i)
            benchmark::DoNotOptimize(cache.blocks(ids[i], messages[i], true, base, kPrimary));
    }
    state.SetItemsProcessed(state.iterations() * messages.size());
}
BENCHMARK(BM_MarkdownCacheHit)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
