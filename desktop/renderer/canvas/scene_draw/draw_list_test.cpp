/*
 * Checks how pushes join into ops, what stripping and span recording leave behind, how texture
 * keys are laid out, and what equality sees or ignores. Several cases turn on sharing, so they
 * look at the identity of a nested list as well as its content. The last case covers the bounded
 * diagnostics that a draw list carries.
 */
#include "renderer/canvas/scene_draw/draw_list.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <set>

namespace florn::renderer::scene_draw {
namespace FLORN_UNIT {

using Ops = std::vector<DrawOp>;

// The clip ends the first run, so the third quad opens a new one although its index follows on. In
// the second list a path keeps the two texts apart in the same way.
TEST(DrawList, PushesCoalesceOnlyWithTheLastOp) {
  DrawList list;
  list.push_quad({});
  list.push_quad({});
  const std::uint64_t clip = list.push_clip({});
  list.push_quad({});
  list.pop_clip(clip);
  EXPECT_EQ(list.ops, (Ops{{DrawOp::Quads, 0, 2}, {DrawOp::PushClip, 0, 0}, {DrawOp::Quads, 2, 3}, {DrawOp::PopClip, 0, 0}}));

  DrawList mixed;
  mixed.push_text({});
  mixed.push_path({});
  mixed.push_text({});
  EXPECT_EQ(mixed.ops, (Ops{{DrawOp::Texts, 0, 1}, {DrawOp::Paths, 0, 1}, {DrawOp::Texts, 1, 2}}));
}

// Layer and shadow ops are placed between the others, so removing them has to close gaps without
// reordering, and clip index 0 must still name the same clip.
TEST(DrawList, StripLayersKeepsTheOtherOpsInOrder) {
  DrawList list;
  list.push_quad({});
  list.push_layer({});
  const std::uint64_t clip = list.push_clip({});
  list.push_shadow({});
  list.pop_clip(clip);
  list.strip_layers();
  EXPECT_EQ(list.ops, (Ops{{DrawOp::Quads, 0, 1}, {DrawOp::PushClip, 0, 0}, {DrawOp::PopClip, 0, 0}}));
  EXPECT_TRUE(list.layers.empty());
  EXPECT_TRUE(list.shadows.empty());
}

TEST(DrawList, RecordSpanActsOnlyWhenRecording) {
  const domain::NodeId node = domain::NodeId::fresh();
  DrawList off;
  off.record_span(node, off.lengths());
  EXPECT_FALSE(off.node_spans.has_value());

  DrawList on;
  on.record_spans = true;
  // Taken ahead of the pushes, because the span runs from these lengths to those at the time of
  // recording.
  const Lengths before = on.lengths();
  on.push_quad({});
  on.push_image({});
  on.record_span(node, before);
  ASSERT_TRUE(on.node_spans.has_value());
  ASSERT_EQ((*on.node_spans)->size(), 1U);
  const NodeSpan& span = (**on.node_spans)[0];
  EXPECT_EQ(span.node, node);
  EXPECT_EQ(span.before, Lengths{});
  EXPECT_EQ(span.after, (Lengths{.quads = 1, .images = 1}));
}

TEST(DrawList, SceneTextureKeyPutsTheSaltFirst) {
  std::array<std::uint8_t, 16> id{};
  id.fill(0xAB);
  const LayerId key = scene_texture_key(id, 1);
  const std::array<std::uint8_t, 8> salt{0, 0, 0, 0, 0, 0, 0, 1};
  EXPECT_TRUE(std::equal(salt.begin(), salt.end(), key.begin()));
  EXPECT_NE(key, scene_texture_key(id, 2));
  // Changing the id leaves the salt half of the key as it was, so the inequality below must come
  // from the hash half.
  id[0] = 0;
  EXPECT_NE(key, scene_texture_key(id, 1));
}

TEST(DrawList, EqualityIgnoresZoomSpansAndFlagsButNotItems) {
  DrawList a;
  a.push_quad({});
  DrawList b = clone_display_list(a);
  b.zoom = 2.0F;
  b.record_spans = true;
  EXPECT_TRUE(display_list_eq(a, b));
  // Counters belong to the compared value, unlike the zoom and the flag set above.
  b.visited = 1;
  EXPECT_FALSE(display_list_eq(a, b));
}

TEST(DrawList, NestedContentIsSharedUntilChanged) {
  DrawList outer;
  LayerDraw layer;
  layer.content.make_mut().push_quad({});
  outer.push_layer(layer);
  DrawList copy = clone_display_list(outer);
  EXPECT_TRUE(same_object(copy.layers[0].content, outer.layers[0].content));
  // The content is still shared at this point, so the copy must first get a list of its own; the
  // outer one keeps its single quad.
  make_mut_display_list(copy.layers[0].content).push_quad({});
  EXPECT_EQ(outer.layers[0].content->quads.size(), 1U);
  EXPECT_EQ(copy.layers[0].content->quads.size(), 2U);
  EXPECT_FALSE(display_list_eq(outer, copy));
}

TEST(DrawList, ChangingAUniqueListKeepsItsCellAndASharedOneGetsItsOwn) {
  base::Shared<DrawList> held(DrawList{});
  // The address of the list tells a change in place from a copy.
  const DrawList* cell = &*held;
  make_mut_display_list(held).push_quad({});
  EXPECT_EQ(&*held, cell);  // the only holder changes it in place

  const base::Shared<DrawList> cached = held;  // the layer cache holds it too
  make_mut_display_list(held).push_quad({});
  EXPECT_FALSE(same_object(held, cached));
  // The holder that changes the list is the one that moves to a new cell; the other keeps the old
  // cell and its content.
  EXPECT_EQ(&*cached, cell);
  EXPECT_EQ(cached->quads.size(), 1U);
  EXPECT_EQ(held->quads.size(), 2U);
}

TEST(DrawList, NestedListsCompareByContentNeverByIdentity) {
  LayerDraw layer;
  layer.content.make_mut().push_quad({});
  DrawList a;
  a.push_layer(layer);

  // The same content behind another handle is equal.
  DrawList b;
  LayerDraw other = layer;
  // A second handle over copied data can only be found equal by looking at the content.
  other.content = base::Shared<DrawList>(clone_display_list(*layer.content));
  b.push_layer(other);
  EXPECT_TRUE(display_list_eq(a, b));

  // One colour channel deep inside differs.
  make_mut_display_list(b.layers[0].content).quads[0].color[1] = 0.5F;
  EXPECT_FALSE(display_list_eq(a, b));

  // A NaN inside a list shared by both sides still makes them unequal.
  DrawList nan;
  LayerDraw holding_nan;
  QuadDraw quad;
  // NaN is unequal to itself, so a shortcut that took one shared handle for equal content would
  // call these two lists equal.
  quad.color[0] = std::numeric_limits<float>::quiet_NaN();
  holding_nan.content.make_mut().push_quad(quad);
  nan.push_layer(holding_nan);
  const DrawList same = clone_display_list(nan);
  EXPECT_TRUE(same_object(same.layers[0].content, nan.layers[0].content));
  EXPECT_FALSE(display_list_eq(nan, same));

  // +0 and -0 are one value.
  DrawList plus;
  DrawList minus;
  QuadDraw zero;
  zero.color[2] = 0.0F;
  plus.push_quad(zero);
  zero.color[2] = -0.0F;
  minus.push_quad(zero);
  EXPECT_TRUE(display_list_eq(plus, minus));

  // The shared attachments are not part of the value.
  DrawList attached = clone_display_list(a);
  // This and the spans below are set on one side only, so equality would fail if it looked at
  // either.
  attached.isolated = base::Shared<std::set<domain::NodeId>>(std::set<domain::NodeId>{domain::NodeId::fresh()});
  attached.node_spans = base::Shared<std::vector<NodeSpan>>(std::vector<NodeSpan>(1));
  EXPECT_TRUE(display_list_eq(a, attached));
}

TEST(Diagnostics, BoundedAt256AndAbsorbKeepsWhatFits) {
  const domain::NodeId node = domain::NodeId::fresh();
  Diagnostics full;
  // Push 257 finds the list full: it adds no entry and sets the flag.
  for (int i = 0; i < 257; ++i) full.push(node, {DiagnosticReason::ClippedAway{}});
  EXPECT_EQ(full.entries.size(), 256U);
  EXPECT_TRUE(full.overflowed);

  Diagnostics target;
  for (int i = 0; i < 250; ++i) target.push(node, {DiagnosticReason::UnknownKind{}});
  Diagnostics ten;
  for (int i = 0; i < 10; ++i) ten.push(node, {DiagnosticReason::TextTruncated{}});
  // Six of the ten fit on top of 250; the other four are dropped, which the flag reports.
  target.absorb(ten);
  EXPECT_EQ(target.entries.size(), 256U);
  EXPECT_TRUE(target.overflowed);

  Diagnostics small;
  Diagnostics flagged;
  flagged.overflowed = true;
  // There are no entries to take over, yet the flag must still carry across.
  small.absorb(flagged);
  EXPECT_TRUE(small.overflowed);
  EXPECT_EQ(DiagnosticReason{DiagnosticReason::UnknownKind{}}.text(), "unknownKind");
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::scene_draw
