// The style library's view, which the window makes after every selection
// change: 100 000 frames naming 200 colour styles (each its fill, every
// fourth its stroke colour too), ten of them selected, beside a bare loop
// collecting each node's style ids into one set (target: at most 2x).

#include <benchmark/benchmark.h>

#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "domain/document/document.hpp"
#include "editor/styles/style_library.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"

namespace {

using namespace florn;

constexpr std::uint64_t kEnd = std::numeric_limits<std::uint64_t>::max();
constexpr int kNodes = 100000;
constexpr int kStyles = 200;

struct StyledScene {
  StyledScene() {
    std::vector<domain::StyleId> styles;
    for (int s = 0; s < kStyles; ++s) {
      // Shades run from 0 to 0.995 in steps of 1/200, so no two styles have the same colour.
      const float shade = static_cast<float>(s) / kStyles;
      auto inserted = document.insert_style(
          domain::Style{domain::StyleId::fresh(), "Colour " + std::to_string(s),
                        domain::StyleValue{domain::StyleValue::Color{domain::Paint::one({shade, 0.5F, 0.5F, 1})}}});
      if (!inserted) throw std::runtime_error("style refused");
      styles.push_back(*inserted);
    }
    domain::Scene scene =
        domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
    for (int i = 0; i < kNodes; ++i) {
      domain::Node node =
          renderer::scene_draw::new_node_owned_name("F", domain::NodeData{domain::Frame::with_size(10, 10)});
      node.transform.translation = {static_cast<float>(i % 300) * 12.0F, static_cast<float>(i / 300) * 12.0F, 0};
      (void)node.styles.set(domain::StyleKind::Color, styles[i % kStyles]);
      // Frames 0, 4, 8 and so on also get a stroke style, counted separately from the fill: frame
      // 804 is filled with style 4 and stroked with style 1. Each style ends up on 500 fills and
      // 125 strokes.
      if (i % 4 == 0) (void)node.styles.set(domain::StyleKind::StrokeColor, styles[(i / 4) % kStyles]);
      // Picks frames 0, 997, 1994 up to 8973, whose ten fill styles all differ. The id is read
      // here because the next statement moves the node away.
      if (selection.size() < 10 && i % 997 == 0) selection.push_back(node.id);
      (void)scene.insert(scene.root(), std::move(node), kEnd);
    }
    page = scene.id();
    document.add_scene(std::move(scene));
  }
  domain::Document document = domain::Document::untitled();
  domain::SceneId page;
  std::vector<domain::NodeId> selection;
};

// Built on the first call, which both benchmarks make before their loops, so building the scene
// isn't timed.
const StyledScene& styled() {
  static const StyledScene built;
  return built;
}

void BM_StyleLibraryView(benchmark::State& state) {
  const StyledScene& s = styled();
  // Holds a pointer to the document, which stays valid because the scene is static.
  const renderer::window::StyleSource source{&s.document, s.page, s.selection, 42};
  std::size_t rows = 0;
  for (auto _ : state) {
    protocol::StyleLibraryView view = renderer::window::style_library_view(source);
    rows = view.rows.size();
    benchmark::DoNotOptimize(view);
  }
  // Checked after the loop to keep it out of the timing. All 200 styles are in use, so any other
  // row count marks the run as failed.
  if (rows != kStyles) state.SkipWithError("the view does not list every style");
}
BENCHMARK(BM_StyleLibraryView)->Unit(benchmark::kMillisecond);

void BM_BareStyleIdSet(benchmark::State& state) {
  const StyledScene& s = styled();
  for (auto _ : state) {
    std::set<domain::StyleId> ids;
    for (const domain::Scene& scene : s.document.scenes()) {
      for (const auto& entry : scene.nodes()) {
        // The kind is ignored, so a style used for both fill and stroke is kept once: 125 000
        // insertions leave 200 ids.
        for (const auto& [kind, id] : entry.node->styles) ids.insert(id);
      }
    }
    benchmark::DoNotOptimize(ids);
  }
}
BENCHMARK(BM_BareStyleIdSet)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
