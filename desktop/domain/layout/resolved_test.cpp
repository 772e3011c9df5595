#include "domain/layout/resolved.hpp"

#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/layout/incremental.hpp"
#include "domain/layout/resolve.hpp"
#include "domain/layout/testing/layout_fixture.hpp"

namespace florn::domain::layout {
namespace FLORN_UNIT {

using testing::add;
using testing::column;
using testing::empty_scene;
using testing::FixedMeasure;
using testing::frame_node;
using testing::row;
using testing::text_node;
using testing::with_sizing;

// Changes one node the way an edit would, keeping its place in the tree.
void edit(Scene& scene, const NodeId& id, const std::function<void(Node&)>& change) {
  auto removal = scene.remove(id);
  ASSERT_TRUE(removal.has_value());
  change(removal->nodes.front());
  ASSERT_TRUE(scene.restore(*std::move(removal)).has_value());
}

void set_text(Scene& scene, const NodeId& id, std::string text) {
  edit(scene, id, [&](Node& node) { node.data.get_if<Text>()->spans.front().text = text; });
}

// Shards of the frames table that hold none of `ids` are the very same
// objects in both tables.
void expect_untouched_shards_shared(const Resolved& before, const Resolved& after, const std::vector<NodeId>& ids) {
  std::set<std::size_t> touched;
  for (const NodeId& id : ids) touched.insert(Resolved::Frames::Shards::shard_index(id));
  std::size_t shared = 0;
  for (std::size_t k = 0; k < Resolved::Frames::kShardCount; ++k) {
    if (touched.contains(k)) continue;
    EXPECT_TRUE(same_object(before.frames().shards().shared_shard(k), after.frames().shards().shared_shard(k)))
        << "shard " << k;
    ++shared;
  }
  EXPECT_GT(shared, 0U);
}

// A hugging column holding a fixed 200 × 100 card with two texts, beside
// many unrelated frames.
struct CardScene {
  Scene scene = empty_scene();
  NodeId hug;
  NodeId card;
  NodeId text;
  NodeId other_text;
  std::vector<NodeId> others;

  CardScene() {
    hug = add(scene, scene.root(), with_sizing(frame_node(0, 0, column(5)), SizingMode::Hug, SizingMode::Hug));
    card = add(scene, hug, frame_node(200, 100, column(4)));
    text = add(scene, card, with_sizing(text_node("abc"), SizingMode::Fill, SizingMode::Hug));
    other_text = add(scene, card, with_sizing(text_node("xyz"), SizingMode::Fill, SizingMode::Hug));
    for (int i = 0; i < 300; ++i) others.push_back(add(scene, hug, frame_node(10, static_cast<float>(i))));
  }
};

TEST(ResolvedUpdate, TextChangeInsideAFixedFrameMatchesAFreshResolve) {
  CardScene s;
  FixedMeasure measure;
  const Resolved before = resolve(s.scene, measure);

  set_text(s.scene, s.text, std::string(60, 'w'));  // 480 wide: three lines at 200
  const LayoutChange change{LayoutChange::Kind::NodeChanged, s.text};
  EXPECT_EQ(incremental::invalidated_nodes(s.scene, change), (std::vector<NodeId>{s.text, s.card, s.other_text}));

  Resolved updated = before;
  measure.calls = 0;
  updated.update(s.scene, change, measure);
  // Both texts of the card are measured and then wrapped again; nothing
  // outside the card is.
  EXPECT_EQ(measure.calls, 4U);

  const Resolved fresh = resolve(s.scene, measure);
  EXPECT_EQ(updated, fresh);
  EXPECT_EQ(updated.get(s.text)->height, 60);
  EXPECT_EQ(updated.get(s.other_text)->y, 64);
  // The hugging column above the fixed card keeps its entry.
  EXPECT_EQ(updated.get(s.hug), before.get(s.hug));
  expect_untouched_shards_shared(before, updated, {s.text, s.card, s.other_text});
}

TEST(ResolvedUpdate, RelayoutTopPlacedAndStretchedByItsParentKeepsItsPlaceAndSize) {
  Scene scene = empty_scene();
  AutoLayout layout = row(10, Padding{10, 10, 10, 10});
  layout.cross = CrossAlign::Stretch;
  const NodeId parent = add(scene, scene.root(), frame_node(400, 200, layout));
  add(scene, parent, frame_node(50, 50));
  const NodeId card = add(scene, parent, frame_node(100, 60, column()));
  const NodeId text = add(scene, card, with_sizing(text_node("abc"), SizingMode::Fill, SizingMode::Fixed));
  FixedMeasure measure;
  Resolved resolved = resolve(scene, measure);
  ASSERT_EQ(resolved.get(card), (ResolvedFrame{{}, 100, 180, 70, 10, true}));

  set_text(scene, text, std::string(30, 'w'));
  resolved.update(scene, LayoutChange{LayoutChange::Kind::NodeChanged, text}, measure);
  EXPECT_EQ(resolved.get(card), (ResolvedFrame{{}, 100, 180, 70, 10, true}));
  EXPECT_EQ(resolved.get(text), (ResolvedFrame{{}, 100, 60, 0, 0, true}));
  EXPECT_EQ(resolved, resolve(scene, measure));
}

TEST(ResolvedUpdate, AbsoluteChildAloneOrWithItsParent) {
  Scene scene = empty_scene();
  const NodeId parent =
      add(scene, scene.root(), with_sizing(frame_node(0, 0, row(0, Padding{1, 1, 1, 1})), SizingMode::Hug,
                                           SizingMode::Hug));
  const NodeId flow = add(scene, parent, frame_node(10, 10));
  Node absolute_node = frame_node(20, 20);
  absolute_node.layout_position = LayoutPosition::Absolute;
  const NodeId absolute = add(scene, parent, std::move(absolute_node));

  EXPECT_EQ(incremental::invalidated_nodes(scene, LayoutChange{LayoutChange::Kind::NodeChanged, absolute}),
            std::vector<NodeId>{absolute});
  EXPECT_EQ(incremental::invalidated_nodes(scene, LayoutChange{LayoutChange::Kind::FlowChanged, absolute}),
            (std::vector<NodeId>{absolute, parent, flow, scene.root()}));
  EXPECT_EQ(incremental::invalidated_nodes(scene, LayoutChange{LayoutChange::Kind::SceneChanged, absolute}),
            scene.subtree(scene.root()));

  FixedMeasure measure;
  Resolved resolved = resolve(scene, measure);
  const Resolved before = resolved;
  edit(scene, absolute, [](Node& node) { node.transform.translation = base::Vec3{7, 8, 0}; });
  resolved.update(scene, LayoutChange{LayoutChange::Kind::NodeChanged, absolute}, measure);
  EXPECT_EQ(resolved.get(absolute), (ResolvedFrame{{}, 20, 20, 7, 8, false}));
  EXPECT_EQ(resolved, resolve(scene, measure));
  expect_untouched_shards_shared(before, resolved, {absolute});

  // Taking the child into the flow grows the hugging parent.
  edit(scene, absolute, [](Node& node) { node.layout_position = LayoutPosition::Auto; });
  resolved.update(scene, LayoutChange{LayoutChange::Kind::FlowChanged, absolute}, measure);
  EXPECT_EQ(resolved.get(parent)->width, 32);
  EXPECT_EQ(resolved, resolve(scene, measure));
}

TEST(ResolvedUpdate, FallsBackToAFreshResolve) {
  CardScene s;
  FixedMeasure measure;
  const Resolved fresh = resolve(s.scene, measure);
  struct Case {
    std::string name;
    LayoutChange change;
    Resolved start;
  };
  const std::vector<Case> cases{
      {"whole scene", {LayoutChange::Kind::SceneChanged, s.text}, Resolved()},
      {"node not in the scene", {LayoutChange::Kind::NodeChanged, NodeId::fresh()}, Resolved()},
      {"table that never placed the relayout top", {LayoutChange::Kind::NodeChanged, s.text}, Resolved()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Resolved resolved = c.start;
    resolved.update(s.scene, c.change, measure);
    EXPECT_EQ(resolved, fresh);
  }
}

TEST(ResolvedUpdate, HiddenNodeLosesItsFrame) {
  CardScene s;
  FixedMeasure measure;
  Resolved resolved = resolve(s.scene, measure);
  edit(s.scene, s.card, [](Node& node) { node.visible = false; });
  resolved.update(s.scene, LayoutChange{LayoutChange::Kind::FlowChanged, s.card}, measure);
  EXPECT_EQ(resolved.get(s.card), std::nullopt);
  EXPECT_EQ(resolved.get(s.text), std::nullopt);
  EXPECT_EQ(resolved, resolve(s.scene, measure));
}

// Random trees of nested layouts, edited one node at a time: every update
// must leave the same table a fresh resolution builds.
TEST(ResolvedUpdate, RandomEditsMatchFreshResolutions) {
  std::mt19937 random(20240611);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const auto random_mode = [&] { return static_cast<SizingMode>(pick(3)); };

  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    Scene scene = empty_scene();
    std::vector<NodeId> frames{scene.root()};
    std::vector<NodeId> nodes;
    for (int i = 0; i < 150; ++i) {
      const NodeId parent = frames[static_cast<std::size_t>(pick(static_cast<int>(frames.size())))];
      Node node = pick(3) == 0 ? text_node(std::string(static_cast<std::size_t>(1 + pick(40)), 'a'))
                               : frame_node(static_cast<float>(pick(120)), static_cast<float>(pick(80)));
      if (Frame* frame = node.data.get_if<Frame>(); frame != nullptr && pick(4) != 0) {
        AutoLayout layout = pick(2) == 0 ? row(static_cast<float>(pick(8))) : column(static_cast<float>(pick(8)));
        layout.padding = Padding{static_cast<float>(pick(5)), static_cast<float>(pick(5)),
                                 static_cast<float>(pick(5)), static_cast<float>(pick(5))};
        layout.primary = static_cast<PrimaryAlign>(pick(4));
        layout.cross = static_cast<CrossAlign>(pick(4));
        layout.wrap = pick(3) == 0;
        frame->auto_layout = layout;
      }
      node.sizing.width.mode = random_mode();
      node.sizing.height.mode = random_mode();
      if (pick(6) == 0) node.sizing.width.max = static_cast<float>(pick(100));
      if (pick(8) == 0) node.layout_position = LayoutPosition::Absolute;
      node.transform.translation = base::Vec3{static_cast<float>(pick(50)), static_cast<float>(pick(50)), 0};
      const bool is_frame = node.data.get_if<Frame>() != nullptr;
      const NodeId id = add(scene, parent, std::move(node));
      if (is_frame) frames.push_back(id);
      nodes.push_back(id);
    }

    FixedMeasure measure;
    Resolved resolved = resolve(scene, measure);
    for (int step = 0; step < 40; ++step) {
      const NodeId id = nodes[static_cast<std::size_t>(pick(static_cast<int>(nodes.size())))];
      LayoutChange change{LayoutChange::Kind::NodeChanged, id};
      switch (pick(4)) {
        case 0:
          edit(scene, id, [&](Node& node) {
            if (Text* text = node.data.get_if<Text>()) {
              text->spans.front().text = std::string(static_cast<std::size_t>(1 + pick(60)), 'b');
            } else if (Frame* frame = node.data.get_if<Frame>()) {
              frame->size = base::Vec2{static_cast<float>(pick(150)), static_cast<float>(pick(150))};
            }
          });
          break;
        case 1:
          edit(scene, id, [&](Node& node) {
            node.transform.translation = base::Vec3{static_cast<float>(pick(50)), static_cast<float>(pick(50)), 0};
          });
          break;
        case 2:
          change.kind = LayoutChange::Kind::FlowChanged;
          edit(scene, id, [&](Node& node) {
            node.sizing.width.mode = random_mode();
            node.sizing.height.mode = random_mode();
          });
          break;
        case 3:
          change.kind = LayoutChange::Kind::FlowChanged;
          edit(scene, id, [&](Node& node) {
            if (pick(2) == 0) {
              node.visible = !node.visible;
              return;
            }
            node.layout_position =
                node.layout_position == LayoutPosition::Auto ? LayoutPosition::Absolute : LayoutPosition::Auto;
          });
          break;
      }
      resolved.update(scene, change, measure);
      const Resolved fresh = resolve(scene, measure);
      ASSERT_EQ(resolved, fresh) << "step " << step;
    }
  }
}

}  // namespace
}  // namespace florn::domain::layout
