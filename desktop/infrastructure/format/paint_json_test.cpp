/*
 * Checks the paint writer and readers by running tables of cases through exact text. Paints go out
 * as compact JSON that must match character for character, come back through `read_paint`, and
 * must equal the paint they started from. Two more tables feed the reader other accepted forms and
 * faulty input, the latter compared with the full error message. The red colour constant and its
 * JSON spelling are shared by the cases and must change together.
 */
#include "infrastructure/format/paint_json.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "infrastructure/format/testing/json_cases.hpp"

namespace florn::infrastructure::format {
namespace FLORN_UNIT {

using domain::Paint;
using domain::Rgba;
using testing::compact;
using testing::Context;
using testing::outcome;
using testing::read_from;

constexpr Rgba kRed{1.0F, 0.0F, 0.0F, 1.0F};
// Spelled as the compact text has it: member names in alphabetical order and whole numbers with a
// trailing .0. A different order or a bare 1 would fail the comparisons built around it.
constexpr std::string_view kRedText = R"({"alpha":1.0,"blue":0.0,"green":0.0,"red":1.0})";

// Centre and size hold unequal pairs and the two stops differ, so a swap shows up in the text. The
// fractions 0.5 and 0.25 are exact in binary and print short.
domain::Gradient two_stop_gradient() {
  domain::Gradient gradient;
  gradient.kind = domain::GradientKind::Radial;
  gradient.center = {0.5F, 0.25F};
  gradient.size = {1.0F, 2.0F};
  gradient.rotation = 45.0F;
  gradient.stops = {{kRed, 0.0F}, {Rgba{0.0F, 0.0F, 1.0F, 0.5F}, 1.0F}};
  return gradient;
}

TEST(PaintJson, WritesEachKindWithOnlyItsNonDefaultMembers) {
  // The expected text takes the identifier from `to_string`, so the table does not depend on which
  // identifier these three bytes give.
  const domain::AssetId asset = domain::AssetId::from_content(std::vector<std::uint8_t>{1, 2, 3});
  struct Case {
    std::string label;
    Paint paint;
    std::string expected;
  };
  // `enabled` appears only when false, and an image's `opacity` only when it differs from 1.
  // Opacity 0.1F is widened to double before printing, which gives 0.10000000149011612; reading
  // that back rounds to the same float, so the paint still compares equal. NaN has no JSON number
  // and becomes null.
  const std::vector<Case> cases = {
      {"shown solid", Paint{Paint::Solid{kRed, true}}, R"({"color":)" + std::string(kRedText) + R"(,"type":"solid"})"},
      {"hidden solid", Paint{Paint::Solid{kRed, false}},
       R"({"color":)" + std::string(kRedText) + R"(,"enabled":false,"type":"solid"})"},
      {"gradient", Paint{Paint::Gradient{two_stop_gradient(), false}},
       R"({"enabled":false,"gradient":{"center":[0.5,0.25],"kind":"radial","rotation":45.0,"size":[1.0,2.0],)"
       R"("stops":[{"color":)" + std::string(kRedText) +
           R"(,"position":0.0},{"color":{"alpha":0.5,"blue":1.0,"green":0.0,"red":0.0},"position":1.0}]},)"
           R"("type":"gradient"})"},
      {"mesh", Paint{Paint::MeshGradient{.rows = 1, .columns = 2, .points = {{{0.0F, 1.0F}, kRed}}, .enabled = true}},
       R"({"columns":2,"points":[[[0.0,1.0],)" + std::string(kRedText) + R"(]],"rows":1,"type":"meshGradient"})"},
      {"image at full opacity without asset", Paint{Paint::Image{std::nullopt, domain::ImageFit::Fill, 1.0F, true}},
       R"({"fit":"fill","type":"image"})"},
      {"image at 0.1", Paint{Paint::Image{asset, domain::ImageFit::Fit, 0.1F, true}},
       R"({"asset":")" + asset.to_string() + R"(","fit":"fit","opacity":0.10000000149011612,"type":"image"})"},
      {"image at NaN", Paint{Paint::Image{std::nullopt, domain::ImageFit::Stretch, std::nanf(""), true}},
       R"({"fit":"stretch","opacity":null,"type":"image"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const json::Value written = paint_to_json_value(c.paint);
    EXPECT_EQ(compact(written), c.expected);
    if (c.label == "image at NaN") continue;  // null is refused when read back
    auto read = read_from(compact(written), &read_paint, Context::Buffered);
    // A failure leaves the whole test, not just this case, because `*read` would have no value to
    // compare.
    ASSERT_TRUE(read) << read.error().message();
    EXPECT_EQ(*read, c.paint);
  }
  EXPECT_EQ(compact(paints_to_json_value({})), "[]");
}

TEST(PaintJson, ReadsTheOtherFormsAPaintMayTake) {
  struct Case {
    std::string text;
    Paint expected;
  };
  // In the array form the tag comes first and the members follow by position, with trailing ones
  // left to their defaults: `["solid", [1, 0, 0, 1]]` keeps `enabled` true. A numeric tag counts
  // variants from zero, so 0 is solid and 3 is image. An enum may also be an object with its name
  // as the one key, as in `{"fit": {}}`. Unknown members are skipped, and a mesh of 255 rows and 5
  // columns is accepted with no points, so the point count is not held against the grid.
  const std::vector<Case> cases = {
      {R"({"type":"solid","color":{"red":1,"green":0,"blue":0,"alpha":1}})", Paint{Paint::Solid{kRed, true}}},
      {R"(["solid", [1, 0, 0, 1]])", Paint{Paint::Solid{kRed, true}}},
      {R"({"type": 0, "color": [1, 0, 0, 1], "name": "x"})", Paint{Paint::Solid{kRed, true}}},
      {R"({"type": 3, "fit": {"fit": {}}})", Paint{Paint::Image{std::nullopt, domain::ImageFit::Fit, 1.0F, true}}},
      {R"(["image", null, "stretch"])", Paint{Paint::Image{std::nullopt, domain::ImageFit::Stretch, 1.0F, true}}},
      {R"({"type": "meshGradient", "columns": 5, "rows": 255, "points": []})",
       Paint{Paint::MeshGradient{.rows = 255, .columns = 5, .points = {}, .enabled = true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto read = read_from(c.text, &read_paint, Context::Buffered);
    ASSERT_TRUE(read) << read.error().message();
    EXPECT_EQ(*read, c.expected);
  }
}

TEST(PaintJson, RefusesBadPaintsWithTheirMessages) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // Lengths in the messages leave out the tag, so `["solid"]` has length 0. Too few elements names
  // the struct, while too many gives just the expected count, as the colours with three and five
  // channels show. For u8, 300 has the right type but a bad value, whereas 2.0 is the wrong type
  // even though it is whole. In the colour with two bad channels `alpha` is reported although
  // `red` comes first in the text.
  const std::vector<Case> cases = {
      {"true", "invalid type: boolean `true`, expected internally tagged enum Paint"},
      {"{}", "missing field `type`"},
      {"[]", "missing field `type`"},
      {R"({"type": "Solid"})", "unknown variant `Solid`, expected one of `solid`, `gradient`, `meshGradient`, `image`"},
      {R"({"type": 4})", "invalid value: integer `4`, expected variant index 0 <= i < 4"},
      {R"({"type": -1})", "invalid type: integer `-1`, expected variant identifier"},
      {R"(["solid"])", "invalid length 0, expected struct variant Paint::Solid with 2 elements"},
      // No asset is the asset's default: an array cut before it and one that
      // gives null there both stop at `fit`.
      {R"(["image"])", "invalid length 1, expected struct variant Paint::Image with 4 elements"},
      {R"(["image", null])", "invalid length 1, expected struct variant Paint::Image with 4 elements"},
      {R"({"type": "solid"})", "missing field `color`"},
      {R"({"type": "solid", "color": [1, 0, 0, 1], "enabled": null})", "invalid type: null, expected a boolean"},
      {R"({"type": "solid", "color": {"red": "1", "alpha": null, "green": 0, "blue": 0}})",
       "invalid type: null, expected f32"},
      {R"({"type": "solid", "color": [1, 0, 0]})", "invalid length 3, expected struct Rgba with 4 elements"},
      {R"({"type": "solid", "color": [1, 0, 0, 1, 0]})", "invalid length 5, expected 4 elements in sequence"},
      {R"({"type": "meshGradient", "columns": 2.0, "rows": 2, "points": []})",
       "invalid type: floating point `2.0`, expected u8"},
      {R"({"type": "meshGradient", "columns": 300, "rows": 2, "points": []})",
       "invalid value: integer `300`, expected u8"},
      {R"({"type": "meshGradient", "points": []})", "missing field `columns`"},
      {R"({"type": "meshGradient", "columns": 2, "rows": 2, "points": [[[0, 0]]]})",
       "invalid length 1, expected a tuple of size 2"},
      {R"({"type": "meshGradient", "columns": 2, "rows": 2, "points": [[[0, 0], [1, 1, 1, 1], 3]]})",
       "invalid length 3, expected 2 elements in sequence"},
      {R"({"type": "meshGradient", "columns": 2, "rows": 2, "points": [{}]})",
       "invalid type: map, expected a tuple of size 2"},
      {R"({"type": "gradient", "gradient": {"kind": "linear", "center": [0.5], "size": [1, 1], "rotation": 0,)"
       R"("stops": []}})",
       "invalid length 1, expected a sequence of 2 f32 values"},
      {R"({"type": "gradient", "gradient": {"kind": "Radial"}})",
       "unknown variant `Radial`, expected one of `linear`, `radial`, `angular`"},
      {R"({"type": "gradient", "gradient": {"kind": "linear", "center": [0, 0], "size": [1, 1], "stops": []}})",
       "missing field `rotation`"},
      {R"({"type": "image", "fit": "fill", "asset": "b3-00"})",
       "asset identifier `b3-00` is not 64 hexadecimal digits"},
      {R"({"type": "image", "fit": "fill", "asset": "x"})", "asset identifier `x` does not start with `b3-`"},
      {R"({"type": "image", "fit": "fill", "asset": 5})", "invalid type: integer `5`, expected a string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(outcome(c.text, &read_paint, Context::Buffered), c.expected);
  }
  // A lone paint object is not taken as a list of one.
  EXPECT_EQ(outcome(R"({"type": "solid"})", &read_paints, Context::Buffered),
            "invalid type: map, expected a sequence");
}

}  // namespace
}  // namespace florn::infrastructure::format
