/*
 * Builds both built-in themes and a new document and compares their styles with values written out
 * here. `builtin_palette` is checked first, for its style names and order, the palette slot each
 * colour is read from, and the text styles and shadow. `new_project` is then checked against a
 * theme built from the light palette, so its tests lean on the earlier ones. Colours are compared
 * as exact floats, with no tolerance.
 */
#include "application/themes/builtin_themes.hpp"

#include <vector>

#include <gtest/gtest.h>

namespace florn::application::themes {
namespace FLORN_UNIT {

using domain::Rgba;
using domain::StyleValue;

// The order counts: the first test compares this list with `theme.styles` element by element. A
// style added to or moved in the builder must change here too.
const std::vector<std::string> kStyleNames = {
    "background",     "foreground",         "card",          "sidebar",        "card-foreground",
    "muted",          "muted-foreground",   "accent",        "accent-foreground", "canvas",
    "canvas-dot",     "primary",            "primary-foreground", "destructive", "selection",
    "border",         "input",              "text/interface", "text/layer",    "text/body",
    "text/numeric",   "text/technical",     "effect/floating-cluster",
};

// Looks the style up as a colour and expects it to hold a single enabled solid paint. `std::get`
// throws if the value or the paint is of another kind, which fails the calling test.
Rgba colour_of(const domain::Theme& theme, std::string_view name) {
  const StyleValue* value = theme.lookup(name, domain::StyleKind::Color);
  EXPECT_NE(value, nullptr) << name;
  const auto& paints = std::get<StyleValue::Color>(value->kind).paints;
  EXPECT_EQ(paints.size(), 1U);
  const auto& solid = std::get<domain::Paint::Solid>(paints.front().kind);
  EXPECT_TRUE(solid.enabled);
  return solid.color;
}

// Opaque colour from byte channels, each divided by 255: 231 becomes about 0.906. The builder's
// floats must match these exactly.
Rgba rgb(int r, int g, int b) {
  return Rgba{static_cast<float>(r) / 255.0F, static_cast<float>(g) / 255.0F, static_cast<float>(b) / 255.0F, 1.0F};
}

TEST(BuiltinPalette, HoldsTheTwentyThreeStylesInOrderAndValidates) {
  for (const auto& [name, palette] : {std::pair{kLightThemeName, &kLightPalette}, {kDarkThemeName, &kDarkPalette}}) {
    SCOPED_TRACE(name);
    const domain::Theme theme = builtin_palette(name, *palette);
    EXPECT_EQ(theme.name, name);
    EXPECT_EQ(theme.version, 1U);
    std::vector<std::string> names;
    for (const auto& style : theme.styles) names.push_back(style.name);
    EXPECT_EQ(names, kStyleNames);
    EXPECT_TRUE(theme.validate());
  }
}

// By the palette's storage order, "border" and "input" take bytes 0 to 7 and the other colours
// three bytes each. "destructive", ninth of those, starts at 8 + 8 * 3 = 32, and "selection" ends
// the table at bytes 50 to 52. Its three channels differ, so a shifted offset shows.
TEST(BuiltinPalette, ColoursComeFromTheirPaletteSlots) {
  const domain::Theme light = builtin_palette(kLightThemeName, kLightPalette);
  const domain::Theme dark = builtin_palette(kDarkThemeName, kDarkPalette);
  EXPECT_EQ(colour_of(light, "destructive"), rgb(231, 0, 11));
  EXPECT_EQ(colour_of(dark, "destructive"), rgb(255, 100, 103));
  EXPECT_EQ(colour_of(light, "canvas-dot"), rgb(212, 212, 212));
  EXPECT_EQ(colour_of(dark, "muted-foreground"), rgb(161, 161, 161));
  EXPECT_EQ(colour_of(light, "selection"), rgb(13, 153, 255));
  // `rgb` gives alpha 1, so this also requires the light border to be fully opaque.
  EXPECT_EQ(colour_of(light, "border"), rgb(229, 229, 229));
  EXPECT_EQ(colour_of(light, "input").alpha, 1.0F);
  // Alpha is stored in percent, not as a byte: 10 percent gives 0.1, where 10 / 255 would give
  // about 0.04.
  EXPECT_EQ(colour_of(dark, "border").alpha, 0.1F);
  EXPECT_EQ(colour_of(dark, "input").alpha, 0.15F);
  EXPECT_EQ(colour_of(dark, "input").red, 1.0F);
}

TEST(BuiltinPalette, TextStylesWearTheForegroundAndTheShadowIsFixed) {
  const struct {
    const Palette* palette;
    Rgba foreground;
  } cases[] = {{&kLightPalette, rgb(10, 10, 10)}, {&kDarkPalette, rgb(250, 250, 250)}};
  for (const auto& c : cases) {
    const domain::Theme theme = builtin_palette("t", *c.palette);
    for (const auto& [name, family, size] : {std::tuple{"text/interface", "Inter", 12.0F},
                                             {"text/layer", "Inter", 12.5F},
                                             {"text/body", "Inter", 16.0F},
                                             {"text/numeric", "JetBrains Mono", 11.5F},
                                             {"text/technical", "JetBrains Mono", 12.0F}}) {
      SCOPED_TRACE(name);
      const StyleValue* value = theme.lookup(name, domain::StyleKind::Text);
      ASSERT_NE(value, nullptr);
      const domain::TextStyle& style = std::get<StyleValue::Text>(value->kind).style;
      EXPECT_EQ(style.family, family);
      EXPECT_EQ(style.size, size);
      EXPECT_EQ(style.weight, domain::FontWeight::Regular);
      EXPECT_EQ(style.style, domain::FontStyle::Normal);
      EXPECT_EQ(style.letter_spacing, 0.0F);
      EXPECT_EQ(style.color, c.foreground);
    }
    const StyleValue* shadow = theme.lookup("effect/floating-cluster", domain::StyleKind::Effect);
    ASSERT_NE(shadow, nullptr);
    // Fields not set below keep their defaults, so the comparison pins those as well.
    domain::Effect::DropShadow expected;
    expected.blur = 24.0F;
    expected.color = Rgba{0.0F, 0.0F, 0.0F, 38.0F / 255.0F};
    EXPECT_EQ(std::get<StyleValue::Effect>(shadow->kind).effects, std::vector<domain::Effect>{{expected}});
  }
}

TEST(NewProject, StartsWithTheLightStylesAndNoThemes) {
  const auto document = new_project("");
  ASSERT_TRUE(document) << document.error().message();
  EXPECT_EQ(document->name(), "Untitled");
  EXPECT_EQ(document->schema_version(), 8U);
  EXPECT_TRUE(document->scenes().empty());
  EXPECT_TRUE(document->themes().empty());
  EXPECT_FALSE(document->active_theme_name());
  const domain::Theme light = builtin_palette(kLightThemeName, kLightPalette);
  ASSERT_EQ(document->styles().size(), 23U);
  std::vector<std::string> names;
  // The styles are walked without relying on their order, so the names are gathered and sorted
  // before being compared. Looking up by the style's own kind also catches a name stored with the
  // wrong kind.
  for (const auto& [id, style] : document->styles()) {
    names.push_back(style.name);
    const StyleValue* expected = light.lookup(style.name, style.value.value_kind());
    ASSERT_NE(expected, nullptr) << style.name;
    EXPECT_EQ(style.value, *expected) << style.name;
  }
  std::sort(names.begin(), names.end());
  std::vector<std::string> sorted = kStyleNames;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(names, sorted);
}

TEST(NewProject, KeepsAGivenNameExactly) {
  EXPECT_EQ(new_project(" x ")->name(), " x ");
  // Documents of the same name still get different ids.
  EXPECT_NE(new_project("a")->id(), new_project("a")->id());
}

}  // namespace
}  // namespace florn::application::themes
