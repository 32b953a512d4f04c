// The moderation lists at network scale: the channel browser over a LIST
// answer of many channels, and the NAMES window of a crowded channel (its
// cases live in bench_names_window.cpp, linked into this program).

#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
