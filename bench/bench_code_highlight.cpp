// The code highlighter on the pieces of code that chat messages carry.
//
//   BM_HighlightTenLines   ten dense C++ lines to highlight nodes and runs,
//                          each iteration a piece not seen before (one
//                          number in it differs), so the cache never answers
//   BM_HighlightThreeLines three lines of Python, the same way
//   BM_CachedTenLines      the ten lines again: a cache hit
//
// Target: ten lines within 3 ms (median of the repetitions).
// Run: bench_code_highlight --benchmark_repetitions=10 (a Release build).
#include "services/code_highlight.h"
#include "utils/time_source.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

const QString kTenLines = QStringLiteral(
    "template <typename T> std::vector<T> filtrar(const std::vector<T>& v, int umbral%1) {\n"
    "    std::vector<T> salida; salida.reserve(v.size()); // reservar de una vez\n"
    "    for (const auto& x : v) { if (x.valor() > umbral && !x.oculto()) salida.push_back(x); }\n"
    "    static constexpr double kFactor = 1.5e3; auto suma = 0.0; const char* nombre = \"lista\";\n"
    "    for (std::size_t i = 0; i < salida.size(); ++i) suma += salida[i].peso() * kFactor;\n"
    "    if (suma > 0x7FFF) { std::cerr << \"demasiado: \" << suma << '\\n'; return {}; }\n"
    "    /* ordenar por peso */ std::sort(salida.begin(), salida.end(), [](auto& a, auto& b) {\n"
    "        return a.peso() < b.peso(); });\n"
    "    std::printf(\"%s: %zu\\n\", nombre, salida.size()); assert(!salida.empty() || suma == 0);\n"
    "    return salida; }\n");

const QString kThreeLines = QStringLiteral("def saludo(nombre%1):\n"
                                           "    # un saludo corto\n"
                                           "    return f\"hola {nombre}\"\n");

HighlightEngine& engine()
{
    static HighlightEngine* instance = [] {
        auto* e = new HighlightEngine(TimeSource::system());
        e->resolve(QStringLiteral("cpp")); // the library loaded before timing
        return e;
    }();
    return *instance;
}

void highlightFresh(benchmark::State& state, const QString& language, const QString& code)
{
    HighlightEngine& e = engine();
    static qint64 n = 0; // across repetitions too: never a cached piece
    for (auto _ : state) {
        auto result = e.highlightNow(language, code.arg(++n));
        benchmark::DoNotOptimize(result);
    }
}

void BM_HighlightTenLines(benchmark::State& state)
{
    highlightFresh(state, QStringLiteral("cpp"), kTenLines);
}
BENCHMARK(BM_HighlightTenLines)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_HighlightThreeLines(benchmark::State& state)
{
    highlightFresh(state, QStringLiteral("python"), kThreeLines);
}
BENCHMARK(BM_HighlightThreeLines)->Unit(benchmark::kMillisecond);

void BM_CachedTenLines(benchmark::State& state)
{
    HighlightEngine& e = engine();
    const QString code = kTenLines.arg(0);
    e.highlightNow(QStringLiteral("cpp"), code);
    for (auto _ : state) {
        auto result = e.cached(QStringLiteral("cpp"), code);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_CachedTenLines)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
