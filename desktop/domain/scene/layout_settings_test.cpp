/*
 * Checks the validity rules of `AutoLayout` and `Sizing` with tables of named cases around the
 * limits 0 and 100000, plus NaN, infinity and negative zero. Each row is built by a small helper
 * and its name is traced, so a failure tells which row broke.
 */
#include "domain/scene/layout_settings.hpp"

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace florn::domain {
namespace FLORN_UNIT {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// Sets every field other than gap and padding away from its default, so the valid rows also show
// that those fields do not affect the verdict.
AutoLayout layout(float gap, Padding padding) {
  return AutoLayout{.direction = LayoutDirection::Vertical,
                    .gap = gap,
                    .padding = padding,
                    .primary = PrimaryAlign::SpaceBetween,
                    .cross = CrossAlign::Stretch,
                    .wrap = true};
}

TEST(AutoLayout, IsValidChecksGapAndPadding) {
  struct Case {
    std::string name;
    AutoLayout layout;
    bool valid;
  };
  // Padding values are listed top, right, bottom, left, and each failing padding row spoils a
  // single side, so leaving one side out of the check would be noticed. Floats near 100000 are
  // 1/128 apart, so 100000.5 is held exactly and lies above the limit.
  const std::vector<Case> cases = {
      {"zero", layout(0.0F, {}), true},
      {"gap 100000", layout(100000.0F, {}), true},
      {"gap -1", layout(-1.0F, {}), false},
      {"gap 100000.5", layout(100000.5F, {}), false},
      {"gap NaN", layout(nan, {}), false},
      {"padding -0", layout(8.0F, {-0.0F, -0.0F, -0.0F, -0.0F}), true},
      {"padding top negative", layout(8.0F, {-1.0F, 0.0F, 0.0F, 0.0F}), false},
      {"padding right too large", layout(8.0F, {0.0F, 100001.0F, 0.0F, 0.0F}), false},
      {"padding bottom infinite",
       layout(8.0F, {0.0F, 0.0F, std::numeric_limits<float>::infinity(), 0.0F}), false},
      {"padding left NaN", layout(8.0F, {0.0F, 0.0F, 0.0F, nan}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.layout.is_valid(), c.valid);
  }
}

TEST(Sizing, IsValidChecksBoundsOnBothAxes) {
  const auto axis = [](std::optional<float> min, std::optional<float> max) {
    return AxisSizing{.mode = SizingMode::Fixed, .min = min, .max = max};
  };
  struct Case {
    std::string name;
    AxisSizing axis;
    bool valid;
  };
  // Rows with one bound show that an absent partner is not read as 0: min 100000 alone passes,
  // though it would fail against a maximum of 0.
  const std::vector<Case> cases = {
      {"no bounds", axis(std::nullopt, std::nullopt), true},
      {"min 10 max 10", axis(10.0F, 10.0F), true},
      {"min 20 max 10", axis(20.0F, 10.0F), false},
      {"max alone of 0", axis(std::nullopt, 0.0F), true},
      {"min alone of -0", axis(-0.0F, std::nullopt), true},
      {"NaN min", axis(nan, std::nullopt), false},
      {"NaN max over a min", axis(5.0F, nan), false},
      {"min 100000", axis(100000.0F, std::nullopt), true},
      {"max 100000.5", axis(std::nullopt, 100000.5F), false},
      {"negative max", axis(std::nullopt, -1.0F), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An axis without bounds is valid, so in the next two checks the verdict comes from the axis
    // under test, first as width and then as height.
    const AxisSizing free = axis(std::nullopt, std::nullopt);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((Sizing{.width = c.axis, .height = free}.is_valid()), c.valid);
    EXPECT_EQ((Sizing{.width = free, .height = c.axis}.is_valid()), c.valid);
    AxisSizing filling = c.axis;
    // Repeating the row under another mode must give the same verdict.
    filling.mode = SizingMode::Hug;
    EXPECT_EQ((Sizing{.width = filling, .height = filling}.is_valid()), c.valid);
  }
}

}  // namespace
}  // namespace florn::domain
