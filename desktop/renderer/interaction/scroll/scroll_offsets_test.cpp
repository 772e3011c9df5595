/*
 * Checks how stored scroll offsets turn into node positions, scroll ranges, hit targets and drawn
 * indicators. Each test builds a small scene, takes its resolved layout and gives ScrollOffsets a
 * value for some frames; world_of then shows where a node lands. Offsets live outside the scene,
 * so a test can change them and query the same layout again. Many tests share the Screen scene,
 * whose content is 1500 tall in a 300-tall viewport, and their expected numbers follow from those
 * sizes.
 */
#include "renderer/interaction/scroll/scroll_offsets.hpp"

#include <gtest/gtest.h>

#include "domain/layout/testing/layout_fixture.hpp"
#include "renderer/interaction/layout/layout_cache.hpp"
#include "renderer/interaction/scroll/scroll_indicators.hpp"

namespace florn::renderer::scroll {
namespace FLORN_UNIT {

using namespace domain::layout::testing;

// A frame of the given size that scrolls along one axis setting. The Frame data is reached without
// a check, so frame_node has to hand back a node holding a Frame.
domain::Node scroller(float w, float h, domain::ScrollAxis axis, float x = 0, float y = 0) {
  domain::Node node = frame_node(w, h);
  node.transform.translation = {x, y, 0};
  node.data.get_if<domain::Frame>()->scroll = axis;
  return node;
}

// Replaces the whole translation rather than adding to it, so the position is relative to the
// parent the node is added under.
domain::Node at(domain::Node node, float x, float y) {
  node.transform.translation = {x, y, 0};
  return node;
}

// The node sticks to the top edge with an inset of 0, so a held node sits exactly at y 0 of a
// scroller placed at the origin.
domain::Node sticky(domain::Node node, domain::StickyUntil until) {
  node.scroll_position.kind = domain::ScrollPosition::Sticky{domain::StickyEdge::Top, 0.0F, until};
  return node;
}

// A 200 × 300 vertical scroller at the origin holding a 500-tall section
// with a sticky header at y 100, a fixed badge, and a 1000-tall block at
// y 500 whose first child scrolls horizontally.
struct Screen {
  domain::Scene scene = empty_scene();
  domain::NodeId scroll;
  domain::NodeId section;
  domain::NodeId header;
  domain::NodeId badge;
  domain::NodeId tall;
  domain::NodeId inner;

  // Parents are added before their children because each add returns the id the next call needs.
  // The header's release rule is the one part that varies between tests.
  explicit Screen(domain::StickyUntil until = domain::StickyUntil::ParentEnds) {
    scroll = add(scene, scene.root(), scroller(200, 300, domain::ScrollAxis::Vertical));
    section = add(scene, scroll, frame_node(200, 500));
    header = add(scene, section, sticky(at(frame_node(200, 40), 0, 100), until));
    domain::Node fixed = at(frame_node(20, 20), 10, 10);
    fixed.scroll_position.kind = domain::ScrollPosition::Fixed{};
    badge = add(scene, scroll, fixed);
    tall = add(scene, scroll, at(frame_node(200, 1000), 0, 500));
    inner = add(scene, tall, scroller(100, 100, domain::ScrollAxis::Horizontal));
    // 300 wide inside a 100-wide horizontal scroller, which gives the inner frame a range of 200.
    add(scene, inner, frame_node(300, 50));
  }

  // The result of world_of is dereferenced without a check, so the node must belong to this scene.
  [[nodiscard]] base::Affine2 world(const ScrollOffsets& offsets, const domain::NodeId& node) const {
    return *offsets.world_of(scene, *layout::of(scene), node);
  }
};

TEST(ScrollOffsets, AxisMasksTheStoredOffset) {
  domain::Scene scene = empty_scene();
  const auto frame = add(scene, scene.root(), scroller(100, 100, domain::ScrollAxis::Horizontal));
  const auto child = add(scene, frame, frame_node(400, 400));
  domain::Node still = frame_node(100, 100);
  const auto plain = add(scene, scene.root(), still);
  const auto plain_child = add(scene, plain, frame_node(10, 10));
  ScrollOffsets offsets;
  // Both components are stored, yet only x may move the child: the frame scrolls horizontally, so
  // the expected shift is -30 in x and 0 in y.
  offsets.set(frame, 30, 40);
  offsets.set(plain, 30, 40);  // a frame without an axis never scrolls
  const auto resolved = layout::of(scene);
  const auto w = offsets.world_of(scene, *resolved, child);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->e, -30.0F);
  EXPECT_EQ(w->f, 0.0F);
  EXPECT_EQ(offsets.world_of(scene, *resolved, plain_child)->e, 0.0F);
  // An id the layout doesn't know gives no transform, while asking for its offset gives zero.
  EXPECT_FALSE(offsets.world_of(scene, *resolved, domain::NodeId::fresh()));
  EXPECT_EQ(offsets.of(domain::NodeId::fresh()), (base::Vec2{0, 0}));
}

TEST(ScrollOffsets, FixedNodesKeepTheirScreenPlace) {
  Screen screen;
  for (const float y : {0.0F, 35.0F, 700.0F}) {
    ScrollOffsets offsets;
    offsets.set(screen.scroll, 0, y);
    const base::Affine2 w = screen.world(offsets, screen.badge);
    EXPECT_EQ(w.e, 10.0F) << y;
    EXPECT_EQ(w.f, 10.0F) << y;
    // The block is an ordinary child and moves by the full offset, to 465 at offset 35 and -200 at
    // 700. This shows that the badge stays put because it is fixed, not because nothing scrolled.
    EXPECT_EQ(screen.world(offsets, screen.tall).f, 500.0F - y);
  }
}

TEST(ScrollOffsets, StickyTopHoldsUntilItsParentEnds) {
  struct Case {
    domain::StickyUntil until;
    float offset;
    float shown_y;
  };
  // The header starts at y 100 in a 500-tall section and is 40 tall. At offset 50 it is simply at
  // 100 - 50 = 50; at 200 it would be at -100 and is held at 0. At 460 the section's end is at y
  // 40, just enough room for the header; at 500 the end is at 0 and pushes it to -40. With frame
  // ends the section doesn't matter, so it stays at 0 even at 1200, the largest offset.
  const Case cases[] = {
      {domain::StickyUntil::ParentEnds, 50, 50},   {domain::StickyUntil::ParentEnds, 200, 0},
      {domain::StickyUntil::ParentEnds, 460, 0},   {domain::StickyUntil::ParentEnds, 500, -40},
      {domain::StickyUntil::FrameEnds, 50, 50},    {domain::StickyUntil::FrameEnds, 500, 0},
      {domain::StickyUntil::FrameEnds, 1200, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.until) << " at " << c.offset);
    Screen screen(c.until);
    ScrollOffsets offsets;
    offsets.set(screen.scroll, 0, c.offset);
    EXPECT_FLOAT_EQ(screen.world(offsets, screen.header).f, c.shown_y);
  }
}

TEST(ScrollOffsets, StickyWithoutAScrollerOrDirectlyInTheFrame) {
  // Directly in the scrolling frame: as with frame ends.
  domain::Scene scene = empty_scene();
  const auto frame = add(scene, scene.root(), scroller(200, 300, domain::ScrollAxis::Vertical));
  const auto stuck = add(scene, frame, sticky(at(frame_node(200, 40), 0, 100), domain::StickyUntil::ParentEnds));
  // Makes the content 2010 tall, so the offset of 1500 used below lies within the range of 1710.
  add(scene, frame, at(frame_node(10, 10), 0, 2000));
  // No scrolling frame above: scrolls with its parent.
  const auto plain = add(scene, scene.root(), frame_node(100, 100));
  const auto loose = add(scene, plain, sticky(at(frame_node(10, 10), 0, 30), domain::StickyUntil::ParentEnds));
  ScrollOffsets offsets;
  offsets.set(frame, 0, 1500);
  const auto resolved = layout::of(scene);
  // Unheld, the header would be at 100 - 1500 = -1400.
  EXPECT_FLOAT_EQ(offsets.world_of(scene, *resolved, stuck)->f, 0.0F);
  EXPECT_FLOAT_EQ(offsets.world_of(scene, *resolved, loose)->f, 30.0F);
}

TEST(ScrollOffsets, MaxOffsetCountsOnlyVisibleScrollingContent) {
  Screen screen;
  const auto resolved = layout::of(screen.scene);
  // The section and the tall block end at 500 + 1000 = 1500, less the 300-tall viewport. The
  // content is exactly as wide as the viewport, so x has no range.
  EXPECT_EQ(max_offset(screen.scene, *resolved, screen.scroll, 200, 300), (base::Vec2{0, 1200}));
  // The clipping inner frame's own box counts, its wide child does not.
  EXPECT_EQ(max_offset(screen.scene, *resolved, screen.tall, 200, 1000), (base::Vec2{0, 0}));
  // 300 of content less 100 of viewport leaves 200 along x.
  EXPECT_EQ(max_offset(screen.scene, *resolved, screen.inner, 100, 100), (base::Vec2{200, 0}));

  domain::Scene scene = empty_scene();
  const auto frame = add(scene, scene.root(), scroller(100, 100, domain::ScrollAxis::Both));
  // Each of the three children is 500 × 500 in a 100 × 100 frame and would give a range of 400 on
  // both axes if it counted. Being hidden, a mask or fixed takes it out of the measure.
  domain::Node hidden = frame_node(500, 500);
  hidden.visible = false;
  add(scene, frame, hidden);
  domain::Node mask = frame_node(500, 500);
  mask.mask = true;
  add(scene, frame, mask);
  domain::Node fixed = frame_node(500, 500);
  fixed.scroll_position.kind = domain::ScrollPosition::Fixed{};
  add(scene, frame, fixed);
  EXPECT_EQ(max_offset(scene, *layout::of(scene), frame, 100, 100), (base::Vec2{0, 0}));
  // An unknown frame has no range rather than being an error.
  EXPECT_EQ(max_offset(scene, *layout::of(scene), domain::NodeId::fresh(), 100, 100), (base::Vec2{0, 0}));
}

TEST(ScrollOffsets, ScrollableAtFindsTheInnermostFrame) {
  Screen screen;
  const auto resolved = layout::of(screen.scene);
  const auto root = screen.scene.root();
  ScrollOffsets offsets;
  EXPECT_EQ(scrollable_at(screen.scene, *resolved, offsets, root, 50, 50), screen.scroll);
  EXPECT_EQ(scrollable_at(screen.scene, *resolved, offsets, root, 200, 300), screen.scroll);  // on the edge
  // Without an offset the inner frame covers y 500 to 600, so the point is inside it but below the
  // outer frame's 300-tall box.
  EXPECT_FALSE(scrollable_at(screen.scene, *resolved, offsets, root, 50, 550));  // clipped away
  offsets.set(screen.scroll, 0, 500);
  // Scrolling by 500 brings the inner frame up to y 0 to 100, under the point.
  EXPECT_EQ(scrollable_at(screen.scene, *resolved, offsets, root, 50, 50), screen.inner);
  // x 150 is past the inner frame's width of 100, so the search ends at the outer frame.
  EXPECT_EQ(scrollable_at(screen.scene, *resolved, offsets, root, 150, 50), screen.scroll);
}

TEST(ScrollOffsets, PathsAndRemovalUnderARoot) {
  Screen screen;
  // A path includes both its ends, so a node's path from itself is that node alone.
  EXPECT_EQ(path_from(screen.scene, screen.scroll, screen.scroll), (std::vector<domain::NodeId>{screen.scroll}));
  EXPECT_EQ(path_from(screen.scene, screen.scroll, screen.header),
            (std::vector<domain::NodeId>{screen.scroll, screen.section, screen.header}));
  // The badge is a sibling of the section, not below it, so there is no path.
  EXPECT_FALSE(path_from(screen.scene, screen.section, screen.badge));
  ScrollOffsets offsets;
  offsets.set(screen.scroll, 0, 5);
  offsets.set(screen.inner, 5, 0);
  // Removal reaches the frames below the given root and spares the ones above it: the inner
  // frame's offset goes, the outer one's stays.
  offsets.remove_under(screen.scene, screen.tall);
  EXPECT_TRUE(offsets.contains(screen.scroll));
  EXPECT_FALSE(offsets.contains(screen.inner));
}

TEST(ScrollIndicators, ShowWhenScrolledOrAlways) {
  Screen screen;
  const auto resolved = layout::of(screen.scene);
  scene_draw::DrawList list;
  ScrollOffsets offsets;
  push_scroll_indicators(screen.scene, *resolved, screen.scroll, base::Affine2{}, offsets, list);
  EXPECT_TRUE(list.quads.empty());  // while scrolling, never scrolled
  // 1200 is the end of the range, so the indicator has to touch the bottom of the viewport.
  offsets.set(screen.scroll, 0, 1200);
  push_scroll_indicators(screen.scene, *resolved, screen.scroll, base::Affine2{1, 0, 0, 1, 5, 0}, offsets, list);
  ASSERT_EQ(list.quads.size(), 1U);
  // The indicator takes the share of the viewport that the viewport takes of the content: 300 ×
  // 300 / 1500 = 60, which puts its top at 240.
  const float length = 300.0F * 300.0F / 1500.0F;
  // The bar is 1.5 thick and lies against the right edge, 200 - 1.5 = 198.5; the transform given
  // above adds 5.
  EXPECT_FLOAT_EQ(list.quads[0].place[0], 5.0F + 198.5F);
  EXPECT_FLOAT_EQ(list.quads[0].place[1], 300.0F - length);
  EXPECT_FLOAT_EQ(list.quads[0].place[3], length);
  EXPECT_EQ(list.quads[0].radius[0], 0.75F);
  ASSERT_TRUE(list.scroll_bars);
  EXPECT_EQ((*list.scroll_bars)->front(), (scene_draw::ScrollBar{0, 0}));
  EXPECT_EQ(list.ops.back(), (scene_draw::DrawOp{scene_draw::DrawOp::Quads, 0, 1}));
}

TEST(ScrollIndicators, AlwaysShowsWhenContentOverflowsAndNeverLongerThanTheViewport) {
  domain::Scene scene = empty_scene();
  domain::Node wide = scroller(100, 50, domain::ScrollAxis::Both);
  wide.data.get_if<domain::Frame>()->scrollbars = domain::ScrollbarMode::Always;
  const auto frame = add(scene, scene.root(), wide);
  add(scene, frame, frame_node(100000, 50));  // overflows along x only
  domain::Node fits = scroller(100, 50, domain::ScrollAxis::Both);
  fits.data.get_if<domain::Frame>()->scrollbars = domain::ScrollbarMode::Always;
  const auto fitting = add(scene, scene.root(), fits);
  add(scene, fitting, frame_node(20, 20));
  const auto resolved = layout::of(scene);
  scene_draw::DrawList list;
  push_scroll_indicators(scene, *resolved, fitting, base::Affine2{}, ScrollOffsets{}, list);
  // Content of 20 × 20 fits in 100 × 50, so even the Always mode has nothing to show. The list is
  // still empty and can be reused for the overflowing frame.
  EXPECT_TRUE(list.quads.empty());
  push_scroll_indicators(scene, *resolved, frame, base::Affine2{}, ScrollOffsets{}, list);
  ASSERT_EQ(list.quads.size(), 1U);  // horizontal only, at the start
  EXPECT_FLOAT_EQ(list.quads[0].place[0], 0.0F);
  // 50 - 1.5, against the bottom edge.
  EXPECT_FLOAT_EQ(list.quads[0].place[1], 48.5F);
  // The proportional length would be 100 × 100 / 100000 = 0.1, so the minimum of 1.5 applies.
  EXPECT_FLOAT_EQ(list.quads[0].place[2], 1.5F);  // the shortest indicator
  EXPECT_EQ((*list.scroll_bars)->front(), (scene_draw::ScrollBar{0, 1}));  // always
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::scroll
