/*
 * Checks wrapping, box size, placement and the drawn scene with a measure that gives characters a
 * fixed width, so that the expected numbers can be worked out by hand. Layout takes the window's
 * width and height as its fourth and fifth arguments.
 */
#include "ui/widgets/tooltip.hpp"

#include <gtest/gtest.h>

#include "ui/testing/fixed_advance_measure.hpp"

namespace florn::ui {
namespace FLORN_UNIT {

using testing::FixedAdvanceMeasure;

// In the run style every character is 6 wide.
TEST(Tooltip, WrapsInsideTheWindow) {
  FixedAdvanceMeasure measure;
  const std::string long_text(60, 'a');  // 360 wide
  // The window of 200 leaves a wrap of 168, so 60 characters become runs of 28, 28 and 4.
  const Tooltip wide = Tooltip::layout(long_text, std::nullopt, Rect{50, 50, 20, 20}, 200, 400, measure);
  EXPECT_LE(wide.width, 184.0F);
  for (const TooltipRun& run : wide.runs) EXPECT_LE(run.width, 168.0F);
  EXPECT_EQ(wide.runs[0].text, std::string(28, 'a'));  // 28 × 6 = 168
  EXPECT_EQ(wide.height, 24.0F + 16.0F * static_cast<float>(wide.runs.size() - 1));

  // A window of 20 leaves a wrap of 0, so each character takes its own line, at y 4, 20 and 36;
  // the height is 36 + 20.
  const Tooltip narrow = Tooltip::layout("abc", std::nullopt, Rect{0, 0, 10, 10}, 20, 400, measure);
  ASSERT_EQ(narrow.runs.size(), 3U);
  EXPECT_EQ(narrow.runs[2].text, "c");
  EXPECT_EQ(narrow.runs[2].y, 36.0F);
  EXPECT_EQ(narrow.width, 16.0F);
  EXPECT_EQ(narrow.height, 56.0F);
}

TEST(Tooltip, BreaksAfterWhiteSpaceAndAtLineFeeds) {
  FixedAdvanceMeasure measure;
  // Wrap width 168: "aaaa … " breaks after its last space.
  const Tooltip t = Tooltip::layout(std::string(20, 'a') + " " + std::string(20, 'b'), std::nullopt,
                                    Rect{0, 0, 10, 10}, 200, 400, measure);
  // 28 characters would fit, but the break goes back to just after the space, at 21; the space
  // stays at the end of the first run.
  ASSERT_EQ(t.runs.size(), 2U);
  EXPECT_EQ(t.runs[0].text, std::string(20, 'a') + " ");
  EXPECT_EQ(t.runs[1].text, std::string(20, 'b'));
  const Tooltip fed = Tooltip::layout("one\ntwo", std::nullopt, Rect{0, 0, 10, 10}, 400, 400, measure);
  ASSERT_EQ(fed.runs.size(), 2U);
  EXPECT_EQ(fed.runs[1].text, "two");
  EXPECT_EQ(fed.runs[1].y, 20.0F);
  EXPECT_EQ(fed.height, 40.0F);
}

TEST(Tooltip, DetailFollowsOnTheLineWhenItFits) {
  FixedAdvanceMeasure measure;
  const Tooltip t = Tooltip::layout("Move", std::string("V"), Rect{0, 0, 10, 10}, 400, 400, measure);
  ASSERT_EQ(t.runs.size(), 2U);
  EXPECT_FALSE(t.runs[0].muted);
  EXPECT_TRUE(t.runs[1].muted);
  EXPECT_EQ(t.runs[1].x, 8.0F + 24.0F + 8.0F);
  EXPECT_EQ(t.runs[1].y, 4.0F);
  // 30 characters are 180 wide and 136 are left after "Move" and the gap, so the detail starts a
  // new line.
  const Tooltip next = Tooltip::layout("Move", std::string(30, 'd'), Rect{0, 0, 10, 10}, 200, 400, measure);
  EXPECT_EQ(next.runs[1].x, 8.0F);
  EXPECT_EQ(next.runs[1].y, 20.0F);
  const Tooltip empty = Tooltip::layout("Move", std::string(), Rect{0, 0, 10, 10}, 200, 400, measure);
  EXPECT_EQ(empty.runs.size(), 1U);
}

TEST(Tooltip, PlacementStaysInsideTheWindow) {
  FixedAdvanceMeasure measure;
  const Tooltip below = Tooltip::layout("Tip", std::nullopt, Rect{100, 100, 40, 20}, 400, 400, measure);
  EXPECT_EQ(below.y, 124.0F);
  EXPECT_EQ(below.x, 100.0F + (40.0F - below.width) / 2.0F);
  const Tooltip above = Tooltip::layout("Tip", std::nullopt, Rect{100, 380, 40, 20}, 400, 400, measure);
  // Below the anchor the box would end at 380 + 20 + 4 + 24 = 428, past 400, so it goes above.
  EXPECT_EQ(above.y, 380.0F - 4.0F - 24.0F);
  const Tooltip left = Tooltip::layout("A longer tip", std::nullopt, Rect{0, 100, 10, 20}, 400, 400, measure);
  // Centred on the anchor, the box of 88 would start at -39.
  EXPECT_EQ(left.x, 8.0F);
}

TEST(Tooltip, SceneHoldsTheGroundAndRuns) {
  FixedAdvanceMeasure measure;
  const Tooltip t = Tooltip::layout("Move", std::string("V"), Rect{0, 0, 10, 10}, 400, 400, measure);
  // Layout takes no palette; the colours come in here, and the runs keep their places.
  const domain::Scene scene = Tooltip::scene(t, Palette::dark());
  EXPECT_EQ(scene.name(), "Tooltip");
  const domain::Node* ground = scene.node(role_id("tooltip/ground"));
  ASSERT_NE(ground, nullptr);
  EXPECT_EQ(ground->data.get_if<domain::Frame>()->fill, (std::vector{Palette::dark().solid(Token::Primary)}));
  const auto* muted = scene.node(role_id("tooltip/run/1"))->data.get_if<domain::Text>();
  EXPECT_EQ(muted->spans[0].style.color.alpha, 0.6F);
  EXPECT_EQ(muted->spans[0].style.weight, domain::FontWeight::Regular);
  EXPECT_EQ(scene.node(role_id("tooltip/run/0"))->data.get_if<domain::Text>()->spans[0].style.weight,
            domain::FontWeight::Medium);
}

}  // namespace
}  // namespace florn::ui
