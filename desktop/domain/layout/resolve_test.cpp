/*
 * Lays out scenes and compares the resulting frames with values worked out by hand. Helpers build
 * each tree from the root down, since adding a node needs its parent's id, and a fixed text
 * measure makes text sizes predictable and counts its calls. The cases go from sharing and
 * aligning space, through hidden nodes, hugging, text and paths, to trees that are very deep or
 * hold a cycle.
 */
#include "domain/layout/resolve.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/layout/testing/layout_fixture.hpp"

namespace florn::domain::layout {
namespace FLORN_UNIT {

using testing::add;
using testing::column;
using testing::empty_scene;
using testing::FixedMeasure;
using testing::frame_node;
using testing::make_node;
using testing::row;
using testing::text_node;
using testing::with_sizing;

// The last value is true for a child whose position came from its parent's auto layout; the frames
// written out in full below carry false for the root, absolute children and children of plain
// frames. The empty first value is the origin, which is zero except in the path test.
ResolvedFrame placed_at(float x, float y, float width, float height) {
  return ResolvedFrame{{}, width, height, x, y, true};
}

TEST(Resolve, FillChildrenShareWhatTheOthersLeave) {
  Scene scene = empty_scene();
  // The two gaps take 20 and the fixed child 100 of the 300, so 180 is left and each filling child
  // gets 90. The starts follow as 0, 90 + 10 = 100 and 100 + 100 + 10 = 210.
  const NodeId frame = add(scene, scene.root(), frame_node(300, 50, row(10)));
  const NodeId a = add(scene, frame, with_sizing(frame_node(10, 10), SizingMode::Fill, SizingMode::Fixed));
  const NodeId b = add(scene, frame, frame_node(100, 10));
  const NodeId c = add(scene, frame, with_sizing(frame_node(10, 10), SizingMode::Fill, SizingMode::Fixed));
  FixedMeasure measure;
  const Resolved resolved = resolve(scene, measure);
  EXPECT_EQ(resolved.get(a), placed_at(0, 0, 90, 10));
  EXPECT_EQ(resolved.get(b), placed_at(100, 0, 100, 10));
  EXPECT_EQ(resolved.get(c), placed_at(210, 0, 90, 10));
  EXPECT_EQ(resolved.get(frame), (ResolvedFrame{{}, 300, 50, 0, 0, false}));
  EXPECT_EQ(resolved.get(scene.root()), (ResolvedFrame{{}, 0, 0, 0, 0, false}));
}

TEST(Resolve, WrappingStartsALineWhenTheNextItemDoesNotFit) {
  Scene scene = empty_scene();
  AutoLayout layout = row(10, Padding{5, 5, 5, 5});
  layout.wrap = true;
  // 110 wide with 5 padding each side leaves 100: 50 + 10 + 40 fits exactly.
  const NodeId frame = add(scene, scene.root(), with_sizing(frame_node(110, 999, layout), SizingMode::Fixed,
                                                            SizingMode::Hug));
  const NodeId a = add(scene, frame, frame_node(50, 10));
  const NodeId b = add(scene, frame, frame_node(40, 20));
  // On the first line this item would need 100 + 10 + 20 in a space of 100, so it opens a second.
  const NodeId c = add(scene, frame, frame_node(20, 5));
  FixedMeasure measure;
  // The stored height of 999 plays no part under Hug: the tallest child gives 5 + 20 + 5 = 30. The
  // third item starts at 5 + 20 + 10 = 35.
  const Resolved resolved = resolve(scene, measure);
  EXPECT_EQ(resolved.get(a), placed_at(5, 5, 50, 10));
  EXPECT_EQ(resolved.get(b), placed_at(65, 5, 40, 20));
  // The second line starts below the first line's tallest item and the gap.
  EXPECT_EQ(resolved.get(c), placed_at(5, 35, 20, 5));
  // A hugging wrapped row is as tall as its tallest child, whatever the lines.
  EXPECT_EQ(resolved.get(frame)->height, 30);
}

TEST(Resolve, AlignmentOnBothAxes) {
  struct Case {
    std::string name;
    PrimaryAlign primary;
    CrossAlign cross;
    ResolvedFrame first;
    ResolvedFrame second;
  };
  // A 200 × 100 row with 10 padding and gap 10 holding 40 × 20 and 60 × 30:
  // 70 left over on the primary axis, 80 high inside.
  const std::vector<Case> cases{
      {"start", PrimaryAlign::Start, CrossAlign::Start, placed_at(10, 10, 40, 20), placed_at(60, 10, 60, 30)},
      {"center", PrimaryAlign::Center, CrossAlign::Center, placed_at(45, 40, 40, 20), placed_at(95, 35, 60, 30)},
      {"end", PrimaryAlign::End, CrossAlign::End, placed_at(80, 70, 40, 20), placed_at(130, 60, 60, 30)},
      {"space between, stretch", PrimaryAlign::SpaceBetween, CrossAlign::Stretch, placed_at(10, 10, 40, 80),
       placed_at(130, 10, 60, 80)},
  };
  // Center shifts the row by half of 70, so the first item starts at 10 + 35 = 45, and centers
  // each item in the 80 by itself: (80 − 20) / 2 = 30 puts the first at 40. End shifts by the full
  // 70. Space between pushes the second item to the far edge, 190 − 60 = 130, and stretch replaces
  // both heights with 80.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene = empty_scene();
    AutoLayout layout = row(10, Padding{10, 10, 10, 10});
    layout.primary = c.primary;
    layout.cross = c.cross;
    const NodeId frame = add(scene, scene.root(), frame_node(200, 100, layout));
    const NodeId first = add(scene, frame, frame_node(40, 20));
    const NodeId second = add(scene, frame, frame_node(60, 30));
    FixedMeasure measure;
    const Resolved resolved = resolve(scene, measure);
    EXPECT_EQ(resolved.get(first), c.first);
    EXPECT_EQ(resolved.get(second), c.second);
  }
}

TEST(Resolve, SpaceBetweenPutsASingleItemAtTheStart) {
  Scene scene = empty_scene();
  AutoLayout layout = column(10, Padding{3, 0, 0, 0});
  layout.primary = PrimaryAlign::SpaceBetween;
  const NodeId frame = add(scene, scene.root(), frame_node(100, 100, layout));
  const NodeId only = add(scene, frame, frame_node(10, 10));
  FixedMeasure measure;
  // With no second item to put space before, the only one rests at the top padding of 3.
  EXPECT_EQ(resolve(scene, measure).get(only), placed_at(0, 3, 10, 10));
}

// The row stretches the card from 20 to 100 only after the card's own children are placed, so the
// filling child inside gets 20 and not 100.
TEST(Resolve, StretchedChildKeepsItsOwnChildrenInItsUnstretchedSize) {
  Scene scene = empty_scene();
  AutoLayout layout = row();
  layout.cross = CrossAlign::Stretch;
  const NodeId frame = add(scene, scene.root(), frame_node(200, 100, layout));
  const NodeId card = add(scene, frame, frame_node(50, 20));
  const NodeId inner = add(scene, card, with_sizing(frame_node(10, 5), SizingMode::Fixed, SizingMode::Fill));
  FixedMeasure measure;
  const Resolved resolved = resolve(scene, measure);
  EXPECT_EQ(resolved.get(card), placed_at(0, 0, 50, 100));
  EXPECT_EQ(resolved.get(inner), (ResolvedFrame{{}, 10, 20, 0, 0, false}));
}

TEST(Resolve, HiddenNodesAndEverythingBelowGetNoFrame) {
  Scene scene = empty_scene();
  const NodeId frame = add(scene, scene.root(), frame_node(100, 100));
  Node hidden_node = frame_node(10, 10);
  hidden_node.visible = false;
  const NodeId hidden = add(scene, frame, std::move(hidden_node));
  const NodeId below = add(scene, hidden, frame_node(5, 5));
  FixedMeasure measure;
  const Resolved resolved = resolve(scene, measure);
  EXPECT_TRUE(resolved.get(frame).has_value());
  EXPECT_EQ(resolved.get(hidden), std::nullopt);
  // The node below is visible itself, but its hidden parent leaves it without a frame too. An
  // unknown id gives the same empty answer.
  EXPECT_EQ(resolved.get(below), std::nullopt);
  EXPECT_EQ(resolved.get(NodeId::fresh()), std::nullopt);
}

TEST(Resolve, HuggingFramesWithHiddenOrNoChildren) {
  Scene scene = empty_scene();
  const auto hug = [](Node node) { return with_sizing(std::move(node), SizingMode::Hug, SizingMode::Hug); };
  const auto hidden = [] {
    Node node = frame_node(10, 10);
    node.visible = false;
    return node;
  };
  const NodeId padded = add(scene, scene.root(), hug(frame_node(50, 50, row(4, Padding{7, 7, 7, 7}))));
  add(scene, padded, hidden());
  const NodeId plain = add(scene, scene.root(), hug(frame_node(50, 50)));
  add(scene, plain, hidden());
  const NodeId childless = add(scene, scene.root(), hug(frame_node(33, 44)));
  FixedMeasure measure;
  const Resolved resolved = resolve(scene, measure);
  // Hidden children count for nothing, so the auto-layout frame is only its padding, 7 + 7 = 14. A
  // plain frame whose children are all hidden shrinks to 0, while one with no children at all
  // keeps its stored 33 × 44.
  EXPECT_EQ(resolved.get(padded), (ResolvedFrame{{}, 14, 14, 0, 0, false}));
  EXPECT_EQ(resolved.get(plain), (ResolvedFrame{{}, 0, 0, 0, 0, false}));
  EXPECT_EQ(resolved.get(childless), (ResolvedFrame{{}, 33, 44, 0, 0, false}));
}

TEST(Resolve, HugWithoutAutoLayoutReachesTheFarthestChildEdge) {
  Scene scene = empty_scene();
  const NodeId frame = add(scene, scene.root(),
                           with_sizing(frame_node(500, 500), SizingMode::Hug, SizingMode::Hug));
  Node first = frame_node(20, 20);
  first.transform.translation = base::Vec3{10, 5, 0};
  Node second = frame_node(10, 10);
  second.transform.translation = base::Vec3{-5, 40, 0};
  add(scene, frame, std::move(first));
  add(scene, frame, std::move(second));
  FixedMeasure measure;
  // An edge is start plus length, and the farthest wins on each axis by itself: across, 10 + 20 =
  // 30 beats −5 + 10 = 5; down, 40 + 10 = 50 beats 5 + 20 = 25.
  EXPECT_EQ(resolve(scene, measure).get(frame), (ResolvedFrame{{}, 30, 50, 0, 0, false}));
}

TEST(Resolve, TextTakesTheHeightMeasuredAtItsResolvedWidth) {
  Scene scene = empty_scene();
  const NodeId frame = add(scene, scene.root(), frame_node(16, 200, column()));
  // "abcd" is 32 wide: at 16 it needs two lines.
  const NodeId filling = add(scene, frame, with_sizing(text_node("abcd"), SizingMode::Fill, SizingMode::Fixed));
  const NodeId hugging = add(scene, frame, with_sizing(text_node("abcd"), SizingMode::Hug, SizingMode::Hug));
  FixedMeasure measure;
  const Resolved resolved = resolve(scene, measure);
  // The filling text takes two lines of 20, so the next one starts at 40. The hugging text keeps
  // its 32 on one line, past the column's 16.
  EXPECT_EQ(resolved.get(filling), placed_at(0, 0, 16, 40));
  EXPECT_EQ(resolved.get(hugging), placed_at(0, 40, 32, 20));
  // Once each in the measuring pass, once more for the filling text.
  EXPECT_EQ(measure.calls, 3U);
}

TEST(Resolve, NoteCardSize) {
  struct Case {
    NoteKind kind;
    float height;
  };
  // Text and width are the same for both, so the 40 between the heights comes from the kind alone.
  for (const Case& c : {Case{NoteKind::Comment, 44}, Case{NoteKind::Prompt, 84}}) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    Scene scene = empty_scene();
    Note note;
    note.kind = c.kind;
    note.text = "hello";
    const NodeId id = add(scene, scene.root(), make_node(NodeData{note}));
    FixedMeasure measure;
    EXPECT_EQ(resolve(scene, measure).get(id), (ResolvedFrame{{}, 320, c.height, 0, 0, false}));
  }
}

TEST(Resolve, PathPlacedByAutoLayoutPutsItsVisibleBoxInTheSlot) {
  Scene scene = empty_scene();
  const NodeId frame = add(scene, scene.root(), frame_node(100, 100, row(0, Padding{5, 5, 5, 5})));
  Path path;
  path.subpaths.push_back(Subpath::polyline(std::vector<base::Vec2>{{10, 20}, {30, 50}}, false));
  const NodeId id = add(scene, frame, make_node(NodeData{path}));
  FixedMeasure measure;
  // The path's box runs from (10, 20) to (30, 50), so its corner is away from the path's own zero
  // point. To bring that corner to the padding at (5, 5), the position must be 5 − 10 = −5 and 5 −
  // 20 = −15.
  EXPECT_EQ(resolve(scene, measure).get(id), (ResolvedFrame{{10, 20}, 20, 30, -5, -15, true}));
}

TEST(Resolve, AbsoluteChildKeepsItsTranslation) {
  Scene scene = empty_scene();
  const NodeId frame = add(scene, scene.root(), frame_node(100, 100, row(0, Padding{5, 5, 5, 5})));
  Node absolute_node = frame_node(10, 10);
  absolute_node.layout_position = LayoutPosition::Absolute;
  absolute_node.transform.translation = base::Vec3{33, 44, 0};
  const NodeId absolute = add(scene, frame, std::move(absolute_node));
  const NodeId flow = add(scene, frame, frame_node(10, 10));
  FixedMeasure measure;
  const Resolved resolved = resolve(scene, measure);
  EXPECT_EQ(resolved.get(absolute), (ResolvedFrame{{}, 10, 10, 33, 44, false}));
  // The flow child starts at the padding as if the absolute one, listed before it, were not there.
  EXPECT_EQ(resolved.get(flow), placed_at(5, 5, 10, 10));
  // The absolute child is offered the frame's full 100, not the 90 inside the padding.
  EXPECT_EQ(resolved.offered().find(absolute)->width, 100);
}

TEST(Resolve, SameSceneResolvesToEqualTables) {
  Scene scene = empty_scene();
  const NodeId frame = add(scene, scene.root(), with_sizing(frame_node(0, 0, column(8)), SizingMode::Hug,
                                                            SizingMode::Hug));
  add(scene, frame, text_node("one"));
  add(scene, frame, text_node("two words"));
  FixedMeasure measure;
  const Resolved first = resolve(scene, measure);
  EXPECT_EQ(first, resolve(scene, measure));
  // The root, the frame and the two texts each have an entry in both tables.
  EXPECT_EQ(first.frames().size(), 4U);
  EXPECT_EQ(first.natural().size(), 4U);
}

// Both passes walk without recursion and enter each node once.
TEST(Resolve, DeepAndCyclicTreesResolve) {
  constexpr int depth = 50000;
  Scene scene = empty_scene();
  NodeId parent = scene.root();
  for (int i = 0; i < depth; ++i) {
    parent = add(scene, parent, with_sizing(frame_node(1, 1), SizingMode::Hug, SizingMode::Hug));
  }
  FixedMeasure measure;
  // One more than the depth, for the root.
  EXPECT_EQ(resolve(scene, measure).frames().size(), static_cast<std::size_t>(depth) + 1);

  // Two nodes listing each other below the root, as only a broken document
  // can hold them.
  Node a = make_node(NodeData{Group{}});
  Node b = make_node(NodeData{Group{}});
  Node root = make_node(NodeData{Group{}});
  root.children = {a.id};
  a.parent = root.id;
  a.children = {b.id};
  b.parent = a.id;
  b.children = {a.id};
  OrderedNodes nodes;
  for (const Node* node : {&root, &a, &b}) nodes.insert(node->id, *node);
  const Scene broken(SceneId::fresh(), "Broken", SceneKind::TwoD,
                     SceneCamera{SceneCamera::Orthographic{}}, PrototypeDevice{}, root.id, nodes);
  // When `b` leads back to `a`, that node has already been entered, so it adds no fourth frame and
  // the walk ends.
  EXPECT_EQ(resolve(broken, measure).frames().size(), 3U);
}

}  // namespace
}  // namespace florn::domain::layout
