/*
 * Checks that scroll deltas sent to a prepared home screen move the scroller under the pointer,
 * may overshoot its end, and settle back as the clock advances. Each test prepares its own render
 * from a fresh document, calls `scroll_by`, and reads the result both from the stored offset and
 * from the drawn quads, which must agree. Clock values passed to `advance_playback` count from the
 * latest delta, so the order is deltas first, then rising clocks.
 */
#include <gtest/gtest.h>

#include "renderer/interaction/prototype/screen_render.hpp"
#include "renderer/interaction/prototype/testing/playback_document.hpp"

namespace florn::renderer::prototype::playback {
namespace FLORN_UNIT {

using domain::NodeId;
using testing::PlaybackDocument;
using testing::span_of;

constexpr float kScrollTolerance = 1e-3F;

// The home screen at scale 1: view pixels are scene points.
PrototypeScreenRender home_screen(const PlaybackDocument& doc) {
  auto render = PrototypeScreenRender::prepare_with_overlays(doc.document, doc.artboard(doc.home), {}, {}, 375, 812);
  if (!render) throw std::runtime_error(render.error().message());
  return *render;
}

// The first quad recorded in the span of `rows` stands for the whole node; `place[1]` is its top
// edge. `at` throws when the span holds no quad in range.
float rows_y(const PrototypeScreenRender& render, const NodeId& rows) {
  return render.list->quads.at(span_of(*render.list, rows)->before.quads).place[1];
}

}  // namespace FLORN_UNIT

namespace {

using namespace FLORN_UNIT;

TEST(ScrollBy, APointOverNoScrollerScrollsNothing) {
  PlaybackDocument doc;
  PrototypeScreenRender render = home_screen(doc);
  // Holding the handle lets the test compare identity afterwards: a redraw with equal contents
  // would still fail.
  const auto list = render.list;
  const auto outcome = render.scroll_by(doc.document, {300, 50}, {0, 40});
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->value, (decltype(outcome->value){ScrollOutcome::NotScrolled{}}));
  EXPECT_TRUE(same_object(render.list, list));
  EXPECT_FALSE(render.scroll_animation);

  PrototypeScreenRender stray = render;
  // Only the scene id is swapped, for one the document does not hold, so the call must return an
  // error.
  stray.screen = PrototypeScreen{PrototypeScreen::Scene{domain::SceneId::fresh()}};
  EXPECT_FALSE(stray.scroll_by(doc.document, {100, 200}, {0, 40}));
}

TEST(ScrollBy, QuickDeltasPassTheEndThenSettleClampedWithoutCollecting) {
  PlaybackDocument doc;
  PrototypeScreenRender render = home_screen(doc);
  const auto first = render.scroll_by(doc.document, {100, 200}, {0, 550});
  ASSERT_TRUE(first);
  const auto* moved = std::get_if<ScrollOutcome::Scrolled>(&first->value);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->frame, doc.list);
  EXPECT_EQ(moved->offset, (base::Vec2{0, 550}));
  ASSERT_TRUE(render.scroll_animation);
  const auto collected = (*render.scroll_animation)->list;
  EXPECT_NEAR(rows_y(render, doc.rows), 100.0F - 550.0F, kScrollTolerance);

  // Within 80 ms the next delta adds to the unclamped offset: past the
  // 600 of room with a rubber band, while the rest stays clamped.
  const auto second = render.scroll_by(doc.document, {100, 200}, {0, 100});
  ASSERT_TRUE(second);
  const float shown = std::get<ScrollOutcome::Scrolled>(second->value).offset.y;
  EXPECT_GT(shown, 600.0F);
  EXPECT_LT(shown, 650.0F);
  // This reference is read before the clock moves; the animation it points into is gone by the
  // last step.
  const ScrollSettle& settle = **render.scroll_animation;
  // 550 + 100 = 650 is kept unclamped, while the resting offset is cut to the 600 limit.
  EXPECT_EQ(settle.raw, (base::Vec2{0, 650}));
  EXPECT_EQ(settle.settle, (base::Vec2{0, 600}));
  EXPECT_EQ(settle.max, (base::Vec2{0, 600}));
  EXPECT_TRUE(same_object(settle.list, collected)) << "refreshed in place, not collected again";
  EXPECT_NEAR(rows_y(render, doc.rows), 100.0F - shown, kScrollTolerance);

  ASSERT_TRUE(render.list->scroll_bars);
  ASSERT_FALSE((*render.list->scroll_bars)->empty());
  const std::uint64_t thumb = (*render.list->scroll_bars)->front().first;

  // Held for 80 ms, then eased to rest by 280 ms, the thumb showing.
  struct Step {
    std::uint64_t clock;
    float offset;
  };
  // At clock 180, 100 of the 200 ms between 80 and 280 have passed, so x = 0.5 and eased = 2 * 0.5
  // - 0.25 = 0.75: a quarter of the overshoot is left.
  const float x = 100.0F / 200.0F;
  const float eased = 2 * x - x * x;
  const std::vector<Step> steps = {
      {40, shown}, {80, shown}, {180, shown * (1 - eased) + 600 * eased}, {280, 600}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.clock);
    render.advance_playback(step.clock);
    EXPECT_NEAR(render.scrolls.of(doc.list).y, step.offset, kScrollTolerance);
    EXPECT_NEAR(rows_y(render, doc.rows), 100.0F - step.offset, kScrollTolerance);
    // The last step ends the animation, so there is no collected list left to compare then.
    if (render.scroll_animation) {
      EXPECT_TRUE(same_object((*render.scroll_animation)->list, collected));
    }
    EXPECT_EQ(render.list->quads.at(thumb).color[3], 1.0F);
  }
  EXPECT_FALSE(render.scroll_animation);

  // Quiet for 800 ms, the while-scrolling indicator is gone.
  render.advance_playback(280 + 800);
  EXPECT_EQ(render.list->quads.at(thumb).color[3], 0.0F);
}

}  // namespace
}  // namespace florn::renderer::prototype::playback
