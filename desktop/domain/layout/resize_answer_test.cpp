/*
 * Checks the constraint arithmetic on one child at a time, then which children are answered or
 * listed at all. Scenes are built through shared helpers, with children holding known
 * translations, and whole answer lists are compared, so that order, omissions and the flag for a
 * size change are covered too.
 */
#include "domain/layout/resize_answer.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/layout/testing/layout_fixture.hpp"

namespace florn::domain::layout {
namespace FLORN_UNIT {

using testing::add;
using testing::empty_scene;
using testing::frame_node;
using testing::make_node;
using testing::row;
using testing::with_sizing;

// A 20 × 20 child at (10, 10) anchored `horizontal` and at the start
// vertically.
Node anchored(Anchor horizontal, Node node = frame_node(20, 20)) {
  // The offset of 10 and the length of 20 are the numbers behind the expected values below.
  node.transform.translation = base::Vec3{10, 10, 0};
  node.constraints.horizontal = horizontal;
  return node;
}

// The parent keeps its height of 100, so only the horizontal anchor can act. Going from 100 to
// 200, End gives 10 + 100 = 110, Center (10 + 10) × 2 − 10 = 30, Stretch a width of 20 + 100 =
// 120, and Scale doubles both 10 and 20. Where neither place nor size changes, no answer is
// expected.
TEST(AnswerResize, AnchorsFollowTheParentsNewWidth) {
  struct Case {
    std::string name;
    Anchor anchor;
    float old_width;
    float new_width;
    std::optional<ResizeAnswer> expected;  // node filled in below
  };
  const std::vector<Case> cases{
      {"start stays", Anchor::Start, 100, 200, std::nullopt},
      {"end moves by the difference", Anchor::End, 100, 200, ResizeAnswer{false, 20, 20, {}, 110, 10}},
      {"center keeps its proportion", Anchor::Center, 100, 200, ResizeAnswer{false, 20, 20, {}, 30, 10}},
      {"stretch absorbs the difference", Anchor::Stretch, 100, 200, ResizeAnswer{true, 120, 20, {}, 10, 10}},
      {"scale scales place and size", Anchor::Scale, 100, 200, ResizeAnswer{true, 40, 20, {}, 20, 10}},
      {"stretch never goes below zero", Anchor::Stretch, 100, 10, ResizeAnswer{true, 0, 20, {}, 10, 10}},
      {"old width 0: center uses ratio 1", Anchor::Center, 0, 200, std::nullopt},
      {"old width 0: scale uses ratio 1", Anchor::Scale, 0, 200, std::nullopt},
      {"old width 0: end still moves", Anchor::End, 0, 200, ResizeAnswer{false, 20, 20, {}, 210, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene = empty_scene();
    const NodeId parent = add(scene, scene.root(), frame_node(c.old_width, 100));
    const NodeId child = add(scene, parent, anchored(c.anchor));
    std::vector<ResizeAnswer> expected;
    if (c.expected) {
      expected.push_back(*c.expected);
      // The id exists only once the child is added, so the table leaves it empty.
      expected.back().node = child;
    }
    EXPECT_EQ(answer_resize(scene, parent, c.old_width, 100, c.new_width, 100), expected);
  }
}

TEST(AnswerResize, OnlyFixedAxesChangeSize) {
  Scene scene = empty_scene();
  const NodeId parent = add(scene, scene.root(), frame_node(100, 100));
  // A derived width keeps its length; the position still follows.
  const NodeId hug_width =
      add(scene, parent, anchored(Anchor::Scale, with_sizing(frame_node(20, 20), SizingMode::Hug, SizingMode::Fixed)));
  // No fixed axis: the layout decides the size.
  const NodeId fill_both =
      add(scene, parent, anchored(Anchor::Scale, with_sizing(frame_node(20, 20), SizingMode::Fill, SizingMode::Fill)));
  // A group has no size of its own.
  const NodeId group = add(scene, parent, anchored(Anchor::Scale, make_node(NodeData{Group{}})));
  // All three move from 10 to 20 under ratio 2. The 40 for the second child is the scaled width
  // left in the answer; with `resize` false it has no meaning. The group starts from length 0,
  // which scales to 0.
  EXPECT_EQ(answer_resize(scene, parent, 100, 100, 200, 100),
            (std::vector<ResizeAnswer>{{false, 20, 20, hug_width, 20, 10},
                                       {false, 40, 20, fill_both, 20, 10},
                                       {false, 0, 0, group, 20, 10}}));
}

TEST(AnswerResize, AutoLayoutParentAnswersOnlyAbsoluteChildren) {
  Scene scene = empty_scene();
  const NodeId parent = add(scene, scene.root(), frame_node(100, 100, row()));
  add(scene, parent, anchored(Anchor::End));
  Node absolute_node = anchored(Anchor::End);
  absolute_node.layout_position = LayoutPosition::Absolute;
  const NodeId absolute = add(scene, parent, std::move(absolute_node));
  // The first child is also anchored at the end but is left to the row; the absolute one moves by
  // the 50 gained, from 10 to 60.
  EXPECT_EQ(answer_resize(scene, parent, 100, 100, 150, 100),
            (std::vector<ResizeAnswer>{{false, 20, 20, absolute, 60, 10}}));
  EXPECT_TRUE(answer_resize(scene, NodeId::fresh(), 100, 100, 150, 100).empty());
}

TEST(PlacesChildren, OnlyAutoChildrenOfAutoLayoutFrames) {
  Scene scene = empty_scene();
  const NodeId laid_out = add(scene, scene.root(), frame_node(100, 100, row()));
  const NodeId plain = add(scene, scene.root(), frame_node(100, 100));
  const NodeId auto_child = add(scene, laid_out, frame_node(1, 1));
  Node absolute_node = frame_node(1, 1);
  absolute_node.layout_position = LayoutPosition::Absolute;
  const NodeId absolute = add(scene, laid_out, std::move(absolute_node));
  const NodeId plain_child = add(scene, plain, frame_node(1, 1));
  EXPECT_TRUE(places_children(scene, laid_out, auto_child));
  // Each false case breaks one condition: an absolute child, a parent without auto layout, a
  // missing child, a missing parent.
  EXPECT_FALSE(places_children(scene, laid_out, absolute));
  EXPECT_FALSE(places_children(scene, plain, plain_child));
  EXPECT_FALSE(places_children(scene, laid_out, NodeId::fresh()));
  EXPECT_FALSE(places_children(scene, NodeId::fresh(), auto_child));
}

TEST(StaleCoordinates, ListsAutoChildrenAwayFromZero) {
  Scene scene = empty_scene();
  const NodeId parent = add(scene, scene.root(), frame_node(100, 100));
  const auto child_at = [&](float x, float y, LayoutPosition position = LayoutPosition::Auto) {
    Node node = frame_node(1, 1);
    node.transform.translation = base::Vec3{x, y, 0};
    node.layout_position = position;
    return add(scene, parent, std::move(node));
  };
  // A y away from zero is enough to be listed.
  const NodeId down = child_at(0, 5);
  child_at(0, 0);
  child_at(-0.0F, 0);
  // Not-a-number equals nothing, zero included, so this child is listed; −0 compares equal to 0
  // and is not.
  const NodeId nan = child_at(std::numeric_limits<float>::quiet_NaN(), 0);
  child_at(9, 9, LayoutPosition::Absolute);
  EXPECT_EQ(stale_coordinates(scene, parent), (std::vector<NodeId>{down, nan}));
  EXPECT_TRUE(stale_coordinates(scene, NodeId::fresh()).empty());
}

}  // namespace
}  // namespace florn::domain::layout
