/*
 * Checks the scroll gesture code against small scenes whose geometry can be worked out by hand.
 * Two fixtures supply them: a vertical frame of stacked rows for limits and snapping, and a
 * scrolling frame inside another for scroll targets and start positions. Each check hands over the
 * scene, a layout or a ScrollOffsets owned by the test, and compares the resulting offset or
 * message. The expected numbers follow from child positions, viewport height and the room left
 * below it.
 */
#include "renderer/interaction/scroll/scroll_gestures.hpp"

#include <gtest/gtest.h>

#include "domain/layout/testing/layout_fixture.hpp"
#include "renderer/interaction/layout/layout_cache.hpp"

namespace florn::renderer::scroll {
namespace FLORN_UNIT {

using namespace domain::layout::testing;

// Takes the node by value and overwrites its whole translation, so the result of a builder can be
// placed on its way into add().
domain::Node placed(domain::Node node, float x, float y) {
  node.transform.translation = {x, y, 0};
  return node;
}

// Setting a scroll axis is what turns a plain frame into a scrolling one; with Vertical, the x
// part of an offset has no effect.
domain::Node scrolling(float w, float h, bool bounce = true) {
  domain::Node node = frame_node(w, h);
  auto& frame = *node.data.get_if<domain::Frame>();
  frame.scroll = domain::ScrollAxis::Vertical;
  frame.bounce = bounce;
  return node;
}

// A 200 × 400 vertical frame with children at y 0, 300 and 600 (content
// to 1100, so 700 of room).
struct Column {
  domain::Scene scene = empty_scene();
  domain::NodeId frame;
  std::vector<domain::NodeId> rows;

  explicit Column(bool bounce) {
    frame = add(scene, scene.root(), scrolling(200, 400, bounce));
    rows.push_back(add(scene, frame, placed(frame_node(200, 300), 0, 0)));
    rows.push_back(add(scene, frame, placed(frame_node(200, 300), 0, 300)));
    rows.push_back(add(scene, frame, placed(frame_node(200, 500), 0, 600)));
  }
};

// The banded offsets come out of float arithmetic, so they are compared with a margin and not
// exactly.
constexpr float tolerance = 1e-3F;

TEST(ScrollGesture, ClampsOrRubberBands) {
  struct Case {
    bool bounce;
    base::Vec2 requested;
    base::Vec2 shown;
  };
  // The band for an overshoot of 100 on a viewport of 400: 0.55 · 100 / 400 = 0.1375, and 400 · (1
  // − 1 / 1.1375) ≈ 48.35. Both bounce cases overshoot by 100 (800 against 700, and −100 against
  // 0), so one value serves both ends.
  const float band = 400.0F * (1.0F - 1.0F / (1.0F + 0.55F * 100.0F / 400.0F));
  EXPECT_NEAR(band, 48.35F, 0.01F);
  const Case cases[] = {
      {false, {0, 800}, {0, 700}}, {false, {0, -50}, {0, 0}},         {true, {0, 800}, {0, 700 + band}},
      {true, {0, -100}, {0, -band}}, {true, {30, 350}, {0, 350}},  // a vertical frame never moves along x
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.bounce << " " << c.requested.y);
    Column column(c.bounce);
    const auto shown = gesture_offset(column.scene, *layout::of(column.scene), column.frame, c.requested);
    EXPECT_NEAR(shown.x, c.shown.x, tolerance);
    EXPECT_NEAR(shown.y, c.shown.y, tolerance);
  }
  // A row gets no scroll axis from the fixture, so the request of (5, 5) yields a zero offset.
  Column column(true);
  EXPECT_EQ(gesture_offset(column.scene, *layout::of(column.scene), column.rows[0], {5, 5}), (base::Vec2{0, 0}));
}

TEST(ScrollSettle, SnapsToChildrenAndPages) {
  Column column(true);
  const auto& scene = column.scene;
  struct Case {
    float requested;
    domain::ScrollSnap snap;
    float rest;
  };
  // With snapping off, the request is just clamped to the room of 700. A page is one viewport,
  // 400: 150 / 400 = 0.375 goes back to page 0, while 250 / 400 = 0.625 goes on to 400.
  const Case cases[] = {
      {420, domain::ScrollSnap::Off, 420},      {900, domain::ScrollSnap::Off, 700},
      {420, domain::ScrollSnap::Children, 300},  // 120 from 300, 180 from 600
      {450, domain::ScrollSnap::Children, 300},  // a tie: the first child wins
      {690, domain::ScrollSnap::Children, 600},
      {150, domain::ScrollSnap::Page, 0},        {250, domain::ScrollSnap::Page, 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.requested << " snap " << static_cast<int>(c.snap));
    EXPECT_EQ(settle_offset(scene, *layout::of(scene), column.frame, {0, c.requested}, c.snap),
              (base::Vec2{0, c.rest}));
  }
  // Hidden children are never targets.
  domain::Scene hidden = scene;
  // The edit is made on a copy. With the row at 300 hidden, the candidates near 420 are 0 (420
  // away) and 600 (180 away), so 600 wins where 300 did before.
  ASSERT_TRUE(hidden.edit_node(column.rows[1], [](domain::Node& n) { n.visible = false; }));
  EXPECT_EQ(settle_offset(hidden, *layout::of(hidden), column.frame, {0, 420}, domain::ScrollSnap::Children),
            (base::Vec2{0, 600}));

  // Pages of 500 over 1500 of room.
  domain::Scene pages = empty_scene();
  const auto frame = add(pages, pages.root(), scrolling(100, 500));
  add(pages, frame, frame_node(100, 2000));
  // The nearest page wins: 740 / 500 = 1.48 goes to 500, 760 / 500 = 1.52 to 1000, and 1490 / 500
  // = 2.98 to 1500, which is also the end of the room.
  for (const auto& [requested, rest] : {std::pair{740.0F, 500.0F}, {760.0F, 1000.0F}, {1490.0F, 1500.0F}}) {
    EXPECT_EQ(settle_offset(pages, *layout::of(pages), frame, {0, requested}, domain::ScrollSnap::Page),
              (base::Vec2{0, rest}))
        << requested;
  }
}

// An outer 200 × 150 frame holding a filler and, at y 100, an inner
// 200 × 200 frame with a 1000-tall filler and a target at y 500.
struct Nested {
  domain::Scene scene = empty_scene();
  // The last two ids exist for the refusals: plain lies outside both scrolling frames, and
  // empty_group has neither a box of its own nor children to derive one from.
  domain::NodeId outer, inner, target, plain, empty_group;

  Nested() {
    outer = add(scene, scene.root(), scrolling(200, 150));
    add(scene, outer, frame_node(200, 1000));
    inner = add(scene, outer, placed(scrolling(200, 200), 0, 100));
    add(scene, inner, frame_node(200, 1000));
    target = add(scene, inner, placed(frame_node(50, 50), 20, 500));
    plain = add(scene, scene.root(), frame_node(10, 10));
    empty_group = add(scene, inner, make_node(domain::NodeData{domain::Group{}}));
  }
};

TEST(ScrollDestination, MovesOnlyTheNearestScroller) {
  Nested n;
  const auto root = n.scene.root();
  ScrollOffsets offsets;
  // The inner frame is already scrolled by 100, yet the expected answer is the target's place in
  // the content, 500, and not the remaining distance of 400.
  offsets.set(n.inner, 0, 100);
  EXPECT_EQ(destination(n.scene, root, n.target, offsets, false, std::nullopt),
            (ScrollDestination{n.inner, {0, 500}}));
  // In start mode only the designated frame may move; the inner frame's
  // offset counts.
  EXPECT_EQ(destination(n.scene, root, n.target, offsets, true, n.outer), (ScrollDestination{n.outer, {0, 500}}));
  // With the inner frame unscrolled, the target lies 100 + 500 = 600 down the outer content; the
  // inner offset of 100 in the case before brought that to 500.
  EXPECT_EQ(destination(n.scene, root, n.target, ScrollOffsets{}, true, n.outer),
            (ScrollDestination{n.outer, {0, 600}}));
}

TEST(ScrollDestination, RefusalsNameTheTarget) {
  Nested n;
  const auto root = n.scene.root();
  // error() is read without checking for success first, so this helper is for targets that must be
  // refused.
  const auto refusal = [&](const domain::NodeId& from, const domain::NodeId& target) {
    return destination(n.scene, from, target, ScrollOffsets{}, false, std::nullopt).error().message();
  };
  // plain has no scrolling frame above it either, so this also fixes which of the two refusals is
  // reported.
  EXPECT_EQ(refusal(n.inner, n.plain),
            fmt::format("scroll target {} is not on the current prototype screen", n.plain.to_string()));
  EXPECT_EQ(refusal(root, n.plain),
            fmt::format("scroll target {} has no scrolling frame above it on this screen; give one of its ancestor "
                        "frames a scroll axis first",
                        n.plain.to_string()));
  // The group is on the screen and under a scrolling frame, which leaves the missing box as the
  // reason.
  EXPECT_EQ(refusal(root, n.empty_group),
            fmt::format("scroll target {} has no box to bring into view", n.empty_group.to_string()));
}

TEST(ScrollStart, StartLayersSetOffsetsInnerFirst) {
  Nested n;
  ASSERT_TRUE(n.scene.edit_node(n.inner, [&](domain::Node& node) {
    node.data.get_if<domain::Frame>()->start.kind = domain::ScrollStart::Layer{n.target};
  }));
  ASSERT_TRUE(n.scene.edit_node(n.outer, [&](domain::Node& node) {
    node.data.get_if<domain::Frame>()->start.kind = domain::ScrollStart::Layer{n.target};
  }));
  const auto lone = add(n.scene, n.scene.root(), scrolling(100, 100));
  ASSERT_TRUE(n.scene.edit_node(lone, [&](domain::Node& node) {
    node.data.get_if<domain::Frame>()->start.kind = domain::ScrollStart::Layer{n.target};  // not under it
  }));
  ScrollOffsets offsets;
  // The order shows in the outer result: with the inner frame settled at 500 first, the target
  // lies at 100 in the outer frame. Had the outer frame gone first, it would have seen the target
  // at 600.
  apply_start_offsets(n.scene, n.scene.root(), n.scene.root(), offsets);
  EXPECT_EQ(offsets.of(n.inner), (base::Vec2{0, 500}));
  EXPECT_EQ(offsets.of(n.outer), (base::Vec2{0, 100}));  // 100 − 500 + 500
  // Asks contains() because of() returns (0, 0) for a frame without an entry too, which would not
  // tell the cases apart.
  EXPECT_FALSE(offsets.contains(lone));
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::scroll
