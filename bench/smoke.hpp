#pragma once
// The benchmarks' smoke pass: CTest runs every benchmark executable once
// with FLORN_BENCH_SMOKE=1 (bench/CMakeLists.txt), so a benchmark that
// crashes or hangs fails CI. The flags it passes shorten every benchmark
// but those that fix their own iterations, repetitions or time; those ask
// here, and a benchmark whose full size takes long under the sanitizers
// takes a smaller one here. Outside the smoke pass every count is as given.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <benchmark/benchmark.h>

namespace florn::bench {

inline bool smoke() {
  static const bool on = [] {
    const char* value = std::getenv("FLORN_BENCH_SMOKE");
    return value != nullptr && std::strcmp(value, "1") == 0;
  }();
  return on;
}

// `count` iterations, one in the smoke pass.
inline benchmark::IterationCount iterations(benchmark::IterationCount count) { return smoke() ? 1 : count; }

// `count` repetitions, one in the smoke pass.
inline int repetitions(int count) { return smoke() ? 1 : count; }

// At least `seconds` of a benchmark's loop; the shortest time in the smoke
// pass.
inline double min_time(double seconds) { return smoke() ? 1e-6 : seconds; }

// The size a benchmark builds: `full`, or `small` in the smoke pass.
template <class T>
T size(T full, T small) {
  return smoke() ? small : full;
}

// The arguments `values`, smallest first, for `->Apply(sizes<...>)`; only the
// first in the smoke pass.
template <std::int64_t... values>
void sizes(benchmark::internal::Benchmark* benchmark) {
  for (const std::int64_t value : {values...}) {
    benchmark->Arg(value);
    if (smoke()) break;
  }
}

}  // namespace florn::bench
