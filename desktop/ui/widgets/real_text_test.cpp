// The measuring behaviours of the kit (middle truncation, caret hit index,
// tooltip wrapping) run against the real text engine's measure.

#include <gtest/gtest.h>

#include "renderer/passes/text/measure.hpp"
#include "ui/testing/chrome_surface.hpp"
#include "ui/widgets/text_field.hpp"
#include "ui/widgets/tooltip.hpp"
#include "ui/widgets/window_surface.hpp"

namespace florn::ui {
namespace FLORN_UNIT {

using renderer::layout::Shaper;

// The span has no text of its own and only carries font and size; the measured string is passed
// separately.
float line_width(const std::string& text, float size) {
  Shaper shaper;
  return TextField::measure_width(text, chrome_span("", "Inter", size, domain::Rgba{0, 0, 0, 1}), shaper);
}

TEST(RealText, MiddleTruncationFitsTheBox) {
  // Each box is made from the measured width of the expected result plus 0.01, so rounding cannot
  // push it out. With room for three letters the head keeps two and the tail one. A box of 1 still
  // yields the bare ellipsis.
  const struct {
    float width;
    std::string expected;
  } cases[] = {{line_width("ab\u2026ef", 12) + 0.01F, "ab\u2026ef"},
               {line_width("ab\u2026f", 12) + 0.01F, "ab\u2026f"},
               {1.0F, "\u2026"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    Shaper shaper;
    EXPECT_EQ(testing::truncated_text("abcdef", c.width, shaper), c.expected);
  }
}

TEST(RealText, HitIndexSplitsCharactersInHalves) {
  Shaper shaper;
  const domain::TextSpan style = chrome_span("", "Inter", 13, domain::Rgba{0, 0, 0, 1});
  const float a = line_width("a", 13);
  const float ab = line_width("ab", 13);
  const float abc = line_width("abc", 13);
  // Half a unit either side of the middle of "a" decides between the caret before it and after it.
  EXPECT_EQ(TextField::hit_index("abc", style, shaper, false, a / 2 - 0.5F), 0U);
  EXPECT_EQ(TextField::hit_index("abc", style, shaper, false, a / 2 + 0.5F), 1U);
  // Past the middle of the last letter the index is 3, the end of the text.
  EXPECT_EQ(TextField::hit_index("abc", style, shaper, false, (ab + abc) / 2 + 0.5F), 3U);
  EXPECT_EQ(TextField::prefix_width("abc", style, shaper, 2), ab);
}

TEST(RealText, TooltipsWrapInsideTheWindow) {
  Shaper shaper;
  const Tooltip wide = Tooltip::layout("A tooltip long enough to wrap over more than one line in a small window",
                                       std::nullopt, Rect{50, 50, 20, 20}, 200, 400, shaper);
  EXPECT_GT(wide.runs.size(), 1U);
  EXPECT_LE(wide.width, 184.0F);
  for (const TooltipRun& run : wide.runs) EXPECT_LE(run.width, 168.0F);
  EXPECT_EQ(wide.height, 24.0F + 16.0F * static_cast<float>(wide.runs.size() - 1));
  // A window of 20 is smaller than those two allowances together, so each letter falls on its own
  // line.
  const Tooltip narrow = Tooltip::layout("abc", std::nullopt, Rect{0, 0, 10, 10}, 20, 400, shaper);
  ASSERT_EQ(narrow.runs.size(), 3U);
  // One line is 24 high and each further one adds 16: 24 + 2 × 16 = 56.
  EXPECT_EQ(narrow.height, 56.0F);
}

}  // namespace FLORN_UNIT
}  // namespace florn::ui
