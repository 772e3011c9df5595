// Canvas collection of a 10 000-node scene (100 clipping frames of 99 mixed
// children): collecting and finishing at a zoom that shows everything,
// beside a bare walk that only composes world affines and visual bounds
// over the same tree, and the culled collection at a zoom showing one frame.

#include <benchmark/benchmark.h>

#include <limits>
#include <vector>

#include "domain/document/document.hpp"
#include "domain/layout/resolve.hpp"
#include "renderer/canvas/scene_draw/canvas_walk.hpp"
#include "renderer/canvas/scene_draw/finish_list.hpp"
#include "renderer/canvas/scene_draw/node_bounds.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"
#include "renderer/canvas/scene_draw/zoom_band.hpp"
#include "renderer/passes/text/measure.hpp"

namespace {

using namespace florn;
using renderer::scene_draw::DrawList;

struct Fixture {
  domain::Document document = domain::Document::untitled();
  domain::SceneId scene_id;
  domain::layout::Resolved layout;

  // Looks the scene up by id on each call and dereferences the result, so it may be called only
  // once `scene_id` names a scene in `document`.
  const domain::Scene& scene() const { return *document.scene(scene_id); }
};

domain::Node placed(domain::NodeData data, float x, float y) {
  domain::Node node = renderer::scene_draw::new_node_owned_name("n", std::move(data));
  node.transform.translation = {x, y, 0};
  return node;
}

const Fixture& fixture() {
  static const Fixture built = [] {
    domain::Scene scene = domain::Scene::new_with_root("Bench", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
    constexpr auto end = std::numeric_limits<std::uint64_t>::max();
    // Ten frames to a row, 120 apart and 100 wide, which leaves gaps of 20. Frame 37 sits at (840,
    // 360), and the whole grid spans 0 to 1180 both ways.
    for (int f = 0; f < 100; ++f) {
      domain::Frame frame = domain::Frame::with_size(100, 100);
      // Kept as a named constant and copied into the scene, because its id is still needed as the
      // parent of the children below.
      const domain::Node holder = placed(domain::NodeData{frame}, static_cast<float>(f % 10) * 120.0F,
                                         static_cast<float>(f / 10) * 120.0F);
      (void)scene.insert(scene.root(), holder, end);
      // Positions are relative to the holding frame. The last child, 98, is at (80, 90), so its
      // 8-unit slot ends at 98 and still fits in the 100-unit frame. The three kinds get 33
      // children each.
      for (int c = 0; c < 99; ++c) {
        const float x = static_cast<float>(c % 10) * 10.0F;
        const float y = static_cast<float>(c / 10) * 10.0F;
        domain::Node child;
        switch (c % 3) {
          case 0: {
            domain::Frame box = domain::Frame::with_size(8, 8);
            box.fill = domain::Paint::one({0.2F, 0.4F, 0.8F, 1});
            child = placed(domain::NodeData{box}, x, y);
            break;
          }
          case 1: {
            domain::Frame ring = domain::Frame::with_size(8, 8);
            ring.strokes = {domain::Stroke::solid({0, 0, 0, 1}, 1)};
            child = placed(domain::NodeData{ring}, x, y);
            break;
          }
          default:
            child = placed(renderer::scene_draw::single_span_text("Label", "Inter", 6), x, y);
            break;
        }
        (void)scene.insert(holder.id, child, end);
      }
    }
    Fixture out;
    out.scene_id = out.document.add_scene(scene);
    florn::renderer::layout::Shaper measure;
    // Resolved only after the scene is in the document and its id is stored, since `scene()`
    // relies on both.
    out.layout = domain::layout::resolve(out.scene(), measure);
    return out;
  }();
  return built;
}

// One canvas frame's list: collected at `view` and finished.
void collect_and_finish(benchmark::State& state, const renderer::camera::Camera2d& view) {
  const Fixture& f = fixture();
  for (auto _ : state) {
    // The zoom band is state kept outside the arguments, so it is reset in every iteration to make
    // each one start alike.
    renderer::scene_draw::reset_zoom_band();
    DrawList list = renderer::scene_draw::collect(f.scene(), f.layout, view);
    std::vector<domain::SceneId> ancestors;
    renderer::scene_draw::finish_list(0, f.document, list, ancestors, 0);
    benchmark::DoNotOptimize(list.quads.data());
  }
}

void BM_CollectAndFinishEverything(benchmark::State& state) {
  // Centred on (600, 600) and 1300 wide at zoom 1, the view covers -50 to 1250, so the whole grid
  // is inside it.
  collect_and_finish(state, {{600, 600}, {1300, 1300}, 1.0F});
}
BENCHMARK(BM_CollectAndFinishEverything)->Unit(benchmark::kMicrosecond);

void BM_BareAffineAndBoundsWalk(benchmark::State& state) {
  const Fixture& f = fixture();
  const domain::Scene& scene = f.scene();
  for (auto _ : state) {
    // Each entry pairs a node still to visit with its parent's world affine, so no parent has to
    // be looked up again.
    std::vector<std::pair<domain::NodeId, renderer::scene_draw::WorldAffine>> stack{{scene.root(), {}}};
    float sum = 0.0F;
    while (!stack.empty()) {
      // Copied rather than bound by reference: the pop destroys the entry, and pushing the
      // children may reallocate the stack.
      const auto [id, parent] = stack.back();
      stack.pop_back();
      const domain::Node* node = scene.node(id);
      const auto affine = renderer::scene_draw::place_node(parent, *node, f.layout);
      // A node without a laid-out box adds nothing to the sum, but its children are still walked.
      if (const auto box = renderer::scene_draw::laid_out_box(*node, f.layout)) {
        // Summing one edge gives the bounds a use, so the work can't be optimised away.
        sum += renderer::scene_draw::visual_bounds(*node, node->effects, affine, *box).max_x;
      }
      for (const domain::NodeId& child : node->children) stack.emplace_back(child, affine);
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_BareAffineAndBoundsWalk)->Unit(benchmark::kMicrosecond);

// This view covers -5 to 105 both ways: the first frame fits, and its nearest neighbours start at
// 120.
void BM_CollectOneFrameInView(benchmark::State& state) { collect_and_finish(state, {{50, 50}, {110, 110}, 1.0F}); }
BENCHMARK(BM_CollectOneFrameInView)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
