// Decoding nested tool arguments from their value tree, beside parsing the
// same text into that tree: set_node_paints with 64 gradients of 32 stops,
// and create_path with 64 contours of 1024 segments. Every paint and
// segment is an untagged union, so this also measures that the
// alternatives read the tree in place instead of each taking a copy. And an
// apply_edits batch of 256 members of all twenty kinds, decoded and written
// back, beside parsing its text. And the input schemas of the session
// tools' own records, produced as the agent's host does on every call,
// beside parsing their published texts.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/json/text_reader.hpp"
#include "base/json/writer.hpp"
#include "base/text/format.hpp"
#include "mcp/nodes/node_paints.hpp"
#include "mcp/session_params/batch_edits.hpp"
#include "mcp/session_params/path_arguments.hpp"
#include "mcp/session_params/session_tools.hpp"

namespace {

using namespace florn;

// Builds large JSON argument texts in memory and times work on them beside the parse of the same
// text. Each builder runs ahead of the timed loop, and both sides of a pair call the same builder,
// so they work on equal input. A decoding benchmark also parses its tree and makes its reader
// before the loop, which leaves the walk over a finished tree as the timed part. The schema pair
// draws its tools from one shared list. Throughput is counted in bytes of JSON text on both sides,
// even where the loop reads no text, so the rates can be compared directly.
std::string gradient_paints() {
  std::string text = "[";
  for (int paint = 0; paint < 64; ++paint) {
    if (paint > 0) text += ",";
    // Appended as it stands, so its braces are single, while the texts that go through fmt::format
    // double them. It leaves the stops array, the gradient and the paint open; the "]}}" after the
    // stop loop closes them in that order.
    text += R"({"type":"gradient","gradient":{"gradientType":"linear","center":[0.5,0.5],"size":[1,1],"rotation":45,"stops":[)";
    for (int stop = 0; stop < 32; ++stop) {
      if (stop > 0) text += ",";
      // Dividing by 31.0 spreads the 32 stops over 0 to 1 with both ends included: stop 0 gives 0
      // and stop 31 gives 1. An integer divisor would give 0 for every stop but the last.
      text += fmt::format(R"({{"color":{{"red":{},"green":0.25,"blue":1,"alpha":0.5}},"position":{}}})",
                          stop / 31.0, stop / 31.0);
    }
    text += "]}}";
  }
  return text + "]";
}

// Coordinates come from the loop counters, so the text is the same on every call and the parse and
// decode figures rest on the same bytes.
std::string path_contours() {
  std::string text = "[";
  for (int contour = 0; contour < 64; ++contour) {
    if (contour > 0) text += ",";
    text += fmt::format(R"({{"start":[{},0],"closed":true,"segments":[)", contour);
    for (int segment = 0; segment < 1024; ++segment) {
      if (segment > 0) text += ",";
      // The three kinds take turns, so neighbouring segments never share an alternative. Of 1024
      // segments, 342 are lines (0, 3, ... 1023), 341 are quadratic and 341 cubic.
      switch (segment % 3) {
        case 0:
          text += fmt::format(R"({{"type":"line","to":[{},{}]}})", segment, segment * 0.5);
          break;
        case 1:
          text += fmt::format(R"({{"type":"quadratic","control":[{},1.5],"to":[{},2]}})", segment, segment);
          break;
        default:
          text += fmt::format(R"({{"type":"cubic","control1":[{},1],"control2":[2.5,{}],"to":[3,4]}})", segment,
                              segment);
          break;
      }
    }
    text += "]}";
  }
  return text + "]";
}

// One id serves as node and parent throughout, even for both in reparentNode. That is enough here
// because the batch is decoded and written back but never applied to a scene.
std::string batch_members() {
  // The quotes belong to the value, so it can be spliced in as a complete JSON string.
  const std::string h = R"("0c1d2e3f-4a5b-4c6d-8e7f-8091a2b3c4d5")";
  const std::string kinds[] = {
      R"({"kind":"createNote","parent":)" + h + R"(,"noteKind":"prompt","text":"note","x":1,"y":2})",
      R"({"kind":"setNoteText","node":)" + h + R"(,"text":"t"})",
      R"({"kind":"createFrame","x":0,"y":0,"width":100,"height":50,"name":"Frame"})",
      R"({"kind":"createText","x":0,"y":0,"size":12,"content":"Hi"})",
      R"({"kind":"createGroup","index":3,"x":0,"y":0})",
      R"({"kind":"moveNode","node":)" + h + R"(,"x":1,"y":2})",
      R"({"kind":"resizeNode","node":)" + h + R"(,"width":1,"height":2})",
      R"({"kind":"setNodeRotation","node":)" + h + R"(,"degrees":90})",
      R"({"kind":"setNodeScale","node":)" + h + R"(,"x":1,"y":2})",
      R"({"kind":"setNodeVisibility","node":)" + h + R"(,"visible":true})",
      R"({"kind":"setNodeLocked","node":)" + h + R"(,"locked":false})",
      R"({"kind":"setNodeName","node":)" + h + R"(,"name":"n"})",
      R"({"kind":"setNodeText","node":)" + h + R"(,"content":"c"})",
      R"({"kind":"setNodeFill","node":)" + h + R"(,"colors":[{"red":1,"green":0,"blue":0}]})",
      R"({"kind":"setNodePaints","node":)" + h + R"(,"paints":[{"type":"solid","color":{"red":1,"green":0,"blue":0,"alpha":1}}]})",
      R"({"kind":"setNodeOpacity","node":)" + h + R"(,"opacity":0.5})",
      R"({"kind":"setNodeCornerRadius","node":)" + h + R"(,"radius":[1,2,3,4]})",
      R"({"kind":"setNodeMask","node":)" + h + R"(,"mask":true})",
      R"({"kind":"setNodeClipsContent","node":)" + h + R"(,"clipsContent":true})",
      R"({"kind":"reparentNode","node":)" + h + R"(,"parent":)" + h + R"(,"index":0})",
  };
  std::string text = "[";
  for (int member = 0; member < 256; ++member) {
    if (member > 0) text += ",";
    // The divisor must equal the number of entries in kinds: a larger one would read past the
    // array, a smaller one would leave kinds out. 256 members make 12 full rounds and 16 more, so
    // the first 16 kinds occur 13 times and the last four 12 times.
    text += kinds[member % 20];
  }
  return text + "]";
}

// T is the type of the whole argument, here a vector of union items, and it selects the reader.
// The text is needed only for the tree and for the byte count.
template <typename T>
void decode_tree(benchmark::State& state, const std::string& text) {
  const json::Value tree = *json::parse(text);
  const auto reader = mcp::params::reader_for<T>();
  for (auto _ : state) {
    // The tree is const and serves every iteration, so a decode cannot use it up and each round
    // meets the same input.
    auto decoded = mcp::params::decode_argument(tree, reader);
    if (!decoded) state.SkipWithError(decoded.error().message().c_str());
    benchmark::DoNotOptimize(decoded);
  }
  // Counts the source text although the loop walks the tree, which puts this rate on the same
  // scale as parse_text.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void parse_text(benchmark::State& state, const std::string& text) {
  // The parsed tree is a temporary, so the time includes destroying it as well as building it.
  for (auto _ : state) benchmark::DoNotOptimize(json::parse(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void ParseGradientPaints(benchmark::State& state) { parse_text(state, gradient_paints()); }
BENCHMARK(ParseGradientPaints)->Unit(benchmark::kMicrosecond);

void DecodeGradientPaints(benchmark::State& state) {
  decode_tree<std::vector<mcp::nodes::SetNodePaintsPaintsItem>>(state, gradient_paints());
}
BENCHMARK(DecodeGradientPaints)->Unit(benchmark::kMicrosecond);

void ParsePathContours(benchmark::State& state) { parse_text(state, path_contours()); }
BENCHMARK(ParsePathContours)->Unit(benchmark::kMicrosecond);

void DecodePathContours(benchmark::State& state) {
  decode_tree<std::vector<mcp::session_params::CreatePathSubpathsItem>>(state, path_contours());
}
BENCHMARK(DecodePathContours)->Unit(benchmark::kMicrosecond);

void ParseBatch(benchmark::State& state) { parse_text(state, batch_members()); }
BENCHMARK(ParseBatch)->Unit(benchmark::kMicrosecond);

// Times the round trip, decoding plus writing, so it is not a pure decode figure like those from
// decode_tree. The rate still counts only the input text, not what write_batch produces.
void DecodeAndWriteBatch(benchmark::State& state) {
  const std::string text = batch_members();
  const json::Value tree = *json::parse(text);
  const auto reader = mcp::params::reader_for<std::vector<mcp::session_params::ApplyEditsEditsItem>>();
  for (auto _ : state) {
    auto decoded = mcp::params::decode_argument(tree, reader);
    if (!decoded) state.SkipWithError(decoded.error().message().c_str());
    benchmark::DoNotOptimize(mcp::session_params::write_batch(*decoded));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(DecodeAndWriteBatch)->Unit(benchmark::kMicrosecond);

// The result borrows pointers to the listed tools and copies none, so the list must outlive it.
std::vector<const mcp::session_params::SessionTool*> own_records() {
  std::vector<const mcp::session_params::SessionTool*> tools;
  for (const auto& tool : mcp::session_params::session_tools()) {
    // Dropping tools with a null input_schema here lets both schema benchmarks call it without a
    // check of their own.
    if (tool.own_record && tool.input_schema != nullptr) tools.push_back(&tool);
  }
  return tools;
}

void ParseSessionSchemas(benchmark::State& state) {
  std::vector<std::string> texts;
  // Writing the schemas out as text happens before the loop, so only reading them back is timed.
  for (const auto* tool : own_records()) texts.push_back(json::to_text(*tool->input_schema()));
  std::size_t bytes = 0;
  // One iteration parses every text, so the byte count per iteration is the sum over all schemas,
  // not the size of one.
  for (const std::string& text : texts) bytes += text.size();
  for (auto _ : state) {
    for (const std::string& text : texts) benchmark::DoNotOptimize(json::parse(text));
  }
  state.counters["schemas"] = static_cast<double>(texts.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(ParseSessionSchemas)->Unit(benchmark::kMicrosecond);

void ProduceSessionSchemas(benchmark::State& state) {
  const auto tools = own_records();
  std::size_t bytes = 0;
  // The schemas are written out here only to learn their size. This gives the same total as in
  // ParseSessionSchemas, so the two rates share a unit.
  for (const auto* tool : tools) bytes += json::to_text(*tool->input_schema()).size();
  for (auto _ : state) {
    for (const auto* tool : tools) benchmark::DoNotOptimize(tool->input_schema());
  }
  state.counters["schemas"] = static_cast<double>(tools.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(ProduceSessionSchemas)->Unit(benchmark::kMicrosecond);

}  // namespace

// Defines main, so it has to stand outside the unnamed namespace, where main would have internal
// linkage and not be the program's entry point.
BENCHMARK_MAIN();
