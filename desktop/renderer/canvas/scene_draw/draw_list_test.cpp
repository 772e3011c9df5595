#include "renderer/canvas/scene_draw/draw_list.hpp"

#include <gtest/gtest.h>

namespace florn::renderer::scene_draw {
namespace FLORN_UNIT {

using Ops = std::vector<DrawOp>;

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
  make_mut_display_list(copy.layers[0].content).push_quad({});
  EXPECT_EQ(outer.layers[0].content->quads.size(), 1U);
  EXPECT_EQ(copy.layers[0].content->quads.size(), 2U);
  EXPECT_FALSE(display_list_eq(outer, copy));
}

TEST(Diagnostics, BoundedAt256AndAbsorbKeepsWhatFits) {
  const domain::NodeId node = domain::NodeId::fresh();
  Diagnostics full;
  for (int i = 0; i < 257; ++i) full.push(node, {DiagnosticReason::ClippedAway{}});
  EXPECT_EQ(full.entries.size(), 256U);
  EXPECT_TRUE(full.overflowed);

  Diagnostics target;
  for (int i = 0; i < 250; ++i) target.push(node, {DiagnosticReason::UnknownKind{}});
  Diagnostics ten;
  for (int i = 0; i < 10; ++i) ten.push(node, {DiagnosticReason::TextTruncated{}});
  target.absorb(ten);
  EXPECT_EQ(target.entries.size(), 256U);
  EXPECT_TRUE(target.overflowed);

  Diagnostics small;
  Diagnostics flagged;
  flagged.overflowed = true;
  small.absorb(flagged);
  EXPECT_TRUE(small.overflowed);
  EXPECT_EQ(DiagnosticReason{DiagnosticReason::UnknownKind{}}.text(), "unknownKind");
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::scene_draw
