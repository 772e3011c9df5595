// The reply codec: a "state" reply holding a "nodes" event of 1000 full node
// records through `Reply::decode`, beside only splitting the same text into
// owned fields at GS, RS and US.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "protocol/codec/reply.hpp"
#include "protocol/testing/node_records.hpp"
#include "protocol/wire/fields.hpp"
#include "protocol/wire/separators.hpp"

namespace {

using namespace florn::protocol;

const std::string& state_text() {
  static const std::string text = [] {
    Event::Nodes nodes;
    for (unsigned i = 0; i < 1000; ++i) nodes.rows.push_back(testing_records::full_frame(i));
    return Reply{Reply::State{{Event{std::move(nodes)}}}}.encode();
  }();
  return text;
}

void BM_ReplyDecodeState(benchmark::State& state) {
  const std::string& text = state_text();
  if (!Reply::decode(text)) state.SkipWithError("the state reply does not read");
  for (auto _ : state) {
    auto reply = Reply::decode(text);
    benchmark::DoNotOptimize(reply);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReplyDecodeState)->Unit(benchmark::kMillisecond);

void BM_SplitStateIntoOwnedFields(benchmark::State& state) {
  const std::string& text = state_text();
  for (auto _ : state) {
    std::vector<std::vector<std::vector<std::string>>> groups;
    FieldIter pieces = split_fields(text, kGroupSeparator);
    while (auto piece = pieces.next()) {
      auto& records = groups.emplace_back();
      FieldIter record_iter = split_fields(*piece, kRecordSeparator);
      while (auto record = record_iter.next()) {
        FieldIter fields = split_fields(*record, kUnitSeparator);
        records.push_back(collect_remaining_fields(fields));
      }
    }
    benchmark::DoNotOptimize(groups);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SplitStateIntoOwnedFields)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
