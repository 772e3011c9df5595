// Tool schemas and argument checks. The agent produces every input schema on
// each tool call, so production must stay cheap: it is measured beside
// parsing the same schemas' text. Checking a call's arguments (validation
// and refinement) is measured beside parsing those arguments.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/json/text_reader.hpp"
#include "base/json/writer.hpp"
#include "base/text/format.hpp"
#include "mcp/params/refine.hpp"
#include "mcp/params/shared_records.hpp"
#include "mcp/params/validate.hpp"
#include "mcp/testing/schema_samples.hpp"

namespace {

using namespace florn;

// Produces a fixed set of input schemas and times that beside parsing their texts, then times the
// check of one large argument object beside parsing it. Both schema benchmarks go through the same
// producing function, so a schema added there enters both figures. Likewise both argument
// benchmarks use one generated text. No byte rates are set, so the sides are compared by time per
// iteration.
std::vector<std::shared_ptr<const json::Value>> produce_all() {
  std::vector<std::shared_ptr<const json::Value>> schemas;
  schemas.push_back(mcp::params::input_schema_for<mcp::params::Empty>());
  schemas.push_back(mcp::params::input_schema_for<mcp::params::Nodes>());
  schemas.push_back(mcp::params::input_schema_for<mcp::params::Select>());
  schemas.push_back(mcp::params::input_schema_for<mcp::params::Activate>());
  schemas.push_back(mcp::params::input_schema_for<mcp::params::Screenshot>());
  schemas.push_back(mcp::params::input_schema_for<mcp::testing::NoteSample>());
  schemas.push_back(mcp::params::input_schema_for<mcp::testing::ScalarSample>());
  schemas.push_back(mcp::params::input_schema_for<mcp::testing::UnionSample>());
  return schemas;
}

void ProduceEverySchema(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(produce_all());
}
BENCHMARK(ProduceEverySchema);

void ParseEverySchemaText(benchmark::State& state) {
  std::vector<std::string> texts;
  // Produced and written out once, ahead of the loop, so that neither step counts towards the
  // parse.
  for (const auto& schema : produce_all()) texts.push_back(json::to_text(*schema));
  for (auto _ : state) {
    for (const std::string& text : texts) benchmark::DoNotOptimize(json::parse(text));
  }
}
BENCHMARK(ParseEverySchemaText);

std::string select_arguments() {
  std::string text = R"({"nodes": [)";
  for (int i = 0; i < 1024; ++i) {
    if (i > 0) text += ", ";
    // The counter fills the last group as 12 hex digits, so the 1024 ids are all distinct and
    // equally long: 0 ends in 000000000000 and 1023 in 0000000003ff.
    text += fmt::format(R"("0189abcd-ef01-7abc-8def-{:012x}")", i);
  }
  return text + "]}";
}

// Schema and argument tree are made before the loop, so only the two checks and their message list
// are timed.
void CheckSelectNodesArguments(benchmark::State& state) {
  const auto schema = mcp::params::input_schema_for<mcp::params::Select>();
  const json::Value arguments = *json::parse(select_arguments());
  for (auto _ : state) {
    // Fresh in each round, so the emptiness test below speaks for this round alone. Both checks
    // report into the same list, and one test covers them.
    mcp::params::Messages lines;
    mcp::params::validate(*schema, arguments, "", lines);
    mcp::params::refine("select_nodes", arguments, lines);
    if (!lines.empty()) state.SkipWithError("the arguments should pass");
    benchmark::DoNotOptimize(lines);
  }
}
BENCHMARK(CheckSelectNodesArguments);

// Uses the same text as the check above, so the two times can be set side by side.
void ParseSelectNodesArguments(benchmark::State& state) {
  const std::string text = select_arguments();
  for (auto _ : state) benchmark::DoNotOptimize(json::parse(text));
}
BENCHMARK(ParseSelectNodesArguments);

}  // namespace

BENCHMARK_MAIN();
