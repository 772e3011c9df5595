/*
 * Exercises the edits of interactions, frame scrolling, scroll positions and the prototype device,
 * including their limits and the order of their checks. Small builders make the values, and each
 * test applies them to a scene of its own. Accepted edits are judged by the answer, mostly the
 * previous value, and by what the scene then holds. Refused ones go to `expect_refused` with a
 * copy of the scene taken just before and the exact message.
 */
#include "domain/scene/interaction_edits.hpp"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "domain/scene/internal/setter_test_scene.hpp"

namespace florn::domain {
namespace FLORN_UNIT {

using internal::testing::add;
using internal::testing::expect_refused;
using internal::testing::node_with;
using internal::testing::SetterScene;

// Closing an overlay needs no node id, so the delay and the duration are the only values a limit
// can object to.
Interaction after_delay(std::uint32_t ms, std::uint32_t duration = 0) {
  Interaction interaction;
  interaction.trigger = Trigger{Trigger::AfterDelay{ms}};
  interaction.action = Action{Action::CloseOverlay{}};
  interaction.transition.duration_ms = duration;
  return interaction;
}

// The duration also works as a label: the list test tells its interactions apart by 1, 2, 3 and 4
// ms.
Interaction click(std::uint32_t duration) {
  Interaction interaction;
  interaction.trigger = Trigger{Trigger::Click{}};
  interaction.action = Action{Action::Navigate{InteractionTarget{InteractionTarget::Back{}}}};
  interaction.transition.duration_ms = duration;
  return interaction;
}

// Page snapping differs from the default, so a test can see that the behaviour was really written.
FrameScrollBehaviour starting_at(const NodeId& node) {
  FrameScrollBehaviour behaviour;
  behaviour.snap = ScrollSnap::Page;
  behaviour.start = ScrollStart{ScrollStart::Layer{node}};
  return behaviour;
}

ScrollPosition sticky(float offset) {
  return ScrollPosition{ScrollPosition::Sticky{StickyEdge::Top, offset, StickyUntil::FrameEnds}};
}

TEST(InteractionEdits, AddRefusesIn3dOnTheRootAndForMissingNodesFirst) {
  Scene space = internal::testing::three_d_scene();
  const Scene space_before = space;
  // The node id is unknown as well, yet the refusal is about the scene kind, which is tested
  // before any lookup.
  expect_refused(space_before, space, add_interaction(space, NodeId::fresh(), 0, click(0)),
                 "a ThreeD scene does not carry interactions");

  SetterScene s;
  const NodeId missing = NodeId::fresh();
  const Scene before = s.scene;
  expect_refused(before, s.scene, add_interaction(s.scene, s.scene.root(), 0, click(0)),
                 "the root node cannot be removed or reparented");
  // 700000 ms is past the limit, but the missing node is reported: the delay is judged only once
  // the node is found.
  expect_refused(before, s.scene, add_interaction(s.scene, missing, 0, after_delay(700000)),
                 fmt::format("node {} is not in this scene", missing.debug()));
}

TEST(InteractionEdits, DelayAndTransitionLimits) {
  SetterScene s;
  // Both limits are inclusive, so the largest delay and the longest transition are accepted
  // together. The refusals below are 1 ms past each.
  EXPECT_TRUE(add_interaction(s.scene, s.frame, 0, after_delay(600000, 10000)).has_value());
  EXPECT_TRUE(add_interaction(s.scene, s.frame, 0, click(10000)).has_value());
  const Scene before = s.scene;
  expect_refused(before, s.scene, add_interaction(s.scene, s.frame, 0, after_delay(600001)),
                 fmt::format("an after-delay trigger on node {} waits 600001ms, past the 600000ms limit", s.frame));
  expect_refused(before, s.scene, add_interaction(s.scene, s.frame, 0, click(10001)),
                 fmt::format("a transition on node {} plays for 10001ms, past the 10000ms limit", s.frame));
}

TEST(InteractionEdits, AddInsertsAtTheIndexOrAppends) {
  SetterScene s;
  ASSERT_EQ(add_interaction(s.scene, s.text, 0, click(1)), 0U);
  ASSERT_EQ(add_interaction(s.scene, s.text, 1, click(2)), 1U);
  // Index 7 is past a list of two, so this appends and answers 2, the index really used.
  EXPECT_EQ(add_interaction(s.scene, s.text, 7, click(3)), 2U);
  EXPECT_EQ(add_interaction(s.scene, s.text, 0, click(4)), 0U);
  // Inserting at 0 shifted the three earlier entries up by one, which is why index 1 below is
  // `click(1)`.
  EXPECT_EQ(s.scene.node(s.text)->interactions, (std::vector<Interaction>{click(4), click(1), click(2), click(3)}));

  EXPECT_EQ(remove_interaction(s.scene, s.text, 1), click(1));
  EXPECT_EQ(s.scene.node(s.text)->interactions, (std::vector<Interaction>{click(4), click(2), click(3)}));
  const Scene before = s.scene;
  // Three entries are left, so 3 is the first index past the end.
  expect_refused(before, s.scene, remove_interaction(s.scene, s.text, 3),
                 fmt::format("node {} has no interaction at index 3", s.text));
}

TEST(InteractionEdits, FrameScrollAxisOnFramesOnly) {
  SetterScene s;
  // The first answer is none because the frame did not scroll yet; the second call turns scrolling
  // off and answers the axis it removed.
  EXPECT_EQ(set_frame_scroll(s.scene, s.frame, ScrollAxis::Both), std::nullopt);
  EXPECT_EQ(set_frame_scroll(s.scene, s.frame, std::nullopt), ScrollAxis::Both);
  const Scene before = s.scene;
  expect_refused(before, s.scene, set_frame_scroll(s.scene, s.group, ScrollAxis::Vertical),
                 "a group node does not store a scroll axis");
}

TEST(InteractionEdits, ScrollStartMustLieBelowTheFrame) {
  SetterScene s;
  const NodeId child = add(s.scene, node_with(NodeData{Group{}}), s.frame);
  // Two levels down, so the walk has to pass through `child` before it meets the frame.
  const NodeId grandchild = add(s.scene, node_with(NodeData{Group{}}), child);
  // A new frame bounces and scrolls from the top.
  FrameScrollBehaviour first;
  first.bounce = true;
  EXPECT_EQ(set_frame_scroll_behaviour(s.scene, s.frame, starting_at(grandchild)), first);
  EXPECT_EQ(s.payload<Frame>(s.frame).snap, ScrollSnap::Page);

  // The frame itself, a node outside it and an id the scene does not hold all get the same
  // refusal.
  for (const NodeId& start : {s.frame, s.group, NodeId::fresh()}) {
    const Scene before = s.scene;
    expect_refused(before, s.scene, set_frame_scroll_behaviour(s.scene, s.frame, starting_at(start)),
                   "scroll.start: must name a descendant of the frame");
  }
  const Scene before = s.scene;
  // The default behaviour starts at the top, so the start check lets it through and the refusal
  // comes from the node's kind.
  expect_refused(before, s.scene, set_frame_scroll_behaviour(s.scene, s.group, FrameScrollBehaviour{}),
                 "a group node does not store scroll behaviour");
  // The write alone puts back a start that no longer lies below the frame.
  EXPECT_TRUE(write_frame_scroll_behaviour(s.scene, s.frame, starting_at(s.group)).has_value());
}

TEST(InteractionEdits, ScrollStartWalkEndsOnAParentCycle) {
  // Two nodes that are each other's parent, beside a frame: only
  // validation reports such a tree, and the walk must still end.
  Scene flat = Scene::new_with_root("Broken", internal::testing::flat_camera());
  Node frame = node_with(NodeData{Frame::with_size(10, 10)});
  Node a = node_with(NodeData{Group{}});
  Node b = node_with(NodeData{Group{}});
  a.parent = b.id;
  b.parent = a.id;
  a.children = {b.id};
  b.children = {a.id};
  const NodeId frame_id = add(flat, frame);
  // The pair goes into a copy of the node table, and the scene is then built from that table
  // directly.
  OrderedNodes nodes = flat.nodes();
  nodes.insert(a.id, a);
  nodes.insert(b.id, b);
  Scene broken(flat.id(), flat.name(), flat.kind(), flat.camera(), flat.prototype_device(), flat.root(), nodes);
  const Scene before = broken;
  // From `a` the walk goes to `b`, back to `a` and so on without meeting the frame. The step limit
  // of the node count plus one ends it; without the limit this call would not return.
  expect_refused(before, broken, set_frame_scroll_behaviour(broken, frame_id, starting_at(a.id)),
                 "scroll.start: must name a descendant of the frame");
}

TEST(InteractionEdits, StickyOffsetIsCheckedBeforeTheNode) {
  SetterScene s;
  // 10000 is the largest offset allowed. The position it replaces is the default, scrolling with
  // the parent.
  EXPECT_EQ(set_scroll_position(s.scene, s.image, sticky(10000)), ScrollPosition{});
  EXPECT_EQ(set_scroll_position(s.scene, s.image, ScrollPosition{ScrollPosition::Fixed{}}), sticky(10000));
  // One value above the range, one below it and two that are not finite. NaN compares false with
  // everything, so a test for "too small or too large" alone would let it in.
  for (const float refused : {10000.5F, -1.0F, std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity()}) {
    SCOPED_TRACE(refused);
    const Scene before = s.scene;
    // The node id is unknown too, so the message shows that the offset is judged before the
    // lookup.
    expect_refused(before, s.scene, set_scroll_position(s.scene, NodeId::fresh(), sticky(refused)),
                   "scroll_position.offset: must be finite and in 0..=10000");
  }
}

TEST(InteractionEdits, PrototypeDeviceIsCheckedAndKeepsTheStamp) {
  SetterScene s;
  PrototypeDevice silver;
  silver.finish = "silver";
  const std::uint64_t stamp = s.scene.stamp();
  EXPECT_EQ(set_prototype_device(s.scene, silver), PrototypeDevice{});
  EXPECT_EQ(s.scene.prototype_device(), silver);
  // The device is stored without moving the stamp, as it is exchanged directly and not through a
  // node edit.
  EXPECT_EQ(s.scene.stamp(), stamp);

  PrototypeDevice gold;
  gold.finish = "gold";
  const Scene before = s.scene;
  // The message starts with the field that `invalid_field` reported, here the finish.
  expect_refused(before, s.scene, set_prototype_device(s.scene, gold),
                 "prototype_device.finish: unknown model/finish or unsupported background (colour channels must be "
                 "finite and in 0..=1)");

  // The scene kind is tested ahead of the device's fields, so this refusal does not depend on the
  // device passed.
  Scene space = internal::testing::three_d_scene();
  const Scene space_before = space;
  expect_refused(space_before, space, set_prototype_device(space, PrototypeDevice{}),
                 "prototype_device: requires a 2D scene");
}

}  // namespace
}  // namespace florn::domain
