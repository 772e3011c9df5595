// Auto layout of a 10 000-node scene of nested auto-layout frames with text:
// a fresh resolution beside the incremental update after one text edit. A
// page column holds 20 hugging sections of 20 fixed-size cards; each card
// holds two hugging rows of 11 texts. The edited text's card bounds the
// update to about 25 nodes.
//
// And a flat scene, 10 000 small frames straight under the root as the
// canvas holds them: a fresh resolution beside the update after one of them
// moved, which touches only the moved frame and the root.

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "domain/layout/resolve.hpp"
#include "domain/layout/resolved.hpp"
#include "domain/layout/testing/layout_fixture.hpp"

namespace {

namespace layout = florn::domain::layout;
using florn::domain::NodeId;
using florn::domain::Scene;
using florn::domain::SizingMode;
using layout::testing::add;
using layout::testing::FixedMeasure;

struct Page {
  Scene scene = layout::testing::empty_scene();
  NodeId edited;
};

Page build_page() {
  Page page;
  Scene& scene = page.scene;
  const auto hug = [](florn::domain::Node node) {
    return layout::testing::with_sizing(std::move(node), SizingMode::Hug, SizingMode::Hug);
  };
  const NodeId column = add(scene, scene.root(), hug(layout::testing::frame_node(0, 0, layout::testing::column(16))));
  for (int s = 0; s < 20; ++s) {
    const NodeId section = add(scene, column, hug(layout::testing::frame_node(0, 0, layout::testing::column(8))));
    for (int c = 0; c < 20; ++c) {
      const NodeId card = add(scene, section, layout::testing::frame_node(320, 240, layout::testing::column(4)));
      for (int r = 0; r < 2; ++r) {
        const NodeId line = add(scene, card, hug(layout::testing::frame_node(0, 0, layout::testing::row(2))));
        for (int t = 0; t < 11; ++t) {
          const NodeId text = add(scene, line, hug(layout::testing::text_node("label " + std::to_string(t))));
          if (s == 10 && c == 10 && r == 1 && t == 5) page.edited = text;
        }
      }
    }
  }
  return page;
}

// The same page with the edited text longer.
Scene edited(const Page& page) {
  Scene scene = page.scene;
  auto removal = scene.remove(page.edited);
  removal->nodes.front().data.get_if<florn::domain::Text>()->spans.front().text = "a longer label";
  (void)scene.restore(*std::move(removal));
  return scene;
}

void resolve_10000_nodes(benchmark::State& state) {
  const Page page = build_page();
  FixedMeasure measure;
  for (auto _ : state) {
    layout::Resolved resolved = layout::resolve(page.scene, measure);
    benchmark::DoNotOptimize(resolved);
  }
  state.counters["nodes"] = static_cast<double>(page.scene.nodes().size());
}
BENCHMARK(resolve_10000_nodes)->Unit(benchmark::kMicrosecond);

// Each round updates a copy of the table resolved before the edit, as the
// renderer does when a new version of the scene arrives.
void update_after_one_text_edit(benchmark::State& state) {
  const Page page = build_page();
  const Scene after = edited(page);
  FixedMeasure measure;
  const layout::Resolved before = layout::resolve(page.scene, measure);
  const layout::LayoutChange change{layout::LayoutChange::Kind::NodeChanged, page.edited};
  for (auto _ : state) {
    layout::Resolved resolved = before;
    resolved.update(after, change, measure);
    benchmark::DoNotOptimize(resolved);
  }
}
BENCHMARK(update_after_one_text_edit)->Unit(benchmark::kMicrosecond);

// 10 000 8-by-8 frames in rows of 100 under the root; the middle one moves.
struct Flat {
  Scene scene = layout::testing::empty_scene();
  NodeId moved;
};

Flat build_flat() {
  Flat flat;
  for (int i = 0; i < 10000; ++i) {
    florn::domain::Node node = layout::testing::frame_node(8, 8);
    node.transform.translation = florn::base::Vec3{float(i % 100) * 10.0F, float(i / 100) * 10.0F, 0.0F};
    const NodeId id = add(flat.scene, flat.scene.root(), std::move(node));
    if (i == 5050) flat.moved = id;
  }
  return flat;
}

Scene moved(const Flat& flat) {
  Scene scene = flat.scene;
  if (!scene.edit_node(flat.moved, [](florn::domain::Node& node) { node.transform.translation.x += 3.0F; })) {
    throw std::logic_error("edit refused");
  }
  return scene;
}

void resolve_10000_root_children(benchmark::State& state) {
  const Scene after = moved(build_flat());
  FixedMeasure measure;
  for (auto _ : state) {
    layout::Resolved resolved = layout::resolve(after, measure);
    benchmark::DoNotOptimize(resolved);
  }
}
BENCHMARK(resolve_10000_root_children)->Unit(benchmark::kMicrosecond);

void update_after_one_root_child_moved(benchmark::State& state) {
  const Flat flat = build_flat();
  const Scene after = moved(flat);
  FixedMeasure measure;
  const layout::Resolved before = layout::resolve(flat.scene, measure);
  const layout::LayoutChange change{layout::LayoutChange::Kind::NodeChanged, flat.moved};
  for (auto _ : state) {
    layout::Resolved resolved = before;
    resolved.update(after, change, measure);
    benchmark::DoNotOptimize(resolved);
  }
}
BENCHMARK(update_after_one_root_child_moved)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
