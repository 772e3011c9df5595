// The layer list of a 10 000-node scene built afresh beside a plain depth
// first walk collecting the node ids in the same order (target: at most
// 3x). The selection flips between two frames: each change posts the
// "layers" event with the list built anew (no earlier one is reused), as a
// selection change does in the editor. The rows stand on a document session
// and an outbox alone. Run: build/release/bench/layer_rows_bench

#include <benchmark/benchmark.h>

#include <cstdint>
#include <utility>
#include <variant>
#include <vector>

#include "editor/panels/layer_rows.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/testing/interface_stubs.hpp"
#include "protocol/control/outbox.hpp"
#include "sibling_frames.hpp"

namespace {

using namespace florn;
namespace window = renderer::window;

// The stamp moves with every selection change, as the editor's context
// fingerprint does.
struct Stamp final : window::PanelRequestsStub {
  std::uint64_t value = 1;
  [[nodiscard]] std::uint64_t context_fingerprint() const override { return value; }
};

void BM_LayerRows(benchmark::State& state) {
  const bench::SiblingFrames scene;
  window::EditorClock clock;
  window::DocumentSession session(scene.document, clock);
  session.put_open_scene(scene.page);
  protocol::Outbox outbox;
  Stamp stamp;
  window::LayerRows rows(session, outbox, stamp);
  std::size_t step = 0;
  for (auto _ : state) {
    (void)session.set_selection({scene.siblings[step++ % 2]});
    ++stamp.value;
    rows.post();
  }
  // The event the last change posted.
  for (const protocol::Event& event : outbox.take()) {
    if (const auto* layers = std::get_if<protocol::Event::Layers>(&event.value)) {
      state.counters["rows"] = static_cast<double>(layers->rows->size());
    }
  }
}
BENCHMARK(BM_LayerRows)->Unit(benchmark::kMicrosecond);

void BM_DepthFirstIds(benchmark::State& state) {
  const bench::SiblingFrames frames;
  const domain::Scene& scene = *frames.document.scene(frames.page);
  for (auto _ : state) {
    std::vector<domain::NodeId> ids;
    std::vector<domain::NodeId> stack;
    const domain::Node* root = scene.node(scene.root());
    stack.assign(root->children.rbegin(), root->children.rend());
    while (!stack.empty()) {
      const domain::NodeId id = stack.back();
      stack.pop_back();
      const domain::Node* node = scene.node(id);
      if (node == nullptr) continue;
      ids.push_back(id);
      stack.insert(stack.end(), node->children.rbegin(), node->children.rend());
    }
    benchmark::DoNotOptimize(ids.data());
  }
}
BENCHMARK(BM_DepthFirstIds)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
