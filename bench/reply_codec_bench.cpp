// The reply codec: a "state" reply holding a "nodes" event of 1000 full node
// records through `Reply::decode`, beside only splitting the same text into
// owned fields at GS, RS and US; and the answer to a one-node edit as the
// window writes its line and as a client reads that line back.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "protocol/codec/reply.hpp"
#include "protocol/control/user_event.hpp"
#include "protocol/wire/escape.hpp"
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

// The outcome of an edit answered with its node, in its version.
ControlOutcome node_outcome() {
  Event::Node node{florn::base::Shared<NodeView>(testing_records::full_frame(7))};
  ProjectVersion version{florn::base::Uuid::parse("0190a000-0000-7000-8000-0000000000aa").value(),
                         florn::domain::DocumentId::from_str("0190a000-0000-7000-8000-0000000000bb").value(), 42};
  return ControlOutcome{ControlOutcome::Versioned{Reply{Reply::State{{Event{std::move(node)}}}}, version}};
}

void BM_NodeAnswerLine(benchmark::State& state) {
  const ControlOutcome outcome = node_outcome();
  for (auto _ : state) benchmark::DoNotOptimize(outcome_line(outcome));
}
BENCHMARK(BM_NodeAnswerLine)->Unit(benchmark::kMicrosecond);

void BM_NodeAnswerRead(benchmark::State& state) {
  std::string line = outcome_line(node_outcome());
  line.pop_back();
  if (!std::holds_alternative<ControlResult::Versioned>(decode_control_result(unescape_line(line)).value)) {
    state.SkipWithError("the answer does not read");
  }
  for (auto _ : state) benchmark::DoNotOptimize(decode_control_result(unescape_line(line)));
}
BENCHMARK(BM_NodeAnswerRead)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
