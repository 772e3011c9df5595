/*
 * Tests theme validation and the lookup by name and kind. Most validation cases start from a theme
 * that `theme_of` builds and change one thing through `with`, so a refusal can be traced to that
 * change. Separate tests cover the precedence of image paints over the other rules and the choice
 * among styles that share a name.
 */
#include "domain/themes/theme.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace florn::domain {
namespace FLORN_UNIT {

constexpr std::string_view invalid =
    "invalid theme: check version, names, unique style names, kinds, values and limits";

const Rgba red{1.0F, 0.0F, 0.0F, 1.0F};

// Red is the default for cases where the colour itself does not matter.
StyleValue color_value(Rgba color = red) {
  return StyleValue{StyleValue::Color{{Paint{Paint::Solid{color, true}}}}};
}

// The image comes second, after a solid paint, so a check of the first paint alone would miss it.
StyleValue image_value() {
  return StyleValue{
      StyleValue::Color{{Paint{Paint::Solid{red, true}},
                         Paint{Paint::Image{std::nullopt, ImageFit::Fill, 1.0F, false}}}}};
}

// The cases vary the size to get a valid value (12) or an invalid one (10000.5).
StyleValue text_value(float size) {
  TextStyle style;
  style.family = "Inter";
  style.size = size;
  style.color = red;
  return StyleValue{StyleValue::Text{style}};
}

StyleValue effect_value() {
  return StyleValue{StyleValue::Effect{{Effect{Effect::LayerBlur{4.0F, true}}}}};
}

// The index keeps the names unique: a count of 3 gives "Style 0", "Style 1" and "Style 2". A count
// of 0 gives a theme without styles.
Theme theme_of(std::size_t count) {
  Theme theme{"Dark", 1, {}};
  for (std::size_t i = 0; i < count; ++i) {
    theme.styles.push_back({"Style " + std::to_string(i), color_value()});
  }
  return theme;
}

// Counts pieces, not bytes: 256 times "é" is 512 bytes in UTF-8 but 256 characters, just within
// the limit.
std::string repeat(std::string_view piece, std::size_t times) {
  std::string result;
  for (std::size_t i = 0; i < times; ++i) result += piece;
  return result;
}

// Takes the theme by value, changes that copy and returns it, so a case fits in one expression.
Theme with(Theme theme, auto change) {
  change(theme);
  return theme;
}

// The limits are tried on both sides: 512 and 513 styles, 256 and 257 characters. The padded name
// has 1 + 255 + 1 = 257 characters and fails, which shows that outer spaces are counted and not
// trimmed.
TEST(Theme, ValidateChecksVersionNamesCountsAndValues) {
  struct Case {
    std::string_view name;
    Theme theme;
    std::string_view expected;  // empty: valid
  };
  const std::vector<Case> cases = {
      {"one style", theme_of(1), ""},
      {"512 styles", theme_of(512), ""},
      {"513 styles", theme_of(513), invalid},
      {"no styles", theme_of(0), invalid},
      {"version 2", with(theme_of(1), [](Theme& t) { t.version = 2; }), invalid},
      {"version 0", with(theme_of(1), [](Theme& t) { t.version = 0; }), invalid},
      {"name of 256 two-byte characters",
       with(theme_of(1), [](Theme& t) { t.name = repeat("é", 256); }), ""},
      {"name of 257 characters", with(theme_of(1), [](Theme& t) { t.name = repeat("a", 257); }),
       invalid},
      {"name of spaces and tabs", with(theme_of(1), [](Theme& t) { t.name = " \t "; }), invalid},
      {"name of no-break spaces", with(theme_of(1), [](Theme& t) { t.name = "\u00a0\u2003"; }),
       invalid},
      {"empty name", with(theme_of(1), [](Theme& t) { t.name = ""; }), invalid},
      {"padded name counts its spaces",
       with(theme_of(1), [](Theme& t) { t.name = " " + repeat("a", 255) + " "; }), invalid},
      {"style name of 256 characters",
       with(theme_of(1), [](Theme& t) { t.styles[0].name = repeat("s", 256); }), ""},
      {"style name of 257 characters",
       with(theme_of(1), [](Theme& t) { t.styles[0].name = repeat("s", 257); }), invalid},
      {"blank style name", with(theme_of(2), [](Theme& t) { t.styles[1].name = "\u3000"; }),
       invalid},
      {"names differing in case",
       with(theme_of(2), [](Theme& t) { t.styles[0].name = "Brand", t.styles[1].name = "brand"; }),
       ""},
      {"repeated name",
       with(theme_of(3), [](Theme& t) { t.styles[0].name = "Brand", t.styles[2].name = "Brand"; }),
       invalid},
      {"repeated name of another kind",
       with(theme_of(2),
            [](Theme& t) {
              // Names must be unique across kinds, although `lookup` could tell these two apart by
              // kind.
              t.styles[0].name = "Brand", t.styles[1].name = "Brand";
              t.styles[1].value = text_value(12.0F);
            }),
       invalid},
      {"invalid value",
       with(theme_of(2), [](Theme& t) { t.styles[1].value = text_value(10000.5F); }), invalid},
      {"mixed kinds",
       with(theme_of(3),
            [](Theme& t) {
              // Style 0 stays a colour, so the theme holds all three kinds.
              t.styles[1].value = text_value(12.0F);
              t.styles[2].value = effect_value();
            }),
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = c.theme.validate();
    if (c.expected.empty()) {
      // The message is only evaluated when the check fails, so `error()` is not called on a valid
      // result.
      EXPECT_TRUE(result.has_value()) << result.error().message();
    } else {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error().message(), c.expected);
    }
  }
}

// The version and the blank name are wrong too, yet the image error wins. Styles 2 and 3 both hold
// images, and the one at index 2 is named because it comes first.
TEST(Theme, ImagePaintsAreReportedBeforeAnyOtherRule) {
  Theme theme = theme_of(4);
  theme.version = 2;
  theme.name = "";
  theme.styles[2] = {"Photo \"1\"", image_value()};
  theme.styles[3] = {"Photo 2", image_value()};
  const auto result = theme.validate();
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), DocumentError{DocumentError::ThemeNeedsRaster{"Photo \"1\""}});
  EXPECT_EQ(result.error().message(),
            "theme style \"Photo \\\"1\\\"\" needs an image asset; portable themes cannot carry "
            "raster assets");

  // 600 styles break the limit of 512 and the only image sits at the last index, 599, so the
  // search must cover the whole list before the count is checked.
  const auto oversized = with(theme_of(600), [](Theme& t) { t.styles[599].value = image_value(); });
  ASSERT_FALSE(oversized.validate().has_value());
  EXPECT_TRUE(oversized.validate().error().is<DocumentError::ThemeNeedsRaster>());
}

// The repeated "Brand" would fail `validate`; `lookup` works on such a theme all the same.
TEST(Theme, LookupFindsTheFirstStyleOfTheNameAndKind) {
  Theme theme{"Light", 1, {}};
  theme.styles = {
      {"Brand", text_value(12.0F)},
      {"Brand", color_value({0.0F, 1.0F, 0.0F, 1.0F})},
      {"Brand", color_value({0.0F, 0.0F, 1.0F, 1.0F})},
      {"Body", text_value(14.0F)},
  };
  const StyleValue* brand = theme.lookup("Brand", StyleKind::Color);
  ASSERT_NE(brand, nullptr);
  // Comparing addresses shows that the result is the theme's own value at index 1, past the text
  // style at 0 and before the other colour at 2.
  EXPECT_EQ(brand, &theme.styles[1].value);
  EXPECT_EQ(theme.lookup("Brand", StyleKind::Text), &theme.styles[0].value);
  EXPECT_EQ(theme.lookup("Body", StyleKind::Color), nullptr);
  EXPECT_EQ(theme.lookup("brand", StyleKind::Color), nullptr);
  EXPECT_EQ(theme.lookup("Brand", StyleKind::Effect), nullptr);
}

}  // namespace
}  // namespace florn::domain
