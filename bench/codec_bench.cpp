// The control codecs: a "select" line of 1000 node ids through the request
// reader (which tries commands last) beside the command reader alone, and
// decoding and re-encoding a corpus of every request and command verb
// beside only splitting the same lines into owned fields.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "protocol/codec/command.hpp"
#include "protocol/codec/request.hpp"
#include "protocol/wire/fields.hpp"
#include "protocol/wire/separators.hpp"

namespace {

using namespace florn::protocol;

// Builds control lines from a verb and its fields and times the readers on them. The two select
// benchmarks decode one identical line, so the gap between them is what the request reader adds
// before it reaches the command. The two corpus benchmarks walk one shared list of lines, which
// lets the cost of parsing and rewriting values be read off against a bare split.
std::string join(std::initializer_list<std::string> fields) {
  std::string out;
  for (const auto& field : fields) {
    // The address test tells the first field from a later one met while `out` is still empty, so
    // an empty first field keeps its place: {"", "x"} gives a separator and then x, not x alone.
    if (!out.empty() || &field != fields.begin()) out += kUnitSeparator;
    out += field;
  }
  return out;
}

const std::string kNode = "0190a000-0000-7000-8000-000000000002";
const std::string kScene = "0190a000-0000-7000-8000-000000000003";

std::string select_line() {
  std::string line = "select";
  // Each pass adds a separator and a 36-character id, so the line ends up 6 + 1000 * 37 = 37006
  // bytes long.
  for (int i = 0; i < 1000; ++i) line += kUnitSeparator + kNode;
  return line;
}

// The list is built on the first call and handed out by reference, so later calls copy nothing.
// Each line has to be readable by `Request::decode`, command verbs included, because
// `CorpusDecodeEncode` refuses to run otherwise.
const std::vector<std::string>& corpus() {
  static const std::vector<std::string> lines{
      "status", "nodes", join({"nodes", kScene}), join({"comments", "open", kScene}),
      join({"commentresolve", kNode, "1"}), join({"commentreply", kNode, R"(["hi",["a","b"]])"}),
      join({"onboardingendpoint", "8080", std::string(64, 'a')}), join({"identitylocal", "1"}),
      join({"agentpoll", "codex", "0"}), join({"agentfinish", "42", "1"}), join({"client", "name"}),
      join({"icons", "star", "0", "200"}), join({"screenshotframe", kScene, kNode, "512"}),
      join({"instancenodes", kNode, kNode}), join({"sceneinstances", kScene}), join({"path", kNode}),
      join({"interactions", kNode}), join({"asset", "b3-" + std::string(64, 'f')}), "undo", "redo",
      join({"new", "1", "Project"}), join({"prototypestart", "artboard", kScene, kNode}),
      join({"prototypetrigger", kNode, "7", "click", "begin", "point", "1.5", "-2"}),
      join({"prototypeadvance", kNode, "7", "16"}), join({"prototypestop", kNode, "7"}), "historyundo", "zoomfit",
      join({"settheme", "dark"}), join({"prototypemode", "1", "2", "1"}), join({"componentreset", "1", "2"}),
      join({"stylecreate", "1", "color", "Brand"}), join({"stylerename", "1", "2", "n"}),
      join({"styledetach", "1", "text"}), join({"selectionpaint", "-1", "0", "s,1,1,0,0,1"}),
      join({"selectionpaintfit", "1", "0", "fit"}), join({"selectiondashes", "1", "2,3"}),
      join({"selectioninteraction", "1", "easing", "ease in"}), join({"tool", "pen"}), join({"scene", "1"}),
      join({"renamelayer", "1", "2", "n"}), join({"reparentlayer", "1", "2", "3", "0", "1"}),
      join({"selectlayermodified", "1", "2", "", "1"}), join({"field", "x", "12.5"}),
      join({"property", "paint color", "-1", "0", "1", "0.5", "0", "1"}),
      join({"property", "text family", "Inter%2C Display"}), join({"align", "top"}),
      join({"distribute", "vertically"}), join({"report", "text"}), join({"cursor", "1", "2", "0", "1", "0", "1"}),
      join({"scroll", "1", "2", "3", "4"}), join({"click", "1", "2", "2"}), join({"press", "1", "0", "1", "0", "1"}),
      join({"key", "a", "1", "1", "0", "1", "0"}), join({"select", kNode, kNode}), join({"threadpanel", "1"}),
      join({"agenteffort", "2"}),
  };
  return lines;
}

void RequestDecodeSelect(benchmark::State& state) {
  const std::string line = select_line();
  for (auto _ : state) benchmark::DoNotOptimize(Request::decode(line));
}
BENCHMARK(RequestDecodeSelect);

void CommandDecodeSelect(benchmark::State& state) {
  const std::string line = select_line();
  for (auto _ : state) benchmark::DoNotOptimize(Command::decode(line));
}
BENCHMARK(CommandDecodeSelect);

void CorpusDecodeEncode(benchmark::State& state) {
  for (const auto& line : corpus()) {
    // The timed loop dereferences each decoded request without testing it, so every line is tried
    // here first. An error set before the loop makes it run no iterations, and the message names
    // the line that failed.
    if (!Request::decode(line)) state.SkipWithError(("does not read: " + line).c_str());
  }
  for (auto _ : state) {
    for (const auto& line : corpus()) benchmark::DoNotOptimize(Request::decode(line)->encode());
  }
}
BENCHMARK(CorpusDecodeEncode);

void CorpusSplitOwned(benchmark::State& state) {
  for (auto _ : state) {
    for (const auto& line : corpus()) {
      // No verb is looked up and no value is parsed here, so the difference from
      // `CorpusDecodeEncode` is the price of understanding the fields and writing them back.
      FieldIter fields = split_fields(line, kUnitSeparator);
      benchmark::DoNotOptimize(collect_remaining_fields(fields));
    }
  }
}
BENCHMARK(CorpusSplitOwned);

}  // namespace

BENCHMARK_MAIN();
