/*
 * Checks the frame summaries, the paint averages beneath them, the swatch drawn from them, and how
 * edits invalidate the cached summaries and subtree bounds. Most tests build a small scene in a
 * fixture, lay it out and compare the result with a value that can be worked out by hand from box
 * areas. The cache tests query once to fill the cache, edit a node, then query again, so the order
 * of those steps matters.
 */
#include "renderer/canvas/scene_draw/frame_summary.hpp"

#include <gtest/gtest.h>

#include "renderer/canvas/scene_draw/scene_cache.hpp"
#include "renderer/canvas/scene_draw/subtree_bounds_cache.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"

namespace florn::renderer::scene_draw {
namespace FLORN_UNIT {

using testing::at;
using testing::frame;
using testing::SceneFixture;

// Averages come from float sums and divisions, so colours are compared within this margin instead
// of exactly.
constexpr float tolerance = 1e-4F;

void expect_color(const std::array<float, 4>& actual, const std::array<float, 4>& expected) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "channel " << i;
}

// The holder is twice as wide as its child, yet the summary is solid red: the divisor is the area
// of the visible content, and the holder's own fill takes no part.
TEST(FrameSummary, AveragesOverTheContentNotTheFrame) {
  SceneFixture fixture;
  const domain::NodeId holder = fixture.add(frame(100, 100, {0, 0, 0, 0}));
  fixture.add(frame(50, 100, {1, 0, 0, 1}), holder);
  const auto summary = frame_summary(fixture.scene, fixture.layout(), holder);
  ASSERT_TRUE(summary.has_value());
  EXPECT_EQ(summary->rect, (Rect{0, 0, 50, 100}));
  expect_color(summary->color, {1, 0, 0, 1});
  EXPECT_EQ(summary->count, 1U);
}

TEST(FrameSummary, SiblingsBlendByAreaAndLaterFillsCover) {
  SceneFixture fixture;
  const domain::NodeId holder = fixture.add(frame(100, 100, {0, 0, 0, 0}));
  fixture.add(frame(50, 100, {1, 0, 0, 1}), holder);
  fixture.add(frame(50, 100, {0, 0, 1, 1}), holder);
  domain::Node hidden = frame(100, 100, {0, 1, 0, 1});
  hidden.visible = false;
  fixture.add(hidden, holder);
  const auto summary = frame_summary(fixture.scene, fixture.layout(), holder);
  ASSERT_TRUE(summary.has_value());
  // Red and blue each lay 5000 of ink, so each ends at one half. The hidden green frame would
  // dominate both the colour and the count if it were walked.
  expect_color(summary->color, {0.5F, 0, 0.5F, 1});
  EXPECT_EQ(summary->count, 2U);

  SceneFixture layered;
  const domain::NodeId outer = layered.add(frame(100, 100, {0, 0, 0, 0}));
  domain::Node two = frame(50, 100);
  // Fills of one node are layered, not averaged: the opaque blue covers the full area, which
  // leaves none of the red beneath it.
  two.data.get_if<domain::Frame>()->fill = {domain::Paint::one({1, 0, 0, 1})[0], domain::Paint::one({0, 0, 1, 1})[0]};
  layered.add(two, outer);
  expect_color(frame_summary(layered.scene, layered.layout(), outer)->color, {0, 0, 1, 1});
}

TEST(FrameSummary, ContentThatCannotBeSummarisedGivesNone) {
  // Each child gets a scene of its own, so one failing child cannot affect the next check.
  const auto with = [](domain::Node child) {
    SceneFixture fixture;
    const domain::NodeId holder = fixture.add(frame(100, 100));
    fixture.add(std::move(child), holder);
    return frame_summary(fixture.scene, fixture.layout(), holder);
  };
  domain::Image image;
  image.size = {10, 10};
  domain::SceneInstance instance;
  instance.size = {10, 10};
  domain::Node mask = frame(10, 10);
  mask.mask = true;
  domain::Node image_fill = frame(10, 10);
  // The node is an ordinary frame; its fill alone makes it fail, because an image paint has no
  // average colour.
  image_fill.data.get_if<domain::Frame>()->fill = {domain::Paint{domain::Paint::Image{}}};
  EXPECT_FALSE(with(new_node_owned_name("I", domain::NodeData{image})).has_value());
  EXPECT_FALSE(with(new_node_owned_name("N", domain::NodeData{domain::Note{}})).has_value());
  EXPECT_FALSE(with(new_node_owned_name("S", domain::NodeData{instance})).has_value());
  EXPECT_FALSE(with(mask).has_value());
  EXPECT_FALSE(with(image_fill).has_value());
}

TEST(FrameSummary, PaintAveragesAndTextInk) {
  domain::Gradient gradient;
  // The first stop sits at 0.9, so a mean weighted by position would come out much darker than the
  // expected 0.5.
  gradient.stops = {{{0, 0, 0, 1}, 0.9F}, {{1, 1, 1, 1}, 1}};
  expect_color(*paint_average(domain::Paint{domain::Paint::Gradient{gradient}}), {0.5F, 0.5F, 0.5F, 1});
  EXPECT_FALSE(paint_average(domain::Paint{domain::Paint::Image{}}).has_value());

  SceneFixture fixture;
  domain::Node label = testing::text("ink", 12);
  auto& text = *label.data.get_if<domain::Text>();
  // A fixed size pins the box to 100 by 20, so the expected ink does not hang on how the text is
  // measured.
  text.resize = domain::TextResize::Fixed;
  text.size = {100, 20};
  const domain::NodeId id = fixture.add(label);
  CoverageAccumulator accumulator;
  SummaryMap summaries;
  // Called directly because `summarize_frame` accepts only frames as its root. The clip is far
  // larger than the label, so nothing is cut off and the ink is 2000 * 0.1746875.
  const Coverage coverage =
      accumulate_coverage(fixture.scene, fixture.layout(), id, {}, {0, 0, 1000, 1000}, accumulator, summaries);
  EXPECT_NEAR(coverage[3], 349.375F, 1e-2F);
}

TEST(FrameSummary, EditsDropTheTouchedAncestorsButKeepOtherBars) {
  SceneFixture fixture;
  const domain::NodeId outer = fixture.add(frame(100, 100));
  const domain::NodeId inner = fixture.add(frame(50, 50), outer);
  const domain::NodeId deep = fixture.add(frame(10, 10, {1, 0, 0, 1}), inner);
  const domain::NodeId label = fixture.add(testing::text("other", 12));
  const auto layout = fixture.layout();
  ASSERT_TRUE(frame_summary(fixture.scene, layout, outer).has_value());
  DrawList list;
  list.zoom = 0.01F;
  // Puts an entry of another kind in the same scene's cache, for a node outside the edited branch.
  paint_text_bars(fixture.scene, label, *fixture.scene.node(label)->data.get_if<domain::Text>(), {}, list, 30, 15, 1);
  {
    SceneCacheEntry& entry = scene_cache_entry(fixture.scene);
    EXPECT_TRUE(entry.summaries.contains(outer));
    // Only `outer` was requested; `inner` is present because the walk summarises a nested clipping
    // frame through the same map.
    EXPECT_TRUE(entry.summaries.contains(inner));
    EXPECT_TRUE(entry.text_bars.contains(label));
  }
  // The edit is two levels below `outer`, so both ancestors' summaries must go, while the
  // unrelated label keeps its bars.
  ASSERT_TRUE(fixture.scene.edit_node(deep, [](domain::Node& n) { n.opacity = 0.5F; }));
  SceneCacheEntry& entry = scene_cache_entry(fixture.scene);
  EXPECT_FALSE(entry.summaries.contains(outer));
  EXPECT_FALSE(entry.summaries.contains(inner));
  EXPECT_TRUE(entry.text_bars.contains(label));
}

TEST(FrameSummary, SwatchOfATransparentSummaryDrawsNothing) {
  DrawList list;
  push_swatch({}, FrameSummary{{0, 0, 10, 10}, {0, 0, 0, 0}, 3}, list, 1, 1);
  EXPECT_TRUE(list.quads.empty());
  push_swatch({}, FrameSummary{{0, 0, 10, 10}, {0.25F, 0, 0, 0.5F}, 3}, list, 0.5F, 1);
  ASSERT_EQ(list.quads.size(), 1U);
  // Premultiplied 0.25 over alpha 0.5 is a straight red of 0.5; the opacity of 0.5 then lowers
  // only the alpha, to 0.25.
  expect_color(list.quads[0].color, {0.5F, 0, 0, 0.25F});
}

TEST(SubtreeBoundsCache, UnitesChildrenAndFollowsEdits) {
  SceneFixture fixture;
  const domain::NodeId holder = fixture.add(testing::group());
  domain::Node shadowed = frame(10, 10);
  shadowed.effects.push_back(testing::drop_shadow({10, 10}, 4, 0));
  const domain::NodeId child = fixture.add(shadowed, holder);
  domain::Node hidden = at(frame(10, 10), 500, 500);
  hidden.visible = false;
  const domain::NodeId hidden_id = fixture.add(hidden, holder);
  // A visible node at x = 100 under a hidden parent: it would widen the holder's bounds if hiding
  // did not cover the whole subtree.
  fixture.add(at(frame(10, 10), 100, 0), hidden_id);

  const SubtreeBounds bounds = cached_subtree_bounds(fixture.scene, fixture.layout(), holder);
  EXPECT_EQ(bounds.plain, (Rect{0, 0, 10, 10}));
  // The shadow reaches 10 of offset plus 4 of blur, and that 14 is added on every side, not just
  // towards the offset.
  EXPECT_EQ(bounds.visual, (Rect{-14, -14, 24, 24}));
  EXPECT_EQ(cached_subtree_bounds(fixture.scene, fixture.layout(), hidden_id), SubtreeBounds{});
  // An id the scene does not hold gives empty bounds, the same as a hidden node.
  EXPECT_EQ(cached_subtree_bounds(fixture.scene, fixture.layout(), domain::NodeId::fresh()), SubtreeBounds{});

  ASSERT_TRUE(fixture.scene.edit_node(child, [](domain::Node& n) { n.transform.translation.x = 5; }));
  // A stale entry would still say 0 to 10 here, so this shows that the edit reached the parent's
  // cached bounds.
  EXPECT_EQ(cached_subtree_bounds(fixture.scene, fixture.layout(), holder).plain, (Rect{5, 0, 15, 10}));
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::scene_draw
