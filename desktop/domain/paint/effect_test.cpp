/*
 * Tests `Effect::is_valid` at and just past its limits, for all four kinds. The shadow cases come
 * from a builder with an in-range colour, so a rejected row fails for the value its name gives.
 * Each shadow row also runs as an inner shadow, and each radius runs through both blur kinds.
 */
#include "domain/paint/effect.hpp"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace florn::domain {
namespace FLORN_UNIT {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr Rgba shade{0.0F, 0.0F, 0.0F, 0.5F};

Effect::DropShadow shadow(base::Vec2 offset, float blur, float spread) {
  return Effect::DropShadow{
      .offset = offset, .blur = blur, .spread = spread, .color = shade, .enabled = true};
}

// Copies every field, so the inner shadow is judged on exactly the numbers of the drop shadow it
// came from.
Effect inner(const Effect::DropShadow& drop) {
  return Effect{Effect::InnerShadow{.offset = drop.offset,
                                    .blur = drop.blur,
                                    .spread = drop.spread,
                                    .color = drop.color,
                                    .enabled = drop.enabled}};
}

TEST(Effect, ShadowLimits) {
  Effect::DropShadow bright = shadow({0.0F, 0.0F}, 4.0F, 0.0F);
  bright.color.alpha = 1.01F;
  // Switching the effect off must not hide the blur of -1.
  Effect::DropShadow disabled_bad = shadow({0.0F, 0.0F}, -1.0F, 0.0F);
  disabled_bad.enabled = false;
  struct Case {
    std::string name;
    Effect::DropShadow shadow;
    bool valid;
  };
  const std::vector<Case> cases = {
      {"at the limits", shadow({-10000.0F, 10000.0F}, 256.0F, -10000.0F), true},
      {"blur 256.5", shadow({0.0F, 0.0F}, 256.5F, 0.0F), false},
      {"negative blur", shadow({0.0F, 0.0F}, -0.5F, 0.0F), false},
      {"NaN blur", shadow({0.0F, 0.0F}, nan, 0.0F), false},
      {"blur -0", shadow({0.0F, 0.0F}, -0.0F, 0.0F), true},
      {"spread 10000.5", shadow({0.0F, 0.0F}, 0.0F, 10000.5F), false},
      {"offset x beyond", shadow({-10000.5F, 0.0F}, 0.0F, 0.0F), false},
      {"offset y NaN", shadow({0.0F, nan}, 0.0F, 0.0F), false},
      {"colour out of range", bright, false},
      {"disabled is still checked", disabled_bad, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Effect{c.shadow}.is_valid(), c.valid);
    EXPECT_EQ(inner(c.shadow).is_valid(), c.valid);
  }
}

TEST(Effect, BlurLimits) {
  struct Case {
    float radius;
    bool valid;
  };
  // Both zeros pass because -0.0 compares equal to 0; 256 is still in range, and infinity fails
  // the finiteness test.
  const std::vector<Case> cases = {
      {0.0F, true}, {-0.0F, true}, {256.0F, true}, {256.01F, false}, {-1.0F, false}, {nan, false},
      {std::numeric_limits<float>::infinity(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radius);
    const Effect layer{Effect::LayerBlur{.radius = c.radius, .enabled = true}};
    // Disabled here and enabled above, so the matching results also show that the flag has no say.
    const Effect background{Effect::BackgroundBlur{.radius = c.radius, .enabled = false}};
    EXPECT_EQ(layer.is_valid(), c.valid);
    EXPECT_EQ(background.is_valid(), c.valid);
  }
}

}  // namespace
}  // namespace florn::domain
