/*
 * Checks where nodes are placed, how far they draw, and which defaults nodes built in code carry.
 * The bounds cases pass hand-made affines and boxes to `visual_bounds` and feed its result to
 * `layer_rect`, which adds the remaining blur reach. The ancestor and note cases fill a scene
 * fixture first and take its layout afterwards, since a layout has no entry for nodes added later.
 */
#include "renderer/canvas/scene_draw/node_bounds.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "renderer/canvas/scene_draw/canvas_walk.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"

namespace florn::renderer::scene_draw {
namespace FLORN_UNIT {

using testing::at;
using testing::frame;
using testing::SceneFixture;

domain::Node stroked(domain::StrokeAlignment alignment, float width) {
  domain::Node node = frame(100, 50);
  domain::Stroke stroke = domain::Stroke::solid({0, 0, 0, 1}, width);
  stroke.alignment = alignment;
  // The dereference relies on `frame` building a Frame payload.
  node.data.get_if<domain::Frame>()->strokes = {stroke};
  return node;
}

TEST(NodeBounds, OutsideStrokeAndShadowsGrowVisualBoundsAndLayerRects) {
  const WorldAffine scale2{2, 0, 0, 2, 0, 0};
  const Rect box{0, 0, 100, 50};
  const domain::Node ring = stroked(domain::StrokeAlignment::Outside, 4);
  // The stroke reaches 4 past the box and the scale doubles that, so the 200 by 100 box grows by 8
  // on each side.
  EXPECT_EQ(visual_bounds(ring, {}, scale2, box), (Rect{-8, -8, 208, 108}));

  const domain::Node plain = frame(100, 50);
  const std::vector<domain::Effect> shadow{testing::drop_shadow({10, -3}, 5, 2)};
  const Rect grown = visual_bounds(plain, shadow, {}, box);
  // The reach is the larger offset component plus blur plus spread, 10 + 5 + 2 = 17, on all four
  // sides whichever way the shadow falls.
  EXPECT_EQ(grown, (Rect{-17, -17, 117, 67}));
  // With the blur counted three times the reach is 10 + 15 + 2 = 27.
  EXPECT_EQ(layer_rect(grown, shadow, {}), (Rect{-27, -27, 127, 77}));

  const std::vector<domain::Effect> blurs{domain::Effect{domain::Effect::LayerBlur{4, true}},
                                          domain::Effect{domain::Effect::LayerBlur{4, true}}};
  const Rect blurred = visual_bounds(plain, blurs, {}, box);
  // Two blurs of 4 grow the visual bounds by one blur's reach, 4, while the layer rect sums them:
  // 2 * 3 * 4 = 24 past the box.
  EXPECT_EQ(blurred, (Rect{-4, -4, 104, 54}));
  EXPECT_EQ(layer_rect(blurred, blurs, {}), (Rect{-24, -24, 124, 74}));

  // A negative spread counts with its sign in the bounds, its size in the rect.
  const std::vector<domain::Effect> shrunk{testing::drop_shadow({0, 0}, 5, -2)};
  const Rect inner = visual_bounds(plain, shrunk, {}, box);
  // Here the reach is 5 - 2 = 3, and below it is 15 + 2 = 17.
  EXPECT_EQ(inner, (Rect{-3, -3, 103, 53}));
  EXPECT_EQ(layer_rect(inner, shrunk, {}), (Rect{-17, -17, 117, 67}));
}

TEST(NodeBounds, PlacementTurnsByTheQuaternionsZAndW) {
  domain::Node node = frame(10, 10);
  // A quaternion of zeros is no rotation, yet it must place the node unturned instead of
  // collapsing its axes.
  node.transform.rotation = {0, 0, 0, 0};
  EXPECT_EQ(place_node({}, node, {}), WorldAffine{});
  // The half angle is 45 degrees, so the x axis turns by 90 degrees and (a, b) becomes (0, 1).
  node.transform.rotation = {0, 0, std::sin(0.785398163F), std::cos(0.785398163F)};
  const WorldAffine turned = place_node({}, node, {});
  EXPECT_NEAR(turned.a, 0.0F, 1e-6F);
  EXPECT_NEAR(turned.b, 1.0F, 1e-6F);
}

TEST(NodeBounds, FramesOfHiddenAndCyclicAncestors) {
  SceneFixture fixture;
  domain::Node hidden = at(testing::group(), 10, 20);
  hidden.visible = false;
  hidden.opacity = 0.5F;
  const domain::NodeId parent = fixture.add(hidden);
  const domain::NodeId child = fixture.add(at(frame(10, 10), 1, 1), parent);
  const auto layout = fixture.layout();
  const auto frame_of = node_frame(fixture.scene, layout, child);
  ASSERT_TRUE(frame_of.has_value());
  EXPECT_FALSE(frame_of->visible);
  EXPECT_FLOAT_EQ(frame_of->opacity, 0.5F);
  // The layout places no node under a hidden one, so it has no bounds here.
  EXPECT_FALSE(world_bounds(fixture.scene, layout, child).has_value());
  const domain::NodeId shown = fixture.add(at(frame(10, 10), 3, 4));
  // The layout is taken anew because the earlier one predates this node.
  EXPECT_EQ(world_bounds(fixture.scene, fixture.layout(), shown), (Rect{3, 4, 13, 14}));

  // Two nodes naming each other as parents.
  domain::Node a = frame(1, 1);
  domain::Node b = frame(1, 1);
  a.parent = b.id;
  b.parent = a.id;
  domain::OrderedNodes nodes = fixture.scene.nodes();
  nodes.insert(a.id, a);
  nodes.insert(b.id, b);
  const domain::Scene broken(fixture.scene.id(), "Broken", domain::SceneKind::TwoD, fixture.scene.camera(),
                             fixture.scene.prototype_device(), fixture.scene.root(), nodes);
  // Following parents from either node leads back to it, so the walk must notice the repeat to end
  // at all.
  EXPECT_FALSE(node_frame(broken, layout, a.id).has_value());
  EXPECT_FALSE(node_frame(broken, layout, b.id).has_value());
}

TEST(NodeBounds, SubtreeBoundsLeaveNotesOutOnlyWhenAsked) {
  SceneFixture fixture;
  const domain::NodeId holder = fixture.add(testing::group());
  fixture.add(frame(10, 10), holder);
  domain::Note note;
  note.text = "Remember";
  fixture.add(at(new_node_owned_name("Note", domain::NodeData{note}), 100, 100), holder);
  const auto layout = fixture.layout();
  std::optional<Rect> without;
  subtree_bounds(fixture.scene, layout, holder, {}, without, false, true);
  EXPECT_EQ(without, (Rect{0, 0, 10, 10}));
  const auto with = subtree_world_bounds(fixture.scene, layout, holder);
  ASSERT_TRUE(with.has_value());
  // The note's left edge is at 100, so any positive width passes; its exact size is not pinned
  // down.
  EXPECT_GT(with->max_x, 100.0F);
}

TEST(NodeConstructors, FreshIdsAndTheDefaultsOfDocumentNodes) {
  const domain::Node a = new_node_owned_name("A", domain::NodeData{domain::Group{}});
  const domain::Node b = new_node_owned_name("A", domain::NodeData{domain::Group{}});
  EXPECT_NE(a.id, b.id);
  // With the ids made equal the nodes must match, so the id is the only thing that differs between
  // two calls.
  domain::Node same = b;
  same.id = a.id;
  EXPECT_EQ(same, a);
  const domain::NodeData empty = single_span_text("", "Inter", 13);
  const auto* text = empty.get_if<domain::Text>();
  ASSERT_NE(text, nullptr);
  ASSERT_EQ(text->spans.size(), 1U);
  EXPECT_EQ(text->spans[0].style.color, (domain::Rgba{0.1F, 0.1F, 0.1F, 1}));
  EXPECT_EQ(text->resize, domain::TextResize::AutoWidth);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::scene_draw
