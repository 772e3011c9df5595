/*
 * Checks the stroke that `Stroke::solid` builds and the reach that `outset` and `strokes_outset`
 * work out. The reach cases start from `aligned`, which varies alignment and width over one
 * enabled black paint, so a result of 0 there comes from the alignment or the width and not from a
 * missing paint.
 */
#include "domain/paint/stroke.hpp"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace florn::domain {
namespace FLORN_UNIT {

constexpr Rgba black{0.0F, 0.0F, 0.0F, 1.0F};

Stroke aligned(StrokeAlignment alignment, float width) {
  Stroke stroke = Stroke::solid(black, width);
  stroke.alignment = alignment;
  return stroke;
}

TEST(Stroke, SolidBuildsTheDefaultStroke) {
  const Stroke stroke = Stroke::solid(black, 3.0F);
  EXPECT_EQ(stroke.paints, Paint::one(black));
  EXPECT_EQ(stroke.width, 3.0F);
  EXPECT_EQ(stroke.alignment, StrokeAlignment::Center);
  EXPECT_EQ(stroke.cap, StrokeCap::Butt);
  EXPECT_EQ(stroke.join, StrokeJoin::Miter);
  EXPECT_EQ(stroke.miter_limit, 4.0F);
  EXPECT_TRUE(stroke.dashes.empty());
  EXPECT_EQ(stroke.dash_offset, 0.0F);
}

TEST(Stroke, OutsetDependsOnAlignmentAndEnabledPaints) {
  // Outside at width 4 would reach 4 with an enabled paint, so the expected 0 can only come from
  // the disabled ones.
  Stroke disabled = aligned(StrokeAlignment::Outside, 4.0F);
  disabled.paints = {Paint{Paint::Solid{.color = black, .enabled = false}},
                     Paint{Paint::Image{.asset = std::nullopt,
                                        .fit = ImageFit::Fit,
                                        .opacity = 1.0F,
                                        .enabled = false}}};
  // Copied before the push, so it keeps both disabled paints and shows that one enabled paint
  // among them restores the full 4.
  Stroke one_enabled = disabled;
  one_enabled.paints.push_back(Paint{Paint::Solid{.color = black, .enabled = true}});
  // With the list cleared, `none_of` is true for no elements, which gives 0 instead of the centred
  // 2.
  Stroke unpainted = aligned(StrokeAlignment::Center, 4.0F);
  unpainted.paints.clear();
  struct Case {
    std::string name;
    Stroke stroke;
    float outset;
  };
  const std::vector<Case> cases = {
      {"centre", aligned(StrokeAlignment::Center, 4.0F), 2.0F},
      {"outside", aligned(StrokeAlignment::Outside, 4.0F), 4.0F},
      {"inside", aligned(StrokeAlignment::Inside, 4.0F), 0.0F},
      {"all paints disabled", disabled, 0.0F},
      {"one enabled paint", one_enabled, 4.0F},
      {"no paints", unpainted, 0.0F},
      {"negative width", aligned(StrokeAlignment::Outside, -3.0F), 0.0F},
      {"NaN width",
       aligned(StrokeAlignment::Outside, std::numeric_limits<float>::quiet_NaN()), 0.0F},
      {"infinite width",
       aligned(StrokeAlignment::Outside, std::numeric_limits<float>::infinity()), 0.0F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.stroke.outset(), c.outset);
  }
}

TEST(Stroke, StrokesOutsetIsTheWidestReach) {
  EXPECT_EQ(strokes_outset({}), 0.0F);
  // The reaches are 3, 5, 0 and 0: the widest stroke, 20, lies inside and adds nothing, and
  // `outset` has already turned the NaN width into 0.
  const std::vector<Stroke> strokes = {
      aligned(StrokeAlignment::Center, 6.0F),
      aligned(StrokeAlignment::Outside, 5.0F),
      aligned(StrokeAlignment::Inside, 20.0F),
      aligned(StrokeAlignment::Outside, std::numeric_limits<float>::quiet_NaN()),
  };
  EXPECT_EQ(strokes_outset(strokes), 5.0F);
}

}  // namespace
}  // namespace florn::domain
