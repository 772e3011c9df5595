// The recovery journal's two halves on a 100 000-node document: the main
// thread's snapshot (the record job the window's journal step builds, a
// copy of the document that shares its nodes) beside the recovery worker's
// run of that job (`record_with_origin` with the job's parts: compact JSON,
// write, fsync and rename). The snapshot must cost at most 1/50 of the
// record.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "domain/document/document.hpp"
#include "editor/events/recovery_job.hpp"

#include "grouped_document.hpp"
#include "recovery_store_fixture.hpp"
#include "smoke.hpp"

namespace {

namespace fs = std::filesystem;
using namespace florn;

constexpr std::size_t kNodes = 100000;

bench::RecoveryStoreFixture& snapshot_fixture() {
  static bench::RecoveryStoreFixture made("florn-snapshot-bench", kNodes);
  return made;
}

renderer::window::RecoveryJob::Record snapshot_of(const domain::Document& document) {
  return renderer::window::RecoveryJob::Record{document, std::nullopt, nullptr, std::nullopt};
}

// What the main thread pays per journal write.
void BM_JournalSnapshot(benchmark::State& state) {
  auto& f = snapshot_fixture();
  for (auto _ : state) {
    auto record = snapshot_of(f.document);
    benchmark::DoNotOptimize(record);
  }
}
BENCHMARK(BM_JournalSnapshot)->Unit(benchmark::kMicrosecond)->UseRealTime();

// What the recovery worker pays for the same write: its record job runs
// exactly this call.
void BM_RecoveryWorkerRecord(benchmark::State& state) {
  auto& f = snapshot_fixture();
  for (auto _ : state) {
    auto record = snapshot_of(f.document);
    auto recorded = f.store->record_with_origin(record.document, record.locator, record.assets, record.origin);
    if (!recorded) {
      std::fprintf(stderr, "%s\n", recorded.error().message().c_str());
      std::abort();
    }
  }
}
BENCHMARK(BM_RecoveryWorkerRecord)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(florn::bench::iterations(10));

}  // namespace

BENCHMARK_MAIN();
