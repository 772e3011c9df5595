// The colour picker drawn on lavapipe through the overlay layer pass: its
// saturation-value field and hue bar as a person sees them.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "base/math/srgb.hpp"
#include "base/text/format.hpp"
#include "renderer/canvas/overlays/testing/overlay_fixture.hpp"
#include "renderer/canvas/widgets/colour/colour_picker.hpp"
#include "renderer/canvas/widgets/colour/testing_picker.hpp"
#include "renderer/canvas/widgets/testing/palette.hpp"

namespace florn::renderer {
namespace FLORN_UNIT {

using widgets::colour::ColourPicker;
namespace role = widgets::colour::role;
namespace picker = widgets::colour::testing;

// The field's layers composited the way the target blends them, in linear
// light: the pure hue, white fading out to the right, black fading in to the
// bottom, sampled at the centre of pixel (px, py) of a field w × h.
testing::Rgba field_pixel(std::array<float, 3> hue, float px, float py, float w, float h) {
  const float white = 1.0F - (px + 0.5F) / w;
  const float black = (py + 0.5F) / h;
  const auto channel = [&](float c) {
    const float linear = (c * (1.0F - white) + white) * (1.0F - black);
    return static_cast<int>(std::lround(base::encode_srgb(linear) * 255.0F));
  };
  return {channel(hue[0]), channel(hue[1]), channel(hue[2]), 255};
}

class ColourPickerPicture : public testing::OverlayFixture {};

TEST_F(ColourPickerPicture, FieldShowsThePureHueTopRightAndBlackAtTheBottomAndTheHueBarStartsRed) {
  create_drawers();
  // sRGB (0.25, 0.5, 0.25): hue 120, so the markers sit away from the
  // corners and the hue bar's left end.
  const float quarter = base::decode_srgb(0.25F);
  const float half = base::decode_srgb(0.5F);
  const ColourPicker opened = picker::open(picker::solid({quarter, half, quarter, 1.0F}));
  selection::OverlayStack stack;
  stack.layers[5] = opened.overlay(widgets::testing::test_palette);

  // The panel's origin at pixel (0, 0), one point a pixel.
  const float width = 340.0F;
  const float height = 480.0F;
  camera_ = {{picker::kOriginX + width / 2, picker::kOriginY + height / 2}, {width, height}, 1.0F};
  const auto [pixels, unused] = overlay_frame(stack);
  ASSERT_FALSE(pixels.empty());
  const auto w = static_cast<std::uint32_t>(width);

  const auto sv = opened.region_rect(role::saturation_value);
  const auto left = static_cast<std::uint32_t>(sv.x);
  const auto top = static_cast<std::uint32_t>(sv.y);
  const auto right = static_cast<std::uint32_t>(sv.x + sv.width) - 1;
  const auto bottom = static_cast<std::uint32_t>(sv.y + sv.height) - 1;
  struct Sample {
    const char* where;
    std::uint32_t x, y;
  };
  for (const Sample& s : {Sample{"top right", right, top}, Sample{"top left", left, top},
                          Sample{"bottom left", left, bottom}, Sample{"bottom right", right, bottom},
                          Sample{"middle", left + 72, top + 138}}) {
    SCOPED_TRACE(s.where);
    const testing::Rgba want =
        field_pixel({0, 1, 0}, static_cast<float>(s.x - left), static_cast<float>(s.y - top), sv.width, sv.height);
    const testing::Rgba got = testing::pixel_at(pixels, w, s.x, s.y);
    EXPECT_TRUE(testing::near(got, want)) << fmt::format("got {} {} {} {}, want {} {} {} {}", got.r, got.g, got.b,
                                                         got.a, want.r, want.g, want.b, want.a);
  }
  // What those expectations mean on screen.
  const testing::Rgba corner = testing::pixel_at(pixels, w, right, top);
  EXPECT_LE(corner.r, 8);
  EXPECT_EQ(corner.g, 255);
  const testing::Rgba floor = testing::pixel_at(pixels, w, (left + right) / 2, bottom);
  EXPECT_LE(std::max({floor.r, floor.g, floor.b}), 12) << "black along the bottom";

  const auto hue = opened.region_rect(role::hue);
  const testing::Rgba red =
      testing::pixel_at(pixels, w, static_cast<std::uint32_t>(hue.x), static_cast<std::uint32_t>(hue.y + hue.height / 2));
  EXPECT_TRUE(testing::near(red, {255, 0, 0, 255})) << fmt::format("{} {} {}", red.r, red.g, red.b);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
