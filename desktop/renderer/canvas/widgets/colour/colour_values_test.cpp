/*
 * Checks the colour arithmetic and text parsing without a picker, mostly through tables of inputs
 * and expected results. Parsed and stored colours are sRGB channels and are compared directly or
 * through `hex`, while colours made by `picker_colour` are linear and go through `encoded` before
 * `hex` reads them. Exact comparison is used where a value must survive untouched, and a tolerance
 * where it has been through the curve or a division. Each case is traced by its input or expected
 * text, so a failure inside a loop can be matched to its row.
 */
#include "renderer/canvas/widgets/colour/colour_values.hpp"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/math/srgb.hpp"

namespace FLORN_UNIT {

using florn::domain::Rgba;
using namespace florn::renderer::widgets::colour;

constexpr float kTolerance = 1e-6F;

// A linear colour of the model as the document holds it.
Rgba encoded(const Rgba& c) {
  // `hex` writes channels as they stand, so a linear colour has to be encoded first or its middle
  // tones would come out too dark. Alpha is not light and is left alone.
  return {florn::base::encode_srgb(c.red), florn::base::encode_srgb(c.green), florn::base::encode_srgb(c.blue),
          c.alpha};
}

// Uses EXPECT, so one failure still reports the other channels. The reported line is in here,
// which is why callers in a loop set a trace first.
void expect_colour_near(const Rgba& got, const Rgba& want) {
  EXPECT_NEAR(got.red, want.red, kTolerance) << "red " << got.red << " vs " << want.red;
  EXPECT_NEAR(got.green, want.green, kTolerance) << "green " << got.green << " vs " << want.green;
  EXPECT_NEAR(got.blue, want.blue, kTolerance) << "blue " << got.blue << " vs " << want.blue;
  EXPECT_NEAR(got.alpha, want.alpha, kTolerance) << "alpha " << got.alpha << " vs " << want.alpha;
}


// The refused texts each break one rule: wrong length, a space at either end, a letter past F, a
// second "#" or no digits at all. Spaces are not trimmed, unlike in the RGB and HSL forms.
TEST(ColourParseHex, AcceptsSixOrEightDigitsWithOneOptionalHashAsBytesOver255) {
  const float half_green = 128.0F / 255.0F;
  struct Case {
    std::string text;
    std::optional<Rgba> want;
  };
  // The literals 0.2F and 0.4F can be compared exactly: 51/255 and 102/255 equal 0.2 and 0.4, so
  // the division rounds to the same floats.
  const std::vector<Case> cases = {
      {"ff8000", Rgba{1.0F, half_green, 0.0F, 1.0F}},
      {"#FF8000", Rgba{1.0F, half_green, 0.0F, 1.0F}},
      {"FF800080", Rgba{1.0F, half_green, 0.0F, 128.0F / 255.0F}},
      {"#000000", Rgba{0.0F, 0.0F, 0.0F, 1.0F}},
      {"3366ff", Rgba{0.2F, 0.4F, 1.0F, 1.0F}},
      {"030303", Rgba{3.0F / 255.0F, 3.0F / 255.0F, 3.0F / 255.0F, 1.0F}},
      {"#FFF", std::nullopt},
      {"FF80000", std::nullopt},
      {" FF8000", std::nullopt},
      {"FF8000 ", std::nullopt},
      {"GG0000", std::nullopt},
      {"##FF8000", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<Rgba> got = parse_hex(c.text);
    // Fatal, so that a wrongly refused text is reported here and never dereferenced.
    ASSERT_EQ(got.has_value(), c.want.has_value());
    // Exactly the typed bytes: nothing is decoded on the way in.
    if (got) {
      EXPECT_EQ(*got, *c.want);
    }
  }
}

// An empty expectation means the text must be refused. Results are compared as bytes, so "120 100
// 25", which gives a green of exactly 0.5, matches 80 although that byte stands for 128/255.
TEST(ColourParseValue, ReadsRgbAndHslTriples) {
  struct Case {
    ColourFormat format;
    std::string text;
    std::optional<std::string> hex_of_result;
  };
  // Separators may be mixed and repeated, and one leading sign is read as part of a number, so
  // "+255" is good and "+-1" is not. The limits 255, 360 and 100 are tried from just outside, and
  // a fourth number is refused rather than ignored.
  const std::vector<Case> cases = {
      {ColourFormat::Rgb, "255, 128 0", "#FF8000FF"},
      {ColourFormat::Rgb, "255,128,0", "#FF8000FF"},
      {ColourFormat::Rgb, "\t+255 ,, 128\n0\r", "#FF8000FF"},
      {ColourFormat::Rgb, "255 128", std::nullopt},
      {ColourFormat::Rgb, "256 0 0", std::nullopt},
      {ColourFormat::Rgb, "255 0 0 0", std::nullopt},
      {ColourFormat::Rgb, "-1 0 0", std::nullopt},
      {ColourFormat::Rgb, "nan 0 0", std::nullopt},
      {ColourFormat::Rgb, "inf 0 0", std::nullopt},
      {ColourFormat::Rgb, "+-1 0 0", std::nullopt},
      {ColourFormat::Rgb, "1x 0 0", std::nullopt},
      {ColourFormat::Hsl, "0 100 50", "#FF0000FF"},
      {ColourFormat::Hsl, "120 100 25", "#008000FF"},
      {ColourFormat::Hsl, "200 50 0", "#000000FF"},
      {ColourFormat::Hsl, "0 0 100", "#FFFFFFFF"},
      {ColourFormat::Hsl, "361 100 50", std::nullopt},
      {ColourFormat::Hsl, "0 101 50", std::nullopt},
      {ColourFormat::Hsl, "0 100", std::nullopt},
      {ColourFormat::Hex, "#00FF00", "#00FF00FF"},
      {ColourFormat::Hex, "0 255 0", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<Rgba> got = parse_value(c.format, c.text);
    ASSERT_EQ(got.has_value(), c.hex_of_result.has_value());
    if (got) {
      EXPECT_EQ(hex(*got), *c.hex_of_result);
    }
  }
  // RGB text cannot state an alpha, so the result is opaque.
  EXPECT_EQ(parse_value(ColourFormat::Rgb, "255 0 0")->alpha, 1.0F);
}

TEST(ColourModel, HueSaturationValueMakeTheLinearColour) {
  // Hue 30 has the sRGB shape (1, 0.5, 0). `picker_colour` decodes the 0.5 and `encoded` brings it
  // back, so it ends as 127.5, rounded to 128 or 80 in hex.
  EXPECT_EQ(hex(encoded(picker_colour(30.0F, 1.0F, 1.0F, 1.0F))), "#FF8000FF");
  EXPECT_EQ(hex(encoded(picker_colour(0.0F, 1.0F, 1.0F, 1.0F))), "#FF0000FF");
  // 360 / 60 is 6, which wraps to sector 0 and is red again.
  EXPECT_EQ(hex(encoded(picker_colour(360.0F, 1.0F, 1.0F, 1.0F))), "#FF0000FF");
  EXPECT_EQ(hex(encoded(picker_colour(240.0F, 1.0F, 1.0F, 0.5F))), "#0000FF80");
  // Saturation and value act in linear light: half value halves each channel.
  const Rgba half = picker_colour(120.0F, 0.0F, 0.5F, 1.0F);
  expect_colour_near(half, Rgba{0.5F, 0.5F, 0.5F, 1.0F});
  // Out-of-range hues wrap by sector; NaN reads as sector 0.
  EXPECT_EQ(pure_hue(420.0F), pure_hue(60.0F));
  // Only the first channel is checked: it is the fixed 1 of sector 0, while the middle channel is
  // computed from the hue and is itself NaN.
  EXPECT_EQ(pure_hue(NAN)[0], 1.0F);
}

// Hue is undefined for black and greys, so the model must settle on 0 for them rather than give
// NaN. The two hues of 300 cover the case where red ties with blue and the raw hue comes out
// negative before it is wrapped.
TEST(ColourModel, InverseRecoversHueAndKeepsGreysAtZero) {
  struct Case {
    Rgba colour;
    Hsv want;
  };
  const std::vector<Case> cases = {
      {Rgba{0.0F, 0.0F, 0.0F, 1.0F}, Hsv{0.0F, 0.0F, 0.0F}},
      {Rgba{0.3F, 0.3F, 0.3F, 1.0F}, Hsv{0.0F, 0.0F, 0.3F}},
      {Rgba{1.0F, 0.0F, 0.0F, 1.0F}, Hsv{0.0F, 1.0F, 1.0F}},
      {Rgba{0.0F, 0.0F, 1.0F, 1.0F}, Hsv{240.0F, 1.0F, 1.0F}},
      {Rgba{1.0F, 0.0F, 1.0F, 1.0F}, Hsv{300.0F, 1.0F, 1.0F}},
      {Rgba{0.5F, 0.25F, 0.5F, 1.0F}, Hsv{300.0F, 0.5F, 0.5F}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.colour.red << " " << c.colour.green << " " << c.colour.blue);
    const Hsv got = hsv_of(c.colour);
    // Hue is in degrees, and neighbouring floats near 300 are about 0.00003 apart, so the channel
    // tolerance of 0.000001 would be too strict here.
    EXPECT_NEAR(got.hue, c.want.hue, 1e-3F);
    EXPECT_NEAR(got.saturation, c.want.saturation, kTolerance);
    EXPECT_NEAR(got.value, c.want.value, kTolerance);
  }
  // A round trip through the model keeps the colour.
  for (const float hue : {0.0F, 30.0F, 95.0F, 200.0F, 333.0F}) {
    SCOPED_TRACE(hue);
    // Saturation 0.7 and value 0.8 leave a wide gap between the channels, far above `kHueEpsilon`,
    // so the hue can be recovered. The hues fall in sectors 0, 1, 3 and 5.
    const Rgba colour = picker_colour(hue, 0.7F, 0.8F, 1.0F);
    const Hsv back = hsv_of(colour);
    EXPECT_NEAR(back.hue, hue, 1e-2F);
    // The colour is rebuilt from the recovered numbers too, since small errors in hue, saturation
    // and value could otherwise add up unseen.
    expect_colour_near(picker_colour(back.hue, back.saturation, back.value, 1.0F), colour);
  }
}

// Covers what the user sees in each format, including channels outside 0 to 1.
TEST(ColourFieldText, ShowsTheColourInEachFormat) {
  const Rgba red{1.0F, 0.0F, 0.0F, 1.0F};
  struct Case {
    ColourFormat format;
    Rgba colour;
    std::string want;
  };
  // Alpha 0.999 shows FF yet keeps its two digits, as only an exact 1 drops them. In hex, a
  // channel of 2 shows as FF, while -1 and NaN show as 00. Black and white are the HSL lightness
  // ends, where the saturation formula would divide by zero.
  const std::vector<Case> cases = {
      {ColourFormat::Hex, red, "FF0000"},
      {ColourFormat::Rgb, red, "255 0 0"},
      {ColourFormat::Hsl, red, "0 100 50"},
      {ColourFormat::Hex, Rgba{1.0F, 0.0F, 0.0F, 0.999F}, "FF0000FF"},
      {ColourFormat::Hex, Rgba{1.0F, 0.0F, 0.0F, 0.5F}, "FF000080"},
      {ColourFormat::Hex, Rgba{2.0F, -1.0F, NAN, 1.0F}, "FF0000"},
      {ColourFormat::Rgb, *parse_hex("FF8000"), "255 128 0"},
      {ColourFormat::Hsl, *parse_hex("008000"), "120 100 25"},
      {ColourFormat::Hsl, Rgba{0.0F, 0.0F, 0.0F, 1.0F}, "0 0 0"},
      {ColourFormat::Hsl, Rgba{1.0F, 1.0F, 1.0F, 1.0F}, "0 0 100"},
      // The stored channels × 255, with no curve between.
      {ColourFormat::Hex, Rgba{0.2F, 0.4F, 1.0F, 1.0F}, "3366FF"},
      {ColourFormat::Rgb, Rgba{0.5F, 0.5F, 0.5F, 1.0F}, "128 128 128"},
      {ColourFormat::Hsl, Rgba{0.5F, 0.5F, 0.5F, 1.0F}, "0 0 50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(colour_field_text(c.format, c.colour), c.want);
  }
}

TEST(ColourRounding, HalvesGoAwayFromZero) {
  EXPECT_EQ(round_half_away(127.5F), 128.0F);
  EXPECT_EQ(round_half_away(-2.5F), -3.0F);
  // The largest float below one half must still round down; adding a plain 0.5 would carry it up
  // to 1.
  EXPECT_EQ(round_half_away(0.49999997F), 0.0F);
}

}  // namespace FLORN_UNIT
