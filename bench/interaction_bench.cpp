// Canvas interaction over a 10 000-node scene: 100 frames in a 10 × 10 grid,
// each holding 99 children in turn rectangles, texts and stroked paths.
// Point queries on the warm hit index run beside a linear scan of the same
// precomputed world boxes (topmost first, first box holding the point);
// snapping over 10 000 candidate boxes runs beside a resolver that sorts
// every feature-pair distance, and both must agree.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

#include "domain/layout/testing/layout_fixture.hpp"
#include "renderer/interaction/hit/hit_index.hpp"
#include "renderer/interaction/selection/snap.hpp"

namespace {

namespace hit = florn::renderer::hit;
namespace snap = florn::renderer::selection::snap;
namespace lt = florn::domain::layout::testing;
using florn::domain::Bounds;
using florn::domain::Node;
using florn::domain::NodeId;
using florn::domain::Scene;

// Takes the node by value and hands it back, so a freshly made node can be placed inside the call
// that adds it. A translation the node already had is replaced.
Node placed(Node node, float x, float y) {
  node.transform.translation = {x, y, 0};
  return node;
}

// Four lines that alternate between the full height and zero. For a size of 80 the points are (0,
// 0), (20, 80), (40, 0), (60, 80) and (80, 0), so the path fills an 80 by 80 box before its stroke
// is counted.
Node stroked_path(float size) {
  florn::domain::Path path;
  florn::domain::Subpath zigzag;
  zigzag.start = {0, 0};
  for (int i = 1; i <= 4; ++i) {
    zigzag.segments.push_back(florn::domain::Segment{
        florn::domain::Segment::Line{{size * static_cast<float>(i) / 4.0F, (i % 2 == 1) ? size : 0.0F}}});
  }
  path.subpaths = {zigzag};
  path.strokes = {florn::domain::Stroke::solid(florn::domain::Rgba{0, 0, 0, 1}, 2)};
  return lt::make_node(florn::domain::NodeData{path});
}

// The frames are 1000 wide and stand 1100 apart, which leaves gaps of 100 between them. Children
// stand 100 apart from an offset of 5: the last one, `c` = 98, starts at (805, 905) and with a
// size of 80 ends at (885, 985), still inside its frame.
Scene build_scene() {
  Scene scene = lt::empty_scene();
  for (int f = 0; f < 100; ++f) {
    const float fx = static_cast<float>(f % 10) * 1100.0F;
    const float fy = static_cast<float>(f / 10) * 1100.0F;
    Node frame = placed(lt::frame_node(1000, 1000), fx, fy);
    // The frame goes in first because its children are added under the id this call returns.
    const NodeId frame_id = lt::add(scene, scene.root(), frame);
    for (int c = 0; c < 99; ++c) {
      const float x = static_cast<float>(c % 10) * 100.0F + 5.0F;
      const float y = static_cast<float>(c / 10) * 100.0F + 5.0F;
      // With 99 children the remainder picks each of the three kinds 33 times.
      switch (c % 3) {
        case 0:
          lt::add(scene, frame_id, placed(lt::frame_node(80, 80), x, y));
          break;
        case 1:
          lt::add(scene, frame_id, placed(lt::text_node("label"), x, y));
          break;
        default:
          lt::add(scene, frame_id, placed(stroked_path(80), x, y));
          break;
      }
    }
  }
  return scene;
}

// Built at the first call and kept, so the indexed query and the linear scan work on the same
// scene object.
const Scene& scene() {
  static const Scene built = build_scene();
  return built;
}

// The range ends at the far edge of the last frame, 9 × 1100 + 1000 = 10900, so points land on
// frames and in the gaps between them. The fixed seed gives both hit benchmarks the same points in
// the same order.
std::vector<std::pair<float, float>> query_points() {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> along(0.0F, 10900.0F);
  std::vector<std::pair<float, float>> points(1024);
  for (auto& p : points) p = {along(random), along(random)};
  return points;
}

void BM_HitTestIndexed(benchmark::State& state) {
  const Scene& s = scene();
  const auto points = query_points();
  (void)hit::hit_test(s, 0, 0);  // warm the index
  for (const auto& [x, y] : points) (void)hit::hit_test(s, x, y);  // and its path meshes
  std::size_t i = 0;
  for (auto _ : state) {
    // The remainder starts the list again after 1024 queries, however many iterations the library
    // chooses.
    const auto& [x, y] = points[i++ % points.size()];
    benchmark::DoNotOptimize(hit::hit_test(s, x, y));
  }
}
BENCHMARK(BM_HitTestIndexed);

// Copies the boxes of the eligible entries out of the index before the loop, so the scan walks a
// plain array and pays nothing for making boxes or for testing eligibility.
void BM_HitTestLinearScan(benchmark::State& state) {
  const auto index = hit::cached_hit_index(scene());
  std::vector<Bounds> boxes;
  for (const auto& entry : index->entries()) {
    if (entry.eligible) boxes.push_back(entry.world_box);
  }
  const auto points = query_points();
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& [x, y] = points[i++ % points.size()];
    std::size_t found = boxes.size();
    // Runs from the last box to the first; the test comes before the decrement, so index 0 is
    // visited and an empty list is skipped. `found` keeps the value `boxes.size()` when no box
    // holds the point.
    for (std::size_t k = boxes.size(); k-- > 0;) {
      const Bounds& b = boxes[k];
      if (b.min_x <= x && x <= b.max_x && b.min_y <= y && y <= b.max_y) {
        found = k;
        break;
      }
    }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_HitTestLinearScan);

// The sides are 5 to 200 long and the near corners are spread over 20000 in each direction. The
// fixed seed hands both snapping benchmarks the same boxes.
std::vector<Bounds> candidates() {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> along(0.0F, 20000.0F);
  std::uniform_real_distribution<float> extent(5.0F, 200.0F);
  std::vector<Bounds> out(10000);
  for (auto& b : out) {
    const float x = along(random);
    const float y = along(random);
    b = {x, y, x + extent(random), y + extent(random)};
  }
  return out;
}

// Every (candidate, moving feature, candidate feature) distance of one axis,
// sorted by distance, then by candidate and pair order.
std::pair<float, std::optional<snap::SnapGuide>> naive_axis(float lo, float hi, const std::vector<Bounds>& boxes,
                                                            bool along_y, float threshold) {
  struct Pair {
    float distance;
    // Signed, to be added to the moving box, where `distance` is its absolute value.
    float shift;
    std::size_t order;
    snap::SnapGuide guide;
  };
  std::vector<Pair> pairs;
  pairs.reserve(boxes.size() * 9);
  const float moving[3] = {lo, (lo + hi) / 2.0F, hi};
  for (std::size_t c = 0; c < boxes.size(); ++c) {
    const float c_lo = along_y ? boxes[c].min_y : boxes[c].min_x;
    const float c_hi = along_y ? boxes[c].max_y : boxes[c].max_x;
    const float features[3] = {c_lo, (c_lo + c_hi) / 2.0F, c_hi};
    for (std::uint8_t m = 0; m < 3; ++m) {
      for (std::uint8_t f = 0; f < 3; ++f) {
        // A candidate edge at 100 and a moving edge at 97 give a shift of +3. The order number is
        // unique to each pair: candidate 2, moving feature 1, candidate feature 2 gives 18 + 3 + 2
        // = 23.
        const float d = features[f] - moving[m];
        pairs.push_back(Pair{std::abs(d), d, c * 9 + m * 3 + f, snap::SnapGuide{features[f], m, f}});
      }
    }
  }
  std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) {
    // The order number settles equal distances, so the winner does not depend on `std::sort`,
    // which may reorder equal elements.
    return a.distance != b.distance ? a.distance < b.distance : a.order < b.order;
  });
  // A distance equal to the threshold still snaps: with a threshold of 6, a nearest pair at 6 is
  // taken and one at 6.5 gives no shift and no guide.
  if (pairs.empty() || !(pairs.front().distance <= threshold)) return {0.0F, std::nullopt};
  return {pairs.front().shift, pairs.front().guide};
}

// The axes are solved apart, so one may snap while the other stays. Each shift goes to both the
// min and the max of its axis, which keeps the size of the box.
snap::SnapResult naive_resolve(const Bounds& moving, const std::vector<Bounds>& boxes, float threshold) {
  snap::SnapResult result;
  const auto [sx, gx] = naive_axis(moving.min_x, moving.max_x, boxes, false, threshold);
  const auto [sy, gy] = naive_axis(moving.min_y, moving.max_y, boxes, true, threshold);
  result.snapped = {moving.min_x + sx, moving.min_y + sy, moving.max_x + sx, moving.max_y + sy};
  result.guides = std::pair{gx, gy};
  return result;
}

const Bounds moving_box{9990, 10010, 10090, 10110};

void BM_SnapResolve(benchmark::State& state) {
  const auto boxes = candidates();
  // Run once before the timing on the very input that is timed; a disagreement ends the benchmark
  // with an exception instead of comparing two different answers.
  if (!(snap::resolve(moving_box, boxes, 6) == naive_resolve(moving_box, boxes, 6))) {
    throw std::logic_error("the resolvers disagree");
  }
  for (auto _ : state) benchmark::DoNotOptimize(snap::resolve(moving_box, boxes, 6));
}
BENCHMARK(BM_SnapResolve);

void BM_SnapNaiveSort(benchmark::State& state) {
  const auto boxes = candidates();
  for (auto _ : state) benchmark::DoNotOptimize(naive_resolve(moving_box, boxes, 6));
}
BENCHMARK(BM_SnapNaiveSort);

}  // namespace

BENCHMARK_MAIN();
